#pragma once

#include <array>
#include <memory>
#include <vector>

#include <QFlags>

#include "core/nodes/ModelInterfaces.h"
#include "queries/ExpressionLibrary.h"

class MxWhereEntry;
class TMathExpression;

// A query over one table of the database: one entry per field of the table
// (a range and a replacement value), or in text mode an expression typed by
// the user; either way one compiled expression that is 1 for a selected
// record.  The query also limits the record numbers tested, can be negated,
// and is combined with the manager's active query while that is enabled.
//
// A query is a node under the query manager, made with CreateNode: its
// Initialize (a new query takes the manager's default table, or the table,
// entries and text of a template query) runs on the complete object.
//
// Renaming (after creation), a change of table and deletion are told to the
// query manager, which passes them to the database.
class MxQueryBase : public AVisibleNodeComponentImpl, public IMxQuery
{
    Q_OBJECT
public:
    // Template (may be nullptr): the query a new query copies.
    explicit MxQueryBase(IMxQuery* templateQuery = nullptr);
    // A working copy that belongs to no collection: it finds its table and
    // library through Manager but tells it nothing (no renaming, no table
    // change, no deletion), so that no query connection follows it.
    MxQueryBase(IMxQuery* templateQuery, IMxQueryManager* detachedManager);
    ~MxQueryBase() override;

    // A detached copy of Template captioned "Query" (Template's table,
    // entries, text mode, record range and text), with Template's negate
    // flag.  Free it with Free().
    static MxQueryBase* MakeDetachedCopy(IMxQuery& templateQuery);

    // --- IMxQuery ----------------------------------------------------------
    AMxWhereEntry* GetWhereEntry(int index) const override;
    // On the table's current record (the direct cursor's in direct mode):
    // outside the record range false without evaluating anything; else the
    // expression must give exactly 1 (a blank text selects every record, a
    // text that gives no expression none); then the enabled active query
    // decides too; a selected record is filled when FillRecord.  Any fault
    // shows "There are errors in the query, please correct!" once and
    // passes on.
    bool TestRecord(bool fillRecord, std::int32_t mask, bool flag) override;
    IMxDBTable* GetTable() const override;
    IMxQueryManager* GetQueryManager() const override { return m_manager; }
    QString GetQueryText() const override { return m_queryText; }
    bool GetTextMode() const override { return m_textMode; }
    int GetRecordFrom() const override { return m_recordFrom; }
    int GetRecordTo() const override { return m_recordTo; }
    // Empty without a table.  Warns once per call when the table has
    // columns without entry.
    QString BuildQueryText() override;
    bool GetNegate() const override { return m_negate; }
    // A different table is told to the manager first; a new position
    // rebuilds the entries (one per field); nullptr keeps them.
    void SetTable(IMxDBTable* table) override;
    // From a query on the same table: each entry copies the other's.
    void AssignEntries(IMxQuery* other) override;
    void SetNegate(bool value) override { m_negate = value; }
    void SetQueryText(const QString& text) override;
    void SetTextMode(bool value) override { m_textMode = value; }
    void SetRecordFrom(int recNo) override { m_recordFrom = recNo; }
    void SetRecordTo(int recNo) override { m_recordTo = recNo; }
    // Compiles the text (not silent: a syntax error shows its box).
    void Compile() override;
    int AddWhereEntry() override;
    void RemoveWhereEntry(int index) override;
    int GetWhereEntryCount() const override { return static_cast<int>(m_entries.size()); }
    bool HasCompileError() const override;
    // Passed on to the enabled active query when it is another query.
    void WalkStarted() override;

    // --- node --------------------------------------------------------------
    // "nes", "FromTable", "tmo", the entries, the record range (from entry 0
    // in files without "fro"), the text, then the node's own part.
    void Open(const XmlElement& node) override;
    // The node's own part, "FromTable" (with a table), "nes", "whe", "tmo",
    // "fro", "tor", the entries.
    void Save(XmlElement& node) override;
    void SetCaption(const QString& text) override;
    QString PreviousCaption() const override { return m_previousCaption; }
    // A connection binds by caption: two queries of one caption would leave
    // the second unreachable.
    bool CaptionMustBeUnique() const override { return true; }
    bool CanCopy() const override { return true; }
    void Initialize(const XmlElement* node) override;

