// Sorting of table records: the keys of the records to sort are read once
// into memory as unsigned integers that order as the values do, the
// records' positions are sorted by them, and the file is rewritten once in
// that order through memory blocks of a bounded size.  The sort is stable:
// records with equal keys keep their order.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include <sys/mman.h>

#include <QFile>
#include <QHash>

#include "core/files/BlockWriter.h"
#include "core/files/FileError.h"
#include "core/files/FileLayer.h"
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

// A record's position in the range with its key on the field being
// ordered, and (sorting by two fields or more) its key on the next one:
// the pass over records with equal keys then finds the next key beside
// the position, not somewhere in memory.  Packed, so that the entries of
// ten million records take no more than their keys and positions.
#pragma pack(push, 4)
struct OneKeyEntry
{
    std::uint64_t key;
    std::uint32_t position;
};
struct TwoKeyEntry
{
    std::uint64_t key;
    std::uint64_t next;
    std::uint32_t position;
};
#pragma pack(pop)
static_assert(sizeof(OneKeyEntry) == 12 && sizeof(TwoKeyEntry) == 20);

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
constexpr size_t kRadixThreshold = 64;

// The keys of the records to sort, keyCount codes per record, the first
// sort field's first.  The positions are sorted in place, without a second
// array as large as the first: a most-significant-byte-first radix sort
// that moves the entries within their own array, by the bytes in which
// the keys of a run differ.  That order is not stable by itself; the
// records' positions serve as the last key, so records with equal keys
// keep their order all the same.
template <class Entry>
class SortKeys
{
    static constexpr bool kNextBeside = std::is_same_v<Entry, TwoKeyEntry>;
    // Keys held in the entries; the others are kept by position.
    static constexpr size_t kBeside = kNextBeside ? 2 : 1;

public:
    SortKeys(size_t n, size_t keyCount)
        : m_keyCount(keyCount), m_entries(n), m_more(n * (keyCount > kBeside ? keyCount - kBeside : 0))
    {
        for (size_t p = 0; p < n; ++p) {
            m_entries[p].key = 0;
            if constexpr (kNextBeside)
                m_entries[p].next = 0;
            m_entries[p].position = static_cast<std::uint32_t>(p);
        }
    }

    // Key k of the record at Position, before Order only.  By value: the
    // entries are packed, their keys not aligned for a reference.
    std::uint64_t get(size_t position, size_t k) const
    {
        if (k == 0)
            return m_entries[position].key;
        if constexpr (kNextBeside)
            if (k == 1)
                return m_entries[position].next;
        return more(position, k);
    }
    void set(size_t position, size_t k, std::uint64_t value)
    {
        if (k == 0)
            m_entries[position].key = value;
        else if (kNextBeside && k == 1)
            setNext(m_entries[position], value);
        else
            more(position, k) = value;
    }

    // The positions 0..n-1 sorted by the keys, equal keys in position order.
    // The keys are given up on the way.
    SortArray<std::int32_t> Order()
    {
        const size_t n = m_entries.size();
        sortRange(0, n, 0);
        SortArray<std::uint64_t>().swap(m_more);
        SortArray<std::int32_t> order(n);
        for (size_t p = 0; p < n; ++p)
            order[p] = static_cast<std::int32_t>(m_entries[p].position);
        SortArray<Entry>().swap(m_entries);
        return order;
    }

private:
    std::uint64_t& more(size_t position, size_t k) { return m_more[position * (m_keyCount - kBeside) + k - kBeside]; }
    std::uint64_t more(size_t position, size_t k) const
    {
        return m_more[position * (m_keyCount - kBeside) + k - kBeside];
    }
    static void setNext(Entry& entry, std::uint64_t value)
    {
        if constexpr (kNextBeside)
            entry.next = value;
    }

