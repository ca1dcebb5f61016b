#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QSet>
#include <QString>

#include "core/base/FastRoutes.h"
#include "core/base/ShortKeyTable.h"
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
    // The routes switched off, for the tests that hold the fast ones to
    // the plain ones: with RangeSteps off every field of a record widens
    // its entry by its text, without its bytes, the windows or the values
    // remembered.
    void SetRoutesOff(FastRoutesOff off) { m_routesOff = off; }

private:
    // Widens entry Index with a field's Text, its number Number when the
    // entry keeps numbers.
    void takeText(int index, const QString& text, double number);
    // Widens entry Index with the current record (Record: its bytes,
    // nullptr for none), the field's remembered bytes read through Slots.
    void addField(int index, KIVBinaryDataSet& dataset, const std::uint8_t* record);

    IMxDBTable* m_table;
    // The table's data set, which it keeps for its life: asked once.
    KIVBinaryDataSet* m_dataset = nullptr;
    IMxQuery* m_query = nullptr;
    FastRoutesOff m_routesOff = kNoRouteOff;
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
        // Slots of up to 16 bytes as two numbers (a slot of the field's
        // width has one bit pattern per value), wider ones as bytes.
        TShortKeyTable<TNoValue> small;
        QSet<QByteArray> wide;
        qsizetype Size() const { return static_cast<qsizetype>(small.Size()) + wide.size(); }
        void Clear();
        // True when the bytes were seen; else takes them (up to Limit).
        bool SeenOrTake(std::string_view bytes, qsizetype limit);
        // The same for bytes of up to 16 as two zero-padded numbers.
        bool SeenOrTakeNumbers(quint64 a, quint64 b, qsizetype limit);
        // Only whether they were seen: a walk meets the values it took
        // over and over.
        bool Seen(quint64 a, quint64 b) const { return small.Find(a, b) != nullptr; }
    };
    std::vector<SeenValues> m_seen;
    // Fields whose texts are their numbers (in the same order): a value
    // within the lowest and highest number an entry took widens nothing,
    // and is passed without its text.  Without a number taken the bounds
    // hold no number (Low above High), so that Within needs no Known.
    struct NumberBounds
    {
        bool on = false;
        bool known = false;
        double low = std::numeric_limits<double>::infinity();
        double high = -std::numeric_limits<double>::infinity();
        bool Within(double number) const { return number >= low && number <= high; }
        void Forget()
        {
            known = false;
            low = std::numeric_limits<double>::infinity();
            high = -std::numeric_limits<double>::infinity();
        }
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
    // Steps that changed in at least half the records of a run of this
    // many leave the windows; the first runs after the windows were made
    // are watched.
    static constexpr int kChangingRun = 16;
    static constexpr int kWatchedRuns = 8;
    struct Step
    {
        // What the first look at every record reads: where the field's
        // bytes lie (and for a Bytes8 or Bytes16 step how they are read),
        // and the numbers, or the values, the field's entry took.  Both
        // live as long as the steps: Reset, which makes them anew, makes
        // the steps be worked out again.
        TSlotWords words;
        union {
            const NumberBounds* bounds = nullptr;  // of a number step
            const SeenValues* seen;                // of a Bytes8 or Bytes16 step
        };
        // The bytes met last (zero-padded, as two numbers): their value
        // was taken then, and a range only ever widens.
        quint64 last[2] = {0, 0};
        bool known = false;
        StepForm form = StepForm::Text;
        int index = 0;
    };
    // 16 bytes of a record, compared at once.
    using WindowBytes = quint64 __attribute__((vector_size(2 * sizeof(quint64))));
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
        // Bit k for each step k of a form: the four number forms, then
        // the stored bytes (Bytes8 and Bytes16), then those read through
        // their text (from Ends[5] on).
        std::array<quint32, 4> numberSteps{};
        quint32 byteSteps = 0;
        quint32 textSteps = 0;
        // Windows of 16 bytes over the record that hold the bytes of every
        // step read straight from it (but those of LookAlways), as they
        // were in the record added last (Known: all of its values were
        // taken).  A record of the same sample mostly repeats the sample's
        // fields, and a record of another fish its fields beside length,
        // weight, number and species: only the steps of a window that
        // changed need a look, and mostly none changed.
        struct Window
        {
            WindowBytes mask{};  // the bytes of the steps
            WindowBytes last{};
            size_t offset = 0;
            quint32 steps = 0;  // bit k for each step k with bytes in it
        };
        std::vector<Window> windows;
        // The steps of LookAlways read from the record, in the order of
        // their forms (ProbeCounts[f] of number form f, then [4] of stored
        // bytes): every record looks at them, one form after the other,
        // without finding them by their bits.
        struct Probe
        {
            size_t offset = 0;
            const NumberBounds* bounds = nullptr;  // of a number step
            Step* step = nullptr;                  // of a stored-bytes step
            quint32 bit = 0;
        };
        std::vector<Probe> probes;
        std::array<size_t, 5> probeCounts{};
        bool windowsOn = false;  // the windows hold every such step's bytes
        bool windowsKnown = false;
        // Bit k for each step k looked at in every record: those read
        // through their text, and those of windows that changed in most
        // records of a run (they are read no more: a look at them mostly
        // passed nothing).
        quint32 lookAlways = 0;
        // How often each step's bytes changed in the current run, and the
        // records still watched.
        std::array<quint8, 32> changesInRun{};
        int watchedRecords = 0;
        // The bytes of each step read from the record (Ends[5] of them) in
        // the record watched last (see watchSteps).
        std::vector<std::array<quint64, 2>> watched;
        // The record number's bounds when the mask names its field, which
        // is read apart from the steps; else null.
        const NumberBounds* recordNumber = nullptr;
        // The columns the steps were worked out in.
        TColumnsSeen columns;
    };
    // The entries whose fields Mask names.
    MaskEntries& entriesOf(std::int32_t mask);
    // Works the steps out again (unless the columns stayed fixed since
    // they were: StepsHold).
    void makeSteps(MaskEntries& entries, const KIVBinaryDataSet& dataset);
    static bool StepsHold(const MaskEntries& entries, const KIVBinaryDataSet& dataset);
    // The steps of a record without bytes, read through their texts.
    // This and the others kept out of line serve rare records: the hot
    // path stays short.
    Q_NEVER_INLINE void addFields(const MaskEntries& entries, KIVBinaryDataSet& dataset);
    // Whether the bytes of any window differ from those of the record
    // added last.  Inline: asked at every record, and mostly no.
    static Q_ALWAYS_INLINE bool WindowsChanged(const MaskEntries& entries, const std::uint8_t* record);
    // The steps of the windows that changed (bit k for step k), their
    // bytes taken as the record's.
    static Q_NEVER_INLINE quint32 TakeWindows(MaskEntries& entries, const std::uint8_t* record);
    // The steps to look at (bit k for step k) while the windows do not
    // tell alone: they are off, do not know the record before, or watch
    // the steps that change from record to record.
    static Q_NEVER_INLINE quint32 LookWithoutKnownWindows(MaskEntries& entries, const std::uint8_t* record);
    // Sets the steps looked at in every record, and makes their probes.
    static void SetLookAlways(MaskEntries& entries, quint32 lookAlways);
    // The steps of LookAlways (bit k for step k) that need a closer look
    // (see NumbersOutside and BytesUnseen).  Inline: asked at every record.
    static Q_ALWAYS_INLINE quint32 ProbesOutside(const MaskEntries& entries, const std::uint8_t* record);
    // The same for the steps of Look, beside those of LookAlways.
    static Q_NEVER_INLINE quint32 OthersOutside(MaskEntries& entries, quint32 look, const std::uint8_t* record);
    // The steps of Look (bit k for step k), numbers stored as T, whose
    // value may widen their entry: it lies outside the numbers taken.
    // Those whose bytes are the ones met last are told apart by addStep.
    template <typename T>
    static quint32 NumbersOutside(const std::vector<Step>& steps, quint32 look, const std::uint8_t* record);
    // The steps of Look, stored bytes, whose bytes were neither met last
    // nor taken before (else they become the ones met last).
    static quint32 BytesUnseen(std::vector<Step>& steps, quint32 look, const std::uint8_t* record);
    // Whether a stored-bytes step's bytes were met last or taken before.
    static Q_ALWAYS_INLINE bool BytesSeen(Step& step, const std::uint8_t* record);
    // The steps read from the record's bytes (bit k for step k) whose
    // bytes differ from those of the record watched before.
    static quint32 watchSteps(MaskEntries& entries, const std::uint8_t* record);
    // Steps that changed in most records of the run are looked at in every
    // record: a window holding their bytes would mostly pass nothing.
    // Their bytes leave the windows, which keep telling when their other
    // steps changed; a window left without steps is read no more.
    static void DropChangingWindows(MaskEntries& entries);
    static StepForm NumberForm(int type, int size);
    static double StoredNumberOfForm(StepForm form, const std::uint8_t* bytes);
    // The whole look at a step the first pass could not pass.
    void addStep(Step& step, KIVBinaryDataSet& dataset, const std::uint8_t* record);
    // The record number's field of a mask that names it, at a record
    // number other than the one taken last: most record numbers lie
    // within those taken, or only move the lowest and highest met
    // (Pending).
    // Inline: a walk takes the record number of every record.
    Q_ALWAYS_INLINE void addRecordNumber(const NumberBounds& bounds, KIVBinaryDataSet& dataset, int recNo,
                                         const std::uint8_t* record);
    std::array<MaskEntries, 2> m_maskEntries;
    size_t m_nextMaskEntries = 0;
};

// The ranges a data spooler keeps over Table.
std::unique_ptr<AMxFieldRanges> CreateFieldRanges(IMxDBTable* table);
