#include <cerrno>
#include <cstring>

#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>

#include "core/files/FileLayerFaults.h"
#include "core/files/FileUtils.h"
#include "core/store/BinaryTableFile.h"
#include "core/text/DateTime.h"
#include "core/ui/ActionBinder.h"
#include "core/ui/KIVTreeView.h"
#include "project/SortInfo.h"
#include "project/ui/GridPainters.h"
#include "queries/Query.h"
#include "queries/QueryManager.h"
#include "core/base/LocaleSettings.h"
#include "tests/project/TableWindowSupport.h"
#include "tests/support/TestPictures.h"
#include "tests/support/TextRecordingDevice.h"

namespace {

// The table pages of the test, put back as they were when it ends.
struct ScopedSortPage
{
    explicit ScopedSortPage(std::function<bool(MxDBTable&, TSortInfo&, const QString&)> page)
        : saved(MxDBTable::Dialogs().SortPage)
    {
        MxDBTable::Dialogs().SortPage = std::move(page);
    }
    ~ScopedSortPage() { MxDBTable::Dialogs().SortPage = saved; }
    std::function<bool(MxDBTable&, TSortInfo&, const QString&)> saved;
};

QString FieldText(MxDBTable& table, int recNo, const QString& caption)
{
    KIVBinaryDataSet& ds = *table.GetDataset();
    QString text;
    ds.ReadAsCurrent(recNo - 1, [&] { text = table.FindColumnByCaption(caption)->GetEditText(); });
    return text;
}

int FieldOf(MxDBTable& table, const QString& caption)
{
    return table.FindColumnByCaption(caption)->GetField();
}

// The entry of the popup shown last whose text starts with Caption.
QAction* PopupEntry(TMorvexForm& form, const QString& caption)
{
    TActionMenu* popup = form.ActionBinder().CurrentPopup();
    if (!popup)
        return nullptr;
    for (QAction* action : popup->actions()) {
        if (action->text().startsWith(caption))
            return action;
    }
    return nullptr;
}

// Selects the node's item in the project tree and gives the tree the focus.
void SelectInTree(KIVTreeView* tree, IVisibleNodeComponent* node)
{
    QTreeWidgetItem* item = tree->ItemsOf(node).value(0);
    ASSERT_NE(item, nullptr);
    tree->clearSelection();
    tree->setCurrentItem(item);
    item->setSelected(true);
    tree->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(tree->GetSelected(), node);
}

void ReleaseMouse(QWidget* widget, const QPoint& pos, Qt::MouseButton button)
{
    QTest::mousePress(widget, button, Qt::NoModifier, pos);
    QTest::mouseRelease(widget, button, Qt::NoModifier, pos);
}

IMxDBColumn* ColumnOfField(MxDBTable& table, int fieldNo)
{
    return table.FindColumn(table.GetDataset()->FieldDef(fieldNo).Name);
}

// Counts the paint events a widget gets.
class TPaintCounter : public QObject
{
public:
    TPaintCounter(QWidget* widget, int& paints) : m_paints(paints) { widget->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_paints;
        return false;
    }

private:
    int& m_paints;
};

void Wheel(QWidget* viewport, int delta, Qt::KeyboardModifiers modifiers)
{
    QWheelEvent event(QPointF(10, 10), viewport->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
}

}  // namespace

TEST_F(TableWindowTest, EnterWalksTheRecordAndAppends)
{
    MxDBTable* data = Table("Data");
    AppendSampleRecords(*data);
    KIVBinaryDataSet& ds = *data->GetDataset();
    MxTableView* view = OpenWindow(data);
    ASSERT_TRUE(view && view->Grid());
    TTableGrid* grid = view->Grid();
    const QList<int> shown = view->ShownFields();
    ASSERT_EQ(shown.size(), data->GetCount());

    // One column to the right.
    grid->setCurrentIndex(Cell(grid, 4, FieldOf(*data, "Species")));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex().column() + 1, FieldOf(*data, "Gear"));
    EXPECT_EQ(ds.RecNo(), 5);
    // From the last column to column 1 (after "Rec No") of the next record.
    grid->setCurrentIndex(Cell(grid, 4, shown.last()));
    QTest::keyClick(grid, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(grid->currentIndex().column() + 1, shown.at(1));
    EXPECT_EQ(grid->currentIndex().row(), 5);
    EXPECT_EQ(ds.RecNo(), 6);

    // After the last record: a new record as an extra row.
    grid->setCurrentIndex(Cell(grid, 11, shown.last()));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_TRUE(ds.Appending());
    EXPECT_EQ(ds.RecordCount(), 12);
    EXPECT_EQ(grid->model()->rowCount(), 13);
    EXPECT_EQ(grid->currentIndex().row(), 12);
    // Typed into and left by Enter in the last column: written, and the
    // next one appended.
    grid->setCurrentIndex(Cell(grid, 12, FieldOf(*data, "Station")));
    QTest::keyClicks(grid, "8");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex().column() + 1, FieldOf(*data, "Station") + 1);
    EXPECT_EQ(ds.RecordCount(), 12);
    grid->setCurrentIndex(Cell(grid, 12, shown.last()));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(ds.RecordCount(), 13);
    EXPECT_EQ(FieldText(*data, 13, "Station"), "8");
    EXPECT_TRUE(ds.Appending());
    EXPECT_EQ(grid->currentIndex().row(), 13);
    // Left untouched: dropped.
    grid->setCurrentIndex(Cell(grid, 2, shown.at(1)));
    EXPECT_FALSE(ds.Appending());
    EXPECT_EQ(ds.RecordCount(), 13);
    EXPECT_EQ(grid->model()->rowCount(), 13);
    EXPECT_EQ(ds.RecNo(), 3);
}

TEST_F(TableWindowTest, DelClearsTheCellNeverTheTable)
{
    MxDBTable* data = Table("Data");
    MxTableView* view = OpenSampleData();
    TTableGrid* grid = view->Grid();

    // A number becomes 0, a text its column's default.
    grid->setCurrentIndex(Cell(grid, 1, FieldOf(*data, "Length")));
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(FieldText(*data, 2, "Length"), "0");
    EXPECT_EQ(grid->model()->data(Cell(grid, 1, FieldOf(*data, "Length"))).toString(), "0");
    QString shownText;
    data->GetDataset()->ReadAsCurrent(1, [&] { shownText = data->FindColumnByCaption("Length")->GetDisplayText(); });
    EXPECT_EQ(shownText, "0.0");
    // Sex's default is the Data table's own unknown-value mark.
    grid->setCurrentIndex(Cell(grid, 1, FieldOf(*data, "Sex")));
    QTest::keyClick(grid, Qt::Key_Delete, Qt::KeypadModifier);
    EXPECT_EQ(FieldText(*data, 2, "Sex"), "X");
    // A date keeps its value.
    const QString date = FieldText(*data, 2, "Date");
    grid->setCurrentIndex(Cell(grid, 1, FieldOf(*data, "Date")));
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(FieldText(*data, 2, "Date"), date);

    // In an open editor Del deletes a character.
    grid->setCurrentIndex(Cell(grid, 0, FieldOf(*data, "Species")));
    QTest::keyClick(grid, '1');
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "23");
    ASSERT_EQ(editor->text(), "123");
    editor->setCursorPosition(0);
    QTest::keyClick(editor, Qt::Key_Delete);
    EXPECT_EQ(editor->text(), "23");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(FieldText(*data, 1, "Species"), "23");

    // Typed characters pass the table's test, the one that opens the
    // editor too.
    grid->setFocus();
    grid->setCurrentIndex(Cell(grid, 0, FieldOf(*data, "Number")));
    QTest::keyClick(grid, 'x');
    EXPECT_EQ(QApplication::focusWidget(), grid);
    QTest::keyClick(grid, '4');
    editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "a5");
    EXPECT_EQ(editor->text(), "45");
    QTest::keyClick(editor, Qt::Key_Escape);

    // A user table's grid: Del clears the cell and asks nothing (the
    // scripted service fails on any question).
    auto* catch2 = static_cast<MxDBTable*>(Project()->Database()->AddTable("Catch2", false));
    MxDBColumn* note = AddStoredColumn(*catch2, "Note", ftString, 10);
    AppendRecords(*catch2, {"Note"}, {{"keep"}, {"clear"}});
    MxTableView* catchView = OpenWindow(catch2);
    TTableGrid* catchGrid = catchView->Grid();
    catchGrid->setCurrentIndex(Cell(catchGrid, 1, note->GetField()));
    QTest::keyClick(catchGrid, Qt::Key_Delete);
    EXPECT_EQ(FieldText(*catch2, 2, "Note"), "");
    EXPECT_EQ(FieldText(*catch2, 1, "Note"), "keep");
    EXPECT_TRUE(Messages().asked().isEmpty());

    // On the table's tree node Del still asks to delete the table; No keeps
    // it.
    KIVTreeView* tree = form.NodeTree();
    SelectInTree(tree, catch2);
    Messages().expect(MsgAnswer::No);
    QTest::keyClick(tree, Qt::Key_Delete);
    EXPECT_EQ(Messages().askedTexts(),
              QStringList({"'Catch2' will be  deleted from Database.\r\nDo you want to continue?"}));
    EXPECT_NE(Project()->Database()->FindTable("Catch2"), nullptr);
}

