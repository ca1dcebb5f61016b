#pragma once

#include <cmath>
#include <cstring>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include <QHash>

#include "analyses/AxisKeys.h"
#include "charts/table/CellArray.h"
#include "charts/table/GroupTable.h"
#include "charts/table/VarId.h"
#include "core/base/ShortKeyTable.h"
#include "core/text/StrUtils.h"
#include "queries/DataSpooler.h"

class KIVBinaryDataSet;
class MxCatchAnalysis;
class MxDataSourceTable;
class MxGroupTable;
class TDataRecordAccess;

// The class of a Data record on one analysis axis, remembered by the stored
// bytes of the fields its class key is made from: the grouping field, and
// the gear where mesh classes are gear and mesh pairs.  Such a key follows
// from those bytes alone (the fields' texts do, and the walk's interval
// origins are fixed once set), so the record walk makes the key text once
// for each bytes it meets and finds the class of every later record by its
// bytes, without a text.
//
//     TClassMemo memo;
//     memo.Reset(table, field, gearField);       // per walk
//     bool isNew = false;
//     const int n = memo.Current(isNew);         // per record
//     if (n >= 0 && !memo.At(n).classKnown) ...  // make the key once
class TClassMemo
{
public:
    struct Entry
    {
        bool unknown = false;     // the field holds its column's unknown value
        bool classKnown = false;  // Index was worked out
        int index = -1;           // the class; -1 none
        // Of a memo of the Species field alone: whether the bytes are an
        // empty catch; -1 not asked yet.
        signed char emptyCatch = -1;
    };

    // Forgets every record.  False, and off, when a field's text does not
    // follow from its bytes (a calculated column, the record number;
    // TFieldSlotMemo tells).
    bool Reset(IMxDBTable* table, int field, int gearField);
    bool On() const { return m_on; }
    // The number of the current record's entry; a new one when its bytes
    // are met for the first time (IsNew then true); -1 when the bytes
    // cannot be read (the key is then made from the texts).  Numbers stay
    // valid through the walk; references from At until the next Current.
    int Current(bool& isNew);
    Entry& At(int entry) { return m_entries[static_cast<size_t>(entry)]; }
    // A class put in at Index moves the classes from Index on.
    void ClassInserted(int index);

private:
    // Keys of up to 16 bytes, as two numbers padded with zeros.
    int find(quint64 a, quint64 b, bool& isNew);
    // Whether the fields still lie where Reset found them: looked at again
    // only when the columns may have changed since (ScopedFixedColumns),
    // when the words are also set anew for the record's length.
    bool layoutHolds();
    bool checkLayout();

    bool m_on = false;
    int m_field = 0;
    int m_gearField = 0;
    KIVBinaryDataSet* m_dataset = nullptr;
    // Where the key's bytes lie in the record: the field's, then the gear's.
    int m_fieldSize = 0, m_gearSize = 0;
    size_t m_fieldOffset = 0, m_gearOffset = 0;
    // The fields' bytes read as whole words, and the columns' period and
    // fields they were found in.
    TSlotWords m_fieldWords, m_gearWords;
    std::uint64_t m_period = 0;
    const TFieldDef* m_defs = nullptr;
    int m_last = -1;  // the entry of the record before
    // Its bytes: up to 16 in LastParts, longer ones in LastKey.
    quint64 m_lastParts[2] = {0, 0};
    std::string m_lastKey;
    std::vector<Entry> m_entries;
    // Keys of up to 16 bytes by their entry numbers, longer keys in a map.
    TShortKeyTable<int> m_short;
    std::unordered_map<std::string, int> m_long;
    std::string m_key;
};


