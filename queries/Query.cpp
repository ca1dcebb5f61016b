/*
 * Selects records by an expression that is either typed in or built from per-column limits, and
 * can add checks of length and codes. Any change of text goes through SetQueryText, which compiles
 * it into a tree that TestRecord then evaluates against the table's current record. When the
 * manager has its active query enabled, a record must pass that query's test too. The validation
 * class runs this same test first and judges only the records it lets through. WalkStarted has to
 * precede a pass over the records, because code results are remembered from one record to the
 * next.
 */
#include "queries/Query.h"

#include <algorithm>
#include <cmath>

#include "core/nodes/ActionManager.h"
#include "core/base/Error.h"
#include "core/nodes/CommandIds.h"
#include "core/text/FloatText.h"
#include "core/store/KIVBinaryDataSet.h"
#include "core/base/MessageService.h"
#include "core/text/StrUtils.h"
#include "core/nodes/View.h"
#include "core/numerics/Statistics.h"
#include "core/store/StdSchema.h"
#include "queries/ExpressionNodes.h"
#include "queries/QueryConnection.h"
#include "queries/TableExpression.h"
#include "queries/WhereEntry.h"

namespace {

// How many record tests are running one inside the other (a query calls
// the active query's): only the outermost shows the query's error box.
int g_queryTestDepth = 0;

// Counts a test for as long as the object lives. It must be declared outside the try block, so
// that the count still includes this test when the handler asks whether it is the outermost. A
// validation query's test is level 1 and the base test it calls is level 2, so a fault in the
// latter is shown once, by the former.
struct QueryTestDepthScope
{
    QueryTestDepthScope() { ++g_queryTestDepth; }
    ~QueryTestDepthScope() { --g_queryTestDepth; }
    bool Outermost() const { return g_queryTestDepth == 1; }
    // The query's error box, once per fault however deep it arose.
    void ShowErrorWhenOutermost() const
    {
        if (!Outermost())
            return;
        try {
            ShowError(QueryErrorText());
        } catch (...) {
            // The fault being handled is what the caller must see.
        }
    }
};

bool IsQuotedFieldType(int type)
{
    return type == ftString || IsDateOrTimeFieldType(type);
}

// "(" + left + " " + operator + " " + right + ")"
QString RangePart(const QString& left, const QString& op, const QString& right)
{
    return QLatin1Char('(') + left + QLatin1Char(' ') + op + QLatin1Char(' ') + right +
           QLatin1Char(')');
}

bool IsQueryRecordCommand(int id)
{
    return id == CommandId::FindRecords || id == CommandId::FindAndDelete ||
           id == CommandId::FindAndReplace || id == CommandId::FindAndExport;
}

bool IsBlankText(const QString& text)
{
    return text.trimmed().isEmpty();
}

// The integer of an old file's record bound; -1 when it is empty.
int OldRecordBound(const QString& text)
{
    // A bound of -1 means no limit: an old entry with "5" and an empty text gives the range from
    // record 5 to the end.
    return text.isEmpty() ? -1 : StrToIntOrZero(text);
}

}  // namespace

// --- helpers ----------------------------------------------------------------------

IMxDBTable* DataTableOf(const AMxDBManager* database)
{
    if (!database)
        return nullptr;
    // The manager's own data source table wins. The cast gives null when there is none or it is of
    // another kind, and then the first table that IsDataTable accepts is taken.
    if (auto* table = dynamic_cast<IMxDBTable*>(database->GetDataSourceTable()))
        return table;
    for (int i = 0; i < database->GetTableCount(); ++i) {
        IMxDBTable* table = database->GetTable(i);
        if (IsDataTable(table))
            return table;
    }
    return nullptr;
}

bool IsDataTable(const IMxDBTable* table)
{
    if (!table)
        return false;
    if (dynamic_cast<const TDataSourceTable*>(table))
        return true;
    // A table of another class still counts when its node carries this tag in the project file, so
    // changing the tag changes which tables are found.
    auto* node = dynamic_cast<const IVisibleNodeComponent*>(table);
    return node && node->GetXmlTag() == QLatin1String("Data");
}

AMxProjectProperties* ProjectPropertiesOf(const IMxDBTable* table)
{
    AMxDBManager* database = table ? table->GetDBManager() : nullptr;
    AMxProject* project = database ? database->GetProject() : nullptr;
    return project ? project->GetProperties() : nullptr;
}