// A '.' typed as the decimal mark on a German desktop was dropped while
// typing, and 3.5 was stored as 35.  In a number cell either mark is taken
// as the desktop's decimal separator; any other character the cell cannot
// take is refused with a word at the cell, also the key that opens it.
namespace {

// The texts of the tool tips shown while it lives: the word at a cell may
// close again at the next event, before a test could read it back.
class ShownToolTips : public QObject
{
public:
    ShownToolTips() { qApp->installEventFilter(this); }
    ~ShownToolTips() override { qApp->removeEventFilter(this); }
    QStringList texts;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Show && object->inherits("QTipLabel"))
            if (auto* label = qobject_cast<QLabel*>(object))
                texts << label->text();
        return false;
    }
};

}  // namespace

TEST_F(TableWindowTest, TypedDecimalMarkIsNeverDropped)
{
    MxDBTable* data = Table("Data");
    MxTableView* view = OpenSampleData();
    TTableGrid* grid = view->Grid();
    const int length = FieldOf(*data, "Length");
    // The user types into a cell in sight.
    grid->scrollTo(Cell(grid, 0, length));
    for (const char* locale : {"C", "en_US", "de_DE"}) {
        ScopedLocaleSettings pin{QString::fromLatin1(locale)};
        const QString sep = LocaleSettings::current().decimalSeparator;
        for (const char* typed : {"3.5", "3,5"}) {
            SCOPED_TRACE(std::string(locale) + " " + typed);
            grid->setFocus();
            grid->setCurrentIndex(Cell(grid, 0, length));
            QTest::keyClick(grid, typed[0]);
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_NE(editor, nullptr);
            QTest::keyClicks(editor, QString::fromLatin1(typed + 1));
            EXPECT_EQ(editor->text(), "3" + sep + "5");
            QTest::keyClick(editor, Qt::Key_Return);
            EXPECT_EQ(FieldText(*data, 1, "Length"), "3" + sep + "5");
        }
        SCOPED_TRACE(locale);
        grid->setFocus();
        grid->setCurrentIndex(Cell(grid, 0, length));
        QToolTip::hideText();
        ShownToolTips gridTips;
        QTest::keyClick(grid, 'x');
        EXPECT_EQ(QApplication::focusWidget(), grid);
        EXPECT_EQ(gridTips.texts, QStringList{"'x' cannot be typed in this cell"});
        QToolTip::hideText();
        QTest::keyClick(grid, '4');
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        ShownToolTips editorTips;
        QTest::keyClicks(editor, "y2");
        EXPECT_EQ(editorTips.texts, QStringList{"'y' cannot be typed in this cell"});
        EXPECT_EQ(editor->text(), "42");
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_EQ(FieldText(*data, 1, "Length"), "42");
        QToolTip::hideText();
    }
}

TEST_F(TableWindowTest, WheelZoomsFontsOrMovesRecords)
{
    MxDBTable* data = Table("Data");
    for (int i = 0; i < 5; ++i)
        AppendSampleRecords(*data);
    KIVBinaryDataSet& ds = *data->GetDataset();
    MxTableView* view = OpenWindow(data);
    TTableGrid* grid = view->Grid();
    for (int i = 0; i < data->GetCount(); ++i)
        ASSERT_EQ(data->ColumnAt(i)->GetFont().SizeInPoints(), 9);

    // Ctrl and three notches up, one of them in two halves.
    Wheel(grid->viewport(), 120, Qt::ControlModifier);
    Wheel(grid->viewport(), 60, Qt::ControlModifier);
    Wheel(grid->viewport(), 60, Qt::ControlModifier);
    Wheel(grid->viewport(), 120, Qt::ControlModifier);
    for (int i = 0; i < data->GetCount(); ++i)
        EXPECT_EQ(data->ColumnAt(i)->GetFont().SizeInPoints(), 12) << i;
    EXPECT_EQ(grid->font().pointSize(), 12);
    EXPECT_TRUE(grid->font().bold());  // "Rec No", the first of the largest
    session->SaveProjectFile();
    XmlDocument document = XmlDocument::parseFile(path("Lake.mx2"));
    XmlElement* element = TableElement(*document.root(), "Data");
    ASSERT_NE(element, nullptr);
    const XmlElement* length = nullptr;
    for (const auto& child : element->children()) {
        if (child->attribute("Nam") == "Length")
            length = child.get();
    }
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length->firstChild("colfon")->attribute("Size"), "12");

    // Without Ctrl a notch moves max(1, shown rows div 12) records.
    ASSERT_GE(ds.GetBufferCount(), 12);
    const int step = std::max(1, ds.GetBufferCount() / 12);
    grid->setCurrentIndex(Cell(grid, 20, 3));
    Wheel(grid->viewport(), -120, Qt::NoModifier);
    EXPECT_EQ(ds.RecNo(), 21 + step);
    Wheel(grid->viewport(), 240, Qt::NoModifier);
    EXPECT_EQ(ds.RecNo(), 21 - step);
    grid->setCurrentIndex(Cell(grid, 0, 3));
    Wheel(grid->viewport(), 120, Qt::NoModifier);
    EXPECT_EQ(ds.RecNo(), 1);
}