// The sums of the keys every record adds to on one axis of the summary
// table, kept through a walk with the keys of a cell side by side: a
// record reaches a few cells (its own and the totals), each then one or
// two cache lines instead of a line per key.  The cells lie as the table's,
// a group put in taking the slot after the last as there, and take the
// same values; a record of finite sums mostly adds to its
// own cell only, and its totals take the cell's sums at Store.  The
// table's own cells of these keys stay as Load found them until Store
// hands the sums back, which must happen before anyone reads them; a group
// the table puts in meanwhile, the sums put in too (GroupInserted).
class TWalkSums
{
public:
    void Clear();
    // The key's place among the sums.
    int AddKey(int var, MxStatistic statistic);
    bool Empty() const { return m_vars.empty(); }
    size_t Keys() const { return m_vars.size(); }
    bool Loaded() const { return m_loaded; }
    // Takes the keys' cells on Axis from the table.
    void Load(MxGroupTable& table, int axis);
    // The table put a group in along Dim (0 rows, 1 columns, 2 pages): the
    // sums lay their cells out as the table laid out the keys' cells,
    // without a new Load; raises when the table's layout is not the sums'
    // with that one slot more.
    void GroupInserted(MxGroupTable& table, int axis, int dim);
    // Whether the table still has the groups it had at Load, where they were.
    bool Fits(const MxGroupTable& table) const { return table.Layout() == m_layout; }
    // The offset of the own cell of a record at the indexes, the first of
    // MxGroupTable::WalkSpot's (flags 7), while the sums fit: false where
    // WalkSpot fails, or an index along a dimension the cells do not have
    // is not -1, so that MxGroupTable::WalkSpotOf finds the indexes again.
    bool OwnCell(int col, int row, int page, size_t& at) const
    {
        MxCellSlot slotOf[3];
        const int indexes[3] = {row, col, page};
        for (int d = 0; d < 3; ++d) {
            const int index = indexes[d];
            if (!m_hasDim[d])
                slotOf[d] = MxCellSlot(index == -1 ? 0 : -1);
            else if (index == -1 || static_cast<unsigned>(index) < static_cast<unsigned>(m_places[d].Count()))
                slotOf[d] = m_places[d].Slot(index);
            else
                slotOf[d] = MxCellSlot();
        }
        if (!AllValid(slotOf[0], slotOf[1], slotOf[2]) || !m_ownCells)
            return false;
        at = m_cellLayout.Offset(slotOf[1].At(), slotOf[0].At(), slotOf[2].At());
        return true;
    }
    // Hands the sums back to the table, the totals of the records added to
    // their own cells first; raises when they no longer fit.
    void Store(MxGroupTable& table, int axis);
    // The values one record adds at KeySlots (NaN and zeros other than a
    // Min or Max already left out), cell by cell of the spot.  InOrder: the
    // slots are 0, 1, ... Count - 1.
    void AddRecord(const MxWalkSpot& spot, const int* keySlots, const double* values, int count, bool inOrder);
    // A record's values of every key in order, each finite and not 0, added
    // to its own cell only (the offset OwnCell gave): Store adds what
    // each cell so took to the cell's totals.  Totals are sums of their
    // cells' sums then, in another order than record by record; a sum of
    // finite values differs from it by rounding only.  False when the sums
    // do not add plainly (a Min or Max, or a value that was not finite).
    bool AddToOwnCell(size_t own, const double* values)
    {
        if (!m_plainSums)
            return false;
        switch (m_vars.size()) {
        case 1: addPlain<1>(m_owned, &own, 1, values); return true;
        case 2: addPlain<2>(m_owned, &own, 1, values); return true;
        case 3: addPlain<3>(m_owned, &own, 1, values); return true;
        case 4: addPlain<4>(m_owned, &own, 1, values); return true;
        case 5: addPlain<5>(m_owned, &own, 1, values); return true;
        case 6: addPlain<6>(m_owned, &own, 1, values); return true;
        case 7: addPlain<7>(m_owned, &own, 1, values); return true;
        default: return false;
        }
    }
    // A value that is not finite ends the plain adds of AddRecord.
    void Takes(double value)
    {
        if (!std::isfinite(value))
            m_plainSums = false;
    }
    // Whether AddRecord would add Value to a key of Statistic.
    static bool Adds(MxStatistic statistic, double value)
    {
        return !std::isnan(value) && (value != 0.0 || statistic == msMin || statistic == msMax);
    }

private:
    // Adds Values to the cells at At of the block from Cells: every key a
    // sum, its value finite and not 0.
    template <size_t Keys>
    static void addPlain(double* cells, const size_t* at, int count, const double* values)
    {
        // The keys of a cell lie side by side and add two at a time; the
        // record's values are read once for all the cells.
        using Pair = double __attribute__((vector_size(2 * sizeof(double))));
        constexpr size_t kPairs = Keys / 2;
        Pair add[kPairs > 0 ? kPairs : 1];
        for (size_t j = 0; j < kPairs; ++j)
            std::memcpy(&add[j], values + 2 * j, sizeof(Pair));
        constexpr size_t kStride = StrideOf(Keys);
        for (int i = 0; i < count; ++i) {
            double* cell = cells + at[i] * kStride;
            for (size_t j = 0; j < kPairs; ++j) {
                Pair sum;
                std::memcpy(&sum, cell + 2 * j, sizeof sum);
                sum += add[j];
                std::memcpy(cell + 2 * j, &sum, sizeof sum);
            }
            if constexpr (Keys % 2 != 0)
                cell[Keys - 1] += values[Keys - 1];
            std::memset(cell + Keys, 1, Keys);
        }
    }
    // Adds the sums records left in their own cells to their cells and
    // totals, and empties them.
    void addOwned(const MxGroupTable& table, int axis);