QList<IMxQuery*> QueriesOnTable(const IMxQueryManager* manager, const IMxDBTable* table)
{
    QList<IMxQuery*> queries;
    if (!manager || !table)
        return queries;
    // The active query is asked for separately and, when it uses the table, comes first in the
    // result; the others follow in the manager's order.
    if (IMxQuery* active = manager->GetActiveQuery(); active && active->GetTable() == table)
        queries.append(active);
    for (int i = 0; i < manager->GetQueryCount(); ++i) {
        IMxQuery* query = manager->GetQueryAt(i);
        if (query && query->GetTable() == table)
            queries.append(query);
    }
    return queries;
}

// --- MxQueryBase: creation ----------------------------------------------------------

MxQueryBase::MxQueryBase(IMxQuery* templateQuery) : m_template(templateQuery) {}

MxQueryBase::MxQueryBase(IMxQuery* templateQuery, IMxQueryManager* detachedManager)
    : m_template(templateQuery), m_detachedManager(detachedManager)
{
}

// The copy gets its manager from the template instead of from an owner. Because a detached manager
// is set, SetTable, SetCaption and Teardown do not report to it, so a copy can be changed and
// removed without the manager being told.
MxQueryBase* MxQueryBase::MakeDetachedCopy(IMxQuery& templateQuery)
{
    TNodeParams params;
    params.Caption = QStringLiteral("Query");
    params.AddToTree = false;
    MxQueryBase* copy =
        CreateNode<MxQueryBase>(params, &templateQuery, templateQuery.GetQueryManager());
    // Initialize starts a new query without negation even when it has a template, so the
    // template's setting is carried over here.
    copy->SetNegate(templateQuery.GetNegate());
    return copy;
}

MxQueryBase::~MxQueryBase() = default;

void MxQueryBase::Create(const TNodeParams& params)
{
    // The manager has to be known before the base step, since tables and the expression library
    // are reached through it. The template serves only during creation and is dropped afterwards.
    // The created mark comes last, so that a caption set in the base step does not count as a
    // renaming.
    m_manager = m_detachedManager ? m_detachedManager : dynamic_cast<IMxQueryManager*>(params.Owner);
    AVisibleNodeComponentImpl::Create(params);
    m_template = nullptr;
    m_created = true;
}

void MxQueryBase::Initialize(const XmlElement* node)
{
    // With a node the state comes from Open, and nothing may be preset here.
    if (node)
        return;
    m_negate = false;
    if (m_template && m_template->GetTable()) {
        // The order matters. Setting the table makes the entries that AssignEntries fills, and
        // AssignEntries refuses a template on another table. The text mode must be in place before
        // SetQueryText, which otherwise replaces the given text by one built from the entries.
        SetTable(m_template->GetTable());
        AssignEntries(m_template);
        SetTextMode(m_template->GetTextMode());
        SetRecordFrom(m_template->GetRecordFrom());
        SetRecordTo(m_template->GetRecordTo());
        SetQueryText(m_template->GetQueryText());
    } else if (m_manager) {
        SetTable(m_manager->GetDefaultTable());
    }
}

void MxQueryBase::Teardown()
{
    // A manager that is itself torn down must not be called any more. Detached copies and queries
    // whose creation did not finish are not reported either.
    if (m_created && m_manager && !m_detachedManager) {
        auto* managerNode = dynamic_cast<AVisibleNodeComponentImpl*>(m_manager);
        if (!managerNode || !managerNode->IsTornDown())
            m_manager->QueryDeleted(this);
    }
    AVisibleNodeComponentImpl::Teardown();
    m_tree.reset();
    m_entries.clear();
}

void MxQueryBase::SetCaption(const QString& text)
{
    // The old caption has to be read before the base class replaces it; it is kept for use after
    // the renaming is reported.
    const bool changed = text != GetCaption();
    if (changed)
        m_previousCaption = GetCaption();
    AVisibleNodeComponentImpl::SetCaption(text);
    // Only a renaming: captions given while the query is made or read would
    // retarget connections whose query is not read yet.
    if (changed && m_created && m_manager && !m_detachedManager)
        m_manager->QueryRenamed(this);
}

// --- MxQueryBase: table and entries -------------------------------------------------

