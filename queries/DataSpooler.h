#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include "core/base/FastRoutes.h"
#include "core/nodes/ModelInterfaces.h"
#include "core/store/KIVBinaryDataSet.h"
#include "queries/FieldSlotMemo.h"

class AMxFieldRanges;
class IWalkUi;
class KIVBinaryDataSet;
class MxTableSpooler;

// Told of every record a walk visits (the record is then the table's
// current record).
class ITableSpoolerSink
{
public:
    virtual ~ITableSpoolerSink() = default;
    virtual void RecordSpooled(MxTableSpooler& spooler) = 0;
};

// A walk over the records of one table, straight over the table file (the
// store's direct mode), between a first and a last record number in either
// direction, calling SpoolRecord for each record.  Positions (the direct
// cursor, the hit fields) count from 0, record numbers from 1.
//
// The walk shows "Processing record: n" every 100 positions; unless silent
// it also offers a Cancel button, lets the application handle its events
// then (the Cancel click), and meanwhile keeps every command disabled and
// the main window closed to input (core/WalkState.h).  Whatever happens,
// the button, the status text, the cursor and the data set's direct-mode
// state are put back (switching direct mode off removes the records marked
// deleted), before an exception passes on.
class MxTableSpooler : public QObject
{
    Q_OBJECT
public:
    MxTableSpooler(QObject* owner, IMxDBTable* table, bool silent);
    ~MxTableSpooler() override;

    // One walk.  KeepPosition leaves the table's current record as it was;
    // false makes the last visited record current.
    virtual void Spool(bool keepPosition);
    // The Cancel button's handler: the walk ends after the current record.
    void CancelSpool();

    // Nullptr once the table is gone.  Inline: a walk asks per record.
    IMxDBTable* Table() const { return m_tableObject ? m_table : nullptr; }
    KIVBinaryDataSet* Dataset() const
    {
        IMxDBTable* table = Table();
        return table ? table->GetDataset() : nullptr;
    }
    bool Silent() const { return m_silent; }
    bool Running() const { return m_running; }
    ITableSpoolerSink* RecordSink() const { return m_sink; }
    void SetRecordSink(ITableSpoolerSink* sink) { m_sink = sink; }
    // The position of the record being visited (the direct cursor).
    qint64 Position() const
    {
        KIVBinaryDataSet* dataset = Dataset();
        return dataset ? dataset->DirectCursor() : 0;
    }

protected:
    // Saves the current record and the direct-mode state, switches direct
    // mode on and puts the direct cursor on the current record.
    virtual void BeginSpool(bool keepPosition);
    // Clears the status text and restores what BeginSpool changed.
    virtual void EndSpool(bool keepPosition);
    // The progress step: the sink, the progress text every 100 positions
    // (with the events unless silent); answers Running.  A subclass that
    // does its own work calls it first.
    virtual bool SpoolRecord();
    virtual QString GetProgressText();
    // Record numbers; the walk runs downward when the last lies before the
    // first.  Both are clamped to the table's records.
    virtual int GetFirstRecord();
    virtual int GetLastRecord();
    // Raises before any record is visited when the walk must not run.
    virtual void CheckWalk() {}
    // True when the walk's bounds leave no record to visit at all.
    virtual bool WalksNothing() { return false; }

    void SetRunning(bool running) { m_running = running; }
    // The current record number saved by BeginSpool.
    int SavedRecNo() const { return m_savedRecNo; }
    bool SavedDirectMode() const { return m_savedDirect; }
    // Redraws the table's view.
    void RefreshView();
    // The display of the running walk (nullptr outside one).
    IWalkUi* WalkUi() const { return m_ui.get(); }

private:
    void Walk();

    IMxDBTable* m_table;
    QPointer<QObject> m_tableObject;
    bool m_silent;
    bool m_running = false;
    bool m_begun = false;
    ITableSpoolerSink* m_sink = nullptr;
    int m_savedRecNo = 1;
    bool m_savedDirect = false;
    std::unique_ptr<IWalkUi> m_ui;
};

// A walk that tests each record with a query: the table's connected query,
// else the enabled active query; without either every record is a hit.
// The mode decides where the walk runs and when it ends:
//   0 all, 1 find first, 2 find prior, 3 find next, 4 find last, 5 count.
// The find modes end at the first hit (Cancel does not end them) and make
// it the current record, near the middle of the grid; modes 0 and 5 keep
// the current record.  A query that gives no expression refuses the walk
// ("There are errors in the query, please correct!").
class MxTableWithQuerySpooler : public MxTableSpooler
{
    Q_OBJECT
public:
    enum SpoolMode : int { AllMode = 0, FindFirstMode, FindPriorMode, FindNextMode, FindLastMode, CountMode };