    // A cell holds its keys' values and then their flags, a byte each, in
    // 2, 4 or 8 doubles or whole lines of 64 bytes from a line's start: a
    // record adds to one line per cell for up to 7 keys, however the cells
    // lie, and a cell of one or three keys takes no whole line.
    static constexpr size_t StrideOf(size_t keys)
    {
        const size_t doubles = keys + (keys + 7) / 8;
        return doubles <= 2 ? 2 : doubles <= 4 ? 4 : (doubles + 7) / 8 * 8;
    }
    double* cellValues(size_t cell) { return m_cells + cell * m_stride; }
    unsigned char* cellFlags(size_t cell)
    {
        return reinterpret_cast<unsigned char*>(m_cells + cell * m_stride + m_vars.size());
    }
    // The cells' doubles, from the start of a page (and so of a line), in
    // pages of their own: a growth as the table puts groups in maps more
    // pages without moving the cells or touching those they lie in.
    using Lines = MxCellArray<double, 0>;
    // Points the cells at their lines.
    void placeCells();
    // Whether OwnCell may answer: the cells lie as the table's groups.
    void checkOwnCells(const MxGroupTable& table, const MxVariableCells* first);

    std::vector<int> m_vars;
    std::vector<MxStatistic> m_statistics;
    Lines m_lines;  // the cells
    double* m_cells = nullptr;
    // The sums records added to their own cells only, laid out as the
    // cells; a flag set: the cell took a record.
    Lines m_ownedLines;
    double* m_owned = nullptr;
    size_t m_stride = 0;  // doubles per cell
    size_t m_cellCount = 0;
    bool m_loaded = false;
    quint64 m_layout = 0;
    // Along each dimension (rows, columns, pages) whether the cells have
    // it, and the table's places of its groups, where the cells lie.
    bool m_hasDim[3] = {false, false, false};
    const MxGroupPlaces* m_places = nullptr;
    MxCellLayout m_cellLayout;  // the table's cells' shape
    bool m_ownCells = false;  // OwnCell may answer
    int m_minMax = 0;  // keys that keep a Min or Max
    // No key keeps a Min or Max and every value added was finite: cells
    // empty at Load are kept as 0 (flag kEmptyAtLoad) and add plainly.
    bool m_plainSums = false;
    static constexpr unsigned char kEmptyAtLoad = 2;
};