IMxDBTable* MxQueryBase::GetTable() const
{
    // The query keeps the table's position in the database, not a pointer, and looks the table up
    // at each call. The result is therefore null once the manager or the database is absent, and
    // callers have to test it.
    if (!m_manager || m_fromTable < 0)
        return nullptr;
    AMxDBManager* database = m_manager->GetDBManager();
    return database ? database->GetTable(m_fromTable) : nullptr;
}

const TExpressionList* MxQueryBase::Library() const
{
    AMxDBManager* database = m_manager ? m_manager->GetDBManager() : nullptr;
    AMxProject* project = database ? database->GetProject() : nullptr;
    return project ? &project->GetExpressions() : nullptr;
}

AMxProjectProperties* MxQueryBase::Properties() const
{
    AMxDBManager* database = m_manager ? m_manager->GetDBManager() : nullptr;
    AMxProject* project = database ? database->GetProject() : nullptr;
    return project ? project->GetProperties() : nullptr;
}

void MxQueryBase::SetTable(IMxDBTable* table)
{
    IMxDBTable* current = GetTable();
    // The manager is told before the position changes, so during this call GetTable still answers
    // with the old table. A query that had no table reports nothing.
    if (current && table != current && m_manager && !m_detachedManager)
        m_manager->QueryTableChanged(this);
    AMxDBManager* database = m_manager ? m_manager->GetDBManager() : nullptr;
    const int position = table && database ? database->IndexOfTable(table) : -1;
    if (position < 0) {
        m_fromTable = -1;
        return;
    }
    // Setting the same table again keeps the entries and their limits; only a real change rebuilds
    // them.
    if (position == m_fromTable)
        return;
    m_fromTable = position;
    RebuildEntries(table);
}

void MxQueryBase::RebuildEntries(IMxDBTable* table)
{
    // All limits entered so far are lost, as they belong to the fields of the old table. Entry i
    // stands for field number i + 1.
    m_entries.clear();
    KIVBinaryDataSet* dataset = table->GetDataset();
    // A table whose file is missing has no fields: one entry per column.
    const int count = dataset && dataset->Active() ? dataset->FieldCount() : table->GetColumnCount();
    for (int i = 0; i < count; ++i)
        m_entries.push_back(std::make_unique<MxWhereEntry>(this, nullptr, i));
}

void MxQueryBase::AssignEntries(IMxQuery* other)
{
    IMxDBTable* table = GetTable();
    if (!other || !table || other->GetTable() != table)
        return;
    // The two queries can differ in their number of entries even on one table, since entries can
    // be added and removed singly. Surplus entries on either side are left as they are.
    const int count = std::min(GetWhereEntryCount(), other->GetWhereEntryCount());
    for (int i = 0; i < count; ++i)
        m_entries[static_cast<size_t>(i)]->Assign(other->GetWhereEntry(i));
    if (auto* node = dynamic_cast<IVisibleNodeComponent*>(table)) {
        if (TView* view = node->GetView())
            view->Refresh();
    }
}

AMxWhereEntry* MxQueryBase::GetWhereEntry(int index) const
{
    if (index < 0 || index >= GetWhereEntryCount())
        return nullptr;
    return m_entries[static_cast<size_t>(index)].get();
}

int MxQueryBase::AddWhereEntry()
{
    const int position = GetWhereEntryCount();
    m_entries.push_back(std::make_unique<MxWhereEntry>(this, nullptr, position));
    return position;
}

void MxQueryBase::RemoveWhereEntry(int index)
{
    if (index < 0 || index >= GetWhereEntryCount())
        return;
    m_entries.erase(m_entries.begin() + index);
    // An entry's field index must equal its place in the list. After removing entry 1 of four, the
    // former entries 2 and 3 become 1 and 2.
    for (int i = index; i < GetWhereEntryCount(); ++i)
        m_entries[static_cast<size_t>(i)]->SetFieldIndex(i);
}

// --- MxQueryBase: text ---------------------------------------------------------------