    MxTableWithQuerySpooler(QObject* owner, IMxDBTable* table, bool silent);

    // Runs a walk in Mode and puts the previous mode back (also when the
    // walk raises).
    void SpoolInMode(int mode);
    // The find modes; true when a record was found (it is then current).
    bool FindFirst();
    bool FindPrior();
    bool FindNext();
    bool FindLast();
    // The number of selected records; LowestHit and HighestHit bound them.
    int CountHits();
    // The records a count walks, as record numbers within the table: the
    // larger start and the smaller end of the table's and the query's
    // range (the find page's search range).
    std::pair<int, int> SearchRange();

    int Mode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode; }
    int HitCount() const { return m_hitCount; }
    // Positions: count - 1 and 0 when nothing was selected; LastHit -1.
    int LowestHit() const { return m_lowestHit; }
    int HighestHit() const { return m_highestHit; }
    int LastHit() const { return m_lastHit; }

    // The query of the walk (nullptr: none).
    virtual IMxQuery* GetQuery();
    virtual bool GetFillRecord() { return false; }
    virtual bool GetTestFlag() { return false; }

protected:
    void BeginSpool(bool keepPosition) override;
    void EndSpool(bool keepPosition) override;
    bool SpoolRecord() override;
    int GetFirstRecord() override;
    int GetLastRecord() override;
    void CheckWalk() override;
    // In mode 0 a mark range and a query range that do not meet leave
    // nothing to walk: walking between them would touch records outside
    // both ranges.
    bool WalksNothing() override;

    // The lower and upper bound of the walk (record numbers).
    int LowerBound();
    int UpperBound();

private:
    IMxQuery* ConnectedQuery() const;
    // The connection's stored name when it finds no query (empty otherwise).
    virtual QString MissingQueryName() const;
    bool Find(int mode);

    int m_mode = AllMode;
    int m_hitCount = 0;
    int m_lowestHit = 0;
    int m_highestHit = 0;
    int m_lastHit = -1;
    bool m_inWalk = false;
    QPointer<QObject> m_walkQueryObject;
    IMxQuery* m_walkQuery = nullptr;
};

// A walk over the Data table for a query connection (an analysis, the
// effort summary): the connection's query (or the active query) of the
// run, the field ranges met (when a subclass asks for them), and the test
// flag of validation queries.
class MxDataSpoolerBase : public MxTableWithQuerySpooler
{
    Q_OBJECT
public:
    // Owned by the connection's node; the table is the database's Data
    // table (nullptr when there is none: walks then visit nothing).
    MxDataSpoolerBase(IMxQueryConnection* connection, bool silent);
    ~MxDataSpoolerBase() override;

    IMxQueryConnection* Connection() const { return m_connection; }
    // Nullptr while the system keeps no field ranges.
    AMxFieldRanges* Ranges() const { return m_ranges.get(); }

    // The query of the run (taken at its start).
    IMxQuery* GetQuery() override;
    bool GetTestFlag() override { return true; }
    // True widens Ranges with every record that passes the sample test.
    virtual bool GetReportRanges() { return false; }

protected:
    void BeginSpool(bool keepPosition) override;
    void EndSpool(bool keepPosition) override;
    QString MissingQueryName() const override;

private:
    IMxQueryConnection* m_connection;
    QPointer<QObject> m_runQueryObject;
    IMxQuery* m_runQuery = nullptr;
    std::unique_ptr<AMxFieldRanges> m_ranges;
};

// The Data-table walk of every analysis and of the effort summary: records
// whose mesh is unknown are skipped; a record whose sample-level fields
// fail the query is skipped; consecutive changes of the key fields' texts
// (the primary-sample-unit fields) break groups and samples; the absolute
// effort of a sample is taken from its first record (or summed over its
// records when the Data table says so); samples of empty-catch records
// only add their effort to EmptyEffortTotal.
//
// A sample whose first record has no effort (and zero efforts do not count
// as one) ends the walk right after that record: StoppedAtRecord keeps its
// number and a warning names it.
class MxDataSpooler : public MxDataSpoolerBase
{
    Q_OBJECT
public:
    MxDataSpooler(IMxQueryConnection* connection, bool silent);

    // Raises when there are no Data-table rules to read (no table is a
    // TDataSourceTable and none was set).
    void Spool(bool keepPosition) override;
    // An analysis calls it when its query is deleted; nothing here.
    void QueryDeleted() {}
    // The query only while Spool runs.
    IMxQuery* GetQuery() override;
    virtual qint64 GetSampleMask();
    virtual bool GetZeroEffortAsOne() { return false; }
    // Level 2 closes a group, level 3 a sample.
    virtual void GroupBreak(int level);
    virtual void AddRecordToGroups(bool groupBreak, bool sampleBreak, bool inQuery);
    // Widens the ranges with the fields of Mask of a record whose sample
    // passed the query, before its breaks and AddRecordToGroups.  A walk
    // that widens them with more of the record's fields may take both in
    // one go from its AddRecordToGroups, which every such record reaches.
    virtual void AddSampleRanges(std::int32_t mask);

