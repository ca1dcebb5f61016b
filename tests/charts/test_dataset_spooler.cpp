// External data sets: tab-separated files read into the cells of an
// "External dataset" variable.  Expected values are worked from the file
// contents by hand; day numbers from Python's date.toordinal() - 1.
#include <cmath>
#include <memory>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "charts/table/DatasetSpooler.h"
#include "charts/table/GroupTable.h"
#include "core/base/Error.h"
#include "core/base/MissingValue.h"
#include "core/base/LocaleSettings.h"
#include "core/base/StatusDisplay.h"
#include "tests/charts/FakeAnalysis.h"

namespace {

// Keeps the status texts in the order they arrive, so a test can compare the whole sequence and
// not just the last text. ProcessEvents does nothing, so a load runs here without an event loop.
class StatusSink : public IStatusDisplay
{
public:
    void SetStatusText(const QString& text) override { texts << text; }
    void ProcessEvents() override {}
    QStringList texts;
};

// The report variable links itself to the table's identifier, as the
// analyses' report variables do.
class ExternalVariable : public IMxReportVariable, public IMxVarLink
{
public:
    // m_data receives a reference to this object and is declared last, so the axis, the path and
    // the id are already built when it is constructed. The axis is borrowed and must outlive the
    // variable.
    ExternalVariable(IMxAxisInfo* axis, const QString& path) : m_axis(axis), m_path(path), m_data(*this)
    {
        m_id = VarOf(vkExternal, msSum);
        // The id carries this object's address, and copies of the id carry it too. Copies left in
        // a variable list must not be used once this object is gone.
        m_id.Link = this;
    }
    MxVarId GetVarId() const override { return m_id; }
    QString GetLabel() const override { return m_path; }
    IMxAxisInfo* GetAxis() const override { return m_axis; }
    IMxExternalDataSet* ExternalDataSet() override { return &m_data; }

private:
    IMxAxisInfo* m_axis;
    QString m_path;
    MxVarId m_id;
    MxExternalDataSet m_data;
};

MxVarId DayOfYearSum(int calcBy) { return VarOf(vkDayOfYear, msSum, calcBy); }
MxVarId YearMin(int calcBy) { return VarOf(vkYear, msMin, calcBy); }
MxVarId YearMax(int calcBy) { return VarOf(vkYear, msMax, calcBy); }

// A test sets up the axes, calls Variable, then loads, then reads cells. In CellValue the first
// argument is the axis that holds the variable, the next two are the column and row, and -1 in
// their place reads a total.
class DatasetSpooler : public testing::Test
{
protected:
    // A file of the test folder with the given text; answers its path.
    QString File(const QByteArray& text)
    {
        // The counter gives each call its own name, data1.txt and then data2.txt, so a second file
        // in one test does not overwrite the first.
        const QString path = m_dir.filePath(QStringLiteral("data%1.txt").arg(++m_files));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The text may still be buffered here. The local QFile closes when the function returns,
        // which writes it out before a caller opens the path.
        file.write(text);
        return path;
    }

    // The external variable on an analysis axis, listed on the table's
    // axis with the other variables given.
    ExternalVariable& Variable(int axis, const QByteArray& text, std::initializer_list<MxVarId> others = {})
    {
        // Replacing the pointer destroys the previous variable, so a reference returned by an
        // earlier call dies here. Tests that call this twice clear the axis's variable list first,
        // because its old entry links to the destroyed object.
        m_variable = std::make_unique<ExternalVariable>(&analysis.axes[axis], File(text));
        analysis.variables[axis].push_back(MxVarIdObj{m_variable->GetVarId()});
        for (const MxVarId& v : others)
            analysis.variables[axis].push_back(MxVarIdObj{v});
        // The reset follows the change to the variable list. Tests that add groups or cells by
        // hand do so after this call.
        table.Reset();
        return *m_variable;
    }

    void Load(bool addDateSums = true)
    {
        // Each load gets a new spooler. Its constructor already raises when the file is missing,
        // so Spool is not reached in that case.
        MxDatasetSpooler spooler(table, *m_variable, addDateSums);
        spooler.Spool(-1, -1);
    }