TEST_F(TableWindowTest, TitleRowCommandsAndHints)
{
    MxDBTable* data = Table("Data");
    MxTableView* view = OpenSampleData();
    TTableGrid* grid = view->Grid();
    QHeaderView* header = grid->horizontalHeader();

    // Before any click the popup is the title row's.
    QList<int> ids;
    view->GetActionIds(ids);
    EXPECT_EQ(ids, QList<int>({CommandId::ViewColumnList, CommandId::OptimizeColumnWidths,
                               CommandId::Properties}));

    // The menu key shows the popup.
    QTest::keyClick(grid, Qt::Key_Menu);
    ASSERT_NE(form.ActionBinder().CurrentPopup(), nullptr);
    EXPECT_NE(PopupEntry(form, "Length"), nullptr);

    // A right click on the Length title, then Properties: the column's
    // pages.
    const int length = FieldOf(*data, "Length");
    const QPoint title(header->sectionViewportPosition(length - 1) + 5, header->height() / 2);
    ReleaseMouse(header->viewport(), title, Qt::RightButton);
    EXPECT_EQ(view->MouseRow(), 0);
    QAction* properties = PopupEntry(form, "&Properties");
    ASSERT_NE(properties, nullptr);
    QString dialogTitle;
    Messages().expectDialog([&](QDialog& dialog) {
        dialogTitle = dialog.windowTitle();
        return int(QDialog::Rejected);
    });
    properties->trigger();
    EXPECT_EQ(dialogTitle, "Properties for Length");

    // On a data row the table's commands, and Properties is the table's.
    const QRect cell = grid->visualRect(Cell(grid, 2, length));
    ReleaseMouse(grid->viewport(), cell.center(), Qt::RightButton);
    EXPECT_EQ(view->MouseRow(), 3);
    ASSERT_NE(PopupEntry(form, "&Sort"), nullptr);
    Messages().expectDialog([&](QDialog& dialog) {
        dialogTitle = dialog.windowTitle();
        return int(QDialog::Rejected);
    });
    PopupEntry(form, "&Properties")->trigger();
    EXPECT_EQ(dialogTitle, "Properties for Data");

    // The column list hides and shows a field: its entries are the
    // fields, checked when shown.
    ReleaseMouse(header->viewport(), title, Qt::RightButton);
    QAction* entry = PopupEntry(form, "Length");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isChecked());
    entry->trigger();
    EXPECT_TRUE(grid->isColumnHidden(length - 1));
    EXPECT_FALSE(data->IsFieldVisible(length));
    EXPECT_EQ(data->GetVisibleColumnsMask() >> 32, 0);
    ReleaseMouse(header->viewport(), QPoint(2, header->height() / 2), Qt::RightButton);
    entry = PopupEntry(form, "Length");
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->isChecked());
    entry->trigger();
    EXPECT_FALSE(grid->isColumnHidden(length - 1));

    // No code hints but for the Data table's rules, and none with the tips
    // off.
    const QPoint species = grid->visualRect(Cell(grid, 1, FieldOf(*data, "Species"))).center();
    Properties()->SetShowCodeTips(false);
    EXPECT_EQ(view->HintAt(species), "");
    Properties()->SetShowCodeTips(true);
    auto* catch2 = static_cast<MxDBTable*>(Project()->Database()->AddTable("Catch2", false));
    MxDBColumn* code = AddStoredColumn(*catch2, "Species", ftString, 7);
    code->SetRelation("Species.Species Id");
    AppendRecords(*Table("Species"), {"Species Id", "Latin name"}, {{"7", "Perca fluviatilis"}});
    AppendRecords(*catch2, {"Species"}, {{"7"}});
    MxTableView* catchView = OpenWindow(catch2);
    EXPECT_EQ(catchView->CodeHintText(0, code->GetField()), "7 = Perca fluviatilis");
    const QPoint catchCell = catchView->Grid()->visualRect(Cell(catchView->Grid(), 0, code->GetField())).center();
    EXPECT_EQ(catchView->HintAt(catchCell), "");
}

// Optimize columns measures every record the grid shows: a one-record
// Species table shows 0.012 and 3.050 whole.
TEST_F(TableWindowTest, OptimizedWidthsFitEveryShownRecordTheLastToo)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    MxDBTable* species = Table("Species");
    AppendRecords(*species, {"Species Id", "Latin name", "a", "b"},
                  {{"PERCH", "Perca fluviatilis", "0.012", "3.050"}});
    MxTableView* view = OpenWindow(species);
    view->OptimizeAllColumns();
    for (const char* caption : {"a", "b", "Latin name"}) {
        SCOPED_TRACE(caption);
        IMxDBColumn* column = species->FindColumnByCaption(caption);
        QString shown;
        species->GetDataset()->ReadAsCurrent(0, [&] { shown = column->GetDisplayText(); });
        EXPECT_FALSE(shown.isEmpty());
        EXPECT_GE(view->Grid()->columnWidth(column->GetField() - 1),
                  QFontMetrics(column->GetFont()).horizontalAdvance(shown));
    }
    KeepPicture(view->Grid()->grab(), QStringLiteral("species_optimized.png"));
}

TEST_F(TableWindowTest, DataTableRulesInItsWindow)
{
    MxDBTable* data = Table("Data");
    AppendRecords(*Table("Species"), {"Species Id", "Latin name"}, {{"7", "Perca fluviatilis"}});
    AppendSampleRecords(*data);
    Properties()->SetColourSampleRows(false);
    ASSERT_TRUE(Properties()->GetMarkRedCode());
    MxTableView* view = OpenWindow(data);
    TTableGrid* grid = view->Grid();
    const int length = FieldOf(*data, "Length");
    const int date = FieldOf(*data, "Date");
    const int sex = FieldOf(*data, "Sex");
    const QColor unknownMesh(0xFF, 0x93, 0xFF);
    auto shown = [&](int row, int fieldNo) {
        QString text;
        data->GetDataset()->ReadAsCurrent(row, [&] { text = ColumnOfField(*data, fieldNo)->GetDisplayText(); });
        return text;
    };
    // Sample 3 (rows 6 to 8) has the unknown mesh "-99": its cells show the
    // red code on the unknown-mesh colour, whichever record is current.
    grid->setCurrentIndex(Cell(grid, 0, FieldOf(*data, "Station")));
    EXPECT_EQ(PixelInside(grid, 7, length), unknownMesh);
    EXPECT_EQ(shown(7, length), "NA");
    EXPECT_EQ(shown(7, FieldOf(*data, "Mesh")), "-99");
    grid->setCurrentIndex(Cell(grid, 7, FieldOf(*data, "Station")));
    EXPECT_NE(PixelInside(grid, 1, length), unknownMesh);
    EXPECT_NE(shown(1, length), "NA");

    // The Species code's hint names the species (Latin alias), through the
    // viewport's tooltip event.
    grid->setFocus();
    const QRect speciesCell = grid->visualRect(Cell(grid, 1, FieldOf(*data, "Species")));
    EXPECT_EQ(view->HintAt(speciesCell.center()), "7 = Perca fluviatilis");
    QHelpEvent help(QEvent::ToolTip, speciesCell.center(), grid->viewport()->mapToGlobal(speciesCell.center()));
    QApplication::sendEvent(grid->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), "7 = Perca fluviatilis");
    QToolTip::hideText();

    // "2" typed into Sex shows and stores "M".
    grid->setCurrentIndex(Cell(grid, 2, sex));
    QTest::keyClick(grid, '2');
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "M");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(FieldText(*data, 3, "Sex"), "M");
    EXPECT_EQ(shown(2, sex), "M");

    // 6030 and 6040 from the active window switch their settings and
    // repaint: the separator tops the field where a sample changes only
    // with 6030 on; without 6040 the unknown mesh is no longer marked.
    grid->setFocus();
    const QColor separator = ToQColor(InvertColor(Properties()->GetSeparationColour()));
    auto separatorShown = [&] {
        grid->scrollTo(Cell(grid, 3, date));
        const QImage image = grid->viewport()->grab().toImage();
        const QRect r = grid->visualRect(Cell(grid, 3, date));
        for (int x = r.left(); x <= r.right(); ++x) {
            if (image.pixelColor(x, r.top()) == separator)
                return true;
        }
        return false;
    };
    EXPECT_FALSE(separatorShown());
    TActionManager& actions = form.ActionManager();
    auto updated = [&](int id) -> MxDataAction& {
        MxDataAction& action = *actions.FindAction(id);
        actions.UpdateActionItem(action, actions.DefaultTarget());
        return action;
    };
    int paints = 0;
    TPaintCounter counter(grid->viewport(), paints);
    for (int id : {CommandId::SampleSeparation, CommandId::MarkRedundantData}) {
        QApplication::processEvents();
        paints = 0;
        EXPECT_TRUE(updated(id).Enabled()) << id;
        form.ExecuteCommand(id);
        QApplication::processEvents();
        EXPECT_GT(paints, 0) << id;
    }
    EXPECT_TRUE(Properties()->GetColourSampleRows());
    EXPECT_FALSE(Properties()->GetMarkRedCode());
    EXPECT_TRUE(updated(CommandId::SampleSeparation).Checked());
    EXPECT_FALSE(updated(CommandId::MarkRedundantData).Checked());
    EXPECT_TRUE(separatorShown());
    EXPECT_NE(PixelInside(grid, 7, length), unknownMesh);
    EXPECT_EQ(shown(7, length), "149.0");
}

