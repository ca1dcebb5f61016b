#pragma once

// The abstract model of a project as the rest of the system sees it: the
// project and its settings, the database, its tables and columns, queries,
// the query manager and query connections, the analysis collection.  The
// classes that fill these live in project/ and queries/; code that only
// reads or walks tables (table functions, record walks, analyses, charts)
// needs nothing beyond this header.

#include <cstdint>
#include <memory>
#include <vector>

#include <QChar>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "core/drawing/Colors.h"
#include "core/nodes/DynamicCollection.h"
#include "core/nodes/VisibleNode.h"
#include "core/files/Xml.h"

class AMxDBManager;
class AMxProject;
class DataSourceEntryOptions;
class IGraphLayout;
class IMxDBColumn;
class IMxDBTable;
class IMxQuery;
class IMxQueryManager;
class IStatusDisplay;
class IntArray;
class KIVBinaryDataSet;
class KIVFont;
class QFont;
class TDataSourceTable;
class TExpression;
class TUnit;
class TUnits;
struct TFieldDef;

// The project's library of named expressions (queries/ExpressionLibrary.h
// declares the same alias).
using TExpressionList = std::vector<std::unique_ptr<TExpression>>;

// The caption of any model object that is a node; empty otherwise.
template <class T>
QString NodeCaptionOf(T* object)
{
    auto* node = dynamic_cast<const IVisibleNodeComponent*>(object);
    return node ? node->GetCaption() : QString();
}

// --- Queries -----------------------------------------------------------------

// One row of a query: the range and the replacement value of one field
// (the entry at position i belongs to field number i + 1 of the table).
// How an analysis raises a record's catch: the bits of its standardisation
// (its Std setting), which the data source's raising factors read.
enum MxRaising : int
{
    rsRelativeEffort = 2,
    rsDuration = 4,
    rsCatchFraction = 8,
};

class AMxWhereEntry : public IDataExchange
{
public:
    virtual QString GetMin() const = 0;
    virtual QString GetMax() const = 0;
    // The replacement value for the current record; empty without one.
    virtual QString GetValueText() = 0;
    virtual QString GetExpr() const = 0;
    // True selects values inside the range, false values outside it.
    virtual bool GetEq() const = 0;
    virtual bool GetIncl() const = 0;
    virtual bool GetReserved() const = 0;
    virtual bool IsReadOnly() const = 0;
    virtual void SetMin(const QString& text) = 0;
    virtual void SetMax(const QString& text) = 0;
    virtual void SetExpr(const QString& text) = 0;
    virtual void SetEq(bool value) = 0;
    virtual void SetIncl(bool value) = 0;
    virtual void Assign(AMxWhereEntry* other) = 0;
};