    // Entry a before entry b, both agreeing on the keys before k, the key
    // field holding key k (their position when k is the key count).
    bool less(const Entry& a, const Entry& b, size_t k)
    {
        if (a.key != b.key)
            return a.key < b.key;
        if (k >= m_keyCount)
            return false;
        for (size_t j = k + 1; j < m_keyCount; ++j) {
            const std::uint64_t ka = j == k + 1 ? next(a, j) : more(a.position, j);
            const std::uint64_t kb = j == k + 1 ? next(b, j) : more(b.position, j);
            if (ka != kb)
                return ka < kb;
        }
        return a.position < b.position;
    }

    // Key k of the entry, for k = the key after the one in its key field.
    std::uint64_t next(const Entry& e, size_t k)
    {
        if constexpr (kNextBeside)
            return e.next;
        return more(e.position, k);
    }

    // Sorts the entries begin..end-1, which agree on the keys before k, by
    // key k (in the key field) and the keys after it.
    void sortRange(size_t begin, size_t end, size_t k)
    {
        Entry* e = m_entries.data() + begin;
        const size_t n = end - begin;
        if (n < 2)
            return;
        if (n < kRadixThreshold) {
            std::sort(e, e + n, [this, k](const Entry& a, const Entry& b) { return less(a, b, k); });
            return;
        }
        std::uint64_t differing = 0;
        const std::uint64_t first = e[0].key;
        for (size_t i = 1; i < n; ++i)
            differing |= e[i].key ^ first;
        if (differing == 0)
            sortTies(begin, end, k);
        else
            distribute(begin, end, k, (63 - std::countl_zero(differing)) / 8);
    }

    // Moves the entries begin..end-1, which agree on the bytes of key k
    // above Byte, into the runs of each value of Byte, then sorts each run.
    void distribute(size_t begin, size_t end, size_t k, int byte)
    {
        Entry* e = m_entries.data() + begin;
        const size_t n = end - begin;
        const int shift = 8 * byte;
        std::array<size_t, 256> count{};
        for (size_t i = 0; i < n; ++i)
            ++count[(e[i].key >> shift) & 0xff];
        std::array<size_t, 256> head;
        std::array<size_t, 256> tail;
        size_t start = 0;
        for (size_t b = 0; b < 256; ++b) {
            head[b] = start;
            start += count[b];
            tail[b] = start;
        }
        // Each entry goes straight to the next free place of its run; the
        // one it displaces travels on until one belongs where it stood.
        for (size_t b = 0; b < 256; ++b) {
            while (head[b] < tail[b]) {
                Entry moving = e[head[b]];
                size_t to = (moving.key >> shift) & 0xff;
                while (to != b) {
                    std::swap(moving, e[head[to]++]);
                    to = (moving.key >> shift) & 0xff;
                }
                e[head[b]++] = moving;
            }
        }
        size_t from = begin;
        for (size_t b = 0; b < 256; ++b) {
            const size_t to = from + count[b];
            if (count[b] > 1) {
                if (byte == 0)
                    sortTies(from, to, k);
                else
                    sortRange(from, to, k);
            }
            from = to;
        }
    }

    // The entries begin..end-1 agree on all keys up to k: ordered by the
    // next key, and by their positions after the last.
    void sortTies(size_t begin, size_t end, size_t k)
    {
        if (k >= m_keyCount)
            return;
        for (size_t r = begin; r < end; ++r) {
            Entry& entry = m_entries[r];
            if (k + 1 == m_keyCount) {
                entry.key = entry.position;
            } else {
                entry.key = next(entry, k + 1);
                setNext(entry, k + 2 < m_keyCount ? more(entry.position, k + 2) : 0);
            }
        }
        sortRange(begin, end, k + 1);
    }