TEST_F(TableWindowTest, PaintsCurrentRowMarkedRangeAndQueryRows)
{
    MxDBTable* data = Table("Data");
    AppendSampleRecords(*data);
    Properties()->SetColourSampleRows(false);  // plain cell colours, the
    Properties()->SetMarkRedCode(false);       // unknown mesh of sample 3 too
    MxTableView* view = OpenWindow(data);
    TTableGrid* grid = view->Grid();
    const int species = FieldOf(*data, "Species");
    const int length = FieldOf(*data, "Gear");
    const QColor highlight = grid->palette().color(QPalette::Highlight);
    const QColor window = ToQColor(data->FindColumnByCaption("Species")->GetBackgroundColor());
    ASSERT_NE(highlight, window);

    // The current row is highlighted, its current cell is not.
    grid->setCurrentIndex(Cell(grid, 3, species));
    EXPECT_EQ(PixelInside(grid, 3, length), highlight);
    EXPECT_EQ(PixelInside(grid, 3, species), window);
    EXPECT_EQ(PixelInside(grid, 5, length), window);

    // Mark mode 1: the range is highlighted.
    data->SetMarkMode(1);
    data->SetMarkFirst(6);
    data->SetMarkLast(8);
    EXPECT_EQ(PixelInside(grid, 4, length), window);
    EXPECT_EQ(PixelInside(grid, 5, length), highlight);
    EXPECT_EQ(PixelInside(grid, 7, length), highlight);
    EXPECT_EQ(PixelInside(grid, 8, length), window);

    // Mark mode 2: only the rows of the range that the query selects, the
    // current row no more.
    ConnectTextQuery(*data, "Field('Length') > 142");  // records 8 to 12
    data->SetMarkMode(2);
    EXPECT_EQ(PixelInside(grid, 3, length), window);
    EXPECT_EQ(PixelInside(grid, 5, length), window);
    EXPECT_EQ(PixelInside(grid, 6, length), window);
    EXPECT_EQ(PixelInside(grid, 7, length), highlight);
    EXPECT_EQ(PixelInside(grid, 8, length), window);  // selected, out of range
    data->SetMarkMode(0);
}

TEST_F(TableWindowTest, LayoutIsSavedWhileOpenAndComesBack)
{
    MxDBTable* data = Table("Data");
    MxTableView* view = OpenSampleData();
    TTableGrid* grid = view->Grid();
    QHeaderView* header = grid->horizontalHeader();
    const int species = FieldOf(*data, "Species");
    const int gear = FieldOf(*data, "Gear");
    // Species moved to the front of the fields (after "Rec No"), Gear wider.
    header->moveSection(header->visualIndex(species - 1), 1);
    header->resizeSection(gear - 1, 123);
    session->SaveProjectFile();
    {
        XmlDocument document = XmlDocument::parseFile(path("Lake.mx2"));
        XmlElement* element = TableElement(*document.root(), "Data");
        const XmlElement* columns = element->firstChild("View")->firstChild("GEN")->firstChild("GCSE");
        ASSERT_EQ(columns->children().size(), size_t(data->GetCount()));
        const XmlElement& speciesEntry = *columns->children().at(size_t(species - 1));
        const XmlElement& gearEntry = *columns->children().at(size_t(gear - 1));
        EXPECT_EQ(speciesEntry.attribute("GCI"), "1");
        EXPECT_EQ(gearEntry.attribute("GCW"), "123");
        EXPECT_EQ(gearEntry.attribute("GCI"), QString::number(gear - 1));
    }

    // Closed, the window writes no layout; reopened, it shows the one it
    // had.
    data->ShowWindow(false);
    QApplication::processEvents();
    session->SaveProjectFile();
    {
        XmlDocument document = XmlDocument::parseFile(path("Lake.mx2"));
        XmlElement* element = TableElement(*document.root(), "Data");
        EXPECT_EQ(element->firstChild("View")->firstChild("GEN"), nullptr);
    }
    view = OpenWindow(data);
    grid = view->Grid();
    header = grid->horizontalHeader();
    EXPECT_EQ(header->visualIndex(species - 1), 1);
    EXPECT_EQ(header->sectionSize(gear - 1), 123);

    // Saved with the window open and read again: the window opens once the
    // project is read, with the layout from the file.
    session->SaveProjectFile();
    session->ReleaseProject();
    QApplication::processEvents();
    session->LoadFile(path("Lake.mx2"));
    QApplication::processEvents();
    data = Table("Data");
    view = dynamic_cast<MxTableView*>(data->GetView());
    ASSERT_TRUE(view && view->Grid());
    grid = view->Grid();
    header = grid->horizontalHeader();
    EXPECT_EQ(header->visualIndex(species - 1), 1);
    EXPECT_EQ(header->sectionSize(gear - 1), 123);
    data->ShowView();
    QApplication::processEvents();

    // A column deleted in the tree loses its section; the others keep
    // their place and width.
    auto* sex = static_cast<MxDBColumn*>(data->FindColumnByCaption("Sex"));
    const int sexField = sex->GetField();
    SelectInTree(form.NodeTree(), sex);
    Messages().expect(MsgAnswer::Yes);
    QTest::keyClick(form.NodeTree(), Qt::Key_Delete);
    QApplication::processEvents();
    EXPECT_EQ(data->FindColumnByCaption("Sex"), nullptr);
    EXPECT_EQ(header->count(), data->GetCount());
    EXPECT_EQ(header->visualIndex(species - 1), 1);
    EXPECT_EQ(header->sectionSize(gear - 1), 123);
    EXPECT_EQ(grid->model()->headerData(sexField - 1, Qt::Horizontal).toString(), "Gonadal stage");

    // Junk layout from a file: indexes kept within the grid, missing
    // widths leave the columns as they are, extra entries ignored.
    XmlElement node("View");
    XmlElement& columns = node.appendChild("GEN").appendChild("GCSE");
    for (int i = 0; i < data->GetCount() + 3; ++i) {
        XmlElement& entry = columns.appendChild("GCE");
        entry.setIntAttribute("GCI", i == 2 ? 999 : i);
    }
    view->Open(node);
    view->RestoreColumnLayout();
    // Field 3 went to the end, then the last column took its own place
    // there: one column after the other, as the layout says.
    EXPECT_EQ(header->visualIndex(2), header->count() - 2);
    EXPECT_EQ(header->sectionSize(gear - 1), 123);
}

TEST_F(TableWindowTest, SortFromTheActiveWindowOpensItsPageOnce)
{
    MxDBTable* data = Table("Data");
    MxDBTable* species = Table("Species");
    AppendSampleRecords(*data);
    AppendRecords(*species, {"Species Id"}, {{"9"}, {"5"}});
    QStringList captions;
    ScopedSortPage page([&](MxDBTable&, TSortInfo&, const QString& caption) {
        captions << caption;
        return false;
    });
    OpenWindow(data);
    form.ActionManager().UpdateActions();
    form.ExecuteCommand(CommandId::Sort);
    OpenWindow(species);
    form.ExecuteCommand(CommandId::Sort);
    EXPECT_EQ(captions, QStringList({"Sort records: Data", "Sort records: Species"}));

    // Print: the record-range print over the active window's grid.
    TTableGrid* printed = nullptr;
    const auto savedPrint = MxDBTable::Dialogs().PrintRecords;
    MxDBTable::Dialogs().PrintRecords = [&](TView&, MxDBTable& table, QWidget* grid) {
        EXPECT_EQ(&table, species);
        printed = qobject_cast<TTableGrid*>(grid);
        return true;
    };
    form.ExecuteCommand(CommandId::Print);
    MxDBTable::Dialogs().PrintRecords = savedPrint;
    ASSERT_NE(printed, nullptr);
    EXPECT_EQ(printed, static_cast<MxTableView*>(species->GetView())->Grid());

    // Closing the project with its windows open.
    session->ReleaseProject();
    QApplication::processEvents();
    EXPECT_TRUE(form.MdiChildren().isEmpty());
}

// The title row names each column by its caption, as the entry form and the
// exports do, and follows a renamed caption; the field keeps its stored
// name.  The grid used to show the field names (a DOS survey's "Relative
// effort" where the project said "Absolute effort").
TEST_F(TableWindowTest, TitleRowShowsTheColumnCaptions)
{
    MxDBTable* data = Table("Data");
    MxTableView* view = OpenSampleData();
    TTableGrid* grid = view->Grid();
    const int stratum = FieldOf(*data, "Stratum");
    auto title = [&](int fieldNo) { return grid->model()->headerData(fieldNo - 1, Qt::Horizontal).toString(); };
    EXPECT_EQ(title(stratum), "Stratum");
    auto* column = dynamic_cast<MxDBColumn*>(data->GetColumnByFieldNo(stratum));
    column->SetCaption("Depth zone");
    column->PropertiesChanged();
    QApplication::processEvents();
    EXPECT_EQ(data->GetDataset()->FieldDef(stratum).Name, "Stratum");
    EXPECT_EQ(title(stratum), "Depth zone");
    // The new title is shown whole.
    EXPECT_GE(grid->horizontalHeader()->sectionSize(stratum - 1),
              QFontMetrics(grid->horizontalHeader()->font()).horizontalAdvance("Depth zone"));
    EXPECT_EQ(title(FieldOf(*data, "Species")), "Species");
    grid->scrollTo(Cell(grid, 0, stratum));
    KeepPicture(view->Grid()->grab(), QStringLiteral("data_grid_titles.png"));
}