// A query over one table of the database.  Queries are nodes (their caption
// is the name connections bind to).  Masks are column masks of the
// expression language (bit n = field n; 0xFFFFFFF the whole record).
class IMxQuery
{
public:
    virtual ~IMxQuery() = default;
    // Nullptr outside 0..count-1.
    virtual AMxWhereEntry* GetWhereEntry(int index) const = 0;
    // Whether the table's current record is selected; FillRecord writes
    // the entries' values into a selected record.
    virtual bool TestRecord(bool fillRecord, std::int32_t mask, bool flag) = 0;
    // The table the query selects from; nullptr for none.
    virtual IMxDBTable* GetTable() const = 0;
    virtual IMxQueryManager* GetQueryManager() const = 0;
    virtual QString GetQueryText() const = 0;
    virtual bool GetTextMode() const = 0;
    // First and last record number tested; -1 for no bound.
    virtual int GetRecordFrom() const = 0;
    virtual int GetRecordTo() const = 0;
    // The expression text of the entries' ranges.
    virtual QString BuildQueryText() = 0;
    virtual bool GetNegate() const = 0;
    virtual void SetTable(IMxDBTable* table) = 0;
    virtual void AssignEntries(IMxQuery* other) = 0;
    virtual void SetNegate(bool value) = 0;
    // In range mode the text is generated from the entries instead.
    virtual void SetQueryText(const QString& text) = 0;
    virtual void SetTextMode(bool value) = 0;
    virtual void SetRecordFrom(int recNo) = 0;
    virtual void SetRecordTo(int recNo) = 0;
    virtual void Compile() = 0;
    // Appends an entry and answers its position.
    virtual int AddWhereEntry() = 0;
    // Removes and frees the entry (nothing outside the list).
    virtual void RemoveWhereEntry(int index) = 0;
    virtual int GetWhereEntryCount() const = 0;
    // The query text is not blank but gives no expression (it did not
    // compile, or compiled to nothing), also through the enabled active
    // query: such a query selects nothing and no walk may start with it.
    virtual bool HasCompileError() const = 0;
    // A walk over the table starts: what the query remembers from record
    // to record of an earlier walk no longer holds.
    virtual void WalkStarted() {}
    // The caption the query had before its latest rename (empty when it
    // was never renamed): a connection whose stored name is that caption
    // is this query's.
    virtual QString PreviousCaption() const { return {}; }
};

// The text of a query that cannot be run.
inline QString QueryErrorText()
{
    return QStringLiteral("There are errors in the query, please correct!");
}

// The text of a connection whose query is gone.
inline QString QueryGoneText(const QString& name)
{
    return QStringLiteral("The query '") + name + QStringLiteral("' no longer exists");
}

// The "Queries" node of the database: the project's queries, the active
// query and the record operations over a query's records.
class IMxQueryManager
{
public:
    virtual ~IMxQueryManager() = default;
    virtual AMxDBManager* GetDBManager() const = 0;
    virtual int GetPageFlags() const = 0;
    virtual IMxDBTable* GetDefaultTable() const = 0;
    // Nullptr while there is none.
    virtual IMxQuery* GetActiveQuery() const = 0;
    virtual bool GetActiveQueryEnabled() const = 0;
    virtual void SetPageFlags(int flags) = 0;
    virtual void SetDefaultTable(IMxDBTable* table) = 0;
    virtual void SetActiveQueryEnabled(bool enabled) = 0;
    // Told by a query; passed on to the database.
    virtual void QueryDeleted(IMxQuery* query) = 0;
    virtual void QueryTableChanged(IMxQuery* query) = 0;
    virtual void QueryRenamed(IMxQuery* query) = 0;
    virtual IMxQuery* NewQuery() = 0;
    virtual void SelectRecords(IMxQuery* query, bool direct) = 0;
    virtual void DeleteRecords(IMxQuery* query, bool direct) = 0;
    virtual void UpdateRecords(IMxQuery* query, bool direct) = 0;
    virtual void ExportRecords(IMxQuery* query, bool direct) = 0;
    // The queries of the collection, in collection order (the active query
    // is none of them).
    virtual int GetQueryCount() const = 0;
    virtual IMxQuery* GetQueryAt(int index) const = 0;
};

// A node bound by name to a query of the query manager: tables, the effort
// summary and analyses.
class IMxQueryConnection
{
public:
    virtual ~IMxQueryConnection() = default;
    // The connected query (followed through renames); with no stored name
    // the active query while it is enabled; else nullptr.
    virtual IMxQuery* GetQuery() const = 0;
    // The stored name when it finds no query any more (empty otherwise): a
    // walk then refuses instead of selecting something else or everything.
    virtual QString MissingQueryName() const { return {}; }
    virtual bool CanConnectQuery(IMxQuery* query) const = 0;
    virtual IMxQueryManager* GetQueryManager() const = 0;
    // Stores the query's caption (empty for nullptr).
    virtual void SetQuery(IMxQuery* query) = 0;
    virtual void QueryDeleted(IMxQuery* query) = 0;
    virtual void QueryTableChanged(IMxQuery* query) = 0;
    virtual void QueryRenamed(IMxQuery* query) = 0;
};