// The record walk of an analysis over the Data table: every record gets a
// class key on each grouped axis and adds its values to the summary
// table's cells; what belongs to a basic sample or a sample is first summed
// into subtotal cells and added when the basic sample or the sample ends.
// Levels, sample flags and restriction needs of every key are worked out
// once per walk, not per record.
class MxDataSampleSpoolerForCatch : public MxDataSpooler
{
    Q_OBJECT
public:
    explicit MxDataSampleSpoolerForCatch(MxCatchAnalysis* analysis);
    ~MxDataSampleSpoolerForCatch() override;

    // The routes switched off, for the tests that hold the fast routes to
    // the plain ones (core/base/FastRoutes.h).  With every route off each
    // record's class is made from its key text and found by the table's
    // own search, every value read the general way and added through the
    // table's own adds, with no class memo, no sums by cell, no shortcut.
    // Not a setting of the analysis: nothing stores or shows it.
    using MxDataSpooler::SetRoutesOff;

    IMxQuery* GetQuery() override;
    qint64 GetSampleMask() override;
    bool GetZeroEffortAsOne() override;
    bool GetReportRanges() override;
    void GroupBreak(int level) override;
    void AddRecordToGroups(bool newBasicSample, bool newSample, bool inQuery) override;
    void AddSampleRanges(std::int32_t mask) override;

