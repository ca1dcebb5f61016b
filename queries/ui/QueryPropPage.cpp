/*
 * Edits a query's table, record range and where conditions, the conditions either field by field
 * in a grid or as free text in a memo. The grid works on a detached copy of the query, so the
 * query itself stays as it was until Apply has passed its checks and writes the copy's table and
 * entries back. Switching to text mode generates the memo's text from the copy; switching back
 * returns to the grid's entries and asks first if the text was changed. Grid cells pass through
 * GetValue and SetCellText, which translate between what the user sees and what an entry stores.
 */
#include "queries/ui/QueryPropPage.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/base/Error.h"
#include "core/base/Guard.h"
#include "core/base/LocaleSettings.h"
#include "core/base/MessageService.h"
#include "core/drawing/KIVFont.h"
#include "core/nodes/NodeWidgets.h"
#include "core/store/KIVBinaryDataSet.h"
#include "core/text/DateTime.h"
#include "core/text/FloatText.h"
#include "core/text/StrUtils.h"
#include "core/ui/KIVMemo.h"
#include "core/ui/PropertyDialog.h"
#include "core/ui/WidgetHelpers.h"
#include "queries/Query.h"
#include "queries/TableExpression.h"
#include "core/base/ProcessHooks.h"

namespace {

constexpr int kQueryPageHelpContext = 6000;
// Bits of the page flags, combined by OR: 1 shows the Replace column and keeps the expression
// builder at hand in range mode, 2 locks the choice of table, 4 shows the Included column. The
// value 2 is the one the connection page sets as kConnectionPageKeepTableFlag.
constexpr int kReplaceFlag = 1;
constexpr int kTableFixedFlag = 2;
constexpr int kIncludedFlag = 4;
constexpr int kReplaceMaxLength = 10000000;

// Returned by reference so that SetQueryExpressionBuilder can assign to it. It may hold no
// function, which is why OpenExpressionBuilder tests it first.
QueryExpressionBuilder& Builder()
{
    static ProcessHook<QueryExpressionBuilder> builder;
    return *builder;
}

QFont PageFont(const IMxQuery& query)
{
    if (AMxProjectProperties* properties = ProjectPropertiesOf(query.GetTable()))
        return properties->GetGridFont();
    return QFont();
}

int ScaledWidth(int width, const QFont& font)
{
    // Widths are given for a 9 point font: 94 at 12 points becomes 94 * 12 / 9 = 125.3, rounded to
    // 125.
    return static_cast<int>(std::lround(width * font.pointSizeF() / 9.0));
}

// A number of a numeric field typed in the locale's form ("10,5" in de_DE)
// as the query text wants it ("10.5"); any other text as it stands.
QString ExpressionNumber(const QString& text, int type)
{
    const QChar separator = LocaleSettings::current().decimalSeparator;
    double value = 0;
    // The parse is tried before anything is replaced, so a text that is no number, such as an
    // expression, keeps its commas. With ',' as separator " 10,5 " becomes "10.5"; with '.' there
    // is nothing to convert and the text keeps its blanks too.
    if (!IsNumericFieldType(type) || separator == QLatin1Char('.') ||
        !TryStrToFloatSep(text.trimmed(), value, separator))
        return text;
    return text.trimmed().replace(separator, QLatin1Char('.'));
}

// The other way: a stored number shown in the locale's form.
QString ShownNumber(const QString& text, int type)
{
    const QChar separator = LocaleSettings::current().decimalSeparator;
    double value = 0;
    // Parsed with '.', the form in which ExpressionNumber stores numbers, so a value survives the
    // round trip: "10.5" is shown as "10,5" and stored as "10.5" again.
    if (!IsNumericFieldType(type) || separator == QLatin1Char('.') ||
        !TryStrToFloatSep(text, value, QLatin1Char('.')))
        return text;
    return QString(text).replace(QLatin1Char('.'), separator);
}

}  // namespace

void SetQueryExpressionBuilder(QueryExpressionBuilder builder)
{
    Builder() = std::move(builder);
}

// --- TDBQueryEntryStringGrid --------------------------------------------------------