// The Data table as record walks, analyses and the effort summary see it:
// the effort definitions (index 0 absolute effort, 1 relative effort, 2
// duration, 3 catch fraction), the sample rules and the length-weight
// relation.  Values are for the table's current record (during a walk the
// record under the direct cursor); NaN stands for "missing".
class TDataSourceTable
{
public:
    virtual ~TDataSourceTable() = default;
    // The weight of the current record's fish from its Number and Length
    // and the species' length-weight coefficients; NaN without them.
    // Raises the conversion error of a Length that is no number.
    virtual double EstimateWeight() = 0;
    // The same for the length from the Weight, while the project has a
    // Length column.
    virtual double EstimateLength() = 0;
    // The raising factor of standardisation (flags of MxRaising): by
    // relative effort, by duration.
    virtual double EffortFactor(int flags) = 0;
    // The raising factor by catch fraction (rsCatchFraction); 1 otherwise.
    virtual double CatchFractionFactor(int flags) = 0;
    // The number in standard field Code times CatchFractionFactor (Flags);
    // 0 for an empty catch.
    virtual double GetRaisedValue(int code, int flags) = 0;
    // The current record is a sample record without catch (its species is
    // the Species column's unknown-value mark).
    virtual bool IsEmptyCatch() = 0;
    // Whether the current record's mesh is known (not the Mesh column's
    // unknown-value mark).
    virtual bool IsMeshKnown() = 0;
    // A walk reads record after record while the columns' settings stay as
    // they are: between SetWalkMemo(true) and SetWalkMemo(false) the
    // answers above may be kept per stored bytes of the fields they read.
    // Calls nest.
    virtual void SetWalkMemo(bool /*on*/) {}
    // "NA" for -1, "Sample" for 0, else the caption of the column with node
    // id Id (with IsId false, Id is a one-based column position).
    virtual QString SampleLabel(int id, bool isId) = 0;
    virtual QString GetEffortExpression(int index) = 0;
    virtual QString GetEffortLabel(int index) = 0;
    // Effort definition Index for the current record; NaN when missing.
    virtual double GetEffortValue(int index) = 0;
    // The value that means "no value" for effort definition Index.
    virtual double GetEffortNoValue(int index) = 0;
    virtual double GetEffortStdValue(int index) = 0;
    virtual bool IsEffortStandardisable(int index) = 0;
    // The absolute effort is summed over a sample's records instead of
    // being taken from its first record.
    virtual bool GetSumAbsEffortPerSample() = 0;
    virtual QString GetRelativeEffortName() = 0;
    virtual QString GetDurationName() = 0;
    virtual QString GetAbsEffortUnit() = 0;
    // The unit of the standard raising, e.g. "100 m  1 Duration set".
    virtual QString EffortUnitText(bool withRelativeEffort, bool withDuration) = 0;
    // Length (in the Length column's unit) of N fish of total Weight (in
    // the Weight column's unit) by W = A * L^B (L in cm, W in g).
    virtual double LengthFromWeight(int n, double a, double b, double weight) = 0;
    // Total weight of N fish of a Length, over the length class when
    // lengths are in classes or N > 1.
    virtual double WeightFromLength(int n, double a, double b, double length) = 0;
    virtual void SetEffortExpression(int index, const QString& text) = 0;
    virtual void SetEffortLabel(int index, const QString& text) = 0;
    virtual void SetEffortStdValue(int index, double value) = 0;
    virtual void SetAbsEffortUnit(const QString& unit) = 0;
    virtual void SetSumAbsEffortPerSample(bool value) = 0;
};