    // The records of the last walk that the query let through, and how
    // many of them a class of the pages took.
    int RecordsInQuery() const { return m_recordsInQuery; }
    int RecordsOnPages() const { return m_recordsOnPages; }

protected:
    void BeginSpool(bool keepPosition) override;
    void EndSpool(bool keepPosition) override;
    int MeshKnownByField() override;
    bool AbsoluteEffortFixed() override;

private:
    struct Address
    {
        int col, row, page;
        bool operator<(const Address& o) const
        {
            return col != o.col ? col < o.col : row != o.row ? row < o.row : page < o.page;
        }
        bool operator==(const Address& o) const
        {
            return col == o.col && row == o.row && page == o.page;
        }
    };
    // How a key reads a record's value, chosen once per walk: a count is 1,
    // a number or weight the record's raised one, plain, squared or times
    // the number; everything else goes the general way (recordValueOfType).
    // The squares of a spread (by records or by individuals) are taken
    // about the walk's shift of their read, (x - K y)^2 with y 1 or the
    // record's number: values far from 0 keep the digits of their spread.
    enum class WalkRead : unsigned char {
        General, One,
        Number, NumberSquared, NumberTimesNumber,
        Weight, WeightSquared, WeightTimesNumber,
        NumberSpread, NumberSpreadPerFish, WeightSpread, WeightSpreadPerFish,
    };
    static constexpr int kSpreadReads = 4;
    static constexpr size_t kReads = 12;
    // A key of a table axis as the walk handles it, worked out at the start.
    struct WalkKey
    {
        MxVarId key;
        int axis = 0;
        int var = -1;              // its place in the table axis' list
        MxWalkLevel level = MxWalkLevel::None;
        bool sample = false;
        bool sampleOrCount = false;
        bool skipped = false;      // a Length key without lengths
        bool subtotal = false;     // statistic 0 or 1: cleared at its level's end
        bool baseCheck = false;    // a Sum with a base: 0 where the base is 0
        MxVarId baseKey;
        WalkRead read = WalkRead::General;
        WalkRead baseRead = WalkRead::General;
        // No restriction or exclusion: every caught record passes.
        bool anyCatchPasses = false;
        int subtotalOf = -1;       // level 2/3: index of its subtotal key on the axis
        MxVarId subtotalKey;
        int subtotalVar = -1;
        bool hasExclusion = false;
        double exclusionUnknown = 0;
        // Its record tests (restrictions and exclusion) as the walk's test
        // of that number, which keys that test alike share; -1 its own.
        int test = -1;
        // A spread's squares of a value read the general way, taken about
        // the key's first value (see spreadOf).
        bool spread = false;
        // The squares of a sample's (or basic sample's) value over its
        // count or effort: each cell keeps them about its own shift (see
        // MxGroupTable::AddWalkShiftedSquare).
        bool sampleSpread = false;
        bool shiftKnown = false;
        double shift = 0;
        int sumSlot = -1;          // its place in the axis' walk sums; -1 kept in the table
        MxStatistic sumStatistic = msSum;
        // Summed by cell from a number, weight or count of every caught
        // record: its adds wait to go in with the record's other such keys.
        bool gathered = false;
        int gatherStep = -1;       // its place in the axis' GatherSteps
        // A samples count: the cell last found counted in this basic sample
        // or sample.
        bool countedKnown = false;
        Address counted{0, 0, 0};
        // Along rows, columns and pages: whether that cell lies in the total.
        bool countedTotal[3] = {false, false, false};
        // The cells a subtotal took in the running basic sample or sample.
        std::vector<Address> touched;
    };
    static constexpr quint64 kNoLayout = ~quint64(0);
    struct AxisWalk
    {
        MxAxisGrouping grouping;
        MxAxisWalkState state;
        // The current record's: its value is the column's unknown value
        // (ExcludeUnknown), and its class key.
        bool unknown = false;
        QString key;
        // The classes met: key to class index, so that a key met before
        // is found without comparing it with every class.
        QHash<QString, int> groups;
        // The table's class keys in its order, ready for the comparisons
        // of a new key (see findClass), while the table's layout is
        // NaturalLayout.
        std::vector<TNaturalKey> natural;
        quint64 naturalLayout = kNoLayout;
        // While every natural key is a plain number, their numbers: the
        // keys then compare as their numbers do, so that a key equal to a
        // new one is the last class of its number, and, while the numbers
        // lie in key order, a new key's place is found by halving.
        bool numbersOnly = false;
        bool numbersInOrder = false;
        std::vector<double> numbers;
        std::unordered_map<double, int> lastOfNumber;
        // While every natural key is a list of as many elements, each
        // place holding parts of one kind in every key (a gear and a mesh:
        // texts, numbers, or texts with a number after them, as "G2"), the
        // keys compare place by place in an order without surprises, so
        // that while the keys lie in it a new key's equal and its place
        // are found by halving.  PartKinds: by place, of the first key
        // (none before it).
        bool partsOnly = false;
        bool partsInOrder = false;
        std::vector<char> partKinds;
        // Condensed: the running number within each opposite class.
        QHash<QString, int> counters;
        // The class by the bytes of the record's fields (off for a key
        // that does not follow from them, and while an axis is condensed).
        TClassMemo memo;
        // The memo is keyed by the Species field alone, so that its entries
        // keep whether a record is an empty catch; the current record's
        // entry (-1: the record did not reach the memo).
        bool memoOfSpecies = false;
        int recordEntry = -1;
        // Fixed classes of a stored number (see classByNumber): the class
        // of each step met, by step from FirstStep (kNoStepClass: not yet).
        bool byNumber = false;
        // Unknown values left out of those classes: the number the
        // column's unknown text reads as, which a number field's value is
        // unknown by when its text reads as the same number.
        bool unknownByNumber = false;
        double unknownNumber = 0;
        // No grouping and no memo: the axis has no class, and no record
        // an unknown value on it.
        bool noClass = false;
        std::vector<int> stepClasses;
        qint64 firstStep = 0;
        // The same by whole number from FirstWhole, for a class without
        // the division by the interval.
        std::vector<int> wholeClasses;
        qint64 firstWhole = 0;
        // By sample: the class of the sample counter met last.
        int sampleCounter = -1;
        int sampleClass = -1;
    };