QString MxQueryBase::BuildRangeText(bool invert)
{
    // Builds one bracketed condition per limited column and joins them with "and". For a numeric
    // column X with limits 5 and 9 the condition is 5 <= Field('X') and Field('X') <= 9 when
    // inside is wanted, and Field('X') < 5 or 9 < Field('X') when outside is. Each comparison has
    // its own brackets, so the result does not depend on the expression language's unusual
    // precedence.
    IMxDBTable* table = GetTable();
    if (!table)
        return QString();
    const QString andOp = QStringLiteral(" and");
    const QString orOp = QStringLiteral(" or ");
    QString text;
    const int count = std::min(table->GetColumnCount(), GetWhereEntryCount());
    for (int i = 0; i < count; ++i) {
        IMxDBColumn* column = table->GetColumnByFieldNo(i + 1);
        const MxWhereEntry& entry = *m_entries[static_cast<size_t>(i)];
        const QString min = entry.GetMin();
        const QString max = entry.GetMax();
        if (!column || (min.isEmpty() && max.isEmpty()))
            continue;
        const QString f = QStringLiteral("Field('") + column->GetCaption() + QStringLiteral("')");
        QString m = min;
        QString M = max;
        const TFieldDef* def = column->GetFieldDef();
        // Text, date and time limits are written as quoted literals. An empty limit is quoted as
        // well, which is why the tests below look at min and max and not at m and M.
        if (def && IsQuotedFieldType(def->DataType)) {
            m = QLatin1Char('\'') + m + QLatin1Char('\'');
            M = QLatin1Char('\'') + M + QLatin1Char('\'');
        }
        // Inverting swaps the meaning of the entry's own flag: an entry set to "inside" gives the
        // outside condition when inverted, and one set to "outside" gives the inside condition.
        const bool inside = entry.GetEq() != invert;
        QString piece;
        if (!min.isEmpty() && !max.isEmpty()) {
            // The limits are compared as texts, so 5 and 5.0 are not equal here and give a range
            // with two comparisons.
            if (min == max)
                piece = RangePart(f, inside ? QStringLiteral("=") : QStringLiteral("<>"), m);
            else if (inside)
                piece = RangePart(RangePart(m, QStringLiteral("<="), f), andOp,
                                  RangePart(f, QStringLiteral("<="), M));
            else
                piece = RangePart(RangePart(f, QStringLiteral("<"), m), orOp,
                                  RangePart(M, QStringLiteral("<"), f));
        } else if (!min.isEmpty()) {
            piece = inside ? RangePart(m, QStringLiteral("<="), f) : RangePart(f, QStringLiteral("<"), m);
        } else {
            piece = inside ? RangePart(f, QStringLiteral("<="), M) : RangePart(M, QStringLiteral("<"), f);
        }
        if (!text.isEmpty())
            text += andOp + QStringLiteral("\r\n");
        text += piece;
    }
    return text;
}

QString MxQueryBase::BuildQueryText()
{
    IMxDBTable* table = GetTable();
    if (!table)
        return QString();
    bool wrapped = false;
    QStringList missing;
    for (int i = 0; i < table->GetColumnCount(); ++i) {
        IMxDBColumn* column = table->GetColumnByFieldNo(i + 1);
        if (!column)
            continue;
        // Happens when the table has more columns than the query has entries. Such columns are
        // gathered for a single warning, and the text is still built from the columns that do have
        // entries.
        if (i >= GetWhereEntryCount()) {
            missing.append(column->GetCaption());
            continue;
        }
        const MxWhereEntry& entry = *m_entries[static_cast<size_t>(i)];
        if (!wrapped && !entry.GetMin().isEmpty() && !entry.GetMax().isEmpty() &&
            column->GetSampleLevel() != 1)
            wrapped = true;
    }
    if (!missing.isEmpty()) {
        QString text = QStringLiteral("Data file may be corrupted!\r\nColumn(s) ");
        for (const QString& caption : missing)
            text += QStringLiteral(", ") + caption;
        text += QStringLiteral("not recognised in queries");
        ShowWarning(text);
    }
    if (!m_negate)
        return BuildRangeText(false);
    if (wrapped)
        return QStringLiteral("not (") + BuildRangeText(false) + QLatin1Char(')');
    return BuildRangeText(true);
}

void MxQueryBase::SetQueryText(const QString& text)
{
    // Outside text mode the argument is ignored and the text is rebuilt from the entries. Changed
    // limits therefore reach the tree only through a call of this method.
    m_queryText = m_textMode ? text : BuildQueryText();
    Compile();
}

void MxQueryBase::Compile()
{
    IMxDBTable* table = GetTable();
    if (!table)
        return;
    CompileExpression(Library(), m_queryText, m_tree, {}, table, false);
    // Tells the two reasons for an absent tree apart. A blank text is no error and lets TestRecord
    // accept the records, while a text that gave no tree makes it reject them.
    m_noTree = !m_tree && !IsBlankText(m_queryText);
}