TDBQueryEntryStringGrid::TDBQueryEntryStringGrid(QWidget* parent, const QFont& font, MxQueryBase& query,
                                                 int flags)
    : TEntryStringGrid(parent, font), m_query(query), m_flags(flags)
{
    setObjectName(QStringLiteral("QueryGrid"));
    // Called here and not left to the base constructor, during which this class's overrides cannot
    // be reached and m_flags is not yet set. The loop below needs the columns to exist.
    BuildColumns();
    const int keys[] = {FieldKey, IncludedKey, OpKey, FromKey, ToKey, ReplaceKey};
    for (int key : keys) {
        const int col = ColOfKey(key);
        // A key without a column of its own gets no width.
        if (col < 0)
            continue;
        int width = 63;
        if (key == FieldKey)
            width = ScaledWidth(DefaultColWidth(), font);
        else if (key == FromKey || key == ToKey)
            width = ScaledWidth(94, font);
        SetColWidth(col, width);
    }
}

IMxDBColumn* TDBQueryEntryStringGrid::Column(int rowKey) const
{
    IMxDBTable* table = m_query.GetTable();
    return table ? table->GetColumnByFieldNo(FieldNo(rowKey)) : nullptr;
}

AMxWhereEntry* TDBQueryEntryStringGrid::Entry(int rowKey) const
{
    // Entry 0 has no row in the grid: row 0 shows entry 1, row 1 entry 2 and so on. GetRowKeyCount
    // takes one off for the same reason.
    return m_query.GetWhereEntry(rowKey + 1);
}

int TDBQueryEntryStringGrid::FieldType(int rowKey) const
{
    IMxDBColumn* column = Column(rowKey);
    const TFieldDef* def = column ? column->GetFieldDef() : nullptr;
    // -1 stands for a row whose column or field definition is missing.
    return def ? def->DataType : -1;
}

// The column that supplies the choices for From, To and Replace. HasDropList and GetDropList both
// ask here, so a cell that offers a list and the list's content rest on the same column.
IMxDBColumn* TDBQueryEntryStringGrid::RelationColumnOf(int rowKey) const
{
    IMxDBTable* table = m_query.GetTable();
    if (!IsDataTable(table))
        return nullptr;
    return table->GetRelationColumn(FieldNo(rowKey));
}

QString TDBQueryEntryStringGrid::GetValue(int colKey, int rowKey)
{
    // Negative rows are the heading. The titles are indexed by column key, so they must stay in
    // the order of the keys, and a new key needs a title at its own position.
    if (rowKey < 0) {
        static const char* const titles[] = {"Field", "Included", "Op.", "From", "To", "Replace"};
        return QString::fromLatin1(titles[colKey]);
    }
    AMxWhereEntry* entry = Entry(rowKey);
    if (!entry)
        return QString();
    switch (colKey) {
    case FieldKey: return NodeCaptionOf(Column(rowKey));
    // "V" and the empty string are the two states of the check box; SetCellText compares with the
    // same "V".
    case IncludedKey: return entry->GetIncl() ? QStringLiteral("V") : QString();
    case OpKey: return entry->GetEq() ? QStringLiteral("=") : QStringLiteral("<>");
    case FromKey: return ShownNumber(entry->GetMin(), FieldType(rowKey));
    case ToKey: return ShownNumber(entry->GetMax(), FieldType(rowKey));
    case ReplaceKey: return ShownNumber(entry->GetExpr(), FieldType(rowKey));
    default: return QString();
    }
}

// Checks the text, stores it in the row's entry and then shows what was stored, not what was
// typed. A bad date or time throws before the entry is touched. A row without an entry, or the
// Field column, changes nothing.
void TDBQueryEntryStringGrid::SetCellText(int colKey, int rowKey, const QString& text)
{
    AMxWhereEntry* entry = Entry(rowKey);
    if (!entry)
        return;
    const int type = FieldType(rowKey);
    const auto check = [type](const QString& value) {
        // Empty means no limit, so it passes for date and time fields as well.
        if (value.isEmpty())
            return;
        if (type == ftDate && !IsValidDateText(value))
            throw MxException(QStringLiteral("Invalid date: ") + value + QStringLiteral("\r\nCheck format settings"));
        if (type == ftTime && !IsValidTimeText(value))
            throw MxException(QStringLiteral("Invalid time: ") + value + QStringLiteral("\r\nCheck format settings"));
    };
    QString value = text;
    switch (colKey) {
    case IncludedKey: entry->SetIncl(text == QLatin1String("V")); break;
    case OpKey: entry->SetEq(text == QLatin1String("=")); break;
    case FromKey:
    case ToKey:
        check(text);
        if (colKey == FromKey)
            entry->SetMin(ExpressionNumber(text, type));
        else
            entry->SetMax(ExpressionNumber(text, type));
        break;
    case ReplaceKey:
        // The replacement is an expression: a text, date or time value is
        // written as a string literal.
        if (type == ftDate || type == ftTime) {
            // GetValue shows the stored literal with its quotes, and the user may send it back
            // that way. Taking them off first lets the check see the bare date or time and keeps
            // the literal from being quoted twice.
            UnquoteText(value);
            check(value);
        }
        // An empty replacement stays empty and does not turn into a literal of an empty text.
        if (!value.isEmpty() && (type == ftString || type == ftDate || type == ftTime))
            QuoteText(value);
        entry->SetExpr(ExpressionNumber(value, type));
        break;
    default: return;
    }
    // Reads the value back from the entry, so the cell shows the added quotes or the locale's
    // number form.
    TEntryStringGrid::SetCellText(colKey, rowKey, GetValue(colKey, rowKey));
}