    // Lists the keys in index order, so comparing the result checks the order of the groups as
    // well as their names.
    QStringList Keys(int axis) const
    {
        QStringList keys;
        for (int i = 0; i < table.Axis(axis).Count(); ++i)
            keys << table.Axis(axis).Key(i);
        return keys;
    }

    // Dereferences the current variable, so Variable must have run first.
    MxVarId Id() const { return m_variable->GetVarId(); }

    // Declared before the table, which takes its address on the next line and is destroyed before
    // it.
    FakeAnalysis analysis;
    MxGroupTable table{&analysis};

private:
    QTemporaryDir m_dir;
    int m_files = 0;
    std::unique_ptr<ExternalVariable> m_variable;
};

// The header names the columns and the first field of each line names the row. Row B is added
// before its fields are read, and what was stored before "abc" raises stays in the table.
TEST_F(DatasetSpooler, MatrixFillsCellsUntilAFieldIsNoNumber)
{
    Variable(2, "x\tG1\tG2\nA\t5\t7\nB\t\tabc\n");
    try {
        Load();
        FAIL() << "a text field in a matrix ends the load";
    } catch (const MxException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Invalid format: abc\r\nCheck format settings"));
    }
    ASSERT_EQ(Keys(1), (QStringList{"G1", "G2"}));
    ASSERT_EQ(Keys(0), (QStringList{"A", "B"}));
    EXPECT_EQ(table.CellValue(2, 0, 0, 0, Id()), 5);
    EXPECT_EQ(table.CellValue(2, 1, 0, 0, Id()), 7);
    // The empty field under G1 reads as NaN and does not raise, unlike the text field after it.
    EXPECT_TRUE(std::isnan(table.CellValue(2, 0, 1, 0, Id())));
}

// Both lines hit the same cell: 5 is overwritten by 3, while the total adds them to 8. The total
// therefore cannot be worked out again from the cells.
TEST_F(DatasetSpooler, VectorKeepsTheLastValueAndSumsTheTotal)
{
    Variable(0, "h\tv\nG1\t5\nG1\t3\n");
    Load();
    ASSERT_EQ(Keys(1), QStringList{"G1"});
    EXPECT_EQ(table.CellValue(0, 0, -1, 0, Id()), 3);
    EXPECT_EQ(table.CellValue(0, -1, -1, 0, Id()), 8);
}

// Columns are sorted with numbers compared as numbers: a plain text comparison would put "Net 10"
// before "Net 9". Rows keep the order of the file, so index 1 is "Net 10" as a column but "Net 9"
// as a row.
TEST_F(DatasetSpooler, NewKeysAddColumnsInOrderAndRowsInFileOrder)
{
    const QByteArray text = "h\tv\nNet 10\t1\nNet 9\t2\n";
    Variable(0, text);
    Load();
    EXPECT_EQ(Keys(1), (QStringList{"Net 9", "Net 10"}));
    EXPECT_EQ(table.CellValue(0, 1, -1, 0, Id()), 1);

    analysis.variables[0].clear();
    Variable(1, text);
    Load();
    EXPECT_EQ(Keys(0), (QStringList{"Net 10", "Net 9"}));
    EXPECT_EQ(table.CellValue(1, -1, 1, 0, Id()), 2);
}

// The data line starts with a tab, so its key is empty. No column is added and the 4 goes straight
// to the total.
TEST_F(DatasetSpooler, AnEmptyKeyWritesTheTotal)
{
    Variable(0, "h\tv\n\t4\n");
    Load();
    EXPECT_TRUE(Keys(1).isEmpty());
    EXPECT_EQ(table.CellValue(0, -1, -1, 0, Id()), 4);
}

// In a key and value file a text field becomes NaN and the load goes on, whereas in a matrix it
// raises.
TEST_F(DatasetSpooler, NonNumericVectorFieldsReadNaN)
{
    Variable(0, "h\tv\nG1\tn/a\n");
    Load();
    EXPECT_TRUE(std::isnan(table.CellValue(0, 0, -1, 0, Id())));
}

TEST_F(DatasetSpooler, MonthNamesReachTheMonthGroupsOfAMonthlyDateAxis)
{
    analysis.axes[1].groupField = dfDate;
    analysis.axes[1].timeInterval = 5;
    Variable(0, "h\tv\nJan\t3\nFeb\t4\nJanuary\t6\n");
    // The groups "1" and "2" exist before the load, so "Jan" and "Feb" must find them and not add
    // columns of their own. "January" is added as a third.
    table.GroupIndex(1, QStringLiteral("1"), true, true, true);
    table.GroupIndex(1, QStringLiteral("2"), true, true, true);
    Load();
    // A text that is no short month name stays as it is.
    EXPECT_EQ(Keys(1), (QStringList{"1", "2", "January"}));
    EXPECT_EQ(table.CellValue(0, 0, -1, 0, Id()), 3);
    EXPECT_EQ(table.CellValue(0, 1, -1, 0, Id()), 4);
}

TEST_F(DatasetSpooler, DatesBecomeDayNumbersAndAddTheDateSums)
{
    ScopedLocaleSettings british(QStringLiteral("en_GB"));
    // The dates in the file are read by this format. Checking it first tells a different locale
    // setup apart from a failure of the load.
    ASSERT_EQ(LocaleSettings::current().shortDateFormat, QStringLiteral("dd/MM/yyyy"));
    analysis.axes[0].groupField = dfDate;
    // The date sums are added only when the axis accepts no groups; AcceptedGroupsGetNoDateSums
    // leaves this line out and reads 0.
    analysis.axes[0].acceptsGroups = false;
    // B: the rows axis groups by a sample-level field, so samples (5).
    Variable(1, "h\tv\n15/03/2007\t5\nno date\t1\n",
             {DayOfYearSum(cbSamples), YearMin(cbSamples), YearMax(cbSamples)});
    Load();
    // date(2007, 3, 15).toordinal() - 1 = 732749; 31 + 28 + 15 = day 74.
    ASSERT_EQ(Keys(0), (QStringList{"732749", "no date"}));
    EXPECT_EQ(table.CellValue(1, -1, 0, 0, Id()), 5);
    EXPECT_EQ(table.CellValue(1, -1, 0, 0, DayOfYearSum(cbSamples)), 74);
    // The count goes up by one for the dated line, whatever its value. The day sum is likewise 74
    // and not 5 times 74.
    EXPECT_EQ(table.CellValue(1, -1, 0, 0, VarOf(CalcByVarKind(cbSamples), msSum)), 1);
    EXPECT_EQ(table.CellValue(1, -1, 0, 0, YearMin(cbSamples)), 2007);
    EXPECT_EQ(table.CellValue(1, -1, 0, 0, YearMax(cbSamples)), 2007);
    // A key that is no date counts no date sums.
    EXPECT_EQ(table.CellValue(1, -1, 1, 0, VarOf(CalcByVarKind(cbSamples), msSum)), 0);
}

TEST_F(DatasetSpooler, AcceptedGroupsGetNoDateSums)
{
    ScopedLocaleSettings british(QStringLiteral("en_GB"));
    analysis.axes[0].groupField = dfDate;
    Variable(1, "h\tv\n15/03/2007\t5\n", {DayOfYearSum(cbSamples)});
    Load();
    EXPECT_EQ(table.CellValue(1, -1, 0, 0, Id()), 5);
    EXPECT_EQ(table.CellValue(1, -1, 0, 0, DayOfYearSum(cbSamples)), 0);
}

// The same text "1,5" is a number only while the German locale is in force. The inner block ends
// that locale before the second load.
TEST_F(DatasetSpooler, NumbersUseTheLocaleDecimalSeparator)
{
    {
        ScopedLocaleSettings german(QStringLiteral("de_DE"));
        Variable(0, "h\tv\nG1\t1,5\n");
        Load();
        EXPECT_EQ(table.CellValue(0, 0, -1, 0, Id()), 1.5);
    }
    analysis.variables[0].clear();
    Variable(0, "h\tv\nG1\t1,5\n");
    Load();
    EXPECT_TRUE(std::isnan(table.CellValue(0, 0, -1, 0, Id())));
}

TEST_F(DatasetSpooler, AMissingFileRaisesAndChangesNothing)
{
    ExternalVariable& variable = Variable(0, "h\tv\nG1\t5\n");
    table.GroupIndex(1, QStringLiteral("G1"), true, true, true);
    // Differs from the 5 in the variable's own file, which is not loaded in this test, so a 9 at
    // the end shows that the failed construction left the cell alone.
    table.SetCellValue(0, 0, -1, 0, Id(), 9);
    ExternalVariable missing(&analysis.axes[0], QDir::temp().filePath(QStringLiteral("no such file.txt")));
    EXPECT_THROW(MxDatasetSpooler(table, missing), MxException);
    EXPECT_EQ(table.CellValue(0, 0, -1, 0, variable.GetVarId()), 9);
}

TEST_F(DatasetSpooler, StatusTextsFrameTheLoad)
{
    StatusSink status;
    analysis.status = &status;
    ExternalVariable& variable = Variable(0, "h\tv\nG1\t5\n");
    // Goes through the data set and not through Load, because the two status texts are expected
    // from this path.
    variable.ExternalDataSet()->LoadExternalData(table);
    EXPECT_EQ(status.texts,
              (QStringList{" Loading external data...", " Calculating variables..."}));
    EXPECT_EQ(table.CellValue(0, 0, -1, 0, Id()), 5);
}

// The table loads the file at every calculation; values and totals come
// out the same, and the date sums hold one file's contribution per fill.
TEST_F(DatasetSpooler, RepeatedLoadsOfOneFillAddTheDateSumsOnce)
{
    ScopedLocaleSettings british(QStringLiteral("en_GB"));
    analysis.axes[0].groupField = dfDate;
    analysis.axes[0].acceptsGroups = false;
    Variable(1, "h\tv\n15/03/2007\t5\n16/03/2007\t2\n",
             {DayOfYearSum(cbSamples), YearMin(cbSamples), YearMax(cbSamples)});
    const MxVarId count = VarOf(CalcByVarKind(cbSamples), msSum);

    auto fill = [&] {
        // Only the first date is grouped by hand; 732750 has to come from the file, which
        // CalculateVariables loads.
        table.GroupIndex(0, QStringLiteral("732749"), true, true, false);  // the walk's group
        table.CalculateVariables(false);
    };
    // The keys come first, then the values from row -1 on, so the total precedes the rows: 7, then
    // 5 and 2.
    auto snapshot = [&] {
        QStringList cells = Keys(0);
        for (int r = -1; r < table.NumberOfGroups(0); ++r)
            cells << QString::number(table.CellValue(1, -1, r, 0, Id()));
        return cells;
    };
    auto expectOneFilesDateSums = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(table.CellValue(1, -1, 0, 0, DayOfYearSum(cbSamples)), 74);
        EXPECT_EQ(table.CellValue(1, -1, 1, 0, DayOfYearSum(cbSamples)), 75);
        EXPECT_EQ(table.CellValue(1, -1, -1, 0, DayOfYearSum(cbSamples)), 74 + 75);
        EXPECT_EQ(table.CellValue(1, -1, 0, 0, count), 1);
        EXPECT_EQ(table.CellValue(1, -1, -1, 0, count), 2);
        EXPECT_EQ(table.CellValue(1, -1, 0, 0, YearMin(cbSamples)), 2007);
        EXPECT_EQ(table.CellValue(1, -1, 0, 0, YearMax(cbSamples)), 2007);
    };

    fill();
    const QStringList once = snapshot();
    EXPECT_EQ(once, (QStringList{"732749", "732750", "7", "5", "2"}));
    expectOneFilesDateSums("one load");

    table.SortGroups();
    EXPECT_EQ(snapshot(), once);
    expectOneFilesDateSums("after sorting");

    // This loads the file again within the same fill. Adding the date sums a second time would
    // give 148 and a count of 2 in the first row.
    table.CalculateVariables(true);
    EXPECT_EQ(snapshot(), once);
    expectOneFilesDateSums("after a recalculation");

    // A reset starts a new fill, so the date sums must be added again, once, and not be skipped as
    // already done.
    table.Reset();
    fill();
    EXPECT_EQ(snapshot(), once);
    expectOneFilesDateSums("in a new fill");
}

}  // namespace