// The analysis collection as the project sees it.
class IMxAnalysisManager
{
public:
    virtual ~IMxAnalysisManager() = default;
    virtual AMxProject* GetProject() const = 0;
    virtual void QueryDeleted(IMxQuery* query) = 0;
    virtual void QueryTableChanged(IMxQuery* query) = 0;
    virtual void QueryRenamed(IMxQuery* query) = 0;
};

// --- Tables and columns ------------------------------------------------------

// A table of the project's database.  Field numbers count from 1 and equal
// the position of the column in the table; bit n of a field mask stands for
// field n.
class IMxDBTable
{
public:
    virtual ~IMxDBTable() = default;

    virtual KIVBinaryDataSet* GetDataset() const = 0;
    virtual AMxDBManager* GetDBManager() const = 0;
    virtual QString GetFileName() const = 0;
    virtual qint64 GetVisibleColumnsMask() const = 0;
    virtual bool IsNotApplicable(int fieldNo) = 0;
    // The table's columns (the table is the collection).
    virtual AMxDynamicCollection* GetColumns() = 0;
    // By physical field name, ignoring case.
    virtual IMxDBColumn* FindColumn(const QString& fieldName) const = 0;
    // The field number of a standard Data field code; -1 when none.
    virtual int PredefinedFieldNo(int code) = 0;
    // By caption, ignoring case.
    virtual IMxDBColumn* FindColumnByCaption(const QString& caption) const = 0;
    virtual IMxDBColumn* GetColumnById(int id) const = 0;
    // Nullptr below 1 or above the column count.
    virtual IMxDBColumn* GetColumnByFieldNo(int fieldNo) const = 0;
    virtual IMxDBColumn* GetPredefinedColumn(int code) = 0;
    virtual int GetColumnIdAt(int index) const = 0;
    // The position of the column with that node id; 0 when none.
    virtual int FieldNoOfColumnId(int id) const = 0;
    virtual KIVStringList& GetSortHierarchy() = 0;
    virtual IntArray& GetPredefinedFieldMap() = 0;
    virtual int GetMarkMode() const = 0;
    virtual int GetMarkFirst() const = 0;
    virtual int GetMarkLast() const = 0;
    virtual qint64 GetSampleUnitMask() const = 0;
    virtual qint64 GetRecordLevelMask() const = 0;
    virtual qint64 GetSampleLevelMask() const = 0;
    virtual bool HasKey() const = 0;
    virtual QString GetLookupKey() const = 0;
    virtual QString GetLookupText() const = 0;
    virtual IMxDBColumn* GetLookupColumn() const = 0;
    // The edit texts of the current record's columns related to Table,
    // joined with ",".
    virtual QString ForeignKeyText(IMxDBTable* table) = 0;
    // The edit texts of the current record's key columns joined with ","
    // (only the first with FirstOnly).
    virtual QString KeyText(bool firstOnly) = 0;
    // Raises "Field number n is out of range" past the last column.
    virtual QString GetFieldFormatText(int fieldNo) = 0;
    virtual bool ValidateFieldValue(int fieldNo, const QString& text, const QStringList& values,
                                    QString& info, bool& accept) = 0;
    virtual bool IsEmptyValue(int fieldNo, const QVariant& value) = 0;
    virtual qint64 GetEntriesMask() const = 0;
    virtual KIVStringList& GetPunchOrder() = 0;
    virtual void SetFileName(const QString& name) = 0;
    virtual void SetVisibleColumnsMask(qint64 mask) = 0;
    virtual void SetMarkMode(int mode) = 0;
    virtual void SetMarkFirst(int recNo) = 0;
    virtual void SetMarkLast(int recNo) = 0;
    virtual void SetLookupKey(const QString& key) = 0;
    virtual void SetLookupText(const QString& text) = 0;
    virtual void SetLookupColumn(IMxDBColumn* column) = 0;
    virtual void SetRecordCache(bool on) = 0;
    virtual void SetEntriesMask(qint64 mask) = 0;
    virtual void SetPunchOrder(const QStringList& list) = 0;
    virtual void RebuildColumnMasks() = 0;
    virtual void ResolveColumnLinks() = 0;
    // The record number of the record whose key text equals Key (exact);
    // -1 when none.  Text receives ResultColumn's edit text there.
    virtual int Lookup(const QString& key, IMxDBColumn* resultColumn, QString& text) = 0;
    virtual int LookupRecNo(const QString& key) = 0;
    virtual int LookupByField(const QString& ignored, IMxDBColumn* resultColumn,
                              IMxDBColumn* keyColumn, QString& text) = 0;
    virtual int LookupForeignKey(IMxDBTable* table, IMxDBColumn* resultColumn, QString& text) = 0;
    virtual int LookupForeignRecNo(IMxDBTable* table) = 0;
    virtual bool IsForeignKeyDefined(int fieldNo) = 0;
    virtual void GetRelationText(int fieldNo, QString& text) = 0;
    virtual IMxDBColumn* GetRelationColumn(int fieldNo) = 0;
    virtual bool IsReferencing(IMxDBTable* table) const = 0;
    // Key becomes character 0 (unless backspace) when the field does not
    // take it.
    virtual void IsValidFieldChar(int fieldNo, QChar& key) = 0;
    virtual QString GetCaption() const = 0;
    virtual int GetColumnCount() const = 0;
    // The table file was found neither at its path nor in the project
    // folder: the table has no records and refuses changes.
    virtual bool IsFileMissing() const = 0;
};

