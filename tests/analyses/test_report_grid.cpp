#include <cmath>

#include <gtest/gtest.h>

#include "core/base/LocaleSettings.h"
#include "core/text/DateTime.h"
#include "tests/analyses/ReportGridFakes.h"

// The report table's blocks from a fake results table.  Expected layouts
// are worked by hand from the geometry rules (NP = Pc + 1, NC = Cc + 1 or
// 0, CPP = NC + VC, DR = NR * max(1, VP), ...).

namespace {

const MxReportBlock* At(const MxReportGrid& grid, int col, int row)
{
    for (const MxReportBlock& b : grid.Blocks)
        if (b.Col == col && b.Row == row)
            return &b;
    return nullptr;
}

QString TextAt(const MxReportGrid& grid, int col, int row)
{
    const MxReportBlock* b = At(grid, col, row);
    return b ? b->Text : QStringLiteral("<none>");
}

TEST(ReportGrid, Geometry)
{
    struct Case { int pc, cc, rc, vp, vc, vr, rows, cols, fc, fr; };
    const Case cases[] = {
        {2, 3, 4, 1, 2, 1, 8, 19, 1, 2},  // pages with every kind of variable
        {0, 2, 2, 1, 0, 0, 4, 4, 1, 1},   // no pages: one header row, the total page only
        {0, 2, 1, 2, 1, 0, 5, 6, 2, 1},   // two pages variables: two fixed columns
        {0, 0, 2, 1, 1, 0, 4, 2, 1, 1},   // no column classes: only the variable column
        {0, 0, 0, 0, 0, 0, 2, 2, 1, 1},   // nothing at all: one row and column more
    };
    for (const Case& c : cases) {
        const MxReportGeometry g = ReportGeometry(c.pc, c.cc, c.rc, c.vp, c.vc, c.vr);
        EXPECT_EQ(g.RowCount, c.rows) << c.pc << c.cc << c.rc << c.vp << c.vc << c.vr;
        EXPECT_EQ(g.ColCount, c.cols) << c.pc << c.cc << c.rc << c.vp << c.vc << c.vr;
        EXPECT_EQ(g.FC, c.fc);
        EXPECT_EQ(g.FR, c.fr);
    }

    FakeReportSource source;
    source.labels[2] = {QStringLiteral("March"), QStringLiteral("April")};
    source.labels[1] = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    source.labels[0] = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                        QStringLiteral("4")};
    source.Add(2, TestVarId(vkIndividuals, msSum), QStringLiteral("No"));
    source.Add(1, TestVarId(vkWeight, msSum), QStringLiteral("Weight"));
    source.Add(1, TestVarId(vkLength, msMean), QStringLiteral("Length"));
    source.Add(0, TestVarId(vkAbsoluteEffort, msSum), QStringLiteral("# set"));
    const MxReportGrid grid = BuildReportGrid(source);
    const MxReportBlock* page1 = At(grid, 7, 0);
    ASSERT_TRUE(page1);
    EXPECT_EQ(page1->Text, QStringLiteral("April"));
    EXPECT_EQ(page1->ColSpan, 6);
    EXPECT_EQ(page1->Alignment, 2);
    EXPECT_EQ(TextAt(grid, 13, 0), QStringLiteral("Total"));
}

// Rows Mesh, columns Species, the pages variable No with conditional format
// and mark new: the report window's worked table.
FakeReportSource MeshBySpecies()
{
    FakeReportSource source;
    source.headers[0] = QStringLiteral("Mesh");
    source.labels[0] = {QStringLiteral("50 mm"), QStringLiteral("60 mm")};
    source.labels[1] = {QStringLiteral("Alpha alpha"), QStringLiteral("Beta beta")};
    source.recordLevel[1] = true;
    FakeGridVariable& no = source.Add(2, TestVarId(vkIndividuals, msSum), QStringLiteral("No"));
    no.layout.ConditionalFormat = true;
    no.layout.MarkNew = true;
    no.layout.ConditionalColor = 65280;
    // No by [row][column], the totals last.
    source.cell = [](int axis, int col, int row, int page, const MxVarId&) {
        static const double no[3][3] = {{3, 3, 6}, {5, 8, 13}, {8, 11, 19}};
        EXPECT_EQ(axis, 2);
        EXPECT_EQ(page, -1);
        return no[row < 0 ? 2 : row][col < 0 ? 2 : col];
    };
    return source;
}

