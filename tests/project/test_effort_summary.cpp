// The periods-and-effort summary without windows: its walk (periods, gear
// codes, sums), the marks, the grid's cells and the "perEff" element.
// Every expected value is worked by hand from the fixture's seven records
// (EffortSummaryTestSupport.h) and the summary's rules.

#include <gtest/gtest.h>

#include "core/base/Error.h"
#include "core/nodes/CommandIds.h"
#include "project/DataSourceTable.h"
#include "project/DataSpoolerForPeriodsAndEffort.h"
#include "tests/project/EffortSummaryTestSupport.h"

namespace {

using Sums = std::vector<std::vector<double>>;
using Provider = MxLayoutTablePeriodsAndEffortProvider;

QStringList RowTexts(const Provider& provider, int row)
{
    QStringList texts;
    for (int cell = 0; cell < provider.GetCellCount(row); ++cell)
        texts << provider.GetText(cell, row);
    return texts;
}

QStringList GearCodesOf(const MxPeriodsAndEffortSummary& summary)
{
    QStringList codes;
    for (const MxGearCodeId& code : summary.GetGearCodes())
        codes << code.GearId + ':' + QString::number(code.MeshId);
    return codes;
}

void SetAllVariables(MxPeriodsAndEffortSummary& summary, bool enabled)
{
    for (int i = 0; i < MxGearCodeAccountEntry::kSumCount; ++i)
        summary.SetVariableEnabled(i, enabled);
}

}  // namespace

TEST(EffortSummary, CollectsPeriodsSumsAndMarksPerGearCode)
{
    EffortSummaryFixture e;
    e.summary->Run();
    EXPECT_EQ(GearCodesOf(*e.summary), QStringList({"GN:10", "GN:20"}));
    EXPECT_EQ(e.Ranges(), QStringList({"1 - 4", "5 - 5", "6 - 7"}));
    // Samples break on Date, Station, Gear and Mesh: records 1, 3, 4, 5, 6,
    // 7 start one each, record 2 joins record 1's.  Record 5 is an empty
    // catch: effort only.
    EXPECT_EQ(e.Sums(0), (Sums{{2, 1}, {1, 0}, {1, 1}}));
    EXPECT_EQ(e.Sums(3), (Sums{{4, 1}, {0, 0}, {1, 1}}));
    EXPECT_EQ(e.Sums(4), (Sums{{2, 0}, {0, 0}, {0, 0}}));  // record 2, Length 0
    EXPECT_EQ(e.Sums(5), (Sums{{2, 1}, {0, 0}, {1, 1}}));
    EXPECT_EQ(e.Sums(6), (Sums{{60, 25}, {0, 0}, {15, 12}}));
    // Period 1: GN:20's effort 1 differs from GN:10's 2 (shaded); period
    // 2: GN:20 without effort between periods with it (irregular).
    EXPECT_EQ(e.Marks(), (std::vector<std::vector<int>>{{0, 1}, {0, 2}, {0, 0}}));
    EXPECT_FALSE(e.Period(0).OutOfOrder);
    EXPECT_EQ(e.Period(2).Position, 2);
}

TEST(EffortSummary, MarksFollowTheEffortOfNeighbours)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<double>> efforts;  // per period, per gear
        std::vector<std::vector<int>> marks;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        // Plain and shaded alternate where E changes between neighbours.
        {"one period", {{5, 5, 8, 8, 3}}, {{0, 0, 1, 1, 0}}},
        // A gap between periods with effort, at either side.
        {"gap", {{1}, {0}, {1}}, {{0}, {2}, {0}}},
        {"before the first effort", {{0}, {2}}, {{2}, {0}}},
        // Without effort after the last period with it: not irregular.
        {"after the last effort", {{2}, {0}, {0}}, {{0}, {2}, {0}}},
        // Sums are rounded halves to even: 2.5 and 2 are equal efforts.
        {"rounded", {{2.5, 2, 3.5}}, {{0, 0, 1}}},
        // A missing effort counts as none (and never reaches rounding).
        {"missing", {{1}, {nan}, {1}}, {{0}, {2}, {0}}},
        // No gear had effort before: nothing alternates.
        {"leading zero", {{0, 3, 4}}, {{0, 0, 1}}},
    };
    for (const Case& c : cases) {
        TEffortPeriods periods;
        for (const auto& efforts : c.efforts) {
            periods.push_back(std::make_unique<MxPeriodsAndEffortSummaryPeriod>());
            for (double effort : efforts) {
                MxGearCodeAccountEntry entry;
                entry.Sums[0] = effort;
                entry.Mark = 7;  // marking starts every entry afresh
                periods.back()->Entries.push_back(entry);
            }
        }
        MarkPeriods(periods);
        std::vector<std::vector<int>> marks;
        for (const auto& period : periods) {
            marks.emplace_back();
            for (const auto& entry : period->Entries)
                marks.back().push_back(entry.Mark);
        }
        EXPECT_EQ(marks, c.marks) << c.name;
    }
}

