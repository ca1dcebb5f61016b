/*
 * Checks that the table model and the grid widget show one binary data set faithfully and write
 * edits back to it. A fixture creates a five-record table file with a validator attached. The
 * tests then read cells and shading roles through the model, edit through it, and move and paint
 * the grid. Model rows and columns count from 0 while record and field numbers count from 1, so
 * row 1, column 1 is field 2 of record 2. The last test resizes the table file itself to reach a
 * record count the grid will not lay out.
 */
#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <unistd.h>

#include "core/store/KIVDataSetModel.h"
#include "core/ui/KIVDBGrid.h"
#include "tests/core/TableFileFixture.h"
#include "tests/support/ScriptedMessageService.h"

namespace {

// Marks the records whose field 2 is even, whatever the class name suggests. The value is read
// from the data set's current record, so ds must point to an open data set before a mark is asked
// for.
class OddMarks : public IDatasetValidator
{
public:
    bool IsRecordMarked() override { return ds->GetValue(2).toInt() % 2 == 0; }
    void DatasetOpened() override {}
    KIVBinaryDataSet* ds = nullptr;
};

class GridTest : public TableFileTest
{
protected:
    void SetUp() override
    {
        ds = std::make_unique<KIVBinaryDataSet>(nullptr, &validator, false);
        // The data set takes the validator in its constructor, so the pointer back can only be set
        // afterwards.
        validator.ds = ds.get();
        ds->FileName = path();
        ds->AddFieldDef("K", ftString, 5);
        ds->AddFieldDef("N", ftInteger);
        ds->CreateTable();
        const char* keys[] = {"A", "A", "B", "B", "C"};
        for (int i = 0; i < 5; ++i)
            AppendRecord(*ds, {keys[i], i});
    }

    // Declared before ds so that it is destroyed after it: the data set keeps a pointer to this
    // validator.
    OddMarks validator;
    std::unique_ptr<KIVBinaryDataSet> ds;
};


TEST_F(GridTest, ModelRolesFollowGroupsAndMarks)
{
    KIVDataSetModel model(ds.get());
    ASSERT_EQ(model.rowCount(), 5);
    ASSERT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "K");
    EXPECT_EQ(model.data(model.index(3, 0)).toString(), "B");
    EXPECT_EQ(model.data(model.index(4, 1)).toString(), "4");

    ds->SetGroupDef(1u << 1, 2);  // field 1
    std::vector<int> changed;
    std::vector<bool> odd, marked;
    for (int row = 0; row < 5; ++row) {
        changed.push_back(model.data(model.index(row, 0), KIVDataSetModel::ChangedGroupFieldRole).toInt());
        odd.push_back(model.data(model.index(row, 0), KIVDataSetModel::OddGroupRole).toBool());
        marked.push_back(model.data(model.index(row, 0), KIVDataSetModel::MarkedRole).toBool());
    }
    // -2 stands for the first record, -1 for no change, otherwise the number of the field that
    // changed: K goes from A to B at row 2 and from B to C at row 4.
    EXPECT_EQ(changed, (std::vector<int>{-2, -1, 1, -1, 1}));
    // The shading starts as true and flips at each key change, here at rows 2 and 4.
    EXPECT_EQ(odd, (std::vector<bool>{true, true, false, false, true}));
    EXPECT_EQ(marked, (std::vector<bool>{true, false, true, false, true}));
}

TEST_F(GridTest, EditingThroughTheModel)
{
    KIVDataSetModel model(ds.get());
    EXPECT_TRUE(model.setData(model.index(1, 1), "42"));
    ds->SetRecNo(2);
    EXPECT_EQ(ds->GetValue(2).toInt(), 42);
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), "42");

    // A value that is no integer: an error box, the record unchanged.
    Messages().expect(MsgAnswer::Ok);
    EXPECT_FALSE(model.setData(model.index(1, 1), "abc"));
    ASSERT_EQ(Messages().asked().size(), 1);
    EXPECT_EQ(Messages().asked().front().kind, MsgKind::Error);
    EXPECT_EQ(ds->GetValue(2).toInt(), 42);
    EXPECT_EQ(ds->DataSetState(), TBinaryDataSet::State::Browse);

    // A new record shows as a new row.
    AppendRecord(*ds, {"D", 9});
    EXPECT_EQ(model.rowCount(), 6);
}

TEST_F(GridTest, GridKeysAndPainting)
{
    KIVDBGrid empty;
    empty.resize(300, 200);
    empty.grab();
    EXPECT_EQ(empty.PaintedRecNo(), -1);

    KIVDBGrid grid;
    grid.resize(400, 300);
    grid.SetDataset(ds.get());
    grid.show();
    ds->SetRecNo(3);
    // grab renders the widget at once, so the painted record can be checked without running an
    // event loop.
    grid.grab();
    EXPECT_EQ(grid.PaintedRecNo(), 3);
    EXPECT_GT(ds->GetBufferCount(), 1);
    EXPECT_FALSE(grid.CellRect(1, 2).isEmpty());

    grid.setCurrentIndex(grid.model()->index(4, 0));
    EXPECT_EQ(ds->RecNo(), 5);
    QKeyEvent ctrlDelete(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
    QApplication::sendEvent(&grid, &ctrlDelete);
    // The grid consumes Ctrl+Delete, yet all five records remain.
    EXPECT_TRUE(ctrlDelete.isAccepted());
    EXPECT_EQ(ds->RecordCount(), 5);
    EXPECT_EQ(ds->CurrentStatus(), 0);
}

TEST_F(GridTest, MoreRecordsThanAGridLaysOutShowNoRowAndSaySo)
{
    // 2^31 - 1 records (a sparse file that takes no room, the count in its
    // size): the grid opens at the size a window starts with, paints and
    // goes again without laying out a row; a box names the count, and the
    // table is left as it is.
    const qint64 records = (qint64(1) << 31) - 1;
    const qint64 offset0 = ds->Layout().offset0;
    const qint64 recordSize = ds->Layout().recordSize;
    const qint64 size = offset0 + records * recordSize;
    // Closed around the change of size, so that Open works out the record count from the new file
    // length.
    ds->Close();
    ASSERT_EQ(::truncate(qPrintable(path()), size), 0);
    ds->Open();
    ASSERT_EQ(ds->RecordCount(), records);
    Messages().expect(MsgAnswer::Ok);
    {
        // The inner block destroys the grid before the messages are counted, so a second box shown
        // while it closes would also fail the test.
        KIVDBGrid grid;
        grid.resize(400, 250);
        grid.SetDataset(ds.get());
        grid.show();
        grid.grab();
        EXPECT_EQ(grid.model()->rowCount(), 0);
        EXPECT_EQ(grid.DatasetModel()->TooManyRows(), true);
    }
    ASSERT_EQ(Messages().asked().size(), 1);
    EXPECT_EQ(Messages().asked().front().kind, MsgKind::Information);
    EXPECT_TRUE(Messages().asked().front().text.contains(QString::number(records)));
    EXPECT_EQ(ds->RecordCount(), records);
    EXPECT_EQ(QFileInfo(path()).size(), size);

    // Back to a table a grid lays out: its rows come back.
    ds->Close();
    // Cutting the file after five records keeps the bytes of the original ones, since growing it
    // only added to the end.
    ASSERT_EQ(::truncate(qPrintable(path()), offset0 + 5 * recordSize), 0);
    ds->Open();
    KIVDataSetModel model(ds.get());
    EXPECT_FALSE(model.TooManyRows());
    EXPECT_EQ(model.rowCount(), 5);
}

}  // namespace