// A cell whose write fails (the disk is full) says so with the system's
// reason, and the grid shows what is stored.
TEST_F(TableWindowTest, FailedWriteOfACellSaysSoAndShowsTheStoredValue)
{
    MxDBTable* data = Table("Data");
    MxTableView* view = OpenSampleData();
    TTableGrid* grid = view->Grid();
    const QModelIndex cell = Cell(grid, 1, FieldOf(*data, "Length"));
    const QString before = grid->model()->data(cell).toString();
    const QByteArray file = ReadAll(data->GetDataset()->FileName);
    Messages().expect(MsgAnswer::Ok);
    {
        ScopedWriteFault full(0);
        EXPECT_FALSE(grid->model()->setData(cell, QStringLiteral("999")));
    }
    ASSERT_EQ(Messages().askedTexts().size(), 1);
    EXPECT_TRUE(Messages().askedTexts().at(0).contains(SystemErrorReason(ENOSPC))) << Messages().askedTexts().at(0).toStdString();
    EXPECT_EQ(grid->model()->data(cell).toString(), before);
    EXPECT_EQ(FieldText(*data, 2, "Length"), before);
    EXPECT_EQ(ReadAll(data->GetDataset()->FileName), file);
}

// A table file the user protected (mode 0444) is read and never written,
// not even by root: an edited cell says why with the system's reason, the
// grid shows what is stored, and the file keeps its bytes and its mode.
TEST_F(TableWindowTest, ProtectedTableFileRefusesAnEditWithTheSystemsReason)
{
    MxDBTable* data = Table("Data");
    AppendSampleRecords(*data);
    session->SaveProjectFile();
    const QString file = data->GetDataset()->FileName;
    session->ReleaseProject();
    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(file, readOnly));
    const QByteArray bytes = ReadAll(file);
    session->LoadFile(path("Lake.mx2"));
    data = Table("Data");
    MxTableView* view = OpenWindow(data);
    TTableGrid* grid = view->Grid();
    const QModelIndex cell = Cell(grid, 1, FieldOf(*data, "Length"));
    const QString before = grid->model()->data(cell).toString();
    Messages().expect(MsgAnswer::Ok);
    EXPECT_FALSE(grid->model()->setData(cell, QStringLiteral("999")));
    EXPECT_EQ(Messages().askedTexts(), QStringList{"Cannot write file \"" + file + "\". " + SystemErrorReason(EACCES)});
    EXPECT_EQ(grid->model()->data(cell).toString(), before);
    EXPECT_EQ(ReadAll(file), bytes);
    EXPECT_EQ(QFile::permissions(file) & QFileDevice::Permissions(0x7077), readOnly);
}

// A value too wide for its cell is never drawn cut into another value:
// numbers and dates become "###", texts end in "…", and what is drawn stays
// inside the cell.  Read from the drawn text boxes at every width.
TEST_F(TableWindowTest, NarrowCellsMarkWhatDoesNotFitInsteadOfCuttingIt)
{
    ScopedLocaleSettings pin{QStringLiteral("C")};
    MxDBTable* data = Table("Data");
    AddStoredColumn(*data, "Remark", ftString, 30);
    AppendRecords(*data, {"Date", "Station", "Remark"}, {{"21/12/2008", "1000000", "Bluegill sunfish"}});
    MxTableView* view = OpenWindow(data);
    TTableGrid* grid = view->Grid();
    auto* painter = dynamic_cast<TableGridPainter*>(grid->itemDelegate());
    ASSERT_NE(painter, nullptr);
    TextRecordingDevice device(600, 40);
    const auto drawn = [&](int fieldNo, int width) {
        device.Clear();
        QPainter canvas(&device);
        canvas.setFont(grid->font());
        painter->DrawDataCell(1, canvas, QRect(0, 0, width, 20), fieldNo, 0, *grid);
        canvas.end();
        QString text;
        for (const TDrawnText& t : device.Texts()) {
            text += t.Text;
            // Inside the cell's text area (2 px in from each side).
            EXPECT_GE(t.Box.left(), 2 - 0.5) << t.Text.toStdString() << " at " << width;
            EXPECT_LE(t.Box.right(), width - 2 + 0.5) << t.Text.toStdString() << " at " << width;
        }
        return text;
    };
    const struct
    {
        const char* caption;
        bool numeric;
    } columns[] = {{"Date", true}, {"Station", true}, {"Remark", false}};
    for (const auto& c : columns) {
        SCOPED_TRACE(c.caption);
        const int fieldNo = FieldOf(*data, c.caption);
        const QString whole = drawn(fieldNo, 400);
        ASSERT_FALSE(whole.isEmpty());
        for (int width = 4; width <= 200; ++width) {
            const QString text = drawn(fieldNo, width);
            if (text == whole || text.isEmpty())
                continue;
            if (c.numeric) {
                EXPECT_TRUE(QString(text).remove('#').isEmpty()) << text.toStdString() << " at " << width;
            } else {
                EXPECT_TRUE(text.endsWith(QChar(0x2026)) && whole.startsWith(text.chopped(1)))
                    << text.toStdString() << " at " << width;
            }
        }
    }
    EXPECT_TRUE(drawn(FieldOf(*data, "Station"), 200) == "1000000");
    EXPECT_EQ(drawn(FieldOf(*data, "Remark"), 200), "Bluegill sunfish");
}

// The menu sort of a table of some ten thousands of records, long enough
// to tick several times: the status bar shows "Sorting table..." with the
// walk's Cancel button, the window paints meanwhile with the grid's picture
// of before the sort, and other input goes nowhere.  Cancel leaves the file
// byte for byte as it was and, as a walk's Cancel, shows no box; a sort let
// run shows the sorted order in the grid.
TEST_F(TableWindowTest, MenuSortShowsProgressAndCancelLeavesTheTable)
{
    MxDBTable* data = Table("Data");
    KIVBinaryDataSet& ds = *data->GetDataset();
    const int length = FieldOf(*data, "Length");
    constexpr int kRecords = 70000;
    ds.SetDirectMode(true);
    ds.DirectInsertRecords(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        ds.DirectGoto(i);
        // 7919 is prime to the count: every length once, out of order.
        ds.SetAsFloat(length, 50 + (i * 7919) % kRecords);
        ds.DirectPost();
    }
    ds.SetDirectMode(false);
    MxTableView* view = OpenWindow(data);
    TTableGrid* grid = view->Grid();
    const QByteArray before = ReadAll(ds.FileName);
    // The lengths in view: the only values the sort changes.
    grid->scrollTo(Cell(grid, 0, length));
    const QImage shown = grid->viewport()->grab().toImage();
    bool cancel = true;
    int ticks = 0;
    QString status;
    bool samePicture = false;
    bool keysBlocked = false;
    ScopedSortPage page([&](MxDBTable&, TSortInfo& request, const QString&) {
        request.Fields = {length};
        request.Ascending = true;
        request.Range.reset();
        return true;
    });
    // Runs at each turn the sort gives the event loop.
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (!ds.Sorting())
            return;
        if (++ticks > 1)
            return;
        auto* button = form.findChild<QPushButton*>(QStringLiteral("WalkCancelButton"));
        auto* label = form.findChild<QLabel*>(QStringLiteral("WalkStatusLabel"));
        status = label ? label->text() : QString();
        samePicture = grid->viewport()->grab().toImage() == shown;
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QApplication::sendEvent(grid, &end);
        keysBlocked = grid->currentIndex().row() != kRecords - 1;
        if (cancel && button)
            button->click();
    });
    probe.start(0);
    form.ActionManager().UpdateActions();
    form.ExecuteCommand(CommandId::Sort);
    EXPECT_GE(ticks, 1);
    EXPECT_EQ(status, QStringLiteral("Sorting table..."));
    EXPECT_TRUE(samePicture);
    EXPECT_TRUE(keysBlocked);
    EXPECT_TRUE(Messages().askedTexts().isEmpty());
    EXPECT_EQ(ReadAll(ds.FileName), before);
    EXPECT_EQ(form.findChild<QPushButton*>(QStringLiteral("WalkCancelButton")), nullptr);

    cancel = false;
    ticks = 0;
    form.ExecuteCommand(CommandId::Sort);
    probe.stop();
    EXPECT_GT(ticks, 2);
    QApplication::processEvents();
    EXPECT_TRUE(Messages().askedTexts().isEmpty());
    for (int row : {0, 1, kRecords / 2, kRecords - 1})
        EXPECT_EQ(grid->model()->data(Cell(grid, row, length)).toString(), QString::number(50 + row)) << row;
    EXPECT_NE(grid->viewport()->grab().toImage(), shown);
}