// A column of a table: bound by name to one field of the table's data set.
class IMxDBColumn
{
public:
    virtual ~IMxDBColumn() = default;

    virtual IMxDBTable* GetTable() const = 0;
    virtual QString GetFieldName() const = 0;
    // The field number in the data set (cached); 0 when there is none.
    virtual int GetField() = 0;
    // The field's definition (cached with the field); nullptr when none.
    // Finding it first fills an empty default value by the field type.
    virtual const TFieldDef* GetFieldDef() = 0;
    virtual bool GetIsKey() const = 0;
    virtual QString GetAlias() const = 0;
    virtual TUnits& GetUnits() = 0;
    virtual QString GetUnitName() const = 0;
    virtual double GetConversion() const = 0;
    virtual TUnit* GetCurrentUnit() const = 0;
    virtual QString GetExpression() const = 0;
    // Whether the column computes its values (GetExpression not empty).
    virtual bool HasExpression() const { return !GetExpression().isEmpty(); }
    virtual QString GetRelation() const = 0;
    virtual QString GetDefaultValue() const = 0;
    virtual int GetSampleLevel() const = 0;
    virtual bool GetSampleSeparator() const = 0;
    virtual int GetDecimals() const = 0;
    virtual TColor GetBackgroundColor() const = 0;
    // The background of the column's cell in the current row.
    virtual TColor GetCellColor() = 0;
    virtual KIVFont& GetFont() = 0;
    virtual bool GetLevelChangeable() const = 0;
    // Table caption + "." + field name.
    virtual QString GetQualifiedName() const = 0;
    virtual IMxDBColumn* GetRelationColumn() = 0;
    virtual IMxDBColumn* GetAliasColumn() = 0;
    // The current record's value as a walk or a form reads it: formatted
    // as the column shows it, the red code in place of redundant data only
    // while the project marks it and no walk or form has the marks
    // suspended (ScopedMarkRedCodeOff).
    virtual QString GetDisplayText() = 0;
    // What the table view draws for the current record: the red code in
    // place of redundant data whenever the project marks it, also while a
    // dialog over the grid has the marks suspended for its own reads.
    virtual QString GetShownText() = 0;
    // The field's text in the current record (converted, or calculated).
    virtual QString GetEditText() = 0;
    virtual void AddColumnValues(QStringList& list) = 0;
    // Replaces the cached field (0 makes the column look it up again).
    virtual void SetField(int fieldNo) = 0;
    virtual void SetFieldName(const QString& name) = 0;
    virtual void SetIsKey(bool value) = 0;
    virtual void SetAlias(const QString& alias) = 0;
    virtual void SetUnitName(const QString& name) = 0;
    virtual void SetConversion(double factor) = 0;
    virtual void SetUnit(const TUnit* unit) = 0;
    virtual void SetExpression(const QString& text) = 0;
    virtual void SetRelation(const QString& relation) = 0;
    virtual void SetDefaultValue(const QString& value) = 0;
    virtual void SetSampleLevel(int level) = 0;
    virtual void SetSampleSeparator(bool value) = 0;
    virtual void SetDecimals(int decimals) = 0;
    virtual void SetBackgroundColor(TColor color) = 0;
    // "String", "Integer", "Float", "Date", "Time" or empty.
    virtual QString FieldTypeName(int type) const = 0;
    virtual void HookFieldEvents() = 0;
    virtual void ResolveLinks() = 0;
    virtual QString GetCaption() const = 0;
    // The field is internal-calc: no stored bytes, the value is the
    // expression's.
    virtual bool IsCalculated() = 0;
};