int TDBQueryEntryStringGrid::GetColKeyCount()
{
    // Replace is the last key, so leaving it out shortens the range. Included is counted even when
    // hidden; IsColVisible takes care of that one.
    return (m_flags & kReplaceFlag) != 0 ? 6 : 5;
}

int TDBQueryEntryStringGrid::GetRowKeyCount()
{
    IMxDBTable* table = m_query.GetTable();
    if (!table)
        return 0;
    // Rows need both a column and an entry, less the unshown entry 0: 8 columns and 6 entries give
    // 5 rows, for entries 1 to 5. With none of either the difference is -1, which max raises to 0.
    return std::max(0, std::min(table->GetColumnCount(), m_query.GetWhereEntryCount()) - 1);
}

// Writes the text of the open editor into its entry; without an editor or a current cell, or on
// the Field column, there is nothing to do. Exceptions from SetCellText pass through, and Apply of
// the page relies on that to stop before the query is changed.
void TDBQueryEntryStringGrid::ApplyPendingEdit()
{
    if (!ActiveEditor() || CurrentColKey() < 0 || CurrentRowKey() < 0 || CurrentColKey() == FieldKey)
        return;
    QString text = GetEditorText();
    IMxDBTable* table = m_query.GetTable();
    // What the table counts as empty for this field is stored as a truly empty string, so it sets
    // no limit and skips the date and time check.
    if (table && table->IsEmptyValue(FieldNo(CurrentRowKey()), text))
        text.clear();
    SetCellText(CurrentColKey(), CurrentRowKey(), text);
}

bool TDBQueryEntryStringGrid::ApplyEdit()
{
    // The same write for callers that want a result instead of an exception to handle.
    return Guarded([this] { ApplyPendingEdit(); });
}

// A reserved entry locks its operator and both limits, while Included stays open to change.
// Replace has a rule of its own: it depends on the entry's read-only state and not on the
// reservation.
bool TDBQueryEntryStringGrid::CanEditCell(int colKey, int rowKey)
{
    if (!CanSelectRow(rowKey) || colKey <= 0 || colKey > LastKey())
        return false;
    AMxWhereEntry* entry = Entry(rowKey);
    if (!entry)
        return false;
    if (colKey == ReplaceKey)
        return !entry->IsReadOnly();
    if (colKey == IncludedKey)
        return true;
    return !entry->GetReserved();
}

bool TDBQueryEntryStringGrid::HasDropList(int colKey, int rowKey, bool& allowFreeText)
{
    // Set before any return, so the caller finds a defined value even when the answer is false.
    // The operator is the one column that takes nothing but its listed values.
    allowFreeText = true;
    if (colKey == OpKey) {
        allowFreeText = false;
        return true;
    }
    if (colKey < FromKey || colKey > ReplaceKey)
        return false;
    AMxWhereEntry* entry = Entry(rowKey);
    if (colKey == ReplaceKey && entry && entry->IsReadOnly())
        return false;
    return RelationColumnOf(rowKey) != nullptr;
}

bool TDBQueryEntryStringGrid::IsCheckBoxCell(int colKey, int)
{
    return colKey == IncludedKey;
}

QString TDBQueryEntryStringGrid::GetEditMask(int colKey, int rowKey)
{
    // Replace gets no mask because it holds an expression, which need not have the shape of the
    // field's values.
    if (colKey != FromKey && colKey != ToKey)
        return QString();
    IMxDBColumn* column = Column(rowKey);
    const TFieldDef* def = column ? column->GetFieldDef() : nullptr;
    return def ? def->EditMask : QString();
}