namespace {

// Survey records from a seeded generator: Samples samples of 3 to 12
// records, each sample with its date (one to four days after the last),
// station, gear and mesh, each record with a species, a number, a length
// (mm, one decimal) and a weight (g, one decimal).
void AppendSurvey(MxDBTable& data, int samples, quint32 seed)
{
    QRandomGenerator random(seed);
    KIVBinaryDataSet& ds = *data.GetDataset();
    const auto field = [&](const char* caption) { return FieldOf(data, QString::fromLatin1(caption)); };
    const char* const sexes[] = {"F", "M", "X"};
    DateTimeValue day = EncodeDate(2007, 4, 2);
    for (int s = 0; s < samples; ++s) {
        day += 1 + random.bounded(4);
        const QString station = QString::number(1 + random.bounded(60));
        const QString gear = QStringLiteral("G%1").arg(1 + random.bounded(5));
        const QString mesh = QString::number(10 + 5 * random.bounded(15));
        const int records = 3 + static_cast<int>(random.bounded(10));
        for (int r = 0; r < records; ++r) {
            ds.Append();
            ds.SetAsFloat(field("Date"), day);
            ds.SetFieldText(field("Station"), station);
            ds.SetFieldText(field("Gear"), gear);
            ds.SetFieldText(field("Mesh"), mesh);
            ds.SetFieldText(field("Species"), QString::number(1 + random.bounded(40)));
            ds.SetFieldText(field("Number"), QString::number(1 + random.bounded(20)));
            ds.SetAsFloat(field("Length"), (500 + random.bounded(6000)) / 10.0);
            ds.SetAsFloat(field("Weight"), (10 + random.bounded(30000)) / 10.0);
            ds.SetFieldText(field("Sex"), QString::fromLatin1(sexes[random.bounded(3)]));
            ds.Post();
        }
    }
}

// The texts a widget and its children draw when painted, as text boxes.
std::vector<TDrawnText> DrawnTexts(QWidget* widget)
{
    QApplication::processEvents();
    TextRecordingDevice device(widget->width(), widget->height());
    QPainter canvas(&device);
    widget->render(&canvas);
    canvas.end();
    return device.Texts();
}

bool MarkedAsCut(const QString& text)
{
    return text.contains(QChar(0x2026)) || (!text.isEmpty() && text.count(QLatin1Char('#')) == text.size());
}

// What the grid shows now, read back from its drawn text boxes: every
// title and every value of the rows and columns in view is drawn whole,
// and nothing is marked as cut.  Answers how many dates (values of the
// Date column) were drawn in the bold of the rows the query selects.
int ExpectShownTextsWhole(MxDBTable& table, MxTableView& view)
{
    TTableGrid* grid = view.Grid();
    const std::vector<TDrawnText> texts = DrawnTexts(grid);
    QStringList drawn;
    QStringList bold;
    for (const TDrawnText& t : texts) {
        drawn << t.Text;
        EXPECT_FALSE(MarkedAsCut(t.Text)) << t.Text.toStdString();
        if (t.Font.weight() == QFont::Black)
            bold << t.Text;
    }
    IMxDBColumn* dateColumn = table.FindColumnByCaption(QStringLiteral("Date"));
    int boldDates = 0;
    KIVBinaryDataSet& ds = *table.GetDataset();
    const int top = std::max(0, grid->rowAt(0));
    int bottom = grid->rowAt(grid->viewport()->height() - 1);
    if (bottom < 0)
        bottom = grid->model()->rowCount() - 1;
    int cells = 0;
    for (int fieldNo : view.ShownFields()) {
        const int left = grid->columnViewportPosition(fieldNo - 1);
        if (left >= grid->viewport()->width() || left + grid->columnWidth(fieldNo - 1) <= 0)
            continue;
        const QString title = grid->model()->headerData(fieldNo - 1, Qt::Horizontal).toString();
        EXPECT_TRUE(drawn.contains(title)) << "title " << title.toStdString();
        for (int row = top; row <= bottom; ++row) {
            QString text;
            ds.ReadAsCurrent(row, [&] { text = ColumnOfField(table, fieldNo)->GetDisplayText(); });
            if (text.isEmpty())
                continue;
            ++cells;
            EXPECT_TRUE(drawn.contains(text)) << title.toStdString() << " of record " << row + 1 << ": "
                                              << text.toStdString();
            if (dateColumn && dateColumn->GetField() == fieldNo && text != QLatin1String("--") &&
                bold.contains(text))
                ++boldDates;
        }
    }
    EXPECT_GT(cells, 0);
    return boldDates;
}

}  // namespace

// The Data table of a generated survey with a connected query opens at
// 400 x 250 with every value and title it shows readable: the dates of
// sample rows and of the rows the query draws bold, wherever the user
// scrolls, also maximised with the widths it opened with; under each
// locale and with a larger project font.  Dates of selected rows read
// "###" and "Rec No" read "No" when the widths were measured in the
// column's plain font.
TEST_F(TableWindowTest, EveryShownValueAndTitleIsWholeAtTheWidthsTheWindowOpensWith)
{
    const QFont fonts[] = {QGuiApplication::font(), QFont(QStringLiteral("DejaVu Sans"), 14)};
    int project = 0;
    for (const char* locale : {"C", "en_US", "de_DE"}) {
        for (const QFont& font : fonts) {
            SCOPED_TRACE(testing::Message() << locale << ", " << font.pointSize() << " pt");
            ScopedLocaleSettings pin{QString::fromLatin1(locale)};
            // A new project takes the application's font for its columns.
            session->ReleaseProject();
            QApplication::processEvents();
            QGuiApplication::setFont(font);
            session->CreateProject(path(QStringLiteral("Survey%1.mx2").arg(++project)), nullptr);
            MxDBTable* data = Table("Data");
            AppendSurvey(*data, 60, 67);
            // Every sample but those of the first one's station is drawn
            // bold: none of the rows the window opens on.
            ConnectTextQuery(*data, "Field('Station') <> " + FieldText(*data, 1, "Station"));
            data->ShowView();
            QMdiSubWindow* window = form.MdiArea()->currentSubWindow();
            ASSERT_NE(window, nullptr);
            QApplication::processEvents();
            EXPECT_EQ(window->size(), QSize(400, 250));
            auto* view = dynamic_cast<MxTableView*>(data->GetView());
            ASSERT_TRUE(view && view->Grid());
            TTableGrid* grid = view->Grid();
            int boldDates = 0;
            for (bool maximised : {false, true}) {
                SCOPED_TRACE(maximised ? "maximised" : "as opened");
                if (maximised)
                    window->showMaximized();
                grid->scrollToTop();
                boldDates += ExpectShownTextsWhole(*data, *view);
                if (std::strcmp(locale, "de_DE") == 0)
                    KeepPicture(window->grab(), QStringLiteral("data_opened_%1_%2pt.png")
                                                    .arg(maximised ? "maximised" : "400x250")
                                                    .arg(font.pointSize()));
                grid->scrollToBottom();
                boldDates += ExpectShownTextsWhole(*data, *view);
                // Further right: the columns the window opened without.
                grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
                boldDates += ExpectShownTextsWhole(*data, *view);
                grid->horizontalScrollBar()->setValue(0);
            }
            EXPECT_GT(boldDates, 0);
        }
    }
}