// --- Database, settings, project --------------------------------------------

// The "Database" node: the tables, the query manager and the effort summary.
class AMxDBManager : public MxDynamicCollectionImpl
{
    Q_OBJECT
public:
    virtual AMxProject* GetProject() const = 0;
    virtual int GetTableCount() const = 0;
    // Nullptr outside 0..count-1.
    virtual IMxDBTable* GetTable(int index) const = 0;
    // Ignoring case; nullptr when none.
    virtual IMxDBTable* FindTable(const QString& caption) const = 0;
    virtual TDataSourceTable* GetDataSourceTable() const = 0;
    virtual IMxQueryManager* GetQueryManager() const = 0;
    virtual QString GetLogFileName() const = 0;
    virtual void SetLogFileName(const QString& name) = 0;
    // <project folder>/<project base name> - <caption>.bds
    virtual QString TableFileName(const QString& caption) const = 0;
    virtual int IndexOfTable(const IMxDBTable* table) const = 0;
    virtual bool IsTableReferenced(const IMxDBTable* table) const = 0;
    virtual void QueryDeleted(IMxQuery* query) = 0;
    virtual void QueryTableChanged(IMxQuery* query) = 0;
    virtual void QueryRenamed(IMxQuery* query) = 0;
    virtual void ResolveAllColumnLinks() = 0;
    virtual IMxDBTable* AddTable(const QString& caption, bool isIdTable) = 0;
};

