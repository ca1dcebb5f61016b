#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QList>
#include <QStringList>

#include "core/store/BinaryDataSet.h"

// The hooks of a table into its data set.
class IDatasetValidator
{
public:
    virtual ~IDatasetValidator() = default;
    // Asked for each record shown, with that record made current: whether
    // it is marked.
    virtual bool IsRecordMarked() = 0;
    // Told after the data set has opened (also after a rebuild).
    virtual void DatasetOpened() = 0;
};

// The operations through which the rest of the system sorts, saves and
// positions a table without knowing the store.
class IKIVDataSet : public TBinaryDataSet
{
    Q_OBJECT

public:
    using TBinaryDataSet::TBinaryDataSet;

    virtual bool CurrentInOddGroup() = 0;
    virtual int CurrentChangedGroupField() = 0;
    virtual bool CurrentIsTop() = 0;
    virtual bool CurrentIsMarked() = 0;
    virtual int GetBufferCount() = 0;
    virtual void SetGroupDef(std::uint32_t mask, int count) = 0;
    virtual void Sort(const QList<int>& fields, bool ascending, int first, int last) = 0;
    virtual void Save() = 0;
    virtual void MoveTo(int recNo) = 0;
};

// The data set of every table.  Per record it knows the group shading
// (odd-group flag), the first group-key field whose text changed against
// the record above (-1 none, -2 unknown) and whether the validator marks
// it.  Group values are computed from the stored bytes only as far as a
// row is asked for, with a mark every few thousand records, and kept until
// the data change, so shading is stable while scrolling and no record is
// walked twice.  They run from the top of the file, or, after a jump far
// from every row whose shading is known, afresh from where the jump lands
// (as a freshly filled page does), so that a jump to the end of a large
// table compares a few thousand records, not all above it.
class KIVBinaryDataSet : public IKIVDataSet
{
    Q_OBJECT

public:
    KIVBinaryDataSet(QObject* owner, IDatasetValidator* validator, bool withRecNo);
    ~KIVBinaryDataSet() override;

    bool CurrentInOddGroup() override;
    int CurrentChangedGroupField() override;
    // True when no view row is known or the current record is the first
    // row the view shows.
    bool CurrentIsTop() override;
    bool CurrentIsMarked() override;
    // The number of rows the view shows (1 without a view).
    int GetBufferCount() override;
    // The group key becomes the fields k = 1..count whose bit k is set in
    // mask (for k of 32 or more the sign bit stands for the bit).
    void SetGroupDef(std::uint32_t mask, int count) override;
    // SortRecords under the hourglass.
    void Sort(const QList<int>& fields, bool ascending, int first, int last) override;
    // The same with the sort's Tick (see SortRecords); while it runs,
    // Sorting() is true and sortRunning tells the views, which show what
    // they showed without reading the table until it ends.
    void Sort(const QList<int>& fields, bool ascending, int first, int last, const std::function<void()>& tick);
    bool Sorting() const { return m_sorting; }
    void Save() override;
    void MoveTo(int recNo) override;

    // The same values for any record index (the grid asks per row).
    bool RecordInOddGroup(qint64 index);
    int RecordChangedGroupField(qint64 index);
    bool RecordIsMarked(qint64 index);
    bool RecordIsTop(qint64 index) const;
    // The edit text of a field of any record, without moving the cursor
    // (the record being edited or appended shows its pending values).
    QString RecordEditText(qint64 index, int fieldNo);
    // Runs Read with record Index as the current record, so that what
    // answers for the current record (a column's display text and cell
    // colour, the sample rules, a query's test) answers for that row: the
    // painter reads each painted row this way.  The record being edited,
    // and the one being appended (index RecordCount() while inserting),
    // are read with their pending values, any other from the file, the
    // last one read being kept.  Afterwards the state, mode and cursor are
    // as before, also when Read raises.  Nothing runs for an index that is
    // no row.
    void ReadAsCurrent(qint64 index, const std::function<void()>& read);
    // Whether the data set is appending a record that the grid shows as a
    // row after the last (insert state, not in direct mode).
    bool Appending() const;

