// The sort page and the table's "Display" and "File Information" pages,
// opened as the user opens them.

#include <functional>

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include "core/nodes/CommandIds.h"
#include "core/nodes/NodeWidgets.h"
#include "core/store/KIVBinaryDataSet.h"
#include "core/ui/CheckListBox.h"
#include "core/ui/PropertyDialog.h"
#include "project/SortInfo.h"
#include "project/TablePageRules.h"
#include "project/ui/MorvexShell.h"
#include "project/ui/TableFrames.h"
#include "queries/ui/RecordsFrame.h"
#include "tests/project/ProjectTestSupport.h"
#include "tests/support/TestPictures.h"

namespace {

// Shows the sort page over a fresh request and hands it to Script, which
// ends the dialog; answers whether it ended with OK.
bool WithSortPage(MxDBTable& table, TSortInfo& request, const std::function<void(TKIVPropFrame&, TfrmSort&)>& script)
{
    Messages().expectDialog([&](QDialog& d) {
        auto& dialog = static_cast<TKIVPropFrame&>(d);
        auto* page = dialog.findChild<TfrmSort*>();
        EXPECT_NE(page, nullptr);
        if (page)
            script(dialog, *page);
        return dialog.result();
    });
    return ShowSortPage(table, request, "Sort records: " + table.GetCaption());
}

// Opens the table's property dialog and hands its page of type Page to
// Script.
template <typename Page>
void WithTablePage(MxDBTable& table, const std::function<void(TKIVPropFrame&, Page&)>& script)
{
    InstallNodeWidgets();
    InstallProjectPages();
    Messages().expectDialog([&](QDialog& d) {
        auto& dialog = static_cast<TKIVPropFrame&>(d);
        auto* page = dialog.findChild<Page*>();
        EXPECT_NE(page, nullptr);
        if (page)
            script(dialog, *page);
        return dialog.result();
    });
    bool applied = false;
    ShowNodeProperties(table, applied);
}

QStringList Texts(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

QList<int> CheckedRows(const KIVCheckListBox* list)
{
    QList<int> rows;
    for (int i = 0; i < list->count(); ++i) {
        if (list->IsChecked(i))
            rows << i;
    }
    return rows;
}

// The caption in a sort item "n. caption".
QString SortCaption(const QListWidget* list, int row)
{
    const QString text = list->item(row)->text();
    return text.mid(text.indexOf(". ") + 2);
}

}  // namespace

TEST(SortPage, ChecksFormTheTopOfTheDataHierarchy)
{
    ProjectFixture f;
    f.NewProject();
    MxDBTable& data = *f.Table("Data");
    // Records to sort: the range frame refuses an empty table.
    AppendRecord(data, {});
    data.GetDataset()->SetRecNo(1);
    TSortInfo request(data);
    WithSortPage(data, request, [](TKIVPropFrame& dialog, TfrmSort& page) {
        KIVCheckListBox* list = page.SortList();
        EXPECT_FALSE(page.GroupButton()->isHidden());
        list->setCurrentRow(4);
        list->SetChecked(4, true);
        EXPECT_EQ(CheckedRows(list), QList<int>({0, 1, 2, 3, 4}));
        // Unchecked from the bottom up (from the top the rule checks them
        // again); with Ctrl held one item is checked alone.
        for (int r = list->count() - 1; r >= 0; --r)
            list->SetChecked(r, false);
        EXPECT_TRUE(CheckedRows(list).isEmpty());
        QKeyEvent ctrlDown(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
        QCoreApplication::sendEvent(list, &ctrlDown);
        list->SetChecked(6, true);
        EXPECT_EQ(CheckedRows(list), QList<int>({6}));
        QKeyEvent ctrlUp(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
        QCoreApplication::sendEvent(list, &ctrlUp);
        dialog.OkButton()->click();
    });
    ASSERT_EQ(request.Fields.size(), 1);
    EXPECT_EQ(request.Fields.at(0), dynamic_cast<MxDBColumn*>(data.FindColumn(data.GetSortHierarchy().at(6)))->GetField());
}

TEST(SortPage, HierarchyIsRefreshedAndGrouped)
{
    ProjectFixture f;
    f.NewProject();
    MxDBTable& data = *f.Table("Data");
    // A name without column goes; the stored columns it lacks follow it.
    data.GetSortHierarchy() = KIVStringList(QStringList{"Gone", "Length", "Date", "Species", "Station"});
    TSortInfo request(data);
    const bool ok = WithSortPage(data, request, [&](TKIVPropFrame& dialog, TfrmSort& page) {
        QListWidget* list = page.SortList();
        EXPECT_EQ(list->item(0)->text(), "1. Length");
        EXPECT_EQ(SortCaption(list, 1), "Date");
        EXPECT_FALSE(Texts(list).join('|').contains("Gone"));
        const int rows = list->count();
        // Group: separators, the other primary-level columns, the rest,
        // each in hierarchy order.
        page.Group();
        ASSERT_EQ(list->count(), rows);
        for (int row = 0; row < 6; ++row)  // the sample separators' image
            EXPECT_EQ(list->item(row)->data(Qt::UserRole + 1).toInt(), 65) << row;
        EXPECT_EQ(SortCaption(list, 6), "Relative effort");
        EXPECT_EQ(SortCaption(list, 7), "Duration");
        EXPECT_EQ(SortCaption(list, 8), "Length");
        EXPECT_EQ(SortCaption(list, 9), "Species");
        EXPECT_TRUE(CheckedRows(page.SortList()).isEmpty());
        // To below From keeps the dialog open.
        page.RangeFrame()->FromEdit()->setText("1");
        page.RangeFrame()->ToEdit()->setText("0");
        Messages().expect(MsgAnswer::Ok);
        dialog.OkButton()->click();
        EXPECT_EQ(Messages().askedTexts(), QStringList{"'To' must be larger than or equal to 'from'!"});
        dialog.reject();
    });
    EXPECT_FALSE(ok);
    EXPECT_FALSE(data.GetSortHierarchy().contains("Gone"));

    // An Id table offers no grouping.
    MxDBTable& species = *f.Table("Species");
    TSortInfo speciesRequest(species);
    WithSortPage(species, speciesRequest, [](TKIVPropFrame& dialog, TfrmSort& page) {
        EXPECT_TRUE(page.GroupButton()->isHidden());
        dialog.reject();
    });
}

// The range is the record-range frame's: it starts at the current record,
// refuses a range outside the table and fills the request on OK.
TEST(SortPage, TheRangeFrameSetsTheRequestsRange)
{
    ProjectFixture f;
    f.NewProject();
    MxDBTable& data = *f.Table("Data");
    for (int i = 0; i < 5; ++i)
        AppendRecord(data, {});
    data.GetDataset()->SetRecNo(3);
    TSortInfo request(data);
    const bool ok = WithSortPage(data, request, [](TKIVPropFrame& dialog, TfrmSort& page) {
        TfrmRecords& range = *page.RangeFrame();
        EXPECT_EQ(range.FromEdit()->text(), "3");
        EXPECT_EQ(range.ToEdit()->text(), "3");
        range.FromEdit()->setText("2");
        range.ToEdit()->setText("9");
        Messages().expect(MsgAnswer::Ok);
        dialog.OkButton()->click();
        EXPECT_EQ(Messages().askedTexts(), QStringList{"'From' and 'To' must lie between 1 and 5!"});
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        range.ToEdit()->setText("4");
        KeepPicture(dialog.grab(), QStringLiteral("sort_page.png"));
        dialog.OkButton()->click();
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(request.Range->From(), 2);
    EXPECT_EQ(request.Range->To(), 4);
}

TEST(DisplayPage, MaskAndLevels)
{
    // Item i shows field i + 1; field 33 shares field 1's bit; bit 31
    // makes the mask negative.
    const struct
    {
        QList<bool> checked;
        qint64 mask;
    } masks[] = {
        {QList<bool>(31, true), -2},
        {QList<bool>{false, true}, 4},
        {[] { QList<bool> c(33, false); c[32] = true; return c; }(), 2},
    };
    for (const auto& c : masks)
        EXPECT_EQ(VisibleColumnsMaskOf(c.checked), c.mask);

    ProjectFixture f;
    f.NewProject();
    MxDBTable& data = *f.Table("Data");
    WithTablePage<TfrmTableDisplayFrame>(data, [&](TKIVPropFrame& dialog, TfrmTableDisplayFrame& page) {
        EXPECT_EQ(page.VisibleList()->item(0)->text(), "Rec No");
        EXPECT_FALSE(page.VisibleList()->item(0)->flags() & Qt::ItemIsEnabled);
        const QStringList secondary = Texts(page.SecondaryList());
        const int rank = static_cast<int>(secondary.indexOf("Rank"));
        ASSERT_GE(rank, 0);
        page.SecondaryList()->setCurrentRow(rank);
        page.SecondaryClicked();
        EXPECT_TRUE(page.UpButton()->isEnabled());
        page.MoveUp();
        EXPECT_EQ(page.PrimaryList()->item(page.PrimaryList()->count() - 1)->text(), "Rank");
        dialog.OkButton()->click();
    });
    auto* rank = dynamic_cast<MxDBColumn*>(data.FindColumn("Rank"));
    EXPECT_EQ(rank->GetSampleLevel(), 2);
    EXPECT_FALSE(rank->GetSampleSeparator());

    // An Id table has no level lists.
    WithTablePage<TfrmTableDisplayFrame>(*f.Table("Species"), [](TKIVPropFrame&, TfrmTableDisplayFrame& page) {
        EXPECT_FALSE(page.PrimaryList()->isEnabled());
        EXPECT_EQ(page.PrimaryList()->count(), 0);
    });
}

TEST(FilePage, InfoAndRebinding)
{
    ProjectFixture f;
    f.NewProject();
    MxDBTable& gear = *f.Table("Gear");
    const QString oldFile = gear.GetFileName();
    const QByteArray oldBytes = ReadAll(oldFile);
    const int fields = gear.GetDataset()->FieldCount();
    WriteText(f.path("big.bds"), QByteArray(1500, 'x'));
    WriteText(f.path("small.bds"), QByteArray(1023, 'x'));

    WithTablePage<TfrmTableFileInfoFrame>(gear, [&](TKIVPropFrame& dialog, TfrmTableFileInfoFrame& page) {
        EXPECT_EQ(page.RecordsLabel()->text(), QString::number(gear.GetDataset()->RecordCount()));
        const struct
        {
            QString file;
            QString size;
            QString records;
        } infos[] = {
            {f.path("big.bds"), "1 KB (1500 bytes)", "<closed>"},
            {f.path("small.bds"), "0 KB (1023 bytes)", "<closed>"},
            {f.path("none.bds"), "<N/A>", "<N/A>"},
        };
        for (const auto& c : infos) {
            page.FileNameEdit()->setText(c.file);
            EXPECT_EQ(page.SizeLabel()->text(), c.size);
            EXPECT_EQ(page.RecordsLabel()->text(), c.records);
        }
        EXPECT_EQ(page.ModifiedLabel()->text(), "<N/A>");

        // Another table's file, and a damaged file, are refused; the table
        // stays on its own.
        const QString speciesFile = f.Table("Species")->GetFileName();
        const struct
        {
            QString file;
            QString message;
        } refused[] = {
            {speciesFile, "The file '" + speciesFile + "' is already used by table 'Species'."},
            {f.path("big.bds"), "Open: Table file is damaged: " + f.path("big.bds")},
            {f.path("nofolder/new.bds"), QString()},
        };
        for (const auto& c : refused) {
            SCOPED_TRACE(c.file.toStdString());
            page.FileNameEdit()->setText(c.file);
            Messages().clearAsked();
            Messages().expect(MsgAnswer::Ok);
            dialog.OkButton()->click();
            ASSERT_EQ(Messages().askedTexts().size(), 1);
            if (!c.message.isEmpty()) {
                EXPECT_EQ(Messages().askedTexts().at(0), c.message);
            }
            EXPECT_EQ(gear.GetFileName(), oldFile);
            EXPECT_TRUE(gear.GetDataset()->Active());
            EXPECT_EQ(gear.GetDataset()->FieldCount(), fields);
        }
        // A new name makes an empty file with the table's fields.
        page.FileNameEdit()->setText(f.path("Gear 2.bds"));
        dialog.OkButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    });
    EXPECT_EQ(gear.GetFileName(), f.path("Gear 2.bds"));
    EXPECT_EQ(gear.GetDataset()->RecordCount(), 0);
    EXPECT_EQ(gear.GetDataset()->FieldCount(), fields);
    EXPECT_EQ(ReadAll(oldFile), oldBytes);
}