int TDBQueryEntryStringGrid::GetMaxLength(int rowKey)
{
    const int key = CurrentColKey();
    // An expression can be far longer than a value of the field, so the field's display width
    // limits just From and To.
    if (key == ReplaceKey)
        return kReplaceMaxLength;
    if (key == FromKey || key == ToKey) {
        IMxDBColumn* column = Column(rowKey);
        const TFieldDef* def = column ? column->GetFieldDef() : nullptr;
        return def ? FieldDisplayWidth(*def) : -1;
    }
    return -1;
}

// Starts on the operator, the first column that First, Prior and Next visit; Field and Included
// are passed over.
void TDBQueryEntryStringGrid::First(bool)
{
    if (GetRowKeyCount() == 0)
        return;
    SetCurrentRowKey(0);
    SetCurrentColKey(OpKey);
}

void TDBQueryEntryStringGrid::Prior(bool)
{
    const int key = CurrentColKey();
    const int row = CurrentRowKey();
    // Left of the first visited column the step goes to the end of the row above: from the
    // operator in row 3 to the last key in row 2. In row 0 the cell stays where it is.
    if (key > OpKey) {
        SetCurrentColKey(key - 1);
    } else if (row > 0) {
        SetCurrentRowKey(row - 1);
        SetCurrentColKey(LastKey());
    }
}

void TDBQueryEntryStringGrid::Next(bool)
{
    const int key = CurrentColKey();
    const int row = CurrentRowKey();
    // Past the last key the step wraps to the operator of the next row, and in the last row
    // nothing moves. A current column before the operator also leads to the next row.
    if (key >= OpKey && key < LastKey()) {
        SetCurrentColKey(key + 1);
    } else if (row + 1 < GetRowKeyCount()) {
        SetCurrentRowKey(row + 1);
        SetCurrentColKey(OpKey);
    }
}

bool TDBQueryEntryStringGrid::IsColVisible(int colKey)
{
    if (colKey == IncludedKey)
        return (m_flags & kIncludedFlag) != 0;
    if (colKey == ReplaceKey)
        return (m_flags & kReplaceFlag) != 0;
    return true;
}

bool TDBQueryEntryStringGrid::CanSelectRow(int rowKey)
{
    if (rowKey < 0 || rowKey >= GetRowKeyCount())
        return false;
    // Judged by the current column: a calculated column's row is refused while Replace is current
    // and accepted in the others. A row whose column is missing is accepted.
    if (CurrentColKey() != ReplaceKey)
        return true;
    IMxDBColumn* column = Column(rowKey);
    return !column || !column->IsCalculated();
}

void TDBQueryEntryStringGrid::GetDropList(QStringList& codes, QStringList& texts)
{
    codes.clear();
    texts.clear();
    if (CurrentColKey() == OpKey) {
        // The operators go into codes alone; texts stays empty, as it does for a relation column
        // without an alias.
        codes << QStringLiteral("=") << QStringLiteral("<>");
        return;
    }
    IMxDBColumn* relation = RelationColumnOf(CurrentRowKey());
    if (!relation)
        return;
    relation->AddColumnValues(codes);
    if (IMxDBColumn* alias = relation->GetAliasColumn())
        alias->AddColumnValues(texts);
}

void TDBQueryEntryStringGrid::FilterKey(QChar& key)
{
    // The field's character rules would forbid operators and names that a Replace expression may
    // need, so that column takes any key.
    if (CurrentColKey() == ReplaceKey || CurrentRowKey() < 0)
        return;
    if (IMxDBTable* table = m_query.GetTable())
        table->IsValidFieldChar(FieldNo(CurrentRowKey()), key);
}

// --- TfrmQueryPropPage ---------------------------------------------------------------