    size_t m_keyCount;
    SortArray<Entry> m_entries;
    SortArray<std::uint64_t> m_more;  // the keys not beside, by position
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

// The block size of ScopedPermuteBlock: 16 MB, some 200,000 records of the
// Data table.
constexpr qint64 kPermuteBlock = 16 << 20;
qint64 g_permuteBlock = kPermuteBlock;

// Writes the range of n records of in from rangeStart on into the same
// place of out, record order[k] k-th; the bytes before and after the range
// are copied as they are.  A range that fits one block is read, put in
// order and written in one go.  A larger one takes two passes: the records
// are read in file order and each is written into the block of out where
// it belongs (blocks of the new order, each record after those of its
// block read before it); then each block is read back, put in order and
// written again.  Memory: the order, one slot per record, and three blocks.
void WritePermutedRange(QFile& in, QFile& out, qint64 rangeStart, qint64 recordSize,
                        std::span<const std::int32_t> order, const std::function<void()>& tick)
{
    const qint64 n = static_cast<qint64>(order.size());
    const qint64 rangeEnd = rangeStart + n * recordSize;
    const qint64 fileSize = in.size();
    {
        TBlockWriter head(out);
        CopyRange(in, 0, rangeStart, head);
        head.flush();
    }
    const qint64 perChunk = std::max<qint64>(1, g_permuteBlock / recordSize);
    const qint64 chunks = (n + perChunk - 1) / perChunk;
    // With more than one block: the slot of each record within its block
    // of out after the first pass.
    std::vector<std::uint32_t> slotOf;
    if (chunks > 1) {
        slotOf.resize(static_cast<size_t>(n));
        for (qint64 k = 0; k < n; ++k)
            slotOf[static_cast<size_t>(order[static_cast<size_t>(k)])] = static_cast<std::uint32_t>(k);
        const qint64 perBucket = std::max<qint64>(1, g_permuteBlock / chunks / recordSize);
        std::vector<char> buckets(static_cast<size_t>(chunks * perBucket * recordSize));
        std::vector<qint64> placed(static_cast<size_t>(chunks));
        std::vector<qint64> pending(static_cast<size_t>(chunks));
        const auto writeBucket = [&](qint64 c) {
            const qint64 waiting = pending[static_cast<size_t>(c)];
            if (waiting == 0)
                return;
            const qint64 slot = c * perChunk + placed[static_cast<size_t>(c)] - waiting;
            if (!out.seek(rangeStart + slot * recordSize))
                RaiseFileError(out);
            WriteAll(out, buckets.data() + c * perBucket * recordSize, waiting * recordSize);
            pending[static_cast<size_t>(c)] = 0;
        };
        const qint64 perRead = std::max<qint64>(1, kBulkBlock / recordSize);
        std::vector<char> block(static_cast<size_t>(std::min(perRead, n) * recordSize));
        if (!in.seek(rangeStart))
            RaiseFileError(in);
        for (qint64 i = 0; i < n;) {
            const qint64 count = std::min(perRead, n - i);
            ReadExactly(in, block.data(), count * recordSize);
            if (tick)
                tick();
            for (qint64 r = 0; r < count; ++r, ++i) {
                std::uint32_t& slot = slotOf[static_cast<size_t>(i)];
                const qint64 c = slot / perChunk;
                qint64& waiting = pending[static_cast<size_t>(c)];
                std::memcpy(buckets.data() + (c * perBucket + waiting) * recordSize, block.data() + r * recordSize,
                            static_cast<size_t>(recordSize));
                slot = static_cast<std::uint32_t>(placed[static_cast<size_t>(c)]++);
                if (++waiting == perBucket)
                    writeBucket(c);
            }
        }
        for (qint64 c = 0; c < chunks; ++c)
            writeBucket(c);
        if (!out.flush())
            RaiseFileError(out);
    }
    // The first pass's blocks are read back through a handle of their own.
    QFile back(out.fileName());
    if (chunks > 1 && !back.open(QIODevice::ReadOnly))
        RaiseFileError(back);
    QFile& source = chunks > 1 ? back : in;
    const qint64 chunkBytes = std::min(perChunk, n) * recordSize;
    std::vector<char> region(static_cast<size_t>(chunkBytes));
    std::vector<char> sorted(static_cast<size_t>(chunkBytes));
    for (qint64 first = 0; first < n; first += perChunk) {
        const qint64 count = std::min(perChunk, n - first);
        const qint64 offset = rangeStart + first * recordSize;
        if (!source.seek(offset))
            RaiseFileError(source);
        ReadExactly(source, region.data(), count * recordSize);
        if (tick)
            tick();
        for (qint64 k = 0; k < count; ++k) {
            const auto from = static_cast<size_t>(order[static_cast<size_t>(first + k)]);
            const qint64 slot = chunks > 1 ? slotOf[from] : static_cast<qint64>(from);
            std::memcpy(sorted.data() + k * recordSize, region.data() + slot * recordSize,
                        static_cast<size_t>(recordSize));
        }
        if (!out.seek(offset))
            RaiseFileError(out);
        WriteAll(out, sorted.data(), count * recordSize);
        if (!out.flush())
            RaiseFileError(out);
        StartWriteBack(out, offset, count * recordSize);
    }
    if (!out.seek(rangeEnd))
        RaiseFileError(out);
    TBlockWriter tail(out);
    CopyRange(in, rangeEnd, fileSize - rangeEnd, tail);
    tail.flush();
}

// How many records the sort reads between two ticks.
constexpr qint64 kTickRecords = 1 << 15;

// The sort fields of a sort as the key reader needs them.
struct SortField
{
    const TFieldDef* def;
    bool numeric;
};

// The keys of the sort fields packed into as few bits as the records to
// sort need: each field's code less the least code among them (the
// greatest less the code, descending), in as many bits as the greatest
// such value takes, the first sort field's bits first.  Ten sort fields of
// survey data then take one or two words a record, not ten.
class PackedKeys
{
public:
    PackedKeys(const std::vector<SortField>& fields, bool ascending)
        : m_fields(fields), m_ascending(ascending), m_keys(fields.size()), m_texts(fields.size())
    {
    }