// The record numbers of a table of ten million records are read whole at
// its end: the column is as wide as the last record's number, found
// without walking the records.
TEST_F(TableWindowTest, RecordNumbersAreWholeAtTheEndOfTenMillionRecords)
{
    auto* catches = static_cast<MxDBTable*>(Project()->Database()->AddTable("Catches", false));
    AddStoredColumn(*catches, "N", ftSmallint);
    KIVBinaryDataSet& ds = *catches->GetDataset();
    ds.SetDirectMode(true);
    ds.SetDirectCursor(0);
    ds.DirectInsertRecords(10'000'000);
    ds.SetDirectMode(false);
    ds.Resync();
    catches->ShowView();
    QApplication::processEvents();
    auto* view = dynamic_cast<MxTableView*>(catches->GetView());
    ASSERT_TRUE(view && view->Grid());
    view->Grid()->scrollToBottom();
    ExpectShownTextsWhole(*catches, *view);
    QStringList drawn;
    for (const TDrawnText& t : DrawnTexts(view->Grid()))
        drawn << t.Text;
    EXPECT_TRUE(drawn.contains(QStringLiteral("10000000")));
}

// A title wider than its column ends in "…" as a cell's text does, and
// what is drawn stays inside its section; it used to be cut at its start
// ("Rec No" read "No").  At the width the column opens with it is whole.
TEST_F(TableWindowTest, TitlesThatDoNotFitEndInAnEllipsis)
{
    MxDBTable* data = Table("Data");
    MxTableView* view = OpenSampleData();
    TTableGrid* grid = view->Grid();
    QHeaderView* header = grid->horizontalHeader();
    for (const char* caption : {"Rec No", "Relative effort", "Species"}) {
        SCOPED_TRACE(caption);
        const int section = FieldOf(*data, caption) - 1;
        const int opened = header->sectionSize(section);
        const auto drawnTitle = [&] {
            grid->scrollTo(Cell(grid, 0, section + 1));
            const int left = header->sectionViewportPosition(section);
            QString text;
            for (const TDrawnText& t : DrawnTexts(header)) {
                if (t.Box.center().x() < left || t.Box.center().x() >= left + header->sectionSize(section))
                    continue;
                text += t.Text;
                EXPECT_GE(t.Box.left(), left - 0.5) << t.Text.toStdString();
                EXPECT_LE(t.Box.right(), left + header->sectionSize(section) + 0.5) << t.Text.toStdString();
            }
            return text;
        };
        EXPECT_EQ(drawnTitle(), QString::fromLatin1(caption));
        int cut = 0;
        for (int width = opened - 1; width >= 12; --width) {
            header->resizeSection(section, width);
            const QString text = drawnTitle();
            if (text == QLatin1String(caption) || text.isEmpty())
                continue;
            ++cut;
            EXPECT_TRUE(text.endsWith(QChar(0x2026)) && QString::fromLatin1(caption).startsWith(text.chopped(1)))
                << text.toStdString() << " at " << width;
        }
        EXPECT_GT(cut, 0);
        header->resizeSection(section, opened * 2 / 3);
    }
    grid->scrollToTop();
    grid->horizontalScrollBar()->setValue(0);
    KeepPicture(grid->grab(), QStringLiteral("data_titles_cut.png"));
}

// Redundant data the grid marks with the red code are drawn "NA" while a
// dialog over the grid reads values (the entry form, the length-weight
// check, estimate weight, a walk that repaints): they were drawn as their
// values ("0,0", "-99") the whole time such a dialog was open.
TEST_F(TableWindowTest, RedundantDataIsDrawnAsTheRedCodeWhileADialogReadsValues)
{
    MxDBTable* data = Table("Data");
    ASSERT_TRUE(Properties()->GetMarkRedCode());
    MxTableView* view = OpenSampleData();
    ScopedLocaleSettings pin{QStringLiteral("de_DE")};
    TTableGrid* grid = view->Grid();
    grid->scrollToTop();
    const auto drawn = [&] {
        QStringList texts;
        for (const TDrawnText& t : DrawnTexts(grid))
            texts << t.Text;
        return texts;
    };
    const QStringList before = drawn();
    ASSERT_GT(before.count(QStringLiteral("NA")), 0);
    for (const int command : {CommandId::AppendRecords, CommandId::CheckLengthWeight, CommandId::EstimateWeight}) {
        SCOPED_TRACE(command);
        QStringList during;
        Messages().expectDialog([&](QDialog&) {
            during = drawn();
            return QDialog::Rejected;
        });
        MxDataAction action(nullptr, nullptr);
        action.SetId(command);
        bool handled = false;
        bool toChildren = false;
        data->Execute(action, handled, toChildren);
        EXPECT_TRUE(handled);
        EXPECT_EQ(during.count(QStringLiteral("NA")), before.count(QStringLiteral("NA")));
    }
    // A walk's reads show values while the grid draws the red code.
    {
        ScopedMarkRedCodeOff walk(Properties());
        EXPECT_EQ(drawn().count(QStringLiteral("NA")), before.count(QStringLiteral("NA")));
        QString read;
        data->GetDataset()->ReadAsCurrent(7, [&] { read = data->FindColumnByCaption("Length")->GetDisplayText(); });
        EXPECT_EQ(read, "149,0");
    }
    EXPECT_EQ(drawn(), before);
}

// A red code longer than the values it stands for widens the columns that
// show it as the marks are switched on (it read "###" until Optimize
// columns), at 9 and 14 pt under de_DE; switched off, the values show.
TEST_F(TableWindowTest, WidthsFollowTheRedCodeMarked)
{
    for (const int points : {9, 14}) {
        SCOPED_TRACE(testing::Message() << points << " pt");
        session->ReleaseProject();
        QApplication::processEvents();
        QGuiApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), points));
        session->CreateProject(path(QStringLiteral("RedCode%1.mx2").arg(points)), nullptr);
        MxDBTable* data = Table("Data");
        Properties()->SetMarkRedCode(false);
        MxTableView* view = OpenSampleData();
        ASSERT_TRUE(view && view->Grid());
        ScopedLocaleSettings pin{QStringLiteral("de_DE")};
        view->OptimizeAllColumns();
        view->Grid()->scrollToTop();
        Properties()->SetRedCode(QStringLiteral("not applicable"));
        for (const bool marked : {true, false}) {
            MxDataAction action(nullptr, nullptr);
            action.SetId(CommandId::MarkRedundantData);
            bool handled = false;
            bool toChildren = false;
            data->Execute(action, handled, toChildren);
            QApplication::processEvents();
            ASSERT_EQ(Properties()->GetMarkRedCode(), marked);
            QStringList drawn;
            for (const TDrawnText& t : DrawnTexts(view->Grid()))
                drawn << t.Text;
            EXPECT_EQ(drawn.contains(QStringLiteral("not applicable")), marked);
            ExpectShownTextsWhole(*data, *view);
            if (marked)
                KeepPicture(view->Grid()->grab(), QStringLiteral("data_red_code_%1pt.png").arg(points));
        }
    }
}