TEST(EffortSummary, GridOfTheDefaultSettings)
{
    EffortSummaryFixture e;
    e.summary->Run();
    const Provider provider(*e.summary);
    ASSERT_EQ(provider.BlockRows(), 6);
    EXPECT_TRUE(provider.HasRow(17));
    EXPECT_FALSE(provider.HasRow(18));
    QStringList header = {"Date", "03.05.2021", "", "", "", "", "#1"};
    EXPECT_EQ(RowTexts(provider, 0), header);
    EXPECT_EQ(RowTexts(provider, 1), QStringList({"Record range:", "1 - 4", "", "", "", ""}));
    QStringList gears(22);
    gears[0] = "Gear";
    gears[1] = "GN";
    gears[2] = "GN";
    EXPECT_EQ(RowTexts(provider, 2), gears);
    QStringList meshes(22);
    meshes[0] = "Mesh";
    meshes[1] = "10";
    meshes[2] = "20";
    meshes[21] = "Total";
    EXPECT_EQ(RowTexts(provider, 3), meshes);
    QStringList efforts(22);
    efforts[0] = "Absolute effort (set)";
    efforts[1] = "2";
    efforts[2] = "1";
    efforts[21] = "3";
    EXPECT_EQ(RowTexts(provider, 4), efforts);
    EXPECT_EQ(RowTexts(provider, 5), QStringList({""}));
    // Period 2: GN:20 irregular shows "?" in red; period 1's shaded GN:20
    // is magenta.
    EXPECT_EQ(provider.GetText(2, 10), "?");
    EXPECT_EQ(provider.GetColor(2, 10), 255);
    EXPECT_EQ(provider.GetColor(2, 4), 0xFF00FF);
    EXPECT_EQ(provider.GetColor(1, 4), clWindow);
    EXPECT_EQ(provider.GetText(6, 12), "#3");

    // Spans, looks and borders of one block.
    struct Look
    {
        int cell, row, colSpan, rowSpan, alignment, borders;
        TColor color;
    };
    const Look looks[] = {
        {0, 0, 1, 1, 0, 2 | 4, 0xC4FFFF},  // the label colour wins in row 0
        {1, 0, 3, 1, 0, 2, 0xEEEEEE},
        {3, 0, 5, 1, 0, 2, 0xEEEEEE},
        {6, 0, 1, 2, 1, 2 | 4, 0xEEEEEE},
        {1, 1, 3, 1, 0, 0, clWindow},
        {5, 1, 5, 1, 0, 4, clWindow},
        {0, 3, 1, 1, 0, 8 | 4, 0xC4FFFF},
        {5, 3, 1, 1, 1, 8, clWindow},
        {21, 4, 1, 1, 1, 4, clWindow},
        {0, 5, 22, 1, 0, 2 | 8, clWindow},
    };
    for (const Look& l : looks) {
        SCOPED_TRACE(testing::Message() << "cell " << l.cell << " row " << l.row);
        EXPECT_EQ(provider.GetColSpan(l.cell, l.row), l.colSpan);
        EXPECT_EQ(provider.GetRowSpan(l.cell, l.row), l.rowSpan);
        EXPECT_EQ(provider.GetAlignment(l.cell, l.row), l.alignment);
        EXPECT_EQ(provider.GetBorders(l.cell, l.row), l.borders);
        EXPECT_EQ(provider.GetColor(l.cell, l.row), l.color);
    }
    // Row 4's gear cells carry their entry, every other cell its period.
    EXPECT_EQ(provider.CellData(2, 10), QPoint(1, 1));
    EXPECT_EQ(provider.CellData(21, 10), QPoint(1, -1));
    EXPECT_EQ(provider.CellData(0, 3), QPoint(0, -1));

    TLayoutTableBlocks blocks = BuildLayoutTableBlocks(provider);
    EXPECT_EQ(blocks.RowCount, 18);
    EXPECT_EQ(blocks.ColCount, 22);
}

