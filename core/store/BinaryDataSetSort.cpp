// Sorting of table records: the keys of the records to sort are read once
// into memory, the quicksort below orders an index permutation by them, and
// the file is rewritten once in that order.

#include <cmath>
#include <limits>
#include <unordered_map>

#include <QHash>

#include "core/store/BinaryDataSet.h"
#include "core/store/BinaryFieldValues.h"
#include "core/text/StrUtils.h"

namespace {

// The keys of the records to sort, one entry per record: the record's
// position in the range, then one value per sort field.  Numeric fields
// (integers, floats, dates and times, Booleans as 0/1, which orders "False"
// before "True" as their texts do) hold the number with a NaN replaced by
// the smallest positive double, which is how the float comparison counts
// it; text fields hold the id of their text (equal texts share an id).
// The quicksort exchanges whole entries: the comparisons are those of an
// exchange of record positions, with the keys close together in memory.
class RecordOrder
{
public:
    RecordOrder(qint64 n, int keyCount) : m_stride(keyCount + 1), m_entries(static_cast<size_t>(n) * m_stride) {}

    double* entry(qint64 position) { return m_entries.data() + (position - 1) * m_stride; }
    std::int32_t recordOf(qint64 position) const
    {
        return static_cast<std::int32_t>(m_entries[static_cast<size_t>((position - 1) * m_stride)]);
    }

    std::vector<bool> textKey;
    std::vector<QString> texts;
    bool ascending = true;

    // Sorts the n positions from 1-based position a.
    void QuickSort(qint64 a, qint64 n);

private:
    // Compares the records at 1-based positions.
    int cmp(qint64 p, qint64 q) const
    {
        const double* x = m_entries.data() + (p - 1) * m_stride + 1;
        const double* y = m_entries.data() + (q - 1) * m_stride + 1;
        for (size_t k = 0; k < textKey.size(); ++k) {
            int c;
            if (!textKey[k]) {
                c = x[k] < y[k] ? -1 : (x[k] > y[k] ? 1 : 0);
            } else if (x[k] == y[k]) {
                c = 0;
            } else {
                c = NaturalCompare(texts[static_cast<size_t>(x[k])], texts[static_cast<size_t>(y[k])],
                                   QLatin1Char(','));
            }
            if (c != 0)
                return ascending ? c : -c;
        }
        return 0;
    }
    void swap(qint64 p, qint64 q)
    {
        if (p - 1 < 0 || q - 1 < 0 || p == q)
            return;
        std::swap_ranges(m_entries.begin() + (p - 1) * m_stride, m_entries.begin() + p * m_stride,
                         m_entries.begin() + (q - 1) * m_stride);
    }

    qint64 m_stride;
    std::vector<double> m_entries;
};

void RecordOrder::QuickSort(qint64 a, qint64 n)
{
    while (n > 2) {
        const qint64 m = a + n / 2;
        qint64 l = a + n - 1;
        // Median of three into position a, the pivot.
        if (cmp(m, l) > 0)
            swap(m, l);
        if (cmp(m, a) > 0)
            swap(m, a);
        else if (cmp(a, l) > 0)
            swap(a, l);
        if (n == 3) {
            swap(a, m);
            return;
        }
        // Partition: a+1..j-1 equal to the pivot, j..i-1 smaller, from i
        // on greater.
        qint64 i = a + 1;
        qint64 j = a + 1;
        do {
            bool reachedEnd = false;
            for (;;) {
                if (i >= l) {
                    reachedEnd = true;
                    break;
                }
                const int c = cmp(i, a);
                if (c > 0)
                    break;
                if (c == 0) {
                    swap(i, j);
                    ++j;
                }
                ++i;
            }
            if (reachedEnd)
                break;
            while (i < l) {
                const int c = cmp(a, l);
                if (c >= 0) {
                    swap(i, l);
                    if (c > 0) {
                        ++i;
                        --l;
                    }
                    break;
                }
                --l;
            }
        } while (i < l);
        if (cmp(i, a) <= 0)
            ++i;
        // Bring the equal block between the smaller and the greater records.
        for (qint64 left = a, right = i - 1; left < j && right >= j; ++left, --right)
            swap(left, right);
        const qint64 smallerCount = i - j;
        const qint64 greaterStart = i;
        const qint64 greaterCount = a + n - i;
        if (smallerCount < greaterCount) {
            QuickSort(a, smallerCount);
            a = greaterStart;
            n = greaterCount;
        } else {
            QuickSort(greaterStart, greaterCount);
            n = smallerCount;
        }
    }
    if (n == 2 && cmp(a, a + 1) > 0)
        swap(a, a + 1);
}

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

}  // namespace

void TBinaryDataSet::SortRecords(const QList<int>& fields, bool ascending, int first, int last)
{
    requireActive();
    if (ReadOnly)
        throw EBinaryDataSetError("Dataset must be opened for read/write to perform sort.");
    checkBrowseMode();
    const qint64 count = RecordCount();
    const qint64 from = std::max<qint64>(1, first);
    const qint64 to = std::min<qint64>(count, last);
    const qint64 n = to - from + 1;
    if (n >= 2 && !fields.isEmpty()) {
        RecordOrder order(n, static_cast<int>(fields.size()));
        order.ascending = ascending;
        QList<const TFieldDef*> defs;
        for (int fieldNo : fields) {
            defs.append(&FieldDef(fieldNo));
            order.textKey.push_back(!IsNumericKey(*defs.last()));
        }
        const double tiny = std::numeric_limits<double>::denorm_min();
        std::vector<QHash<QString, std::int32_t>> ids(defs.size());
        std::vector<std::uint8_t> record(static_cast<size_t>(RecordSize()));
        for (qint64 r = 0; r < n; ++r) {
            const qint64 index = from - 1 + r;
            m_file.readRecord(index, record.data());
            double* e = order.entry(r + 1);
            e[0] = static_cast<double>(r);
            for (qsizetype k = 0; k < defs.size(); ++k) {
                const TFieldDef& def = *defs.at(k);
                if (!order.textKey[static_cast<size_t>(k)]) {
                    const double v = def.Synthetic ? static_cast<double>(index + 1)
                                                   : SlotAsFloat(def, record.data() + def.Offset);
                    e[k + 1] = std::isnan(v) ? tiny : v;
                } else {
                    const QString text = def.DataType == ftString && !def.InternalCalc
                                             ? SlotString(def, record.data() + def.Offset)
                                             : QString();
                    auto it = ids[static_cast<size_t>(k)].constFind(text);
                    if (it == ids[static_cast<size_t>(k)].constEnd()) {
                        it = ids[static_cast<size_t>(k)].insert(
                            text, static_cast<std::int32_t>(order.texts.size()));
                        order.texts.push_back(text);
                    }
                    e[k + 1] = it.value();
                }
            }
        }
        order.QuickSort(1, n);
        std::vector<std::int32_t> permutation(static_cast<size_t>(n));
        for (qint64 r = 0; r < n; ++r)
            permutation[static_cast<size_t>(r)] = order.recordOf(r + 1);
        writePermuted(permutation, from - 1);
    }
    First();
}