void MxQueryBase::WalkStarted()
{
    if (IMxQuery* active = OtherActiveQuery())
        active->WalkStarted();
}

IMxQuery* MxQueryBase::OtherActiveQuery() const
{
    if (!m_manager || !m_manager->GetActiveQueryEnabled())
        return nullptr;
    IMxQuery* active = m_manager->GetActiveQuery();
    // Answering null for the active query itself ends the forwarding: TestRecord, WalkStarted and
    // HasCompileError call the same method of the active query, which then finds no other one to
    // call.
    return active == static_cast<const IMxQuery*>(this) ? nullptr : active;
}

bool MxQueryBase::HasCompileError() const
{
    if (m_noTree)
        return true;
    IMxQuery* active = OtherActiveQuery();
    return active && active->HasCompileError();
}

void MxQueryBase::CheckRunnable() const
{
    // Without this check a query that failed to compile would simply find no records, which looks
    // the same as a search without hits.
    if (HasCompileError())
        throw MxException(QueryErrorText());
}

// --- MxQueryBase: record test --------------------------------------------------------

bool MxQueryBase::TestRecord(bool fillRecord, std::int32_t mask, bool flag)
{
    IMxDBTable* table = GetTable();
    if (!table)
        return false;
    QueryTestDepthScope depth;
    try {
        // Both bounds are inclusive and -1 leaves a side open: with 10 and 20, record 20 is tested
        // further and record 21 is rejected before the expression is evaluated.
        if (m_recordFrom != -1 || m_recordTo != -1) {
            const int recNo = table->GetDataset()->RecNo();
            if ((m_recordFrom != -1 && recNo < m_recordFrom) || (m_recordTo != -1 && recNo > m_recordTo))
                return false;
        }
        ScopedMarkRedCodeOff markRedCode(Properties());
        // Only a value of exactly 1 selects the record; any other number counts as not selected.
        bool result = m_tree ? m_tree->Evaluate(mask) == 1.0 : !m_noTree;
        // The outcome is tested last: it varies from record to record.
        IMxQuery* active = OtherActiveQuery();
        if (active && result)
            result = active->TestRecord(fillRecord, mask, flag);
        // Only a selected record takes the values; with the active query
        // enabled its own values are written by its own test.
        if (fillRecord && !active && result)
            FillRecord();
        return result;
    } catch (...) {
        depth.ShowErrorWhenOutermost();
        throw;
    }
}

void MxQueryBase::FillRecord()
{
    // TestRecord has already made sure that there is a table. An entry without a value text leaves
    // its field unchanged, so a field cannot be emptied this way.
    KIVBinaryDataSet* dataset = GetTable()->GetDataset();
    const int count = std::min(dataset->FieldCount(), GetWhereEntryCount());
    for (int fieldNo = 1; fieldNo <= count; ++fieldNo) {
        const QString text = m_entries[static_cast<size_t>(fieldNo - 1)]->GetValueText();
        if (!text.isEmpty())
            dataset->SetFieldText(fieldNo, text);
    }
}

// --- MxQueryBase: XML ------------------------------------------------------------------

void MxQueryBase::Open(const XmlElement& node)
{
    m_negate = XmlReadBoolDef(node, QStringLiteral("nes"), false);
    // The position is set directly, not through SetTable, which would rebuild the entries and
    // report a change to the manager. The entries come from the file instead.
    m_fromTable = XmlReadInt32Def(node, QStringLiteral("FromTable"), -1);
    m_textMode = XmlReadBoolDef(node, QStringLiteral("tmo"), false);
    m_entries.clear();
    for (const XmlElement* element : node.childrenNamed(QStringLiteral("WherEntry")))
        m_entries.push_back(std::make_unique<MxWhereEntry>(this, element, GetWhereEntryCount()));
    if (node.hasAttribute(QStringLiteral("fro"))) {
        m_recordFrom = XmlReadInt32Def(node, QStringLiteral("fro"), -1);
        m_recordTo = XmlReadInt32Def(node, QStringLiteral("tor"), -1);
    } else if (!m_entries.empty() && m_entries.front()->GetEq()) {
        // Older files kept the record range in the first entry.
        m_recordFrom = OldRecordBound(m_entries.front()->GetMin());
        m_recordTo = OldRecordBound(m_entries.front()->GetMax());
    } else {
        m_recordFrom = -1;
        m_recordTo = -1;
    }
    QString text = XmlReadItemText(node, QStringLiteral("whe"));
    // The item text ends every line with a line break; the text does not.
    if (text.endsWith(QStringLiteral("\r\n")))
        text.chop(2);
    // The text mode and the entries must have been read by now. Outside text mode the stored text
    // is discarded and built anew from the entries.
    SetQueryText(text);
    AVisibleNodeComponentImpl::Open(node);
}