TEST(ReportGrid, TextsInGridOrderAndMarkNewDecidedOnce)
{
    FakeReportSource source = MeshBySpecies();
    const MxReportGrid grid = BuildReportGrid(source);
    EXPECT_EQ(grid.Geometry.RowCount, 4);
    EXPECT_EQ(grid.Geometry.ColCount, 4);
    const char* expected[4][4] = {
        {"Mesh", "Alpha alpha", "Beta beta", "Total"},
        {"50 mm", "3", "3", "6"},
        {"60 mm", "5", "8", "13"},
        {"Total", "8", "11", "19"},
    };
    ASSERT_EQ(grid.Blocks.size(), 16u);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // Grid order: rows top to bottom, each left to right.
            const MxReportBlock& b = grid.Blocks[static_cast<size_t>(r * 4 + c)];
            EXPECT_EQ(b.Row, r);
            EXPECT_EQ(b.Col, c);
            EXPECT_EQ(b.Text.toStdString(), expected[r][c]);
            if (r == 0 || c == 0) {
                EXPECT_EQ(b.Color, MxReportBlock::kHeaderColor);
                continue;
            }
            // Only the second 3 of row "50 mm" equals the value met before it.
            const bool plain = r == 1 && c == 2;
            EXPECT_EQ(b.Color, plain ? clWindow : 65280) << r << "," << c;
        }
    // The total row of the record-level Species columns is marked, the
    // rows' total alone is not.
    EXPECT_TRUE(At(grid, 3, 1)->RecordLevelTotal);
    EXPECT_FALSE(At(grid, 1, 3)->RecordLevelTotal);
    EXPECT_EQ(source.variables[2][0]->value, 19);  // the last value met
}