    // The Data-table rules the walk reads instead of the table's own
    // (nullptr: the table's own).  Not owned.
    void SetDataSource(TDataSourceTable* source) { m_explicitSource = source; }
    // The rules of the running walk (nullptr outside Spool).
    TDataSourceTable* DataSource() const { return m_source; }

    bool HasRecord() const { return m_hasRecord; }
    double Effort() const { return m_effort; }
    double EffortTotal() const { return m_effortTotal; }
    double EmptyEffortTotal() const { return m_emptyEffortTotal; }
    int GroupCount() const { return m_groupCount; }
    int SampleCount() const { return m_sampleCount; }
    bool SampleAllEmpty() const { return m_sampleAllEmpty; }
    // The record after which the walk stopped for a missing effort; 0 when
    // it did not.
    int StoppedAtRecord() const { return m_stoppedAtRecord; }
    const QList<int>& KeyFields() const { return m_keyFields; }
    const QList<int>& SampleFields() const { return m_sampleFields; }

protected:
    void BeginSpool(bool keepPosition) override;
    void EndSpool(bool keepPosition) override;
    bool SpoolRecord() override;
    QString GetProgressText() override;
    // The field whose stored bytes alone decide the data source's
    // IsMeshKnown through the walk (0: none), as a walk that knows its
    // source tells: a record repeating the key bytes of one with a known
    // mesh then has a known mesh when that field is a key field.
    virtual int MeshKnownByField() { return 0; }
    // Whether the data source's absolute effort is the same for every
    // record of the walk, as a walk that knows its source tells (asked
    // after the first record's).
    virtual bool AbsoluteEffortFixed() { return false; }
    // The routes switched off, for the tests that hold the fast ones to
    // the plain ones: with KeyBytesRepeat off every record's key fields and
    // mesh are looked at one by one.
    void SetRoutesOff(FastRoutesOff off) { m_routesOff = off; }
    FastRoutesOff RoutesOff() const { return m_routesOff; }

private:
    // The record's absolute effort, read once per walk when it is fixed.
    double absoluteEffort();

    FastRoutesOff m_routesOff = kNoRouteOff;
    bool m_effortFixedAsked = false;
    bool m_effortFixed = false;
    double m_fixedEffort = 0;
    bool m_queryVisible = false;
    TDataSourceTable* m_explicitSource = nullptr;
    TDataSourceTable* m_source = nullptr;
    bool m_hasRecord = false;
    double m_effort = 0;
    double m_effortTotal = 0;
    double m_emptyEffortTotal = 0;
    int m_groupCount = 0;
    int m_sampleCount = 0;
    bool m_sampleAllEmpty = true;
    int m_stoppedAtRecord = 0;
    QList<int> m_keyFields;
    QList<int> m_sampleFields;
    QStringList m_lastKeys;
    // A key field whose bytes are the previous record's has its text.
    TFieldSlotMemo m_keySlots;

    // Whether every key field holds the bytes of the last record that
    // reached the key fields, read as words while the columns stay fixed
    // (ScopedFixedColumns): within a sample most records break nothing,
    // found without asking the slots field by field, and their mesh is
    // known when its field is a key field.  False when the fields must be
    // looked at one by one; TakeKeyBytes then keeps the record's.
    bool keyBytesRepeat(const KIVBinaryDataSet& dataset, const std::uint8_t* record);
    void takeKeyBytes(const std::uint8_t* record);
    // Where the key fields' words lie in this period of the columns; off
    // when a key field's text does not follow from its bytes or its bytes
    // no longer lie where the slots found them.
    void placeKeyWords(const KIVBinaryDataSet& dataset, std::uint64_t period);
    struct KeyWords
    {
        TSlotWords words;
        quint64 last[2] = {0, 0};
    };
    std::vector<KeyWords> m_keyWords;
    bool m_keyWordsOn = false;
    // The field deciding whether the mesh is known is among them.
    bool m_keyWordsHoldMesh = false;
    // Last holds the bytes the slots remember.
    bool m_keyWordsKnown = false;
    TColumnsSeen m_keyWordsColumns;
};

// The status line of the window that shows the table's project; nullptr
// without one.
IStatusDisplay* StatusDisplayOf(const IMxDBTable* table);
