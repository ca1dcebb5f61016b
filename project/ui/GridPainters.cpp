/*
 * Draws the data cells of a table's grid and screens the keys typed into its cell editors.
 * Painting goes from paint through DrawDataCell to CellLook, which makes the cell's record
 * current, gathers the column's text, colour and query result, and lets TableCellStyle decide the
 * look. The query result is kept for one row of one paint generation, so BeginPaint has to come
 * before a new paint or an old result is drawn. For editing, createEditor tags the editor with its
 * field number and eventFilter uses that tag to ask the table about a typed character.
 */
#include "project/ui/GridPainters.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include "core/base/DebugOutput.h"
#include "core/base/LocaleSettings.h"
#include "core/drawing/Drawing.h"
#include "core/text/FloatText.h"
#include "core/ui/KIVDBGrid.h"
#include "core/ui/WidgetHelpers.h"
#include "project/DBColumn.h"
#include "project/DBManager.h"
#include "project/DBTable.h"
#include "project/TableCellStyle.h"
#include "queries/Query.h"

namespace {

const char* const kFieldProperty = "tableFieldNo";

// The column mask a painted row is tested with: the whole record.
constexpr std::int32_t kPaintedRowMask = 0x0FFFFFFF;

}  // namespace

int FieldTextAlignment(int fieldType)
{
    return IsNumericFieldType(fieldType) ? static_cast<int>(TCellAlignment::Right)
                                         : static_cast<int>(TCellAlignment::Left);
}

TableGridPainter::TableGridPainter(MxDBTable& table, QObject* owner)
    : QStyledItemDelegate(owner), m_table(&table)
{
}

void TableGridPainter::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    const auto* grid = qobject_cast<const KIVDBGrid*>(option.widget);
    if (!grid || !painter)
        return;
    const int recNo = index.row() + 1;
    int state = 0;
    // The cell bit is set only within the current row; the same column in other rows keeps state
    // 0.
    if (recNo == grid->PaintedRecNo()) {
        state = CellCurrentRow;
        if (index.column() == grid->currentIndex().column())
            state |= CellCurrentCell;
    }
    DrawDataCell(recNo, *painter, option.rect, index.column() + 1, state, *grid);
}

// Tests the record that is current in the data set, not one looked up from the row. It must
// therefore run inside ReadAsCurrent for that row; the argument is only the cache key.
bool TableGridPainter::RowSelected(int row) const
{
    // Only the last row is remembered: its cells share one test, but coming back to it after
    // another row tests again.
    if (m_cachedGeneration == m_paintGeneration && m_cachedRow == row)
        return m_cachedSelected;
    bool selected = false;
    IMxQuery* query = m_table ? m_table->GetQuery() : nullptr;
    // A query that does not compile selects nothing here: its error belongs
    // to the commands that run it, not to painting.
    if (query && !query->HasCompileError()) {
        try {
            selected = query->TestRecord(false, kPaintedRowMask, false);
        } catch (const std::exception& e) {
            // A failed test counts as not selected and is cached as such, so the row's other cells
            // do not repeat it.
            DebugOutput(QStringLiteral("Query test while painting: ") + QString::fromUtf8(e.what()));
        }
    }
    m_cachedGeneration = m_paintGeneration;
    m_cachedRow = row;
    m_cachedSelected = selected;
    return selected;
}