TEST(ReportGrid, SeveralPagesVariablesHeadersSpansAndBorders)
{
    FakeReportSource source;
    source.headers[0] = QStringLiteral("Species");
    source.headers[2] = QStringLiteral("Month");
    source.labels[0] = {QStringLiteral("Alpha")};
    source.labels[1] = {QStringLiteral("c1"), QStringLiteral("c2")};
    source.labels[2] = {QStringLiteral("March"), QStringLiteral("April")};
    source.recordLevel[0] = true;  // rows by species
    source.fonts[1].setItalic(true);
    source.Add(2, TestVarId(vkIndividuals, msSum), QStringLiteral("No"));
    source.Add(2, TestVarId(vkFrequency, msSum), QStringLiteral("FRQ"));
    source.Add(1, TestVarId(vkSpeciesCount, msSum), QStringLiteral("# Species")).layout.ShowZeros =
        true;
    source.Add(0, TestVarId(vkAbsoluteEffort, msSum), QStringLiteral("# set"));
    // Each cell shows its address: col, row and page shifted by 2 as the
    // digits of 1000, 100 and 10; the species count is 0 on page "April".
    source.cell = [](int, int col, int row, int page, const MxVarId& id) {
        if (id.Kind == vkSpeciesCount && page == 1)
            return 0.0;
        return 1000.0 * (col + 2) + 100.0 * (row + 2) + 10.0 * (page + 2);
    };
    const MxReportGrid grid = BuildReportGrid(source);
    // NP 3, NC 3, NR 2, RPV 2, CPP 4, DR 4, FC 2, FR 2.
    ASSERT_EQ(grid.Geometry.RowCount, 7);
    ASSERT_EQ(grid.Geometry.ColCount, 14);

    EXPECT_EQ(TextAt(grid, 0, 0), QString());
    EXPECT_FALSE(At(grid, 0, 0)->HasFont);  // the grid's font
    EXPECT_EQ(TextAt(grid, 1, 0), QStringLiteral("Month"));
    EXPECT_TRUE(At(grid, 1, 0)->Font.italic());  // in the columns axis' font
    EXPECT_EQ(TextAt(grid, 0, 1), QStringLiteral("Species"));
    EXPECT_EQ(TextAt(grid, 1, 1), QStringLiteral("Var"));
    EXPECT_EQ(TextAt(grid, 2, 0), QStringLiteral("March"));
    EXPECT_EQ(TextAt(grid, 6, 0), QStringLiteral("April"));
    EXPECT_EQ(TextAt(grid, 10, 0), QStringLiteral("Total"));
    EXPECT_EQ(TextAt(grid, 3, 1), QStringLiteral("c2"));
    EXPECT_EQ(TextAt(grid, 4, 1), QStringLiteral("Total"));
    EXPECT_EQ(TextAt(grid, 5, 1), QStringLiteral("# Species"));
    EXPECT_EQ(At(grid, 5, 1)->Alignment, 1);
    EXPECT_EQ(TextAt(grid, 0, 2), QStringLiteral("Alpha"));
    EXPECT_EQ(At(grid, 0, 2)->RowSpan, 2);
    EXPECT_EQ(TextAt(grid, 1, 3), QStringLiteral("FRQ"));
    EXPECT_EQ(TextAt(grid, 0, 4), QStringLiteral("Total"));
    EXPECT_EQ(TextAt(grid, 1, 5), QStringLiteral("FRQ"));
    EXPECT_EQ(TextAt(grid, 0, 6), QStringLiteral("# set"));
    for (int col : {5, 9, 13}) {
        const MxReportBlock* empty = At(grid, col, 6);
        ASSERT_TRUE(empty) << col;
        EXPECT_EQ(empty->Color, clWindow);
        EXPECT_EQ(empty->Text, QString());
    }

    // Addresses: the last class of each axis is the total (-1, digit 1).
    EXPECT_EQ(TextAt(grid, 3, 2), QStringLiteral("3220"));   // No, c2, Alpha, March
    EXPECT_EQ(TextAt(grid, 6, 3), QStringLiteral("2230"));   // FRQ, c1, Alpha, April
    EXPECT_EQ(TextAt(grid, 12, 4), QStringLiteral("1110"));  // No, all totals
    // FRQ in the total row of the record-level rows axis is not available.
    EXPECT_EQ(TextAt(grid, 2, 5), QStringLiteral("-"));
    EXPECT_TRUE(At(grid, 2, 5)->RecordLevelTotal);
    EXPECT_EQ(TextAt(grid, 5, 2), QStringLiteral("1220"));   // # Species, Alpha, March
    EXPECT_EQ(At(grid, 5, 2)->RowSpan, 2);
    EXPECT_EQ(TextAt(grid, 9, 2), QStringLiteral("-"));      // 0 species: not available
    EXPECT_EQ(TextAt(grid, 7, 6), QStringLiteral("3130"));   // # set, c2, April

    struct Border { int col, row, borders; };
    const Border borders[] = {
        {2, 2, 0}, {3, 2, 4}, {4, 2, 4},   // No: a line right of the last class and the total
        {2, 3, 8}, {3, 3, 12},             // FRQ, the last of several pages variables
        {5, 2, 12}, {5, 4, 12},            // the only columns variable, few rows
        {2, 6, 8}, {3, 6, 12}, {4, 6, 12}, // the last rows variable
    };
    for (const Border& b : borders)
        EXPECT_EQ(At(grid, b.col, b.row)->Borders, b.borders) << b.col << "," << b.row;
}