TEST(EffortSummary, BlockRowsFollowTheShownSums)
{
    EffortSummaryFixture e;
    SetAllVariables(*e.summary, true);
    e.summary->Run();
    EXPECT_EQ(Provider(*e.summary).BlockRows(), 12);
    EXPECT_EQ(RowTexts(Provider(*e.summary), 9).mid(0, 3),
              QStringList({"# Individuals, Length>0", "2", "1"}));
    EXPECT_EQ(RowTexts(Provider(*e.summary), 10).mid(0, 3), QStringList({"Weight", "60", "25"}));
    SetAllVariables(*e.summary, false);
    EXPECT_EQ(Provider(*e.summary).BlockRows(), 5);
    EXPECT_EQ(e.summary->GetEnabledVariable(0), 255);
    e.summary->SetVariableEnabled(3, true);
    e.summary->SetVariableEnabled(6, true);
    EXPECT_EQ(e.summary->GetEnabledVariable(1), 6);
    // Without a Length column the two Length sums have no caption and no
    // row.
    SetAllVariables(*e.summary, true);
    e.f.Project()->GetProperties()->SetHasLength(false);
    EXPECT_EQ(e.summary->GetVariableCaption(4), "");
    EXPECT_EQ(Provider(*e.summary).BlockRows(), 10);
    e.f.Project()->GetProperties()->SetHasLength(true);

    // 25 gear codes: 27 cells in the gear rows.
    QList<QStringList> gears;
    for (int i = 0; i < 23; ++i)
        gears.append({QStringLiteral("G%1").arg(i), "10"});
    AppendRecords(*e.f.Table("Gear"), {"Gear Id", "Mesh Id"}, gears);
    e.summary->Run();
    ASSERT_EQ(e.summary->GetGearCodes().size(), 25u);
    const Provider wide(*e.summary);
    EXPECT_EQ(wide.GetCellCount(2), 27);
    EXPECT_EQ(wide.GetCellCount(3), 27);
    EXPECT_EQ(wide.GetText(26, 3), "Total");
    EXPECT_EQ(wide.GetCellCount(wide.BlockRows() - 1), 1);
}

