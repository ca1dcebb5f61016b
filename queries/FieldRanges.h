#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QSet>
#include <QString>

#include "queries/FieldSlotMemo.h"

class IMxDBTable;
class IMxQuery;
class AMxWhereEntry;

// The smallest and largest value of one field met during a data walk.
class AMxFieldRangeEntry
{
public:
    virtual ~AMxFieldRangeEntry() = default;
    virtual QString GetMin() const = 0;
    virtual QString GetMax() const = 0;
    virtual QString GetRangeText() = 0;
    virtual QString GetDisplayText(bool withRestriction) = 0;
    virtual void SetMin(const QString& text) = 0;
    virtual void SetMax(const QString& text) = 0;
    virtual bool IsRestricted() = 0;
};

// One range entry per field of a table, widened record by record by a data
// spooler; the query tells which fields it restricts.
class AMxFieldRanges
{
public:
    virtual ~AMxFieldRanges() = default;
    virtual IMxQuery* GetQuery() const = 0;
    // Entry Index (field number Index + 1); nullptr outside the list.
    virtual AMxFieldRangeEntry* GetEntry(int index) const = 0;
    virtual int GetEntryCount() const = 0;
    virtual void SetQuery(IMxQuery* query) = 0;
    // Widens the entries of the fields in Mask (bit n = field n) with the
    // table's current record.
    virtual void AddRecord(std::int32_t mask) = 0;
    // One empty entry per field of the table.
    virtual void Reset() = 0;
    // Takes what the entries left for later while the walk's records are
    // still there: a walk calls it before it ends.
    virtual void EndWalk() = 0;
};

class MxFieldRanges;

// The range of one field.  Values are ordered as lists of numbers, dates
// and texts (NaturalCompare with ','), so 9 comes before 10.
class MxFieldRangeEntry : public AMxFieldRangeEntry
{
public:
    MxFieldRangeEntry(MxFieldRanges& owner, IMxDBTable* table, int index);

    QString GetMin() const override;
    QString GetMax() const override;
    // Min + "_" + Max; without a value the query's bounds ("*" for none);
    // without both "*_*".
    QString GetRangeText() override;
    // For the Data table "Low to High" (Low alone when equal), a code
    // shown through its related table; " (restricted in query)" added when
    // asked for and the query restricts the field.  Other tables: the
    // range text.
    QString GetDisplayText(bool withRestriction) override;
    // A bound set from outside may leave out values the walk took before:
    // the ranges take them again when they come.
    void SetMin(const QString& text) override;
    void SetMax(const QString& text) override;
    bool IsRestricted() override;

    // Takes Text into the range.
    void Widen(const QString& text);
    // The texts of a numeric field are compared as numbers only (a
    // decimal comma is no list separator).
    void SetNumberTexts(bool on) { m_numberTexts = on; }

private:
    AMxWhereEntry* QueryEntry() const;
    // The looked-up text of Min's (or Max's) key; the value itself when the
    // key is not found.
    QString RelatedText(bool max);

    // The number NaturalCompare takes a bound for (ElementNumber),
    // worked out once per bound and separator: a walk widens a number
    // field with text after text, and compares each with both bounds.
    struct BoundNumber
    {
        bool known = false;  // worked out for Separator
        bool isNumber = false;
        QChar separator;
        double value = 0;
    };
    // Text against a bound as NaturalCompare orders them (BoundFirst: the
    // bound was its first text), -1, 0 or 1 for Text before, at or after.
    int compareWithBound(const QString& text, bool textIsNumber, double number, QChar separator,
                         const QString& bound, BoundNumber& boundNumber, bool boundFirst);

    MxFieldRanges& m_owner;
    IMxDBTable* m_table;
    int m_index;
    QString m_min;
    QString m_max;
    BoundNumber m_minNumber, m_maxNumber;
    bool m_numberTexts = false;
};

class MxFieldRanges : public AMxFieldRanges
{
public:
    explicit MxFieldRanges(IMxDBTable* table);