void MxQueryBase::Save(XmlElement& node)
{
    AVisibleNodeComponentImpl::Save(node);
    if (GetTable())
        node.setIntAttribute(QStringLiteral("FromTable"), m_fromTable);
    node.setBoolAttribute(QStringLiteral("nes"), m_negate);
    XmlWriteItemText(m_queryText, node, QStringLiteral("whe"));
    node.setBoolAttribute(QStringLiteral("tmo"), m_textMode);
    // Both bounds are written even when they are -1. The presence of the first one is what keeps
    // Open from taking the first entry's limits for a record range.
    node.setIntAttribute(QStringLiteral("fro"), m_recordFrom);
    node.setIntAttribute(QStringLiteral("tor"), m_recordTo);
    for (const auto& entry : m_entries)
        entry->Save(node.appendChild(QStringLiteral("WherEntry")));
}

// --- MxQuery ---------------------------------------------------------------------------

MxQuery::MxQuery(IMxQuery* templateQuery) : MxQueryBase(templateQuery)
{
    AddPages({{QStringLiteral("Select"), PageKey::QuerySelect}});
}

int MxQuery::GetPageFlags() const
{
    IMxQueryManager* manager = GetQueryManager();
    return manager ? manager->GetPageFlags() : 0;
}

void MxQuery::Execute(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (Handled)
        return;
    const int id = action.Id();
    if (!IsQueryRecordCommand(id)) {
        MxQueryBase::Execute(action, Handled, ToChildren);
        return;
    }
    // The command counts as handled even when there is no manager to carry it out, so it is not
    // offered to other nodes.
    Handled = true;
    IMxQueryManager* manager = GetQueryManager();
    if (!manager)
        return;
    if (id == CommandId::FindRecords)
        manager->SelectRecords(this, true);
    else if (id == CommandId::FindAndDelete)
        manager->DeleteRecords(this, true);
    else if (id == CommandId::FindAndReplace)
        manager->UpdateRecords(this, true);
    else
        manager->ExportRecords(this, true);
}

void MxQuery::Update(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (Handled)
        return;
    if (!IsQueryRecordCommand(action.Id())) {
        MxQueryBase::Update(action, Handled, ToChildren);
        return;
    }
    action.SetEnabled(GetTable() != nullptr);
    Handled = true;
}

void MxQuery::GetActionIds(QList<int>& ids)
{
    ids.prepend(CommandId::FindPopup);
    MxQueryBase::GetActionIds(ids);
}

// --- MxValidationQuery ---------------------------------------------------------------

MxValidationQuery::MxValidationQuery(QueryKind kind, IMxQuery* templateQuery)
    : MxQuery(templateQuery), m_kind(kind)
{
    if (kind == QueryKind::Validation) {
        AddPages({{QStringLiteral("Validate"), PageKey::Validation}});
        ForgetCodes();
    }
}

QString MxValidationQuery::KindName(QueryKind kind)
{
    // These names serve both as captions for new queries and as the tag in the project file, so
    // changing one also changes the file format.
    return kind == QueryKind::Validation ? QStringLiteral("Validation") : QStringLiteral("Selection");
}

MxValidationQuery* MxValidationQuery::Make(QObject* owner, QueryKind kind, const XmlElement* node,
                                           IMxQuery* templateQuery, bool selectNew, bool addToTree)
{
    TNodeParams params;
    params.Owner = owner;
    params.Node = node;
    // Only a new query gets a caption here, made unique when the owner is a collection.
    if (!node) {
        auto* collection = qobject_cast<AMxDynamicCollection*>(owner);
        params.Caption = collection ? collection->MakeUniqueCaption(KindName(kind)) : KindName(kind);
    }
    params.ImageIndex = kind == QueryKind::Validation ? 34 : 31;
    params.IconResName = QStringLiteral("QueryIcon");
    params.XmlTag = KindName(kind);
    params.AddToTree = addToTree;
    params.SelectNew = selectNew;
    params.HelpContext = NodeHelp::QueryCollection;
    return CreateNode<MxValidationQuery>(params, kind, templateQuery);
}