    // Takes in the codes of a record (first pass over the records).
    void Survey(qint64 index, const std::uint8_t* record)
    {
        for (size_t k = 0; k < m_fields.size(); ++k) {
            const std::uint64_t code = Code(k, index, record);
            Key& key = m_keys[k];
            key.least = std::min(key.least, code);
            key.most = std::max(key.most, code);
        }
    }

    // After the first pass: the texts' ranks and each field's bits.
    void Plan()
    {
        m_bits = 0;
        for (size_t k = 0; k < m_fields.size(); ++k) {
            Key& key = m_keys[k];
            if (!m_fields[k].numeric) {
                key.ranks = m_texts[k].Ranks();
                key.least = 0;
                key.most = key.ranks.empty() ? 0 : *std::max_element(key.ranks.begin(), key.ranks.end());
            }
            key.bits = key.most > key.least ? static_cast<int>(std::bit_width(key.most - key.least)) : 0;
            key.at = m_bits;
            m_bits += key.bits;
        }
        m_words.assign(static_cast<size_t>(m_bits / 64 + 2), 0);
    }

    int Bits() const { return m_bits; }

    // Bits from..from+count-1 (count at most 128) of the record's packed
    // keys, as a number.
    unsigned __int128 Slice(qint64 index, const std::uint8_t* record, int from, int count)
    {
        if (count == 0)
            return 0;
        std::fill(m_words.begin(), m_words.end(), 0);
        for (size_t k = 0; k < m_fields.size(); ++k) {
            const Key& key = m_keys[k];
            if (key.bits == 0 || key.at + key.bits <= from || key.at >= from + count)
                continue;
            std::uint64_t code = Code(k, index, record);
            if (!m_fields[k].numeric)
                code = key.ranks[code];
            Put(key.at, key.bits, m_ascending ? code - key.least : key.most - code);
        }
        unsigned __int128 slice = Get(from, std::min(count, 64));
        if (count > 64)
            slice = slice << (count - 64) | Get(from + 64, count - 64);
        return slice;
    }

private:
    struct Key
    {
        std::uint64_t least = std::numeric_limits<std::uint64_t>::max();
        std::uint64_t most = 0;
        int bits = 0;
        int at = 0;
        std::vector<std::uint64_t> ranks;  // a text's rank by its id
        // The stored bytes of the text read last, and its id.
        std::vector<std::uint8_t> lastText;
        std::uint64_t lastId = 0;
    };