TfrmQueryPropPage::TfrmQueryPropPage(QWidget* parent, int flags, IMxQuery& query)
    : QWidget(parent), m_query(query), m_flags(flags)
{
    setObjectName(QStringLiteral("frmQueryPropPage"));
    SetFrameHelpContext(this, kQueryPageHelpContext);
    const QFont font = PageFont(query);

    m_tables = new QComboBox(this);
    m_tables->setObjectName(QStringLiteral("cbFromTable"));
    m_tables->setToolTip(QStringLiteral("Select which table the query should be applied to."));
    m_from = new QLineEdit(this);
    m_from->setObjectName(QStringLiteral("ebFrom"));
    m_from->setToolTip(QStringLiteral("Start of range to search in."));
    m_to = new QLineEdit(this);
    m_to->setObjectName(QStringLiteral("ebTo"));
    m_to->setToolTip(QStringLiteral("Stop of range to search in."));
    FilterIntegerKey(m_from);
    FilterIntegerKey(m_to);
    m_where = new QLabel(this);
    m_where->setObjectName(QStringLiteral("lblWhere"));
    m_negate = new QCheckBox(QStringLiteral("Invert selection"), this);
    m_negate->setObjectName(QStringLiteral("chkNegateSelection"));
    m_negate->setToolTip(QStringLiteral("Returns all records not matching the where selection"));
    m_clear = new QPushButton(QStringLiteral("&Clear"), this);
    m_clear->setObjectName(QStringLiteral("btnClear"));
    m_clear->setToolTip(QStringLiteral("Clear where conditions."));
    m_textMode = new QPushButton(QStringLiteral("&Text mode"), this);
    m_textMode->setObjectName(QStringLiteral("btnTextMode"));
    m_textMode->setCheckable(true);
    m_textMode->setToolTip(QStringLiteral(
        "Toggle between simple range mode or advanced text mode with free logical ''where'' conditions "
        "in text (script) format"));
    m_builder = new QToolButton(this);
    m_builder->setObjectName(QStringLiteral("btnExpressionBuilder"));
    m_builder->setText(QStringLiteral("..."));
    m_builder->setToolTip(QStringLiteral("Open expression builder"));

    // 1. the record range
    if (query.GetRecordFrom() != -1)
        m_from->setText(QString::number(query.GetRecordFrom()));
    // -1 means no bound and is shown as an empty box; CheckedRecordBounds turns the empty box into
    // -1 again.
    if (query.GetRecordTo() != -1)
        m_to->setText(QString::number(query.GetRecordTo()));
    // 2. the working copy and the text
    m_copy = MxQueryBase::MakeDetachedCopy(query);
    // Tells the TextModeClicked call further down to keep the saved text in the memo; without it
    // that call would replace the text with a generated one.
    m_openedInTextMode = query.GetTextMode();
    m_memo = new KIVMemo(this);
    m_memo->setObjectName(QStringLiteral("Memo"));
    m_memo->setToolTip(QStringLiteral(
        "Enter a free selection as a text expression. You can expand the query using logical "
        "operators like AND, OR, NOT etc. or via the Expression builder"));
    m_memo->setFont(font);
    m_memo->setPlainText(query.GetQueryText());
    // The text that TextModeClicked compares the memo with when text mode is left. Left empty, it
    // would make any memo with text in it count as changed.
    if (m_copy->GetTextMode())
        m_generatedText = m_copy->BuildQueryText();
    // 3. the grid
    m_grid = new TDBQueryEntryStringGrid(this, font, *m_copy, flags);
    m_grid->setToolTip(QStringLiteral(
        "Select field ranges. No values means no limits. NB you can change the operator between '=' "
        "and '<>'"));

    auto* layout = new QGridLayout(this);
    auto* tableLabel = new QLabel(QStringLiteral("&Table:"), this);
    tableLabel->setBuddy(m_tables);
    auto* fromLabel = new QLabel(QStringLiteral("&From record:"), this);
    fromLabel->setBuddy(m_from);
    auto* toLabel = new QLabel(QStringLiteral("&To record:"), this);
    toLabel->setBuddy(m_to);
    layout->addWidget(tableLabel, 0, 0);
    layout->addWidget(m_tables, 0, 1, 1, 3);
    layout->addWidget(fromLabel, 1, 0);
    layout->addWidget(m_from, 1, 1);
    layout->addWidget(toLabel, 1, 2);
    layout->addWidget(m_to, 1, 3);
    auto* whereRow = new QHBoxLayout;
    whereRow->addWidget(m_where, 1);
    whereRow->addWidget(m_builder);
    layout->addLayout(whereRow, 2, 0, 1, 4);
    auto* wherePanel = new QWidget(this);
    wherePanel->setObjectName(QStringLiteral("WhereEntriesPanel"));
    wherePanel->setToolTip(QStringLiteral("Select field ranges. No values means no limits."));
    auto* whereLayout = new QVBoxLayout(wherePanel);
    whereLayout->setContentsMargins(0, 0, 0, 0);
    whereLayout->addWidget(m_memo);
    whereLayout->addWidget(m_grid);
    layout->addWidget(wherePanel, 3, 0, 1, 4);
    layout->setRowStretch(3, 1);
    layout->setColumnStretch(1, 1);
    layout->setColumnStretch(3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_negate, 1);
    buttons->addWidget(m_clear);
    buttons->addWidget(m_textMode);
    layout->addLayout(buttons, 4, 0, 1, 4);
    m_where->setBuddy(m_grid);

    // 4. the mode.  A text query's toggle consumes OpenedInTextMode; a range
    // query opens as it was saved, with nothing to ask: its memo holds the
    // stored range text, which no toggle generated.
    m_textMode->setChecked(query.GetTextMode());
    if (query.GetTextMode())
        TextModeClicked();
    m_openedInTextMode = false;
    // 5. the tables
    if (AMxDBManager* database = query.GetQueryManager() ? query.GetQueryManager()->GetDBManager() : nullptr) {
        const QSignalBlocker block(m_tables);
        // The table's index in the database is stored as item data, and TableChanged looks the
        // table up by it.
        for (int i = 0; i < database->GetTableCount(); ++i)
            m_tables->addItem(NodeCaptionOf(database->GetTable(i)), i);
        if (IMxDBTable* table = query.GetTable()) {
            m_tables->setCurrentIndex(database->IndexOfTable(table));
            TableChanged();
        } else {
            m_tables->setCurrentIndex(-1);
        }
    }
    // 6.
    if ((flags & kTableFixedFlag) != 0)
        m_tables->setEnabled(false);
    // 7.
    m_negate->setChecked(query.GetNegate());
    UpdateVisibility();

    // Connected after the boxes are filled, so setting the table and the check mark above runs no
    // handler. The mode button uses clicked, which setChecked does not emit, so TextModeClicked
    // can press the button back in without calling itself.
    connect(m_textMode, &QPushButton::clicked, this, [this] { Guarded([this] { TextModeClicked(); }); });
    connect(m_tables, &QComboBox::currentIndexChanged, this, [this] { Guarded([this] { TableChanged(); }); });
    connect(m_clear, &QPushButton::clicked, this, [this] { Guarded([this] { Clear(); }); });
    connect(m_builder, &QToolButton::clicked, this, [this] { Guarded([this] { OpenExpressionBuilder(); }); });
    // Keeps the copy in step, as the query text is built from the copy; Apply reads the check box
    // itself for the query.
    connect(m_negate, &QCheckBox::toggled, this, [this](bool checked) { m_copy->SetNegate(checked); });
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this] { KeepCurrentCellInView(); });
}