void MxValidationQuery::Initialize(const XmlElement* node)
{
    MxQuery::Initialize(node);
    if (node)
        return;
    if (IsValidation()) {
        IMxQueryManager* manager = GetQueryManager();
        // A validation works on the data table whatever table the base step chose. If that
        // differs, the entries are rebuilt and limits copied from a template are gone; if there is
        // no data table, the query is left without one.
        SetTable(DataTableOf(manager ? manager->GetDBManager() : nullptr));
    }
    m_nev = false;
    m_lengthDev = 20;
    m_codeFields = 0;
    m_valType = {};
}

const MxValidationQuery* MxValidationQuery::OtherActiveValidation() const
{
    IMxQueryManager* manager = GetQueryManager();
    if (!manager || !manager->GetActiveQueryEnabled())
        return nullptr;
    auto* active = dynamic_cast<const MxValidationQuery*>(manager->GetActiveQuery());
    return active == this ? nullptr : active;
}

double MxValidationQuery::GetLengthDev() const
{
    const MxValidationQuery* active = OtherActiveValidation();
    // While another validation query is active, its tolerance and its choice of checks replace
    // this query's own. The inversion and the code fields are not taken over.
    return active ? active->GetLengthDev() : m_lengthDev;
}

ValidationChecks MxValidationQuery::GetValType() const
{
    const MxValidationQuery* active = OtherActiveValidation();
    return active ? active->GetValType() : m_valType;
}

std::int32_t MxValidationQuery::GetCodeFieldCount()
{
    IMxDBTable* table = GetTable();
    if (!table)
        return 0;
    // The result is a bit mask and not a number of fields: bit n stands for field n, so relations
    // on fields 1 and 3 give 2 + 8 = 10. Bit 0 stays unused, and fields above 31 have no bit. The
    // shifts are unsigned because field 31 uses the sign bit.
    std::uint32_t mask = 0;
    const int last = std::min(31, table->GetColumnCount());
    for (int fieldNo = 1; fieldNo <= last; ++fieldNo) {
        IMxDBColumn* column = table->GetColumnByFieldNo(fieldNo);
        if (column && !column->GetRelation().isEmpty())
            mask |= std::uint32_t(1) << fieldNo;
    }
    return static_cast<std::int32_t>(mask);
}

// --- MxValidationQuery: the checks ---------------------------------------------------

namespace {

// What no code text can be: the next record checks its codes afresh.
const QString kNoCode = QStringLiteral("-99999");

}  // namespace

void MxValidationQuery::ForgetCodes()
{
    // Resetting the results alone would not do: a remembered code that equals the next record's
    // text would be answered from memory.
    m_lastCode.fill(kNoCode);
    m_lastResult.fill(false);
}

void MxValidationQuery::WalkStarted()
{
    ForgetCodes();
    MxQuery::WalkStarted();
}

bool MxValidationQuery::ValidationPathApplies() const
{
    if (IsValidation())
        return true;
    // A selection query runs the checks only if its manager sets this page flag and its table is a
    // data source table; otherwise it acts as a plain query.
    return (GetPageFlags() & 2) != 0 && dynamic_cast<TDataSourceTable*>(GetTable()) != nullptr;
}

bool MxValidationQuery::LengthDeviates(IMxDBTable& table)
{
    auto* rules = dynamic_cast<TDataSourceTable*>(&table);
    if (!rules)
        return false;
    const double expected = rules->EstimateLength();
    // Without an estimate there is nothing to compare with, so the record does not count as
    // deviating.
    if (std::isnan(expected))
        return false;
    IMxDBColumn* lengthColumn = table.GetColumnByFieldNo(table.PredefinedFieldNo(dfLength));
    const QString text = lengthColumn ? lengthColumn->GetEditText() : QString();
    // A record without a length has nothing to deviate.
    if (text.trimmed().isEmpty())
        return false;
    const double length = StrToFloat(text);
    const double deviation = PercentDeviation(length, expected);
    // The tolerance itself already counts as a deviation: with 20, a result of 20 is reported and
    // 19.9 is not.
    return !std::isnan(deviation) && GetLengthDev() <= deviation;
}