std::optional<TTableGridCellLook> TableGridPainter::CellLook(int recNo, int fieldNo, int state,
                                                            const KIVDBGrid& grid) const
{
    MxDBTable* table = m_table;
    MxDBManager* db = table && !table->IsTornDown() ? table->Database() : nullptr;
    AMxProject* project = db ? db->GetProject() : nullptr;
    // Nothing while the project is being torn down.
    if (!project || !project->GetDBManager())
        return std::nullopt;
    KIVBinaryDataSet* ds = table->GetDataset();
    if (!ds || !ds->Active() || fieldNo < 1 || fieldNo > ds->FieldCount())
        return std::nullopt;
    const TFieldDef& def = ds->FieldDef(fieldNo);
    IMxDBColumn* column = table->FindColumn(def.Name);
    if (!column)
        return std::nullopt;
    AMxProjectProperties* properties = project->GetProperties();

    TTableCellInput cell;
    cell.RecNo = recNo;
    cell.State = state;
    cell.MarkMode = table->GetMarkMode();
    cell.MarkFirst = table->GetMarkFirst();
    cell.MarkLast = table->GetMarkLast();
    cell.Font = column->GetFont();
    cell.FontColor = column->GetFont().Color();
    cell.Highlight = grid.palette().color(QPalette::Highlight);
    cell.HighlightedText = grid.palette().color(QPalette::HighlightedText);
    cell.FieldAlignment = static_cast<TCellAlignment>(FieldTextAlignment(def.DataType));
    cell.IsDate = def.DataType == ftDate;
    cell.IsCalculated = def.InternalCalc;
    cell.SelectionColor = properties->GetECol(0);
    cell.ColourSampleRows = properties->GetColourSampleRows();
    cell.SeparationColor = properties->GetSeparationColour();
    TTableGridCellLook look;
    // The display text, the colour and the query depend on the current record, so they are read in
    // this callback. Record numbers count from 1 and rows from 0: record 5 is read as row 4.
    ds->ReadAsCurrent(recNo - 1, [&] {
        try {
            cell.CellColor = column->GetCellColor();
            cell.QuerySelects = RowSelected(recNo - 1);
            cell.SampleChangesHere = ds->CurrentChangedGroupField() == fieldNo;
            cell.DisplayText = column->GetShownText();
            if (cell.IsCalculated) {
                double value = 0;
                cell.EditTextIsNumber = TryStrToFloatSep(column->GetEditText().trimmed(), value,
                                                         LocaleSettings::current().decimalSeparator);
            }
        } catch (const std::exception& e) {
            // What was read before the failure is kept, so a cell colour already fetched still
            // fills the background.
            look.TextFailed = true;
            if (!m_failedColumns.contains(def.Name)) {
                m_failedColumns.insert(def.Name);
                DebugOutput(QStringLiteral("Column ") + def.Name + QStringLiteral(" cannot be drawn: ") +
                            QString::fromUtf8(e.what()));
            }
        }
    });
    look.Style = TableCellStyle(cell);
    // A calculated string field counts as numeric when its edit text parses, as "3,5" does with a
    // comma as decimal separator.
    look.Numeric = def.DataType != ftString || (cell.IsCalculated && cell.EditTextIsNumber);
    return look;
}

void TableGridPainter::DrawDataCell(int recNo, QPainter& canvas, const QRect& rect, int fieldNo,
                                    int state, const KIVDBGrid& grid) const
{
    const std::optional<TTableGridCellLook> look = CellLook(recNo, fieldNo, state, grid);
    if (!look)
        return;
    const TTableCellStyle& style = look->Style;
    canvas.save();
    canvas.fillRect(rect, style.Background);
    if (!look->TextFailed) {
        canvas.setFont(style.Font);
        canvas.setPen(style.TextColor);
        // A value cut at both sides of a narrow cell would read as another
        // value ("21/12/2008" as "1/12/200"): what does not fit is marked.
        const QRect textRect = rect.adjusted(kCellTextInset, kCellTextInset, -kCellTextInset, -kCellTextInset);
        TextRectAligned(canvas, textRect,
                        FitCellText(canvas.fontMetrics(), style.Text, textRect.width(), look->Numeric),
                        static_cast<int>(style.Alignment));
        if (style.Separator) {
            canvas.setPen(QPen(style.SeparatorColor, 3, Qt::DotLine));
            canvas.drawLine(rect.topLeft(), rect.topRight());
        }
    }
    canvas.restore();
}

QWidget* TableGridPainter::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // The event filter gets no model index, so the field number travels with the editor: column 0
    // is field 1.
    if (editor)
        editor->setProperty(kFieldProperty, index.column() + 1);
    return editor;
}

bool TableGridPainter::eventFilter(QObject* object, QEvent* event)
{
    auto* editor = qobject_cast<QWidget*>(object);
    if (!editor || event->type() != QEvent::KeyPress)
        return QStyledItemDelegate::eventFilter(object, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // The value is stored before the editor closes, and both come before the grid's Enter.
        // NoHint keeps the view from opening another editor by itself.
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        if (m_enter)
            m_enter();
        return true;
    }
    const QString text = key->text();
    const int fieldNo = editor->property(kFieldProperty).toInt();
    // Arrows and other keys without text, and control characters such as Backspace, skip the
    // table's test. An editor without the tag reads as field 0 and skips it too.
    if (!m_table || fieldNo < 1 || text.size() != 1 || !text.at(0).isPrint())
        return QStyledItemDelegate::eventFilter(object, event);
    QChar c = text.at(0);
    try {
        // The answer comes back in the argument: a null character is a refusal, a different one a
        // replacement, the same one an acceptance.
        m_table->IsValidFieldChar(fieldNo, c);
    } catch (const std::exception&) {
        return QStyledItemDelegate::eventFilter(object, event);
    }
    if (c.isNull()) {
        ShowRefusedKey(editor, editor->rect(), text.at(0));
        return true;
    }
    if (c != text.at(0)) {
        // The table turns the key into another character (a code written
        // in capitals): the editor gets that one.
        QKeyEvent replaced(QEvent::KeyPress, key->key(), key->modifiers(), QString(c));
        // Inserting replaces the selection, as typing would. The event sent to another kind of
        // editor passes this filter again and goes on once the table leaves its character
        // unchanged.
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->insert(QString(c));
        else
            QCoreApplication::sendEvent(editor, &replaced);
        return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}