TfrmQueryPropPage::~TfrmQueryPropPage()
{
    // The page owns the copy made in the constructor and gives it back through Free.
    m_copy->Free();
}

bool TfrmQueryPropPage::InTextMode() const
{
    return m_textMode->isChecked();
}

// Brings widgets and sizes in line with the mode button and the page flags. It runs after each
// change of mode and each change of table, because the grid's height and width depend on both.
void TfrmQueryPropPage::UpdateVisibility()
{
    const bool textMode = InTextMode();
    m_memo->setVisible(textMode);
    m_grid->setVisible(!textMode);
    m_negate->setEnabled(!textMode);
    // In range mode the builder works on the Replace column, so it is hidden when that column is.
    m_builder->setVisible(textMode || (m_flags & kReplaceFlag) != 0);
    // A table chosen in text mode would not take the text along.
    m_tables->setEnabled(!textMode && (m_flags & kTableFixedFlag) == 0);
    m_where->setText(QStringLiteral("&Where: (") +
                     (textMode ? QStringLiteral("Advanced text mode") : QStringLiteral("Simple range mode")) +
                     QLatin1Char(')'));
    if (!textMode) {
        AMxProjectProperties* properties = ProjectPropertiesOf(m_copy->GetTable());
        const int rows = properties ? properties->GetMGRows() : 10;
        // The frame is added twice, once for each edge; without it the last row would be cut by
        // the width of the border.
        const int gridHeight = m_grid->HeightForRows(rows) + 2 * m_grid->frameWidth();
        m_grid->setMinimumHeight(gridHeight);
        m_grid->setMinimumWidth(m_grid->WidthForCols() + 2 * m_grid->frameWidth());
    } else {
        // The hidden grid gives up its least size, so text mode can be made smaller again.
        m_grid->setMinimumSize(0, 0);
    }
    // The least size the page was laid out for, or what the grid's rows
    // and the rest of the page need when that is more: a smaller least
    // size would squeeze the grid's last rows out of sight, with no scroll
    // bar to reach them.  The layouts still hold what the other mode needed
    // until they are told.
    constexpr QSize kQueryPageLeastSize(489, 408);
    QWidget* panel = m_grid->parentWidget();
    // The inner layout comes first, since the page's minimumSizeHint below is worked out from what
    // the panel asks for.
    panel->layout()->invalidate();
    panel->updateGeometry();
    layout()->invalidate();
    // expandedTo takes the larger value of each dimension: a hint of 600 by 300 gives 600 by 408.
    setMinimumSize(kQueryPageLeastSize.expandedTo(minimumSizeHint()));
}