TEST(EffortSummary, PeriodsByInterval)
{
    struct Case
    {
        int interval;
        QStringList dates;
        QStringList values;  // group field 0 per period
        QString label;
    };
    const Case cases[] = {
        // 29.12.2008 starts the week of both days: ISO week 1 of 2009 (Python:
        // date(2008, 12, 29).isocalendar()), which a December week reports
        // as 53; the year is the Monday's.
        {EffortInterval::Week, {"31.12.2008", "02.01.2009"}, {"53-2008"}, "Week and year"},
        {EffortInterval::Month, {"03.05.2021", "28.05.2021"}, {"May 2021"}, "Month and year"},
        {EffortInterval::Year, {"03.05.2021", "28.12.2021", "02.01.2022"}, {"2021", "2022"}, "Year"},
        {EffortInterval::Day, {"03.05.2021", "04.05.2021"}, {"03.05.2021", "04.05.2021"}, "Date"},
        // Any other code acts as a day.
        {3, {"03.05.2021", "04.05.2021"}, {"03.05.2021", "04.05.2021"}, "Date"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        EffortSummaryFixture e(false);
        e.AppendDates(c.dates);
        e.summary->SetInterval(c.interval);
        e.summary->Run();
        const Provider provider(*e.summary);
        QStringList values;
        for (int p = 0; p < static_cast<int>(e.summary->GetPeriods().size()); ++p)
            values << provider.GetText(1, p * provider.BlockRows());
        EXPECT_EQ(values, c.values);
        EXPECT_EQ(provider.GetText(0, 0), c.label);
    }
}

TEST(EffortSummary, RecordsGoingBackInTimeStartARedPeriod)
{
    EffortSummaryFixture e(false);
    e.AppendDates({"05.05.2021", "03.05.2021", "04.05.2021"});
    e.summary->Run();
    const Provider provider(*e.summary);
    ASSERT_EQ(e.Ranges(), QStringList({"1 - 1", "2 - 2", "3 - 3"}));
    EXPECT_EQ(provider.GetColor(1, 0), 0xEEEEEE);
    EXPECT_EQ(provider.GetColor(1, provider.BlockRows()), 255);
    // 04.05 is still before 05.05, the period before the last: but not
    // before the last period's first record.
    EXPECT_EQ(provider.GetColor(1, 2 * provider.BlockRows()), 0xEEEEEE);
}

TEST(EffortSummary, GearCodesAreThoseTheQueryCanSelect)
{
    EffortSummaryFixture e(false);
    MxDBTable& gear = *e.f.Table("Gear");
    AppendRecords(gear, {"Gear Id", "Mesh Id"}, {{"ZZA", "10"}, {"gn", "30"}});
    e.AppendDates({"03.05.2021"}, "GN", "10");
    e.AppendDates({"03.05.2021"}, "ZZA", "10");
    e.AppendDates({"03.05.2021"}, "gn", "30");
    auto entry = [](MxValidationQuery& query, const char* caption) {
        IMxDBTable* data = query.GetTable();
        return query.GetWhereEntry(data->FindColumnByCaption(caption)->GetField() - 1);
    };
    struct Case
    {
        const char* name;
        std::function<void(MxValidationQuery&)> set;
        QStringList codes;
        std::vector<double> individuals = {};  // per listed code; unchecked when empty
    };
    const Case cases[] = {
        {"no gear range", [&](MxValidationQuery& q) { entry(q, "Species")->SetMin("5"); },
         {"GN:10", "GN:20", "ZZA:10", "gn:30"}, {1, 0, 1, 1}},
        // An empty bound is no limit: "ZZA" and lower case stay (the system's
        // text order puts "gn" apart from "GN", as the query text does).
        {"from A", [&](MxValidationQuery& q) { entry(q, "Gear")->SetMin("A"); },
         {"GN:10", "GN:20", "ZZA:10", "gn:30"}},
        {"outside GN",
         [&](MxValidationQuery& q) {
             entry(q, "Gear")->SetMin("GN");
             entry(q, "Gear")->SetMax("GN");
             entry(q, "Gear")->SetEq(false);
         },
         {"ZZA:10", "gn:30"}},
        {"mesh 15 and up", [&](MxValidationQuery& q) { entry(q, "Mesh")->SetMin("15"); }, {"GN:20", "gn:30"}},
        {"negated",
         [&](MxValidationQuery& q) {
             entry(q, "Gear")->SetMin("GN");
             entry(q, "Gear")->SetMax("GN");
             q.SetNegate(true);
         },
         {"GN:10", "GN:20", "ZZA:10", "gn:30"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MxValidationQuery* query = MakeQuery(e.f, e.data);
        c.set(*query);
        query->SetQueryText(QString());
        e.summary->SetQuery(query);
        EXPECT_EQ(GearCodesOf(*e.summary), QStringList()) << "listed at the run only";
        e.summary->Run();
        EXPECT_EQ(GearCodesOf(*e.summary), c.codes);
        if (!c.individuals.empty()) {
            EXPECT_EQ(e.Sums(3), (Sums{c.individuals}));
        }
        e.summary->SetQuery(nullptr);
        query->Free();
        e.summary->GearCodes().clear();
    }
    // A text-mode query lists every gear, and each counts its record.
    MxValidationQuery* text = MakeTextQuery(e.f, e.data, "Field('Species') = 5");
    e.summary->SetQuery(text);
    e.summary->Run();
    EXPECT_EQ(GearCodesOf(*e.summary), QStringList({"GN:10", "GN:20", "ZZA:10", "gn:30"}));
    EXPECT_EQ(e.Sums(3), (Sums{{1, 0, 1, 1}}));
    e.summary->SetQuery(nullptr);
    text->Free();
}

TEST(EffortSummary, AMissingEffortStopsTheWalkKeepingThePeriodsSoFar)
{
    EffortSummaryFixture e;
    auto* source = dynamic_cast<MxDataSourceTable*>(e.data);
    // Division by 0 is no value: record 5 (its Relative effort empty) has
    // no effort.
    source->SetEffortExpression(0, "1 / Field('Relative effort')");
    KIVBinaryDataSet& ds = *e.data->GetDataset();
    const int relative = e.data->FindColumnByCaption("Relative effort")->GetField();
    for (int recNo : {1, 2, 3, 4, 6, 7}) {
        ds.SetRecNo(recNo);
        ds.Edit();
        ds.SetFieldText(relative, "1");
        ds.Post();
    }
    Messages().expect(MsgAnswer::Ok);
    e.summary->Run();
    EXPECT_EQ(Messages().askedTexts(),
              QStringList({"The walk stopped at record 5: its sample has no effort value."}));
    ASSERT_EQ(e.Ranges(), QStringList({"1 - 4", "5 - 5"}));
    const Provider provider(*e.summary);
    EXPECT_EQ(provider.GetText(1, 10), "?");   // GN:10's missing effort
    EXPECT_EQ(provider.GetText(21, 10), "?");  // and the period's total
    // The missing effort counts as none: both gears of period 2 lack the
    // effort they had in period 1.
    EXPECT_EQ(e.Marks(), (std::vector<std::vector<int>>{{0, 1}, {2, 2}}));
}

TEST(EffortSummary, InsertGearFillsAGapWithAnEmptyCatch)
{
    EffortSummaryFixture e;
    e.summary->Run();
    e.summary->InsertGear(1, 1);
    KIVBinaryDataSet& ds = *e.data->GetDataset();
    ASSERT_EQ(ds.RecordCount(), 8);
    EXPECT_EQ(ds.RecNo(), 6);
    EXPECT_EQ(ColumnTexts(*e.data, "Date").at(5), "04.05.2021");
    EXPECT_EQ(ColumnTexts(*e.data, "Gear").at(5), "GN");
    EXPECT_EQ(ColumnTexts(*e.data, "Mesh").at(5), "20");
    EXPECT_EQ(ColumnTexts(*e.data, "Species").at(5), "0");
    EXPECT_EQ(ColumnTexts(*e.data, "Number").at(5), "0");
    EXPECT_EQ(e.Ranges(), QStringList({"1 - 4", "5 - 6", "7 - 8"}));
    EXPECT_EQ(e.Sums(0), (Sums{{2, 1}, {1, 1}, {1, 1}}));
    EXPECT_EQ(e.Marks(), (std::vector<std::vector<int>>{{0, 1}, {0, 0}, {0, 0}}));
    // A new run finds the same.
    e.summary->Run();
    EXPECT_EQ(e.Ranges(), QStringList({"1 - 4", "5 - 6", "7 - 8"}));
    EXPECT_EQ(e.Sums(0), (Sums{{2, 1}, {1, 1}, {1, 1}}));
}

TEST(EffortSummary, NodeAndItsElement)
{
    EffortSummaryFixture e(false);
    MxPeriodsAndEffortSummary& s = *e.summary;
    EXPECT_EQ(s.GetCaption(), "Effort summary");
    EXPECT_EQ(s.GetImageIndex(), 25);
    EXPECT_EQ(s.GetIconResName(), "AnalysisIcon");
    EXPECT_EQ(s.GetHelpContext(), 7000);
    EXPECT_EQ(s.GetGroupFieldsMask(), 4u);
    EXPECT_EQ(s.GetGroupFieldCount(), 1);
    EXPECT_EQ(s.GetGroupField(0)->GetCaption(), "Date");
    EXPECT_EQ(s.GetGroupField(1), nullptr);
    EXPECT_EQ(s.GetDBManager(), e.f.Db());
    QStringList pages;
    for (int i = 0; i < s.GetFrameCount(); ++i)
        pages << s.GetFrameCaption(i);
    EXPECT_EQ(pages, QStringList({"General", "Query", "Display"}));
    MxValidationQuery* query = MakeQuery(e.f, e.data);
    s.SetQuery(query);
    EXPECT_EQ(s.GetImageIndex(), 26);
    // The database's notices reach the summary: renaming, then deleting.
    query->SetCaption("Big");
    e.f.Db()->QueryRenamed(query);
    EXPECT_EQ(s.QueryName(), "Big");
    query->Free();
    EXPECT_EQ(s.QueryName(), "");

    // Written after "QryMng", read back with its settings.
    s.SetGroupFieldsMask(4 | 8);
    s.SetVariableEnabled(6, true);
    s.SetInterval(EffortInterval::Month);
    ASSERT_TRUE(e.f.session->SaveProjectFile());
    XmlDocument document = XmlDocument::parseFile(e.f.path("Lake.mx2"));
    const XmlElement& db = *document.root()->firstChild("Project")->firstChild("DBManager");
    const XmlElement& written = *db.child(db.childCount() - 1);
    EXPECT_EQ(written.tag(), "perEff");
    EXPECT_EQ(db.child(db.childCount() - 2)->tag(), "QryMng");
    EXPECT_EQ(written.attribute("Fields"), "12");
    EXPECT_EQ(written.attribute("Variables"), "65");
    EXPECT_EQ(written.attribute("Interval"), "8");
    MxPeriodsAndEffortSummary& read = *e.f.Reopen(e.f.path("Lake.mx2"))->Database()->EffortSummary();
    EXPECT_EQ(read.GetGroupFieldsMask(), 12u);
    EXPECT_EQ(read.GetEnabledVariable(1), 6);
    EXPECT_EQ(read.GetInterval(), 8);
}

TEST(EffortSummary, ElementReading)
{
    struct Case
    {
        const char* name;
        std::function<void(XmlElement&)> edit;
        quint32 fields, variables;
        int interval;
    };
    const Case cases[] = {
        {"bare", [](XmlElement& db) { db.appendChild("perEff"); }, 0, 0, 0},
        // A project without one makes a new summary.
        {"missing", [](XmlElement&) {}, 4, 1, 0},
        {"set",
         [](XmlElement& db) {
             XmlElement& effort = db.appendChild("perEff");
             effort.setAttribute("Fields", "36");
             effort.setAttribute("Interval", "7");
         },
         36, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EffortSummaryFixture e(false);
        e.f.session->ReleaseProject();
        EditProjectFile(e.f.path("Lake.mx2"), [&](XmlElement& root) {
            XmlElement& db = *root.firstChild("Project")->firstChild("DBManager");
            db.removeChild(db.firstChild("perEff"));
            c.edit(db);
        });
        e.f.session->LoadFile(e.f.path("Lake.mx2"));
        MxPeriodsAndEffortSummary& s = *e.f.Db()->EffortSummary();
        EXPECT_EQ(s.GetGroupFieldsMask(), c.fields);
        EXPECT_EQ(s.Variables(), c.variables);
        EXPECT_EQ(s.GetInterval(), c.interval);
    }
    // An attribute that is no integer ends the reading with its error.
    EffortSummaryFixture e(false);
    e.f.session->ReleaseProject();
    EditProjectFile(e.f.path("Lake.mx2"), [](XmlElement& root) {
        root.firstChild("Project")->firstChild("DBManager")->firstChild("perEff")->setAttribute("Fields", "4x");
    });
    EXPECT_THROW(e.f.session->LoadFile(e.f.path("Lake.mx2")), EConvertError);
    EXPECT_FALSE(e.f.session->IsOpen());
}

TEST(EffortSummary, GoldenNewProjectOpensAndSavesUnchanged)
{
    // The model's file alone, whatever views earlier tests installed.
    MxDBTable::SetViewFactory({});
    ProjectFixture f;
    f.NewProject();
    f.session->ReleaseProject();
    QByteArray golden = ReadAll(QStringLiteral(MORVEX_TEST_DATA_DIR "/project/new_project.mx2"));
    golden.replace("$DIR", QDir(f.dir.path()).absolutePath().toUtf8());
    QFile file(f.path("Lake.mx2"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(golden);
    file.close();
    f.session->LoadFile(f.path("Lake.mx2"));
    ASSERT_TRUE(f.session->SaveProjectFile());
    EXPECT_EQ(ReadAll(f.path("Lake.mx2")), golden);
}