// The settings of a project.
class AMxProjectProperties : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual AMxProject* GetProject() const = 0;
    virtual const KIVStringList& GetComments() const = 0;
    virtual QString GetTitle() const = 0;
    virtual QString GetSubject() const = 0;
    virtual const KIVFont& GetGridFont() const = 0;
    virtual int GetMGRows() const = 0;
    virtual bool GetLengthInIntervals() const = 0;
    virtual int GetLengthInterval() const = 0;
    virtual bool GetLeUnit() const = 0;
    virtual QString GetLengthMeasurement() const = 0;
    virtual QString GetSurvey() const = 0;
    virtual TColor GetECol(int index) const = 0;
    virtual bool GetSpecOrLatin() const = 0;
    virtual int GetGonadalStages() const = 0;
    virtual int GetDefaultMatureStage() const = 0;
    virtual int GetFirstGonadalStage() const = 0;
    virtual bool GetHasSex() const = 0;
    virtual bool GetHasGonadalStage() const = 0;
    virtual bool GetHasLength() const = 0;
    virtual bool GetHasDuration() const = 0;
    virtual int GetChangedTableId() const = 0;
    virtual bool GetImporting() const = 0;
    virtual bool GetMarkRedCode() const = 0;
    virtual QString GetRedCode() const = 0;
    virtual bool GetShowCodeTips() const = 0;
    // The default chart layout of the project (the "GLY" element).
    virtual IGraphLayout* GetGraphLayout() const = 0;
    virtual bool GetColourSampleRows() const = 0;
    virtual bool GetColourByLevel() const = 0;
    virtual TColor GetSeparationColour() const = 0;
    virtual bool GetUseShadow() const = 0;
    virtual double GetShadowPercent() const = 0;
    virtual QString GetImlp() const = 0;

    virtual void SetComments(const QStringList& lines) = 0;
    virtual void SetTitle(const QString& title) = 0;
    virtual void SetSubject(const QString& subject) = 0;
    virtual void SetLengthInIntervals(bool value) = 0;
    virtual void SetLengthInterval(int value) = 0;
    virtual void SetLeUnit(bool value) = 0;
    virtual void SetLengthMeasurement(const QString& value) = 0;
    virtual void SetSurvey(const QString& value) = 0;
    virtual void SetGridFont(const KIVFont& font) = 0;
    virtual void SetMGRows(int rows) = 0;
    virtual void SetECol(int index, TColor colour) = 0;
    virtual void SetSpecOrLatin(bool value) = 0;
    virtual void SetGonadalStages(int value) = 0;
    virtual void SetDefaultMatureStage(int value) = 0;
    virtual void SetFirstGonadalStage(int value) = 0;
    virtual void SetHasSex(bool value) = 0;
    virtual void SetChangedTableId(int value) = 0;
    virtual void SetHasGonadalStage(bool value) = 0;
    virtual void SetHasLength(bool value) = 0;
    virtual void SetHasDuration(bool value) = 0;
    virtual void SetImporting(bool value) = 0;
    virtual void SetMarkRedCode(bool value) = 0;
    virtual void SetRedCode(const QString& code) = 0;
    virtual void SetShowCodeTips(bool value) = 0;
    virtual void SetColourSampleRows(bool value) = 0;
    virtual void SetColourByLevel(bool value) = 0;
    virtual void SetSeparationColour(TColor colour) = 0;
    virtual void SetUseShadow(bool value) = 0;
    virtual void SetShadowPercent(double value) = 0;
    virtual void SetImlp(const QString& value) = 0;

    // Walks and forms that read values, not the red code, suspend the
    // marks for their reads while they run, in nested scopes; the user's
    // MarkRedCode setting, and what table grids draw, stay as they are.
    void SuspendRedCodeMarks(bool suspend) { m_redCodeSuspensions += suspend ? 1 : -1; }
    bool RedCodeMarksSuspended() const { return m_redCodeSuspensions > 0; }

signals:
    // The standard table font changed: open table windows follow it.
    void gridFontChanged(const QFont& font);

private:
    int m_redCodeSuspensions = 0;
};

// The project node.
class AMxProject : public AVisibleNodeComponentImpl
{
    Q_OBJECT
public:
    virtual AMxDBManager* GetDBManager() const = 0;
    // Nullptr until the analyses exist (the "Analysis" element is kept).
    virtual IMxAnalysisManager* GetAnalysisManager() const = 0;
    // The data-entry options (nullptr only while the project is being
    // made; their InfoValidation then counts as on).
    virtual DataSourceEntryOptions* GetEntryOptions() const = 0;
    virtual QString GetProjectFileName() const = 0;
    // The main window's status line, where long operations show their
    // progress; nullptr when no window shows the project.
    virtual IStatusDisplay* GetStatusDisplay() const = 0;
    virtual AMxProjectProperties* GetProperties() const = 0;
    virtual TExpressionList& GetExpressions() = 0;
    virtual void SetProjectFileName(const QString& name) = 0;
    virtual void QueryDeleted(IMxQuery* query) = 0;
    virtual void QueryTableChanged(IMxQuery* query) = 0;
    virtual void QueryRenamed(IMxQuery* query) = 0;
};