void TfrmQueryPropPage::KeepCurrentCellInView()
{
    // The dialog scrolls a page it cannot show whole; the arrow keys move
    // the cell that takes the typing, and the page follows it.
    const QModelIndex current = m_grid->currentIndex();
    QScrollArea* area = nullptr;
    // Climbs to the nearest enclosing scroll area. A page shown without one has nothing to scroll,
    // and the test below ends the method.
    for (QWidget* w = parentWidget(); w && !area; w = w->parentWidget())
        area = qobject_cast<QScrollArea*>(w);
    // mapTo needs the scrolled widget to be an ancestor of the grid, so that is made sure of
    // before any position is mapped.
    if (!current.isValid() || !area || !area->widget() || !area->widget()->isAncestorOf(m_grid))
        return;
    const QRect cell = m_grid->visualRect(current);
    if (cell.isEmpty())
        return;
    const QPoint centre = m_grid->viewport()->mapTo(area->widget(), cell.center());
    // The margins are half the cell plus one pixel around its centre, so the whole cell comes into
    // view: 80 by 20 gives margins of 41 and 11.
    area->ensureVisible(centre.x(), centre.y(), cell.width() / 2 + 1, cell.height() / 2 + 1);
}

void TfrmQueryPropPage::TextModeClicked()
{
    // The button has switched by the time clicked arrives, so this is the new mode, not the one
    // being left.
    if (InTextMode()) {
        if (!m_openedInTextMode) {
            // A value still in the cell editor has to reach the copy before the text is built, or
            // it would be missing from it.
            m_grid->ApplyPendingEdit();
            m_memo->setPlainText(m_copy->BuildQueryText());
            // Read back from the memo, so that the later comparison is between two texts the memo
            // itself returned.
            m_generatedText = m_memo->toPlainText();
        }
    } else if (WithLineFeeds(m_memo->toPlainText()).trimmed() != WithLineFeeds(m_generatedText).trimmed()) {
        // Reached when text mode is left and the memo differs from the generated text by more than
        // line breaks or outer blanks. Any answer but Yes presses the button in again, and the
        // rest of the method then treats the page as still in text mode.
        const MsgAnswer answer = AskQuestion(
            MsgKind::Warning,
            QStringLiteral("The query has changed!\r\nChanges will be lost if returning to simple range mode. "
                           "Continue?"),
            MsgButtons::YesNo);
        if (answer != MsgAnswer::Yes)
            m_textMode->setChecked(true);
    }
    // The exception holds for a single call; from now on entering text mode generates the text
    // afresh.
    m_openedInTextMode = false;
    UpdateVisibility();
    // Range mode needs the room of the grid's rows: the dialog grows to it
    // as far as the screen allows, and scrolls what does not fit.
    if (auto* dialog = qobject_cast<TKIVPropFrame*>(window()))
        dialog->FitGrownPages();
    // Done after the dialog has been fitted, as the scroll position depends on its final size.
    if (!InTextMode())
        KeepCurrentCellInView();
}

void TfrmQueryPropPage::TableChanged()
{
    // The memo's text does not follow a change of table, so in text mode the copy keeps the one it
    // has.
    if (InTextMode())
        return;
    AMxDBManager* database = m_query.GetQueryManager() ? m_query.GetQueryManager()->GetDBManager() : nullptr;
    const int index = m_tables->currentData().isValid() ? m_tables->currentData().toInt() : -1;
    IMxDBTable* table = database && index >= 0 ? database->GetTable(index) : nullptr;
    // The current cell belongs to the rows of the old table and is dropped before the copy moves
    // to another.
    m_grid->ResetCurrentCell();
    m_copy->SetTable(table);
    // Coming back to the query's own table brings back its saved conditions, not those edited on
    // the page before the switch.
    if (table && table == m_query.GetTable())
        m_copy->AssignEntries(&m_query);
    m_grid->BuildRows();
    // Set before First, which returns early for a grid without rows. With the operator current,
    // CanSelectRow also accepts row 0 when its column is calculated.
    m_grid->SetCurrentColKey(TDBQueryEntryStringGrid::OpKey);
    m_grid->First(false);
    UpdateVisibility();
}