TEST(ReportGrid, ValueTexts)
{
    ScopedLocaleSettings english(QStringLiteral("en_US"));
    const double nan = std::nan("");
    const double date = DateToDayNumber(EncodeDate(2004, 3, 15));
    struct Case
    {
        MxVarId id;
        double value;
        bool notAvailable, showZeros, grouping;
        int decimals;
        MxLinkedColumnKind linked;
        const char* text;
    };
    const MxVarId no = TestVarId(vkIndividuals, msSum);
    const MxVarId kg = TestVarId(vkWeight, msSum, cbNone, 1);
    const MxVarId column = TestVarId(vkTableColumn, msSum);
    const auto num = MxLinkedColumnKind::Number;
    const Case cases[] = {
        {no, 1234.5, false, false, true, 1, num, "1,234.5"},
        {no, 1234.5, false, false, false, 2, num, "1234.50"},
        {no, 0, false, false, false, 0, num, ""},
        {no, nan, false, false, false, 0, num, ""},
        {no, 0, false, true, false, 0, num, "0"},
        {no, nan, false, true, false, 0, num, "-"},
        {no, 4, true, false, false, 0, num, "-"},
        {no, 0, true, false, false, 0, num, ""},  // nothing beats an empty zero
        {kg, 2500, false, false, false, 1, num, "2.5"},  // shown in its unit
        {TestVarId(vkDate, msMean), date, false, false, false, 1, num, "3/15/2004"},
        {TestVarId(vkDate, msSum), 12, false, false, false, 0, num, "12"},
        {column, date, false, false, false, 1, MxLinkedColumnKind::Date, "3/15/2004"},
        {column, date + 0.75, false, false, false, 1, MxLinkedColumnKind::Time, "6:00 PM"},
        {column, 2.5, false, false, false, 1, num, "2.5"},
    };
    for (const Case& c : cases) {
        FakeReportSource source;
        source.linkedKind = c.linked;
        FakeGridVariable& v = source.Add(0, c.id, QString());
        v.layout.ShowZeros = c.showZeros;
        v.layout.ThousandSeparator = c.grouping;
        v.layout.Decimals = c.decimals;
        MxReportBlock block;
        block.Variable = &v;
        block.Value = c.value;
        block.NotAvailable = c.notAvailable;
        FormatValueBlock(source, block);
        EXPECT_EQ(block.Text.toStdString(), c.text) << c.value;
    }

    ScopedLocaleSettings german(QStringLiteral("de_DE"));
    FakeReportSource source;
    FakeGridVariable& v = source.Add(0, no, QString());
    v.layout.ThousandSeparator = true;
    v.layout.Decimals = 1;
    MxReportBlock block;
    block.Variable = &v;
    block.Value = 1234.5;
    FormatValueBlock(source, block);
    EXPECT_EQ(block.Text, QStringLiteral("1.234,5"));
}

TEST(ReportGrid, ValueColours)
{
    struct Case
    {
        double value;
        bool showZeros, zerosInRed, conditional;
        TColor textColor, color;
    };
    // Range 2..10 inside, colour 100, conditional colour 200, font colour 7.
    const Case cases[] = {
        {5, false, false, false, 7, 100},
        {5, false, false, true, 7, 200},
        {11, false, false, true, 7, 100},
        {0, true, true, true, 255, 100},   // 0 is outside 2..10
        {std::nan(""), true, true, false, 255, 100},
        {0, false, true, false, 255, 100},
    };
    for (const Case& c : cases) {
        FakeReportSource source;
        FakeGridVariable& v = source.Add(0, TestVarId(vkIndividuals, msSum), QString());
        v.font.SetColor(7);
        v.layout.Color = 100;
        v.layout.ConditionalColor = 200;
        v.layout.ConditionalFormat = c.conditional;
        v.layout.ShowZeros = c.showZeros;
        v.layout.ZerosInRed = c.zerosInRed;
        v.layout.SelectRange.SetMinValue(2);
        v.layout.SelectRange.SetMaxValue(10);
        MxReportBlock block;
        block.Variable = &v;
        block.Value = c.value;
        FormatValueBlock(source, block);
        EXPECT_EQ(block.TextColor, c.textColor) << c.value;
        EXPECT_EQ(block.Color, c.color) << c.value;
    }

    // Outside a range that holds 0, a 0 takes the conditional colour only
    // when zeros are shown.
    for (bool showZeros : {false, true}) {
        FakeReportSource source;
        FakeGridVariable& v = source.Add(0, TestVarId(vkIndividuals, msSum), QString());
        v.layout.ConditionalFormat = true;
        v.layout.ConditionalColor = 200;
        v.layout.ShowZeros = showZeros;
        MxReportBlock block;
        block.Variable = &v;
        FormatValueBlock(source, block);
        EXPECT_EQ(block.Color, showZeros ? 200 : clWindow);
    }
}

}  // namespace