    // The compiled text; nullptr without one.
    TMathExpression* Tree() const { return m_tree.get(); }
    // The entries' conditions; Invert complements each one in place.
    QString BuildRangeText(bool invert);
    // The position of the table in the database; -1 for none.
    int FromTable() const { return m_fromTable; }
    // The project's expression library (nullptr without a project).
    const TExpressionList* Library() const;
    // Raises QueryErrorText() when the query cannot be run.
    void CheckRunnable() const;

protected:
    void Create(const TNodeParams& params) override;
    void Teardown() override;
    // The enabled active query when it is another query.
    IMxQuery* OtherActiveQuery() const;
    AMxProjectProperties* Properties() const;

private:
    void FillRecord();
    void RebuildEntries(IMxDBTable* table);

    IMxQuery* m_template;
    IMxQueryManager* m_manager = nullptr;
    IMxQueryManager* m_detachedManager = nullptr;
    int m_fromTable = -1;
    std::vector<std::unique_ptr<MxWhereEntry>> m_entries;
    bool m_negate = false;
    bool m_textMode = false;
    QString m_queryText;
    int m_recordFrom = -1;
    int m_recordTo = -1;
    std::unique_ptr<TMathExpression> m_tree;
    bool m_noTree = false;  // a text that is not blank gave no expression
    bool m_created = false;
    QString m_previousCaption;
};

// A query node: the record commands over its selection and its page.
class MxQuery : public MxQueryBase
{
    Q_OBJECT
public:
    // Pages: the node's, then "Select".
    explicit MxQuery(IMxQuery* templateQuery = nullptr);

    // The options of the query page (the manager's).
    virtual int GetPageFlags() const;