    const QList<int>& GroupFields() const { return m_groupFields; }
    IDatasetValidator* Validator() const { return m_validator; }
    // The view tells which record its first row shows (-1 none) and how
    // many rows it shows.
    void SetViewWindow(qint64 topIndex, int rowCount);

    // A failing resynchronisation is shown in an information box and
    // swallowed; nothing happens in direct mode.
    void Resync() override;

signals:
    // A sort began (true) or ended (false).
    void sortRunning(bool running);

protected:
    void AfterOpen() override;
    void DataChanged() override;

private:
    // The group shading of the rows one stretch of kGroupStretch records
    // at a time: each record's shading and the first group-key field whose
    // text changed against the record above.
    struct GroupStretch
    {
        qint64 first = -1;
        std::vector<std::uint8_t> odd;
        std::vector<std::int32_t> changed;
    };
    static constexpr qint64 kGroupStretch = 4096;
    // How many stretches away from the known ones the shading is carried
    // on rather than started afresh (about a quarter of a million records).
    static constexpr qint64 kGroupReach = 64;

    // Finds where the group key changes over the stored bytes, as far as
    // the stretch of record index, keeping the shading of the first record
    // of each stretch: on from the stretches known when it lies within
    // reach of them, else afresh from its own stretch (from the top when
    // that lies within reach of the top).
    void scanGroupsTo(qint64 index);
    // Carries the known shading upwards to the given stretch.
    void scanGroupsUpTo(qint64 stretch);
    // Forgets every shading found.
    void forgetGroups();
    const GroupStretch& groupStretchOf(qint64 index);
    // The stored bytes of the group key as words under masks.
    void prepareGroupKey();
    // Whether any group field shows another text in Record than in
    // Previous (both stored records).
    bool groupKeyDiffers(const std::uint8_t* record, const std::uint8_t* previous) const;
    // The first group field that shows another text, -1 when none does.
    int changedGroupField(const std::uint8_t* record, const std::uint8_t* previous) const;
    // Whether group field FieldNo shows another text in Record than in
    // Previous (both stored records).
    bool groupFieldDiffers(int fieldNo, const std::uint8_t* record, const std::uint8_t* previous) const;
    // Runs read() with record index, held in buffer, as the current record;
    // the former current index and buffer come back also when read raises.
    template <class Read>
    auto readAsCurrent(qint64 index, std::uint8_t* buffer, Read read);

    IDatasetValidator* m_validator;
    QList<int> m_groupFields;
    bool m_sorting = false;
    // The group key's stored bytes, a word at a time: (offset, mask).  A key
    // with the record number changes at every record; a record shorter
    // than a word is compared field by field.
    struct KeyWord
    {
        int offset;
        std::uint64_t mask;
    };
    std::vector<KeyWord> m_keyWords;
    bool m_keyPrepared = false;
    bool m_keyAlwaysChanges = false;
    bool m_keyByField = false;
    // The known stretches, from m_firstStretch on: the shading of each
    // one's first record, and for the pass down, the records passed, the
    // shading of the last of them and its stored bytes.
    qint64 m_firstStretch = 0;
    qint64 m_scanned = 0;
    std::uint8_t m_scanOdd = 1;
    std::vector<std::uint8_t> m_scanLast;
    std::vector<std::uint8_t> m_stretchOdd;
    // The stretches painted last, the oldest given up first: a page may
    // straddle two, and the other two keep the rows a user jumps back to
    // (Ctrl+Home after Ctrl+End) from being compared again.
    static constexpr int kKeptStretches = 4;
    GroupStretch m_stretches[kKeptStretches];
    int m_nextStretch = 0;
    std::vector<std::uint8_t> m_rowBuffer;
    qint64 m_rowIndex = -1;
    qint64 m_topIndex = -1;
    int m_rowCount = 1;
};

// The most characters a value of the field may have in an entry grid.
int FieldDisplayWidth(const TFieldDef& def);