bool MxValidationQuery::HasInvalidCode(IMxDBTable& table)
{
    KIVBinaryDataSet* dataset = table.GetDataset();
    const int recNo = dataset->RecNo();
    const int last = std::min(31, dataset->FieldCount());
    const auto fields = static_cast<std::uint32_t>(m_codeFields);
    bool result = false;
    for (int fieldNo = 1; fieldNo <= last; ++fieldNo) {
        const std::uint32_t bit = std::uint32_t(1) << fieldNo;
        if ((fields & bit) == 0)
            continue;
        IMxDBColumn* column = table.GetColumnByFieldNo(fieldNo);
        const QString text = column ? column->GetEditText() : QString();
        auto& lastCode = m_lastCode[static_cast<size_t>(fieldNo)];
        auto& lastResult = m_lastResult[static_cast<size_t>(fieldNo)];
        // Neighbouring records often share a code, so an unchanged text reuses the last answer and
        // saves the lookup in the related table. The first record is always looked up.
        if (recNo > 1 && text == lastCode)
            result = lastResult;
        else
            result = !table.IsForeignKeyDefined(fieldNo);
        lastResult = result;
        lastCode = text;
        if (result) {
            // The loop stops at the first undefined code. When further code fields are chosen,
            // this answer is not kept, so the same code in the next record is looked up again;
            // with a single code field it is reused.
            if ((fields & ~bit) != 0)
                lastCode = kNoCode;
            break;
        }
    }
    return result;
}

bool MxValidationQuery::TestRecord(bool fillRecord, std::int32_t mask, bool flag)
{
    if (!ValidationPathApplies())
        return MxQuery::TestRecord(fillRecord, mask, flag);
    IMxDBTable* table = GetTable();
    if (!table)
        return false;
    QueryTestDepthScope depth;
    try {
        ScopedMarkRedCodeOff markRedCode(Properties());
        // The first run passes false so that nothing is written before the checks have decided.
        bool result = MxQuery::TestRecord(false, mask, flag);
        if (!result)
            return false;
        const ValidationChecks checks = GetValType();
        // The checks narrow each other: with both chosen, a record is found only if its length
        // deviates and it also holds an undefined code. With none chosen, each record that passed
        // the query stays found.
        if (checks.testFlag(ValidationCheck::Length))
            result = LengthDeviates(*table);
        if (checks.testFlag(ValidationCheck::Codes) && result)
            result = HasInvalidCode(*table);
        // The inversion covers only records that passed the query itself, as the others have
        // already left above.
        if (m_nev)
            result = !result;
        // The base test is run a second time just to write the values, which also lets an enabled
        // active query write its own.
        if (result && fillRecord)
            MxQuery::TestRecord(true, mask, flag);
        return result;
    } catch (...) {
        depth.ShowErrorWhenOutermost();
        throw;
    }
}

int MxValidationQuery::GetPageFlags() const
{
    const int flags = MxQuery::GetPageFlags();
    return IsValidation() ? flags | 2 : flags;
}

void MxValidationQuery::Open(const XmlElement& node)
{
    MxQuery::Open(node);
    // The defaults differ from those of a new query: without these attributes no check is chosen
    // and the tolerance is 0, not the 20 that Initialize sets.
    m_valType = ValidationChecks::fromInt(XmlReadInt32Def(node, QStringLiteral("ValType"), 0));
    m_nev = XmlReadBoolDef(node, QStringLiteral("nev"), false);
    m_lengthDev = XmlTextToFloat(node.attribute(QStringLiteral("LengthDev")), 0.0);
    m_codeFields = XmlReadInt32Def(node, QStringLiteral("CodeFields"), 0);
}

void MxValidationQuery::Save(XmlElement& node)
{
    MxQuery::Save(node);
    node.setIntAttribute(QStringLiteral("ValType"), GetValType().toInt());
    node.setBoolAttribute(QStringLiteral("nev"), GetNev());
    node.setAttribute(QStringLiteral("LengthDev"), FormatFloatSep(QLatin1Char('.'), 0, 4, GetLengthDev()));
    node.setIntAttribute(QStringLiteral("CodeFields"), GetCodeFields());
}