    // Find records, Find and delete, Find and replace and Find and export
    // go to the manager's record operations with this query; enabled
    // exactly while the query has a table.
    void Execute(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void Update(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    // FindPopup (the record commands) in front.
    void GetActionIds(QList<int>& ids) override;
};

// The kind of a query of the query manager.
enum class QueryKind { Selection, Validation };

// The checks a validation query makes, kept as the bits of its "ValType".
enum class ValidationCheck : int {
    Length = 1,  // the length deviates from the one expected from the weight
    Codes = 2,   // a code the related support table does not know
};
using ValidationChecks = QFlags<ValidationCheck>;
Q_DECLARE_OPERATORS_FOR_FLAGS(ValidationChecks)

// The checks of a validation query.
class IValidationQuery
{
public:
    virtual ~IValidationQuery() = default;
    // Bit n for each field 1..31 whose column relates codes to a table.
    virtual std::int32_t GetCodeFieldCount() = 0;
    virtual std::int32_t GetCodeFields() const = 0;
    virtual double GetLengthDev() const = 0;
    virtual ValidationChecks GetValType() const = 0;
    virtual bool GetNev() const = 0;
    virtual void SetCodeFields(std::int32_t mask) = 0;
    virtual void SetLengthDev(double percent) = 0;
    virtual void SetValType(ValidationChecks checks) = 0;
    virtual void SetNev(bool value) = 0;
};

// Every query of the query manager: a Selection query, or a Validation
// query on the Data table.  Both keep the validation settings ("ValType",
// "nev", "LengthDev", "CodeFields") so that files keep them.
class MxValidationQuery : public MxQuery, public IValidationQuery
{
    Q_OBJECT
public:
    // Pages: the query's, then for a Validation query "Validate".
    MxValidationQuery(QueryKind kind, IMxQuery* templateQuery = nullptr);

    // Makes a query under Owner (normally the query manager).  A new query
    // (Node nullptr) gets its kind's caption made unique in the owner's
    // collection and is selected when SelectNew.
    static MxValidationQuery* Make(QObject* owner, QueryKind kind, const XmlElement* node,
                                   IMxQuery* templateQuery = nullptr, bool selectNew = false,
                                   bool addToTree = true);
    // "Selection" or "Validation": the element name and the base caption.
    static QString KindName(QueryKind kind);

    QueryKind Kind() const { return m_kind; }
    bool IsValidation() const { return m_kind == QueryKind::Validation; }

    // --- IValidationQuery ---------------------------------------------------
    std::int32_t GetCodeFieldCount() override;
    std::int32_t GetCodeFields() const override { return m_codeFields; }
    // The active query's while it is enabled and is another query.
    double GetLengthDev() const override;
    ValidationChecks GetValType() const override;
    bool GetNev() const override { return m_nev; }
    void SetCodeFields(std::int32_t mask) override { m_codeFields = mask; }
    void SetLengthDev(double percent) override { m_lengthDev = percent; }
    void SetValType(ValidationChecks checks) override { m_valType = checks; }
    void SetNev(bool value) override { m_nev = value; }

    // The manager's flags, with 2 (the table stays fixed) for a
    // Validation query.
    int GetPageFlags() const override;
    // A Validation query (or a Selection query on the Data table shown
    // with page flag 2) selects, among the records the query's ranges
    // select, those whose length deviates from the length expected from
    // their weight by at least LengthDev percent (ValidationCheck::Length)
    // and those holding a code the related support table does not know
    // (ValidationCheck::Codes, the fields of CodeFields); with both, records
    // that do both.  Nev inverts the checks' result.  MarkRedCode is off meanwhile.
    bool TestRecord(bool fillRecord, std::int32_t mask, bool flag) override;
    // Forgets the codes checked in an earlier walk.
    void WalkStarted() override;
    // A Validation query is on the Data table.
    void Initialize(const XmlElement* node) override;
    void Open(const XmlElement& node) override;
    void Save(XmlElement& node) override;

private:
    const MxValidationQuery* OtherActiveValidation() const;
    bool ValidationPathApplies() const;
    bool LengthDeviates(IMxDBTable& table);
    bool HasInvalidCode(IMxDBTable& table);
    void ForgetCodes();

    QueryKind m_kind;
    std::int32_t m_codeFields = 0;
    ValidationChecks m_valType;
    double m_lengthDev = 0;
    bool m_nev = false;
    // The last code checked in each field (1..31) and whether it was
    // invalid: consecutive records mostly repeat their codes.  Kept per
    // field, since one code can be known in one support table and unknown
    // in another.
    std::array<QString, 32> m_lastCode;
    std::array<bool, 32> m_lastResult{};
};

// The database's Data table: the table that is a TDataSourceTable, else
// the table read or made as "Data"; nullptr without one.
IMxDBTable* DataTableOf(const AMxDBManager* database);
// Whether the table is the Data table of its database.
bool IsDataTable(const IMxDBTable* table);
// The settings of the table's project; nullptr without a project.
AMxProjectProperties* ProjectPropertiesOf(const IMxDBTable* table);
// The queries on the table that keep one where entry per field of it: the
// manager's active query (no child of it) first, then its queries in
// order.
QList<IMxQuery*> QueriesOnTable(const IMxQueryManager* manager, const IMxDBTable* table);

// Reads of values show them without the red code while it lives, on every
// exit path; the project's "MarkRedCode" setting and the table grids,
// which draw the red code while a dialog over them reads values, stay as
// they are.
class ScopedMarkRedCodeOff
{
public:
    explicit ScopedMarkRedCodeOff(AMxProjectProperties* properties) : m_properties(properties)
    {
        if (m_properties)
            m_properties->SuspendRedCodeMarks(true);
    }
    ~ScopedMarkRedCodeOff()
    {
        if (m_properties)
            m_properties->SuspendRedCodeMarks(false);
    }
    ScopedMarkRedCodeOff(const ScopedMarkRedCodeOff&) = delete;
    ScopedMarkRedCodeOff& operator=(const ScopedMarkRedCodeOff&) = delete;

private:
    AMxProjectProperties* m_properties;
};