    // The field's code in the record: one that orders as the values do
    // (numbers), or the text's id (texts).
    std::uint64_t Code(size_t k, qint64 index, const std::uint8_t* record)
    {
        const TFieldDef& def = *m_fields[k].def;
        if (m_fields[k].numeric)
            return NumberKey(def.Synthetic ? static_cast<double>(index + 1) : SlotAsFloat(def, record + def.Offset));
        if (def.DataType != ftString || def.InternalCalc)
            return m_texts[k].IdOf(QString());
        // Sorted and sampled data hold runs of one text: the same bytes are
        // the same text.
        Key& key = m_keys[k];
        const std::uint8_t* slot = record + def.Offset;
        const size_t size = static_cast<size_t>(def.DataSize);
        if (key.lastText.size() == size && std::memcmp(key.lastText.data(), slot, size) == 0)
            return key.lastId;
        key.lastId = m_texts[k].IdOf(SlotString(def, slot));
        key.lastText.assign(slot, slot + size);
        return key.lastId;
    }

    // The bits of the value at bit at (from the first word's highest).
    void Put(int at, int bits, std::uint64_t value)
    {
        const size_t word = static_cast<size_t>(at / 64);
        const int room = 64 - at % 64;
        if (bits <= room) {
            m_words[word] |= value << (room - bits);
        } else {
            m_words[word] |= value >> (bits - room);
            m_words[word + 1] |= value << (64 - (bits - room));
        }
    }
    // Bits at..at+count-1 (count 1 to 64) as a number.
    std::uint64_t Get(int at, int count) const
    {
        const size_t word = static_cast<size_t>(at / 64);
        const int used = at % 64;
        std::uint64_t high = m_words[word] << used;
        if (used > 0)
            high |= m_words[word + 1] >> (64 - used);
        return high >> (64 - count);
    }

    const std::vector<SortField>& m_fields;
    bool m_ascending;
    std::vector<Key> m_keys;
    std::vector<TextRanks> m_texts;
    int m_bits = 0;
    std::vector<std::uint64_t> m_words;
};

// The order of the n records from firstIndex by the fields; Visit(f) hands
// each record to f(index, record), in file order.  The keys are read in a
// first pass to find the bits they need and packed in a second.  Keys of
// up to 128 bits are sorted in one go; longer ones 128 bits at a time: the
// records are sorted by the leading bits, each run of equal leading bits
// becomes a group number, and the next pass sorts by the group number
// followed by as many further bits as fit, until every bit has counted.
// Memory is thus bounded by 24 bytes a record whatever the fields.
template <class Visit>
SortArray<std::int32_t> SortOrder(const std::vector<SortField>& fields, bool ascending, qint64 firstIndex,
                                  size_t n, Visit&& visit)
{
    PackedKeys packed(fields, ascending);
    visit([&](qint64 index, const std::uint8_t* record) { packed.Survey(index, record); });
    packed.Plan();
    const int bits = packed.Bits();
    std::vector<std::uint32_t> groupOf;
    int groupBits = 0;
    for (int from = 0;;) {
        const int count = std::min(bits - from, 128 - groupBits);
        const int width = groupBits + count;
        const auto keyOf = [&](qint64 index, const std::uint8_t* record) {
            unsigned __int128 key = packed.Slice(index, record, from, count);
            if (groupBits > 0)
                key |= static_cast<unsigned __int128>(groupOf[static_cast<size_t>(index - firstIndex)]) << count;
            return key;
        };
        if (from + count == bits) {
            // The last bits: the records' positions break the ties.  The
            // group numbers go before the order is laid out.
            if (width <= 64) {
                SortKeys<OneKeyEntry> keys(n, 1);
                visit([&](qint64 index, const std::uint8_t* record) {
                    keys.set(static_cast<size_t>(index - firstIndex), 0,
                             static_cast<std::uint64_t>(keyOf(index, record)));
                });
                std::vector<std::uint32_t>().swap(groupOf);
                return keys.Order();
            }
            SortKeys<TwoKeyEntry> keys(n, 2);
            visit([&](qint64 index, const std::uint8_t* record) {
                const unsigned __int128 key = keyOf(index, record);
                const size_t r = static_cast<size_t>(index - firstIndex);
                keys.set(r, 0, static_cast<std::uint64_t>(key >> 64));
                keys.set(r, 1, static_cast<std::uint64_t>(key));
            });
            std::vector<std::uint32_t>().swap(groupOf);
            return keys.Order();
        }
        SortArray<TwoKeyEntry> entries(n);
        visit([&](qint64 index, const std::uint8_t* record) {
            const unsigned __int128 key = keyOf(index, record);
            const size_t r = static_cast<size_t>(index - firstIndex);
            entries[r].key = static_cast<std::uint64_t>(key >> 64);
            entries[r].next = static_cast<std::uint64_t>(key);
            entries[r].position = static_cast<std::uint32_t>(r);
        });
        // By value: the entries are packed, their keys not aligned for a
        // reference.
        const auto key = [](const TwoKeyEntry& e) {
            const std::uint64_t high = e.key;
            const std::uint64_t low = e.next;
            return std::pair(high, low);
        };
        std::sort(entries.begin(), entries.end(), [&](const TwoKeyEntry& a, const TwoKeyEntry& b) {
            return key(a) < key(b);
        });
        groupOf.resize(n);
        std::uint32_t group = 0;
        for (size_t i = 0; i < n; ++i) {
            if (i > 0 && key(entries[i]) != key(entries[i - 1]))
                ++group;
            groupOf[entries[i].position] = group;
        }
        groupBits = group > 0 ? static_cast<int>(std::bit_width(group)) : 0;
        from += count;
    }
}

}  // namespace