// In range mode both limits are emptied and the operator goes back to "=", for entry 0 as well,
// which the grid does not show. Included and Replace keep their values.
void TfrmQueryPropPage::Clear()
{
    if (InTextMode()) {
        m_memo->clear();
        return;
    }
    m_grid->ResetCurrentCell();
    for (int i = 0; i < m_copy->GetWhereEntryCount(); ++i) {
        AMxWhereEntry* entry = m_copy->GetWhereEntry(i);
        entry->SetMin(QString());
        entry->SetMax(QString());
        entry->SetEq(true);
    }
    m_grid->BuildRows();
}

void TfrmQueryPropPage::OpenExpressionBuilder()
{
    if (!Builder())
        return;
    IMxQueryManager* manager = m_copy->GetQueryManager();
    AMxDBManager* database = manager ? manager->GetDBManager() : nullptr;
    if (InTextMode()) {
        QString text = m_memo->toPlainText();
        if (Builder()(this, text, database, m_copy->GetTable()))
            m_memo->setPlainText(text);
        return;
    }
    // Stores the typed value first, so the builder starts from it and not from the older one.
    m_grid->ApplyPendingEdit();
    const int row = m_grid->CurrentRowKey();
    if (row < 0)
        return;
    // The builder edits the Replace cell of the current row, whichever column the cursor is in.
    // When it returns false, nothing is written.
    QString text = m_grid->GetValue(TDBQueryEntryStringGrid::ReplaceKey, row);
    if (Builder()(this, text, database, m_copy->GetTable())) {
        m_grid->SetCellText(TDBQueryEntryStringGrid::ReplaceKey, row, text);
        m_grid->BuildRows();
    }
}

// Does the checks that can fail and returns the range without changing anything. In text mode a
// memo that is not blank must be a valid expression for the copy's table. An empty box gives -1:
// no start and "200" as stop give {-1, 200}.
std::pair<int, int> TfrmQueryPropPage::CheckedRecordBounds() const
{
    const QString memo = m_memo->toPlainText();
    if (InTextMode() && !memo.trimmed().isEmpty())
        CheckExpression(m_copy->Library(), memo, {}, m_copy->GetTable());
    // Read before anything is written: a bound that is no integer keeps
    // the query as it was.
    const int from = m_from->text().trimmed().isEmpty() ? -1 : StrToInt(m_from->text());
    const int to = m_to->text().trimmed().isEmpty() ? -1 : StrToInt(m_to->text());
    return {from, to};
}

void TfrmQueryPropPage::Check()
{
    // Called for its exceptions; the bounds themselves are not needed here.
    CheckedRecordBounds();
}

void TfrmQueryPropPage::Apply()
{
    const bool textMode = InTextMode();
    const QString memo = m_memo->toPlainText();
    const auto [from, to] = CheckedRecordBounds();
    // The last step that may refuse the input, by way of a bad date or time in the open editor. It
    // stands before the first write, so a refusal leaves the query unchanged.
    m_grid->ApplyPendingEdit();
    // Without a table the query keeps its own table and entries, and just the settings below are
    // written. Otherwise the table is set before the entries, in the same order as in
    // TableChanged.
    if (IMxDBTable* table = m_copy->GetTable()) {
        m_query.SetTable(table);
        m_query.AssignEntries(m_copy);
    }
    m_query.SetNegate(m_negate->isChecked());
    m_query.SetTextMode(textMode);
    // In range mode the stored text is built again from the copy, so it agrees with the entries
    // just assigned; text left in the memo is not used.
    m_query.SetQueryText(textMode ? memo : m_copy->BuildQueryText());
    m_query.SetRecordFrom(from);
    m_query.SetRecordTo(to);
}

void InstallQueryPage()
{
    RegisterNodeFrame(PageKey::QuerySelect, [](QWidget* parent, AVisibleNodeComponentImpl& node) {
        // The cast is unchecked: this key must be used for MxQuery nodes only. The page takes its
        // flags from the query once, when it is created.
        auto& query = static_cast<MxQuery&>(node);
        return new TfrmQueryPropPage(parent, query.GetPageFlags(), query);
    });
}