    // The walk's routes, chosen once at its start, each for its reason.
    // How a record finds its class on axis I: by the stored number of a
    // fixed class (no text at all), by the bytes of its fields through
    // the class memo (the text once per bytes), or by its key text; an
    // axis without grouping has no class.  A Species memo also answers
    // whether a record is an empty catch.
    void chooseClassRoute(int i, int gearField);
    // Axis X's keys as the walk handles them: level, restrictions and how
    // each reads a record's value.
    void makeWalkKeys(int x);
    // The keys every record adds to, and those among them summed by cell
    // (TWalkSums): nobody reads them during the walk, so their sums may
    // wait in lines of their own until the walk ends.
    void chooseSummedKeys(int x);
    // The summed keys read from the record's number, weight or count
    // alone go in together (gathered), before the other keys when none of
    // those can stop the walk.
    void chooseGatheredKeys(int x);
    // When the gathered keys are every summed key, plain sums in the
    // sums' order and at most 7, a record adds them to its own cell only,
    // and the totals take the cells' sums when the sums go back.
    void chooseOwnCellRoute(int x);
    // A key summed per basic sample or sample finds its subtotal key.
    void linkSubtotals(int x);
    // The keys that test a record alike share one test (WalkKey::test).
    void chooseRecordTests();

    int lookupGroup(int axis, const QString& key, bool search, bool sorted);
    // MxGroupTable::FindGroup(axis, key, mode, false) by the axis' natural
    // keys.
    int findClass(int axis, const TNaturalKey& key, int mode);
    // The keys kept ready follow a class put in at Index.
    void naturalKeyInserted(AxisWalk& a, int index, const QString& key);
    // A class inserted at Inserted on an axis moves the classes after it:
    // every class index the walk keeps follows.
    void classInserted(int axis, int inserted);
    // Hands the walk sums back to the table.
    void storeSums();
    int classKey(int axis, bool newSample, bool inQuery);
    // Whether the current record is an empty catch: kept with its Species
    // bytes' entry in a class memo that has one, else asked of the source.
    bool emptyCatchOfRecord(TDataSourceTable& source);
    // The class of the record's key text (made from its texts); -1 none.
    int classOfText(int axis, bool newSample);
    // The fixed class of a stored number straight from its number; false
    // when the number path does not take the record (the memo then does).
    bool classByNumber(int axis, bool newSample, bool inQuery, int& index);
    // The same for a whole number met for the first time.
    Q_NEVER_INLINE bool classByStep(int axis, bool newSample, bool inQuery, double whole, int& index);
    // The class of a record neither the number nor the memo takes: by
    // sample, or by the key text.
    Q_NEVER_INLINE int classOfRecord(int axis, bool newSample, bool inQuery);
    void accumulate(int col, int row, int page, bool inQuery);
    // A record's gathered keys on axis X added to its own cell only (see
    // TWalkSums::AddToOwnCell): false when they must take the long way.
    bool addToOwnCell(int x, int c, int r, int page, bool& readsFilled);
    // Whether none of the axis' other keys adds anything for the record.
    bool otherKeysPass(int x, int col, int row, int page, bool inQuery);
    // The cell whose count a samples count key looks at.
    static Address countedAddress(const WalkKey& w, int col, int row, int page);
    // The record's keys on axis X (the others when OwnAdded); false when
    // the walk stopped.
    Q_NEVER_INLINE bool accumulateAxis(int x, int col, int row, int page, bool inQuery, bool eligible, bool ownAdded,
                                       bool& readsFilled);
    // The gathered keys of a plain axis (GatherPlain) at once: true when
    // they all add, Gathered then their count and KeySlots their places.
    bool gatherPlain(int x, TWalkSums& sums, int& gathered, const int*& keySlots);
    void addSubtotals(const WalkKey& w);
    // The cells a key of Sub's subtotal visits (Auxiliary: a sum of
    // squares, reciprocals or effort products) into SubtotalCells, in no
    // order and some more than once.
    void collectSubtotalCells(const WalkKey& w, const WalkKey& sub, bool auxiliary);
    // The cells addSubtotals visits in the order of their addresses, each
    // once.
    void sortSubtotalCells();
    // The same for cells of one row and page, by a bit for each column,
    // as a sample that is one row gives them in any order: false, the
    // cells as they were, for other cells.
    bool sortSubtotalColumns();
    // The offsets of addSubtotals' cells, into SubtotalOffsets; false when
    // an address has no cell.
    bool subtotalOffsets(const MxVariableCells& cells, bool sample);
    // A subtotal's add to Cells at an offset of its own (Flags 0) or with
    // its totals (Flags 7), where the table's add of Value at the address
    // reaches the same cells in the same order; false for the adds that
    // only the table's add can make (a sample key's with its totals).
    bool addSubtotalAt(const WalkKey& w, MxVariableCells& cells, MxStatistic statistic, const Address& a, size_t at,
                       double value, int flags);
    void forgetCountedCells();
    double recordValueOfType(const MxVarId& key);
    // RecordValueOfType(Key), read the way Read says.
    double walkValue(WalkRead read, const MxVarId& key);
    // The record's raised number and weight, read once per record.
    double recordNumber();
    double recordWeight();
    // The raised Number or Weight (Code) of a record with a catch.
    double raisedCatch(int code);
    static WalkRead readOf(const MxVarId& key);
    static bool ReadsNumber(WalkRead read)
    {
        return read == WalkRead::Number || read == WalkRead::NumberSquared || read == WalkRead::NumberTimesNumber ||
               read == WalkRead::WeightTimesNumber || read == WalkRead::NumberSpread ||
               read == WalkRead::NumberSpreadPerFish || read == WalkRead::WeightSpreadPerFish;
    }
    static bool ReadsWeight(WalkRead read)
    {
        return read == WalkRead::Weight || read == WalkRead::WeightSquared || read == WalkRead::WeightTimesNumber ||
               read == WalkRead::WeightSpread || read == WalkRead::WeightSpreadPerFish;
    }
    static bool IsSpreadRead(WalkRead read) { return read >= WalkRead::NumberSpread; }
    // The squares of a spread read of the record, about the read's shift.
    double spreadRead(WalkRead read, double number, double weight) const;
    // Fixes the shifts of the spread reads still without one from the
    // record (the first the query takes with a catch).
    void fixShifts();
    // A spread key's squares of a value read the general way.
    double spreadOf(WalkKey& w);
    // The record's value of every WalkRead but General, into m_reads.
    void fillReads();
    double rawValue(int kind, const MxVarId* key = nullptr);
    double applyStatistic(int statistic, double c, double value);
    // Whether the record passes the key's restrictions and exclusion; a
    // shared test is worked out once per record.
    bool recordPasses(const WalkKey& w);
    bool testRecord(const WalkKey& w);
    double unknownValueOf(const MxVarId& key) const;
    bool stageInRange(bool mature);
    double fieldNumber(int fieldNo) const;