void TBinaryDataSet::SortRecords(const QList<int>& fields, bool ascending, int first, int last,
                                 const std::function<void()>& tick)
{
    requireActive();
    if (ReadOnly)
        throw EBinaryDataSetError("Dataset must be opened for read/write to perform sort.");
    requireWritable();
    requireNoBulkAppend();
    checkBrowseMode();
    const qint64 count = RecordCount();
    const qint64 from = std::max<qint64>(1, first);
    const qint64 to = std::min<qint64>(count, last);
    const qint64 n = to - from + 1;
    if (n >= 2 && !fields.isEmpty()) {
        std::vector<SortField> sortFields;
        for (int fieldNo : fields) {
            const TFieldDef& def = FieldDef(fieldNo);
            sortFields.push_back({&def, IsNumericKey(def)});
        }
        const qint64 recordSize = RecordSize();
        const auto visit = [&](const auto& take) {
            qint64 index = from - 1;
            m_file.visitRecords(from - 1, n, [&](const std::uint8_t* records, qint64 count) {
                for (qint64 r = 0; r < count; ++r, ++index) {
                    take(index, records + r * recordSize);
                    if (tick && index % kTickRecords == 0)
                        tick();
                }
            });
        };
        // The keys are given up before the file is rewritten.
        const SortArray<std::int32_t> order =
            SortOrder(sortFields, ascending, from - 1, static_cast<size_t>(n), visit);
        writePermuted(order, from - 1, tick);
    }
    First();
}

void TBinaryDataSet::writePermuted(std::span<const std::int32_t> order, qint64 firstIndex,
                                   const std::function<void()>& tick)
{
    bool identity = true;
    for (size_t k = 0; k < order.size() && identity; ++k)
        identity = order[k] == static_cast<std::int32_t>(k);
    if (identity)
        return;
    const qint64 recordSize = RecordSize();
    const qint64 rangeStart = m_file.recordOffset(firstIndex);
    replaceFile([&](QFile& out, QFile& in) { WritePermutedRange(in, out, rangeStart, recordSize, order, tick); });
    DataChanged();
}

ScopedPermuteBlock::ScopedPermuteBlock(qint64 bytes) : m_previous(g_permuteBlock)
{
    g_permuteBlock = std::max<qint64>(1, bytes);
}

ScopedPermuteBlock::~ScopedPermuteBlock()
{
    g_permuteBlock = m_previous;
}