    IMxQuery* GetQuery() const override { return m_query; }
    AMxFieldRangeEntry* GetEntry(int index) const override;
    int GetEntryCount() const override { return static_cast<int>(m_entries.size()); }
    void SetQuery(IMxQuery* query) override { m_query = query; }
    // Skips empty texts and the column's unknown-value mark.
    void AddRecord(std::int32_t mask) override;
    void Reset() override;
    void EndWalk() override { TakeRecordNumbers(); }
    // Forgets the values entry Index took, so that they widen it again.
    void ForgetValues(int index);
    // Widens the record number's entry with the lowest and highest record
    // numbers met since it was last read.
    void TakeRecordNumbers();

private:
    // Widens entry Index with a field's Text, its number Number when the
    // entry keeps numbers.
    void takeText(int index, const QString& text, double number);
    // Widens entry Index with the current record (Record: its bytes,
    // nullptr for none), the field's remembered bytes read through Slots.
    void addField(int index, KIVBinaryDataSet& dataset, const std::uint8_t* record);

    IMxDBTable* m_table;
    IMxQuery* m_query = nullptr;
    std::vector<std::unique_ptr<MxFieldRangeEntry>> m_entries;
    // The text each field had in the record added last: a walk meets the
    // same sample values record after record, and they widen nothing new.
    std::vector<QString> m_lastTexts;
    // The same by stored bytes, without making the text; and per field the
    // bytes of values already taken (a range that took a value holds it
    // until a bound is set from outside), up to kSeenLimit of them.
    static constexpr int kSeenLimit = 1 << 16;
    TFieldSlotMemo m_slots;
    struct SeenValues
    {
        // Slots of up to 16 bytes as two numbers, in an open-addressed
        // table (a slot of the field's width has one bit pattern per
        // value); Small holds both numbers of each place.
        std::vector<quint64> small;
        std::vector<unsigned char> used;
        qsizetype smallCount = 0;
        QSet<QByteArray> wide;
        qsizetype Size() const { return smallCount + wide.size(); }
        void Clear();
        // True when the bytes were seen; else takes them (up to Limit).
        bool SeenOrTake(std::string_view bytes, qsizetype limit);
        // The same for bytes of up to 16 as two zero-padded numbers.
        bool SeenOrTakeNumbers(quint64 a, quint64 b, qsizetype limit);
        // Only whether they were seen: a walk meets the values it took
        // over and over.
        bool Seen(quint64 a, quint64 b) const
        {
            if (used.empty())
                return false;
            const size_t mask = used.size() - 1;
            for (size_t i = Place(a, b) & mask; used[i]; i = (i + 1) & mask) {
                if (small[2 * i] == a && small[2 * i + 1] == b)
                    return true;
            }
            return false;
        }
        static size_t Place(quint64 a, quint64 b)
        {
            const quint64 value = (a ^ (b * 0xc2b2ae3d27d4eb4fULL)) * 0x9e3779b97f4a7c15ULL;
            return static_cast<size_t>(value ^ (value >> 29));
        }
    };
    std::vector<SeenValues> m_seen;
    // Fields whose texts are their numbers (in the same order): a value
    // within the lowest and highest number an entry took widens nothing,
    // and is passed without its text.
    struct NumberBounds
    {
        bool on = false;
        bool known = false;
        double low = 0, high = 0;
    };
    std::vector<NumberBounds> m_numbers;
    // The field whose text is the record number (0 none), and the record
    // number it was taken at last (0 none).
    int m_recNoField = 0;
    int m_lastRecNo = 0;
    // A walk meets a new highest record number at nearly every record:
    // its text is made only for the lowest and highest met (Pending),
    // when the entry is read or the walk ends.  Off when a record number
    // could be the column's unknown value.
    bool m_recNoLater = false;
    NumberBounds m_recNoPending;
    // How a field of a mask is read: a stored number of one type or stored
    // bytes of up to 8 or 16 straight from the record, else through the
    // field's text (with the remembered bytes of Slots where they tell, or
    // as the record number).
    enum class StepForm : std::uint8_t { Double, Integer, Smallint, Word, Bytes8, Bytes16, Text };
    static constexpr int kStepForms = 7;
    // Steps that changed in each record of a run of this many leave the
    // windows; the first runs after the windows were made are watched.
    static constexpr int kChangingRun = 16;
    static constexpr int kWatchedRuns = 8;
    struct Step
    {
        int index = 0;
        StepForm form = StepForm::Text;
        int size = 0;
        size_t offset = 0;  // of the field's bytes in the record
        // The bytes of a Bytes8 or Bytes16 step.
        TSlotWords words;
        // The bytes met last (zero-padded, as two numbers): their value
        // was taken then, and a range only ever widens.
        bool known = false;
        quint64 last[2] = {0, 0};
        // Its bytes in the record watched last (see watchSteps).
        quint64 watched[2] = {0, 0};
    };
    // The entries of the masks a walk passes record after record (one for
    // the sample's fields, one for the record's), found once per mask, and
    // how each is read, worked out from the fields' layout once while the
    // columns stay fixed (ScopedFixedColumns) and at every record outside.
    struct MaskEntries
    {
        bool known = false;
        std::int32_t mask = 0;
        std::vector<int> indexes;
        // In the order of their forms: Ends[f] is the end of form f's.
        std::vector<Step> steps;
        std::array<size_t, kStepForms> ends{};
        // Windows of 8 bytes over the record that hold the bytes of every
        // step read straight from it (but those of LookAlways), as they
        // were in the record added last (Known: all of its values were
        // taken).  A record of the same sample mostly repeats the sample's
        // fields, and a record of another fish its fields beside length,
        // weight, number and species: only the steps of a window that
        // changed need a look.
        struct Window
        {
            size_t offset = 0;
            quint64 mask = 0;   // the bytes of the steps
            quint32 steps = 0;  // bit k for each step k with bytes in it
            quint64 last = 0;
        };
        std::vector<Window> windows;
        bool windowsOn = false;  // the windows hold every such step's bytes
        bool windowsKnown = false;
        // Bit k for each step k read through its text (from Ends[5] on).
        quint32 textSteps = 0;
        // Bit k for each step k looked at in every record: those read
        // through their text, and those of windows that changed record
        // after record (they are read no more: a look at them passed
        // nothing).
        quint32 lookAlways = 0;
        // The steps whose bytes changed in each record of the current run,
        // and the records still watched.
        quint32 changedInRun = ~0U;
        int watchedRecords = 0;
        // Whether the mask names the record number's field, which is read
        // apart from the steps.
        bool recordNumber = false;
        // The columns' period and the fields the steps were worked out in.
        std::uint64_t period = 0;
        const TFieldDef* defs = nullptr;
        int fieldCount = 0;
    };
    // The entries whose fields Mask names.
    MaskEntries& entriesOf(std::int32_t mask);
    // Works the steps out again (unless the columns stayed fixed since
    // they were: StepsHold).
    void makeSteps(MaskEntries& entries, const KIVBinaryDataSet& dataset);
    static bool StepsHold(const MaskEntries& entries, const KIVBinaryDataSet& dataset);
    // Bit k of Passed is set for each number step k of Look (bit k for
    // step k) from Begin to End whose value widens nothing for sure:
    // within the numbers taken, or the bytes met last.
    template <typename T>
    void passNumbers(const MaskEntries& entries, size_t begin, size_t end, quint32 look, const std::uint8_t* record,
                     quint32& passed) const;
    // The same for steps of stored bytes: those met last, or a value taken
    // before (then they become the ones met last).
    void passBytes(MaskEntries& entries, size_t begin, size_t end, quint32 look, const std::uint8_t* record,
                   quint32& passed) const;
    // The steps read from the record's bytes (bit k for step k) whose
    // bytes differ from those of the record watched before.
    static quint32 watchSteps(MaskEntries& entries, const std::uint8_t* record);
    // Steps that changed in every record of the run are looked at in every
    // record: a window holding their bytes would pass nothing.  Their bytes
    // leave the windows, which keep telling when their other steps changed;
    // a window left without steps is read no more.
    static void DropChangingWindows(MaskEntries& entries);
    static StepForm NumberForm(int type, int size);
    static double StoredNumberOfForm(StepForm form, const std::uint8_t* bytes);
    // The whole look at a step the first pass could not pass.
    void addStep(Step& step, KIVBinaryDataSet& dataset, const std::uint8_t* record);
    // The record number's field of a mask that names it: most record
    // numbers lie within those taken, or only move the lowest and highest
    // met (Pending).
    // Inline: a walk takes the record number of every record.
    Q_ALWAYS_INLINE void addRecordNumber(KIVBinaryDataSet& dataset, const std::uint8_t* record);
    std::array<MaskEntries, 2> m_maskEntries;
    size_t m_nextMaskEntries = 0;
};

// The ranges a data spooler keeps over Table.
std::unique_ptr<AMxFieldRanges> CreateFieldRanges(IMxDBTable* table);