    MxCatchAnalysis* m_analysis;
    // Whether a route is on for this walk.
    bool on(FastRoute route) const { return RouteOn(RoutesOff(), route); }

    MxGroupTable* m_table = nullptr;
    std::unique_ptr<TDataRecordAccess> m_record;
    std::vector<WalkKey> m_keys[3];
    // The places in Keys of those every record adds to.
    std::vector<int> m_recordKeys[3];
    // The axes that have such keys, in order.
    int m_keyAxes[3] = {0, 0, 0};
    int m_keyAxisCount = 0;
    TWalkSums m_sums[3];
    // Of the keys every record adds to: the gathered ones and the others;
    // the gathered ones may go first when no other can stop the walk.
    std::vector<int> m_gatheredKeys[3], m_otherKeys[3];
    // What each gathered key of an axis adds, in the order of
    // GatheredKeys, kept side by side for the record loop.
    struct GatherStep
    {
        WalkRead read = WalkRead::General;
        WalkRead baseRead = WalkRead::General;
        bool baseCheck = false;
        MxStatistic statistic = msSum;
        int sumSlot = -1;
    };
    std::vector<GatherStep> m_gatherSteps[3];
    // Every gathered key of the axis is a sum (no Min or Max) at the sums'
    // place of its order.
    bool m_gatherPlain[3] = {false, false, false};
    std::vector<int> m_plainSlots[3];  // 0, 1, ... for each gathered key
    // The reads (bit by WalkRead) the gathered keys of the axis and their
    // bases take.
    unsigned m_stepReads[3] = {0, 0, 0};
    bool m_gatheredFirst[3] = {false, false, false};
    // The gathered keys go in first and plainly, up to 7 of them: a
    // record may add them to its own cell alone.
    bool m_ownCellFirst[3] = {false, false, false};
    // The reads of those keys, in order.
    struct OwnReads
    {
        int count = 0;
        unsigned char read[8] = {};
    };
    OwnReads m_ownReads[3];
    // What fillReads must read for the gathered keys.
    bool m_readsNeedNumber = false, m_readsNeedWeight = false;
    double m_reads[kReads] = {};
    // The shift of each spread read, fixed once per walk; some spread read
    // still waits for one.
    double m_shifts[kSpreadReads] = {};
    bool m_shiftKnown[kSpreadReads] = {};
    bool m_shiftsPending = false;
    // By shared record test: -1 not yet worked out for the record, else
    // whether the record passed.
    std::vector<signed char> m_testsPassed;
    // The sample's fields AddSampleRanges left for AddRecordToGroups.
    std::int32_t m_sampleRanges = 0;
    // The reads fillReads found finite and other than 0 (bit by WalkRead).
    unsigned m_plainReads = 0;
    // The gathered keys' slots and values of the running record and axis.
    std::vector<int> m_gatheredSlots;
    std::vector<double> m_gatheredValues;
    AxisWalk m_axes[3];
    // Whether each axis groups by a record-level field, taken at the
    // walk's start; as the table's sample adds take them.
    bool m_recordLevels[3] = {false, false, false};
    std::vector<Address> m_subtotalCells;  // addSubtotals' cells
    // Within a break: the subtotal key those cells are of, whether of an
    // auxiliary and of a sample key, and whether their offsets are known.
    const WalkKey* m_subtotalCellsOf = nullptr;
    bool m_subtotalCellsAuxiliary = false, m_subtotalCellsSample = false;
    bool m_subtotalOffsetsKnown = false;
    std::vector<quint64> m_packedCells;    // the same as numbers, to sort
    std::vector<quint64> m_subtotalColumns;  // or as columns of one row
    std::vector<size_t> m_subtotalOffsets;  // and their offsets
    // The offsets addSubtotals reached in its current visit: as many
    // places as a break has cells, where a mark for every cell of the
    // table took memory as the table grew and touched it afresh in a
    // walk's first fill.
    TShortKeyTable<TNoValue> m_offsetsSeen;
    double m_raisingFactor = 1;
    int m_recordsInQuery = 0;
    int m_recordsOnPages = 0;
    bool m_zeroEffortWarned = false;
    bool m_stageQuestionAsked = false;
    bool m_hasLength = false;
    bool m_emptyCatch = false;
    // EmptyCatch answers for the current record: from the record's own
    // adds until its end, not in the breaks before the next record.
    bool m_emptyCatchOfRecord = false;
    // The record's raised number and weight, asked by many keys of one
    // record: taken once per record.
    bool m_numberKnown = false, m_weightKnown = false;
    double m_recordNumber = 0, m_recordWeight = 0;
    // The record's rank, which every key with a rank test asks for.
    bool m_rankKnown = false;
    int m_recordRank = 0;
    // The data source when it is the project's data table (null in a walk
    // over another source), which reads Number and Weight together.
    MxDataSourceTable* m_dataSourceTable = nullptr;
    // Whether an axis is condensed (numbered within the opposite class).
    bool m_condensed = false;
    int m_std = 0;
    int m_firstStage = 0;
    int m_stageCount = 0;
    int m_matureStage = 0;
    // Field numbers of the standard fields the values read (0 none).
    int m_dateField = 0, m_lengthField = 0, m_stageField = 0, m_rankField = 0;
    int m_numberField = 0;
    double m_lengthToCm = 1;
    double m_weightToGram = 1;
};
