// Sorting of table records: the keys of the records to sort are read once
// into memory as unsigned integers that order as the values do, the
// records' positions are sorted by them, and the file is rewritten once in
// that order.  The sort is stable: records with equal keys keep their order.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <new>

#include <sys/mman.h>

#include <QHash>

#include "core/store/BinaryDataSet.h"
#include "core/store/BinaryFieldValues.h"
#include "core/text/NaturalSort.h"
#include "core/text/StrUtils.h"

namespace {

// The allocator of the arrays of a sort: arrays of a huge page (2 MB) or
// more get memory maps of their own with transparent huge pages asked for.
// Entering the pages of a fresh array of some megabytes one fault at a time
// can take longer than the sort itself, on a virtual machine above all.
template <typename T>
struct SortArrayAllocator
{
    using value_type = T;
    static constexpr size_t kHugePage = 2 << 20;

    SortArrayAllocator() = default;
    template <typename U>
    explicit SortArrayAllocator(const SortArrayAllocator<U>&)
    {
    }

    static size_t Rounded(size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }
    T* allocate(size_t n)
    {
        const size_t bytes = n * sizeof(T);
        if (bytes < kHugePage)
            return static_cast<T*>(::operator new(bytes));
        void* p = ::mmap(nullptr, Rounded(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        ::madvise(p, Rounded(bytes), MADV_HUGEPAGE);
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t n)
    {
        const size_t bytes = n * sizeof(T);
        if (bytes < kHugePage)
            ::operator delete(p);
        else
            ::munmap(p, Rounded(bytes));
    }
    bool operator==(const SortArrayAllocator&) const = default;
};

template <typename T>
using SortArray = std::vector<T, SortArrayAllocator<T>>;

// A record's position in the range with its keys on the sort field being
// ordered and on the next one: the pass over records with equal keys then
// finds the next key beside the position, not somewhere in memory.
struct SortEntry
{
    std::uint64_t key;
    std::uint64_t next;
    std::uint32_t position;
};

// The code of a number that orders as the number does.  NaN counts as the
// smallest positive double, which is how the float comparison of the
// fields counts it, and -0 as 0.
std::uint64_t NumberKey(double value)
{
    if (std::isnan(value))
        value = std::numeric_limits<double>::denorm_min();
    else if (value == 0)
        value = 0.0;
    const auto bits = std::bit_cast<std::uint64_t>(value);
    return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}

// Below this many entries a comparison sort beats the counting passes.
constexpr size_t kRadixThreshold = 128;

// Orders entries[0..n) by key, keeping the order of equal keys: a
// least-significant-byte-first radix sort that skips the bytes all keys
// share.  scratch holds n entries.
void RadixSort(SortEntry* entries, SortEntry* scratch, size_t n)
{
    std::array<std::array<size_t, 256>, 8> counts{};
    for (size_t i = 0; i < n; ++i) {
        const std::uint64_t key = entries[i].key;
        for (size_t b = 0; b < 8; ++b)
            ++counts[b][(key >> (8 * b)) & 0xff];
    }
    SortEntry* from = entries;
    SortEntry* to = scratch;
    for (size_t b = 0; b < 8; ++b) {
        std::array<size_t, 256>& count = counts[b];
        if (count[(from[0].key >> (8 * b)) & 0xff] == n)
            continue;
        size_t start = 0;
        for (size_t& c : count) {
            const size_t k = c;
            c = start;
            start += k;
        }
        for (size_t i = 0; i < n; ++i)
            to[count[(from[i].key >> (8 * b)) & 0xff]++] = from[i];
        std::swap(from, to);
    }
    if (from != entries)
        std::copy(from, from + n, entries);
}

// The keys of the records to sort, keyCount codes per record, the first
// sort field's first.
class SortKeys
{
public:
    SortKeys(size_t n, size_t keyCount)
        : m_keyCount(keyCount), m_entries(n), m_more(n * (keyCount > 2 ? keyCount - 2 : 0))
    {
        for (size_t p = 0; p < n; ++p)
            m_entries[p] = SortEntry{0, 0, static_cast<std::uint32_t>(p)};
    }

    // Before Order only.
    std::uint64_t& at(size_t position, size_t k)
    {
        if (k == 0)
            return m_entries[position].key;
        if (k == 1)
            return m_entries[position].next;
        return m_more[position * (m_keyCount - 2) + k - 2];
    }

    // Sorts the positions 0..n-1 by the keys, equal keys in position order.
    SortArray<std::int32_t> Order()
    {
        const size_t n = m_entries.size();
        m_scratch.resize(n);
        sortRange(0, n, 0);
        SortArray<SortEntry>().swap(m_scratch);
        SortArray<std::int32_t> order(n);
        for (size_t p = 0; p < n; ++p)
            order[p] = static_cast<std::int32_t>(m_entries[p].position);
        return order;
    }

private:
    // Sorts the entries begin..end-1, which agree on the keys before k and
    // are in position order, by key k (held in key, key k + 1 in next) and
    // the keys after it.
    void sortRange(size_t begin, size_t end, size_t k)
    {
        SortEntry* e = m_entries.data() + begin;
        const size_t n = end - begin;
        if (n < kRadixThreshold)
            // In position order, so ordering by (key, position) keeps it for
            // equal keys.
            std::sort(e, e + n, [](const SortEntry& a, const SortEntry& b) {
                return a.key != b.key ? a.key < b.key : a.position < b.position;
            });
        else
            RadixSort(e, m_scratch.data(), n);
        if (k + 1 == m_keyCount)
            return;
        for (size_t i = begin; i < end;) {
            size_t j = i + 1;
            while (j < end && m_entries[j].key == m_entries[i].key)
                ++j;
            if (j - i > 1) {
                for (size_t r = i; r < j; ++r) {
                    SortEntry& entry = m_entries[r];
                    entry.key = entry.next;
                    entry.next = k + 2 < m_keyCount ? at(entry.position, k + 2) : 0;
                }
                sortRange(i, j, k + 1);
            }
            i = j;
        }
    }

    size_t m_keyCount;
    SortArray<SortEntry> m_entries;
    SortArray<std::uint64_t> m_more;  // keys 2.. by position
    SortArray<SortEntry> m_scratch;
};

bool IsNumericKey(const TFieldDef& def)
{
    if (def.Synthetic)
        return true;
    if (def.InternalCalc || def.DataSize == 0)
        return false;
    switch (def.DataType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftBoolean:
    case ftFloat:
    case ftCurrency:
    case ftDate:
    case ftTime:
    case ftDateTime: return true;
    default: return false;
    }
}

// The distinct texts of one text sort field, each with its rank in the
// natural order (texts comparing equal share a rank).
class TextRanks
{
public:
    std::uint32_t IdOf(const QString& text)
    {
        auto it = m_ids.constFind(text);
        if (it == m_ids.constEnd()) {
            it = m_ids.insert(text, static_cast<std::uint32_t>(m_texts.size()));
            m_texts.push_back(text);
        }
        return it.value();
    }

    // The rank of each id.  The natural order is no strict weak ordering;
    // the merge sort ends with some order of the texts all the same.
    std::vector<std::uint64_t> Ranks() const
    {
        std::vector<std::uint32_t> sorted(m_texts.size());
        for (size_t i = 0; i < sorted.size(); ++i)
            sorted[i] = static_cast<std::uint32_t>(i);
        auto compare = [this](std::uint32_t a, std::uint32_t b) {
            return NaturalCompare(m_texts[a], m_texts[b], QLatin1Char(','));
        };
        MergeSortBy(sorted, compare);
        std::vector<std::uint64_t> ranks(m_texts.size());
        std::uint64_t rank = 0;
        for (size_t i = 0; i < sorted.size(); ++i) {
            if (i > 0 && compare(sorted[i - 1], sorted[i]) != 0)
                ++rank;
            ranks[sorted[i]] = rank;
        }
        return ranks;
    }

private:
    QHash<QString, std::uint32_t> m_ids;
    std::vector<QString> m_texts;
};

}  // namespace

void TBinaryDataSet::SortRecords(const QList<int>& fields, bool ascending, int first, int last)
{
    requireActive();
    if (ReadOnly)
        throw EBinaryDataSetError("Dataset must be opened for read/write to perform sort.");
    requireNoBulkAppend();
    checkBrowseMode();
    const qint64 count = RecordCount();
    const qint64 from = std::max<qint64>(1, first);
    const qint64 to = std::min<qint64>(count, last);
    const qint64 n = to - from + 1;
    if (n >= 2 && !fields.isEmpty()) {
        const size_t keyCount = static_cast<size_t>(fields.size());
        SortKeys keys(static_cast<size_t>(n), keyCount);
        std::vector<const TFieldDef*> defs;
        std::vector<bool> numeric;
        for (int fieldNo : fields) {
            defs.push_back(&FieldDef(fieldNo));
            numeric.push_back(IsNumericKey(*defs.back()));
        }
        std::vector<TextRanks> texts(keyCount);
        std::vector<std::uint8_t> record(static_cast<size_t>(RecordSize()));
        for (qint64 r = 0; r < n; ++r) {
            const qint64 index = from - 1 + r;
            m_file.readRecord(index, record.data());
            for (size_t k = 0; k < keyCount; ++k) {
                const TFieldDef& def = *defs[k];
                std::uint64_t& key = keys.at(static_cast<size_t>(r), k);
                if (numeric[k]) {
                    key = NumberKey(def.Synthetic ? static_cast<double>(index + 1)
                                                  : SlotAsFloat(def, record.data() + def.Offset));
                } else {
                    key = texts[k].IdOf(def.DataType == ftString && !def.InternalCalc
                                            ? SlotString(def, record.data() + def.Offset)
                                            : QString());
                }
            }
        }
        for (size_t k = 0; k < keyCount; ++k) {
            if (numeric[k])
                continue;
            const std::vector<std::uint64_t> ranks = texts[k].Ranks();
            for (size_t r = 0; r < static_cast<size_t>(n); ++r)
                keys.at(r, k) = ranks[keys.at(r, k)];
        }
        if (!ascending)
            for (size_t r = 0; r < static_cast<size_t>(n); ++r)
                for (size_t k = 0; k < keyCount; ++k)
                    keys.at(r, k) = ~keys.at(r, k);
        writePermuted(keys.Order(), from - 1);
    }
    First();
}