// The widths follow what the grid draws when it changes, under de_DE at 9
// and 14 pt: a query connected after the window opened draws its rows'
// dates bold (they read "###" at the widths measured in the plain font),
// and so do the widths the project saved before the query was connected
// when the window opens again; larger fonts and more decimals widen the
// columns too.  Each time every value and title in view is read back
// whole; a width the user made larger is kept.
TEST_F(TableWindowTest, WidthsFollowWhatIsDrawnWhenItChanges)
{
    ScopedLocaleSettings pin{QStringLiteral("de_DE")};
    int project = 0;
    for (const int points : {9, 14}) {
        SCOPED_TRACE(testing::Message() << points << " pt");
        session->ReleaseProject();
        QApplication::processEvents();
        QGuiApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), points));
        session->CreateProject(path(QStringLiteral("Widths%1.mx2").arg(++project)), nullptr);
        MxDBTable* data = Table("Data");
        AppendSurvey(*data, 40, 31);
        MxTableView* view = OpenWindow(data);
        ASSERT_TRUE(view && view->Grid());
        TTableGrid* grid = view->Grid();
        QHeaderView* header = grid->horizontalHeader();
        const int date = FieldOf(*data, "Date");
        const int station = FieldOf(*data, "Station");
        const int plainDate = header->sectionSize(date - 1);
        // The values in view read back whole; how many dates are bold.
        const auto whole = [&](const char* when) {
            SCOPED_TRACE(when);
            return ExpectShownTextsWhole(*data, *view);
        };
        grid->scrollToTop();
        EXPECT_EQ(whole("opened"), 0);

        // Connected with the window open: every row drawn bold.
        const QString selectAll = QStringLiteral("Field('Station') > 0");
        ConnectTextQuery(*data, selectAll);
        QApplication::processEvents();
        EXPECT_GT(header->sectionSize(date - 1), plainDate);
        EXPECT_GT(whole("connected with the window open"), 0);
        KeepPicture(grid->grab(), QStringLiteral("data_query_connected_%1pt.png").arg(points));

        // Disconnected: a column the user widened keeps its width.
        header->resizeSection(station - 1, 200);
        data->SetQuery(nullptr);
        QApplication::processEvents();
        EXPECT_EQ(header->sectionSize(station - 1), 200);
        EXPECT_EQ(whole("disconnected"), 0);

        // The widths saved without a query, then the window opened again
        // with one connected: from the view, and from the project file.
        view->OptimizeAllColumns();
        session->SaveProjectFile();
        data->ShowWindow(false);
        QApplication::processEvents();
        ConnectTextQuery(*data, selectAll);
        view = OpenWindow(data);
        EXPECT_GT(whole("reopened with the widths of the view"), 0);
        // A file that keeps the query with the Date column as wide as its
        // plain dates (GCW="75" of the survey found so), opened with its
        // window.
        session->SaveProjectFile();
        session->ReleaseProject();
        QApplication::processEvents();
        const QString file = path(QStringLiteral("Widths%1.mx2").arg(project));
        EditProjectFile(file, [&](XmlElement& root) {
            XmlElement* layout = TableElement(root, "Data")->firstChild("View")->firstChild("GEN")->firstChild("GCSE");
            layout->children().at(size_t(date - 1))->setIntAttribute("GCW", plainDate);
        });
        session->LoadFile(file);
        QApplication::processEvents();
        data = Table("Data");
        ASSERT_NE(data->GetQuery(), nullptr);
        view = dynamic_cast<MxTableView*>(data->GetView());
        ASSERT_TRUE(view && view->Grid());
        grid = view->Grid();
        grid->scrollToTop();
        EXPECT_GT(whole("reopened with the widths of the file"), 0);

        // Larger fonts (Ctrl and the wheel), then more decimals.
        for (int notch = 0; notch < 3; ++notch)
            view->WheelNotch(true, true);
        QApplication::processEvents();
        EXPECT_GT(whole("zoomed"), 0);
        auto* length = static_cast<MxDBColumn*>(data->FindColumnByCaption("Length"));
        length->SetDecimals(6);
        length->PropertiesChanged();
        QApplication::processEvents();
        EXPECT_GT(whole("more decimals"), 0);
        KeepPicture(grid->grab(), QStringLiteral("data_reopened_zoomed_%1pt.png").arg(points));

        // A column the user narrowed below its values keeps that width when
        // the look changes and in the file read again, until Optimize
        // columns.
        header = grid->horizontalHeader();
        header->resizeSection(date - 1, 20);  // as far as the header lets it
        const int narrowed = header->sectionSize(date - 1);
        ASSERT_LT(narrowed, view->DrawnWidth(data->FindColumnByCaption("Date"), false));
        data->SetQuery(nullptr);
        ConnectTextQuery(*data, selectAll);
        view->WheelNotch(false, true);
        QApplication::processEvents();
        EXPECT_EQ(header->sectionSize(date - 1), narrowed);
        session->SaveProjectFile();
        session->ReleaseProject();
        QApplication::processEvents();
        session->LoadFile(file);
        QApplication::processEvents();
        data = Table("Data");
        view = dynamic_cast<MxTableView*>(data->GetView());
        ASSERT_TRUE(view && view->Grid());
        EXPECT_EQ(view->Grid()->horizontalHeader()->sectionSize(date - 1), narrowed);
        view->OptimizeAllColumns();
        EXPECT_GT(view->Grid()->horizontalHeader()->sectionSize(date - 1), narrowed);
        grid = view->Grid();
        grid->scrollToTop();
        EXPECT_GT(whole("optimized"), 0);
    }
}

// Save As, copying the tables or linking them, with the Data window open
// and a layout the user set: the window keeps it, the copy's project file
// holds it, and the copy opens with it.
TEST_F(TableWindowTest, SaveAsKeepsTheColumnLayoutTheUserSet)
{
    for (const bool copy : {true, false}) {
        SCOPED_TRACE(copy ? "copy" : "link");
        if (!session->IsOpen()) {
            session->LoadFile(path("Lake.mx2"));
            QApplication::processEvents();
        }
        MxDBTable* data = Table("Data");
        if (data->GetDataset()->RecordCount() == 0)
            AppendSampleRecords(*data);
        MxTableView* view = OpenWindow(data);
        ASSERT_TRUE(view && view->Grid());
        QHeaderView* header = view->Grid()->horizontalHeader();
        const int species = FieldOf(*data, "Species");
        const int gear = FieldOf(*data, "Gear");
        const int length = FieldOf(*data, "Length");
        const int sex = FieldOf(*data, "Sex");
        header->moveSection(header->visualIndex(species - 1), 1);
        header->resizeSection(gear - 1, 123);
        header->resizeSection(length - 1, 61);
        data->SetVisibleColumnsMask(HideFieldInMask(data->GetVisibleColumnsMask(), sex));
        const auto expectLayout = [&](QHeaderView* shown) {
            EXPECT_EQ(shown->visualIndex(species - 1), 1);
            EXPECT_EQ(shown->sectionSize(gear - 1), 123);
            EXPECT_EQ(shown->sectionSize(length - 1), 61);
            EXPECT_TRUE(shown->isSectionHidden(sex - 1));
            EXPECT_FALSE(shown->isSectionHidden(gear - 1));
        };
        const QString target = path(copy ? "copy/Survey.mx2" : "link/Survey.mx2");
        QDir().mkpath(QFileInfo(target).absolutePath());
        Messages().expectSaveFile(target);
        Messages().expectDialog([copy](QDialog& dialog) {
            dialog.findChild<QRadioButton*>(copy ? "rbCopy" : "rbLink")->setChecked(true);
            dialog.findChild<QPushButton*>("btnOK")->click();
            return dialog.result();
        });
        if (!copy)
            Messages().expect(MsgAnswer::Yes);  // the warning before linking
        form.ExecuteCommand(CommandId::FileSaveAs);
        QApplication::processEvents();
        ASSERT_EQ(session->FileName(), target);
        expectLayout(header);
        {
            XmlDocument document = XmlDocument::parseFile(target);
            const XmlElement* columns =
                TableElement(*document.root(), "Data")->firstChild("View")->firstChild("GEN")->firstChild("GCSE");
            ASSERT_TRUE(columns);
            EXPECT_EQ(columns->children().at(size_t(species - 1))->attribute("GCI"), "1");
            EXPECT_EQ(columns->children().at(size_t(gear - 1))->attribute("GCW"), "123");
            EXPECT_EQ(columns->children().at(size_t(length - 1))->attribute("GCW"), "61");
        }
        session->ReleaseProject();
        QApplication::processEvents();
        if (!copy)
            Messages().expect(MsgAnswer::Yes);  // the tables outside the folder
        session->LoadFile(target);
        QApplication::processEvents();
        auto* reopened = dynamic_cast<MxTableView*>(Table("Data")->GetView());
        ASSERT_TRUE(reopened && reopened->Grid());
        expectLayout(reopened->Grid()->horizontalHeader());
        session->ReleaseProject();
        QApplication::processEvents();
    }
}
