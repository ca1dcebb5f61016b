#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/text/DateTime.h"
#include "core/base/Error.h"
#include "core/text/FloatText.h"
#include "queries/DataSpooler.h"
#include "queries/Query.h"
#include "queries/TableFunction.h"
#include "tests/project/QueryTestSupport.h"
#include "tests/queries/ExpressionTestSupport.h"

namespace {

// A user table "Fish" over the Species table: Length (float, units mm 1 and
// cm 0.1, unit mm), Species (related to the Species table), Start, End and
// Flag (texts).  Record 1: 253, 12, 08:00, 14:30, TRUE; record 2: 60, 99,
// -, -, abc.  Species 12 has a = 0.012.
struct FishTable
{
    explicit FishTable(ProjectFixture& f)
    {
        f.NewProject();
        fish = static_cast<MxDBTable*>(f.Db()->AddTable("Fish", false));
        length = AddStoredColumn(*fish, "Length", ftFloat);
        length->GetUnits().push_back(std::make_unique<TUnit>(nullptr, "mm", 1.0));
        length->GetUnits().push_back(std::make_unique<TUnit>(nullptr, "cm", 0.1));
        length->SetUnit(length->GetUnits().front().get());
        MxDBColumn* species = AddStoredColumn(*fish, "Species", ftString, 7);
        species->SetRelation("Species.Species Id");
        AddStoredColumn(*fish, "Start", ftString, 5);
        AddStoredColumn(*fish, "End", ftString, 5);
        AddStoredColumn(*fish, "Flag", ftString, 5);
        AppendRecords(*fish, {"Length", "Species", "Start", "End", "Flag"},
                      {{"253", "12", "08:00", "14:30", "TRUE"}, {"60", "99", "", "", "abc"}});
        AppendRecords(*f.Table("Species"), {"Species Id", "Latin name", "a"},
                      {{"12", "Oreochromis niloticus", "0.012"}});
    }

    MxDBTable* fish = nullptr;
    MxDBColumn* length = nullptr;
};

struct FunctionCase
{
    const char* text;
    int recNo;
    double expected;  // NaN: not a number
    double tolerance;
    const char* error;  // the compile error, when one is expected
};

}  // namespace

TEST(TableFunctions, ValuesTextsAndBindingErrors)
{
    ProjectFixture f;
    FishTable t(f);
    MxDBTable& fish = *t.fish;
    const FunctionCase cases[] = {
        {"Field('length')", 1, 253, 0, nullptr},
        {"Field('Nope')", 1, 0, 0, "Column 'Nope' not found"},
        {"Field(3)", 1, kNaN, 0, nullptr},
        {"Field('Flag')", 1, 1, 0, nullptr},
        {"Field('Flag')", 2, kNaN, 0, nullptr},
        {"Unit('Length') = 'mm'", 1, 1, 0, nullptr},
        {"UnitFac('Length', 'cm')", 1, 0.1, 0, nullptr},
        {"UnitFac('Length', 'CM')", 1, 1, 0, nullptr},  // no unit named so: the current factor
        // Library entries expand their parameters in place (dynamic scope).
        {"ColInUnit('Length', 'cm')", 1, 25.3, 1e-9, nullptr},
        {"ShiftUnit('Length', 250, 'mm', 'cm')", 1, 25, 1e-9, nullptr},
        {"Hours_between('Start', 'End')", 1, 6.5, 1e-9, nullptr},
        // An end before the start is on the next day: 14:30 to 08:00 is 17.5 h.
        {"Hours_between('End', 'Start')", 1, 17.5, 1e-9, nullptr},
        {"Minutes_between('Start', 'End')", 1, 390, 1e-7, nullptr},
        // Overnight sets as numbers of days: 18:00 to 08:00 is 14 h,
        // 23:30 to 00:15 is 45 min; with dates the real span either way
        // (day 40000 18:00 to day 40001 08:00 is 14 h).
        {"Hours_between(0.75, 0.3333333333333333)", 1, 14, 1e-7, nullptr},
        {"Minutes_between(0.9791666666666666, 0.0104166666666667)", 1, 45, 1e-6, nullptr},
        {"Hours_between(0, 0.5)", 1, 12, 1e-9, nullptr},
        {"Hours_between(40000.75, 40001.3333333333333)", 1, 14, 1e-5, nullptr},
        {"Hours_between(40001.3333333333333, 40000.75)", 1, 14, 1e-5, nullptr},
        {"Hours_between('Start', 2)", 1, kNaN, 0, nullptr},  // a column and a number do not mix
        {"Lookup('Nope', 'Name')", 1, 0, 0, "Table 'Nope' not found in database"},
        {"Lookup('Species', 'Nope')", 1, 0, 0, "Column 'Nope' not found in 'Species'"},
        {"Lookup('Species', 'a')", 1, 0.012, 1e-12, nullptr},
        {"Lookup('Species', 'a')", 2, 0, 0, nullptr},  // an unknown key reads as 0
        {"Lookup('Species', 'Latin name') = 'Oreochromis niloticus'", 1, 1, 0, nullptr},
        {"Lookup('Species', 'Latin name')", 1, kNaN, 0, nullptr},  // a text
        {"AutoNumber(1)", 1, 0, 0, "'AutoNumber' requires 0 parameter(s)"},
        {"AutoNumber()", 2, 2, 0, nullptr},
        {"autonumber", 2, 2, 0, nullptr},
        // Snyder's (1987) transverse Mercator series on WGS84, worked in
        // Python: zone 36, E 444370.23, N 9889465.60 for 1 S, 32.5 E.
        {"UTMZone(-1, 32.5)", 1, 36, 0, nullptr},
        {"UTM_Easting(-1, 32.5)", 1, 444370.2, 1, nullptr},
        {"UTM_Northing(-1, 32.5)", 1, 9889465.6, 1, nullptr},
        // Southern latitudes come out positive; only "N" means north.
        {"Latitude(444370.2, 9889465.6, 36, 'S')", 1, 1.0, 1e-5, nullptr},
        {"Latitude(444370.2, 9889465.6, 36, 'n')", 1, 1.0, 1e-5, nullptr},
        {"Longitude(444370.2, 9889465.6, 36, 'S')", 1, 32.5, 1e-5, nullptr},
        // PSS-78 is defined so that C(35, 15, 0) = 42.914 mS/cm.
        {"CTD_to_PSS(42.914, 15, 0)", 1, 35, 1e-3, nullptr},
        {"Salinity_Conductivity(42.914, 15, 0, 4)", 1, 35, 1e-3, nullptr},
        {"CTD_to_PSS(42.914, 'warm', 0)", 1, kNaN, 0, nullptr},
    };
    for (const FunctionCase& c : cases) {
        SCOPED_TRACE(c.text);
        fish.GetDataset()->SetRecNo(c.recNo);
        std::unique_ptr<TMathExpression> tree;
        const QString error =
            CompileExpression(&f.Project()->GetExpressions(), c.text, tree, {}, &fish, true);
        if (c.error) {
            EXPECT_EQ(error, c.error);
            continue;
        }
        ASSERT_EQ(error, "");
        ASSERT_NE(tree, nullptr);
        const double value = tree->Evaluate(AllColumnsMask);
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(value)) << value;
        else
            EXPECT_NEAR(value, c.expected, c.tolerance);
    }

    // Texts.
    struct TextCase
    {
        const char* text;
        int recNo;
        QString expected;
        bool isString;
    };
    const TextCase texts[] = {
        {"Field('Flag')", 2, "abc", true},
        {"Field('Length')", 1, "253", false},
        {"Unit('Length')", 1, "mm", true},
        {"Unit(3)", 1, "", true},
        {"Lookup('Species', 'Latin name')", 1, "Oreochromis niloticus", true},
        {"Lookup('Species', 'Latin name')", 2, "", true},
        {"Number_to_Date('Length')", 1, ShortDateText(253), false},
        {"Number_to_Time('Length')", 1, LongTimeText(253), false},
        {"Number_to_Date(3)", 1, "", false},
    };
    for (const TextCase& c : texts) {
        SCOPED_TRACE(c.text);
        fish.GetDataset()->SetRecNo(c.recNo);
        std::unique_ptr<TMathExpression> tree;
        ASSERT_EQ(CompileExpression(nullptr, c.text, tree, {}, &fish, true), "");
        EXPECT_EQ(tree->IsString(), c.isString);
        EXPECT_EQ(tree->AsString(), c.expected);
    }

    // A zone that is no whole number raises when evaluated.
    std::unique_ptr<TMathExpression> tree;
    ASSERT_EQ(CompileExpression(nullptr, "Latitude(444370.2, 9889465.6, 'x', 'S')", tree, {}, &fish, true), "");
    EXPECT_THROW(tree->Evaluate(AllColumnsMask), EConvertError);
}

TEST(TableFunctions, MaskBindingAndDroppedColumns)
{
    ProjectFixture f;
    FishTable t(f);
    MxDBTable& fish = *t.fish;
    fish.GetDataset()->SetRecNo(1);
    auto compile = [&](const QString& text) {
        std::unique_ptr<TMathExpression> tree;
        EXPECT_EQ(CompileExpression(nullptr, text, tree, {}, &fish, true), "");
        return tree;
    };
    // Only Field and UnitFac look at the mask: bit n is field n.
    auto length = compile("Field('Length')");
    const int fieldNo = t.length->GetField();
    EXPECT_TRUE(length->IsDefinedFor(1 << fieldNo));
    EXPECT_FALSE(length->IsDefinedFor(~(1 << fieldNo) & AllColumnsMask));
    EXPECT_FALSE(compile("Field(3)")->IsDefinedFor(AllColumnsMask));
    EXPECT_TRUE(compile("Hours_between('Start', 'End')")->IsDefinedFor(0));
    // Taken as met where the field is outside the mask.
    auto compare = compile("Field('Length') > 1000");
    EXPECT_EQ(compare->Evaluate(0), 1.0);
    EXPECT_TRUE(compare->NotApplicable());
    EXPECT_EQ(compare->Evaluate(AllColumnsMask), 0.0);

    // Binding a look-up empties the looked-up table's cache.
    MxDBTable* species = f.Table("Species");
    auto lookup = compile("Lookup('Species', 'Latin name')");
    lookup->AsString();
    EXPECT_EQ(species->GetLookupKey(), "12");
    compile("Lookup('Species', 'a')");
    EXPECT_EQ(species->GetLookupKey(), "");

    // A renamed column stays bound; a deleted one gives NaN and no text.
    auto between = compile("Hours_between('Start', 'End')");
    auto same = compile("Hours_between('Start', 'Start')");
    auto text = compile("Field('Start')");
    static_cast<MxDBColumn*>(fish.FindColumnByCaption("End"))->SetCaption("Finish");
    EXPECT_DOUBLE_EQ(between->Evaluate(AllColumnsMask), 6.5);
    auto* start = static_cast<MxDBColumn*>(fish.FindColumnByCaption("Start"));
    start->BeforeDelete();
    start->Free();
    EXPECT_TRUE(std::isnan(between->Evaluate(AllColumnsMask)));
    EXPECT_TRUE(std::isnan(same->Evaluate(AllColumnsMask)));
    EXPECT_EQ(same->AsString(), "");
    EXPECT_EQ(text->AsString(), "");
    EXPECT_FALSE(text->IsString());
    // Freeing the trees after their column went must not touch it.
    same.reset();
    between.reset();
    text.reset();
}

TEST(TableFunctions, FieldOfANumberIsWhatItsEditTextReadsBack)
{
    ProjectFixture f;
    FishTable t(f);
    MxDBTable& fish = *t.fish;
    KIVBinaryDataSet& ds = *fish.GetDataset();
    auto field = [&] {
        std::unique_ptr<TMathExpression> tree;
        CompileExpression(nullptr, "Field('Length')", tree, {}, &fish, true);
        return tree;
    }();
    const double stored[] = {253, 1.0 / 3, 1e-7, 2.5e-9, 123456789.123456789, -0.1, 7e15, 0};
    for (double conversion : {1.0, 0.1, 0.003937}) {
        t.length->SetConversion(conversion);
        for (double value : stored) {
            SCOPED_TRACE(QString("%1 x %2").arg(conversion).arg(value).toStdString());
            ds.SetRecNo(1);
            ds.Edit();
            ds.SetAsFloat(t.length->GetField(), value);
            ds.Post();
            double read = kNaN;
            ASSERT_TRUE(TryStrToFloatSep(t.length->GetEditText(), read, QLatin1Char('.')));
            const double fast = field->Evaluate(AllColumnsMask);
            EXPECT_EQ(std::memcmp(&fast, &read, sizeof read), 0) << fast << " " << read;
        }
    }
    t.length->SetConversion(0.1);
    ds.Edit();
    ds.SetAsFloat(t.length->GetField(), 253);
    ds.Post();
    EXPECT_EQ(field->Evaluate(AllColumnsMask), 25.3);
}

TEST(TableFunctions, RepeatedReadsOfAColumnFollowTheRecord)
{
    // A whole-record evaluation reads a column once however often it is
    // named; the value must still be the record's, and equal to what the
    // node-by-node evaluation (a mask that is not the whole record) gives.
    ProjectFixture f;
    FishTable t(f);
    MxDBTable& fish = *t.fish;
    KIVBinaryDataSet& ds = *fish.GetDataset();
    const struct { const char* text; double record1; double record2; } cases[] = {
        {"(Field('Length') > 100) and (Field('length') < 300)", 1, 0},
        {"Field('Length') * 3 - Field('Length') - Field('LENGTH')", 253, 60},
        {"(Field('Length') > 100) + Field('Length') / 10 + Field('Species')", 1 + 25.3 + 12, 6 + 99},
    };
    const ColumnMask allFieldsByNode = 0x7FFFFFFF;
    for (const auto& c : cases) {
        std::unique_ptr<TMathExpression> tree;
        ASSERT_EQ(CompileExpression(nullptr, c.text, tree, {}, &fish, true), "") << c.text;
        for (int recNo : {1, 2, 1}) {
            ds.SetRecNo(recNo);
            const double expected = recNo == 1 ? c.record1 : c.record2;
            EXPECT_DOUBLE_EQ(tree->Evaluate(AllColumnsMask), expected) << c.text << " record " << recNo;
            EXPECT_DOUBLE_EQ(tree->Evaluate(allFieldsByNode), expected) << c.text << " record " << recNo;
        }
    }
}

TEST(TableFunctions, EditTextNumberIsTheTextReadBackOnRandomValues)
{
    // The number path of Field against the text it stands for: the general
    // float text (15 significant digits) read back.  Values typed with a
    // few decimals, the same through unit conversions, and arbitrary bit
    // patterns over a wide range of magnitudes.
    std::mt19937_64 random(20261214);
    std::uniform_int_distribution<std::int64_t> digits(1, 99999999);
    std::uniform_int_distribution<int> decimals(0, 6);
    std::uniform_int_distribution<std::uint64_t> bits(0x3A00000000000000ULL, 0x4500000000000000ULL);
    const double conversions[] = {1.0, 0.1, 0.003937, 25.4, 1.0 / 3};
    auto textReadBack = [](double v) {
        double back = kNaN;
        EXPECT_TRUE(TryStrToFloatSep(GeneralFloatText(v), back, QLatin1Char('.')));
        return back;
    };
    for (int i = 0; i < 60000; ++i) {
        double v = 0;
        if (i % 2 == 0) {
            v = static_cast<double>(digits(random)) / std::pow(10.0, decimals(random)) *
                conversions[static_cast<size_t>(i / 2) % std::size(conversions)];
        } else {
            const std::uint64_t b = bits(random);
            std::memcpy(&v, &b, sizeof v);
        }
        if (i % 3 == 0)
            v = -v;
        const double fast = EditTextNumber(v);
        const double text = textReadBack(v);
        ASSERT_EQ(std::memcmp(&fast, &text, sizeof fast), 0)
            << GeneralFloatText(v).toStdString() << " " << fast << " " << text;
    }
}

TEST(TableFunctions, CompiledReadsAgreeWithNodeByNodeOnRandomRecords)
{
    // The whole-record evaluation reads number and date fields straight from
    // the record (and, while the columns are fixed for a walk, without
    // asking the column again); node by node every Field reads its column.
    // Both must give the same values and faults on random records whose
    // numbers lie at, next to and within rounding of the constants used,
    // and a walk must count the records that node by node selects.
    ProjectFixture f;
    f.NewProject();
    MxDBTable& table = *static_cast<MxDBTable*>(f.Db()->AddTable("Catch", false));
    MxDBColumn* length = AddStoredColumn(table, "Length", ftFloat);
    MxDBColumn* weight = AddStoredColumn(table, "Weight", ftFloat);
    MxDBColumn* mesh = AddStoredColumn(table, "Mesh", ftSmallint);
    MxDBColumn* count = AddStoredColumn(table, "Count", ftInteger);
    MxDBColumn* when = AddStoredColumn(table, "When", ftDate);
    MxDBColumn* code = AddStoredColumn(table, "Code", ftString, 6);
    MxDBColumn* twice = AddStoredColumn(table, "Twice", ftFloat);
    twice->SetExpression("Field('Length') * 2");
    weight->SetConversion(0.1);
    KIVBinaryDataSet& ds = *table.GetDataset();

    std::mt19937 random(20240919);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    auto near = [&](double base) {
        switch (pick(6)) {
        case 0: return base;
        case 1: return std::nextafter(base, 1e308);
        case 2: return std::nextafter(base, -1e308);
        case 3: return base * (1 + 3e-16 * (pick(21) - 10));
        case 4: return std::nan("");
        default: return 0.1 * pick(5000);
        }
    };
    static const char* const codes[] = {"12", "12.5", "abc", "", "100"};
    for (int i = 0; i < 60; ++i) {
        ds.Append();
        ds.SetAsFloat(length->GetField(), near(pick(2) ? 100 : 25.3));
        ds.SetAsFloat(weight->GetField(), near(253));
        ds.SetAsFloat(mesh->GetField(), 18 + pick(45));
        ds.SetAsFloat(count->GetField(), pick(7) - 3);
        ds.SetAsFloat(when->GetField(), 36000 + pick(3));
        ds.SetFieldText(code->GetField(), QString::fromLatin1(codes[pick(5)]));
        ds.Post();
    }

    static const char* const leaves[] = {
        "Field('Length')", "Field('Weight')", "Field('Mesh')", "Field('Count')", "Field('When')",
        "Field('Code')",   "Field('Twice')",  "100",           "25.3",          "20",
        "60",              "2",               "36001",         "0",
    };
    std::function<QString(int)> expression = [&](int depth) -> QString {
        if (depth == 0 || pick(4) == 0)
            return QString::fromLatin1(leaves[pick(static_cast<int>(std::size(leaves)))]);
        static const char* const ops[] = {"<>", ">=", "<=", "=", ">", "<", " and ", " or ",
                                          " xor ", "+", "-", "*", "/", " div "};
        if (pick(8) == 0)
            return QStringLiteral("not (") + expression(depth - 1) + u')';
        return u'(' + expression(depth - 1) + QString::fromLatin1(ops[pick(14)]) + expression(depth - 1) + u')';
    };
    const ColumnMask byNodes = 0x7FFFFFFF;
    std::vector<std::unique_ptr<TMathExpression>> trees;
    QStringList texts;
    for (int n = 0; n < 150; ++n) {
        texts << expression(3);
        trees.emplace_back();
        ASSERT_EQ(CompileExpression(nullptr, texts.back(), trees.back(), {}, &table, true), "")
            << texts.back().toStdString();
    }
    for (bool fixed : {false, true}) {
        std::optional<ScopedFixedColumns> fixedColumns;
        if (fixed)
            fixedColumns.emplace();
        for (int recNo = 1; recNo <= 60; ++recNo) {
            ds.SetRecNo(recNo);
            for (size_t n = 0; n < trees.size(); ++n)
                EXPECT_EQ(EvaluationOutcome(*trees[n], AllColumnsMask), EvaluationOutcome(*trees[n], byNodes))
                    << texts[static_cast<int>(n)].toStdString() << " record " << recNo
                    << (fixed ? " (fixed)" : "");
        }
    }

    // Walks count what node by node selects, also when the conversion
    // changed between two walks of the same query (texts that raise are left
    // to the fault tests).
    MxValidationQuery* query = MakeTextQuery(f, &table, QString());
    table.SetQuery(query);
    QStringList queries = {
        "(Field('Weight') > 20) and (Field('Length') <= 100)",
        "(25.3 = Field('Weight')) or (Field('Mesh') >= 60) or (Field('Length') = 25.3)",
        "Field('Weight') * 2 < 50.6",
        "(Field('Weight') >= 0.996) xor (Field('Count') < 0)",
    };
    queries += texts.mid(0, 30);
    int walks = 0;
    for (const QString& text : queries) {
        query->SetQueryText(text);
        for (double conversion : {0.1, 1.0, 0.003937}) {
            weight->SetConversion(conversion);
            int selected = 0;
            try {
                for (int recNo = 1; recNo <= 60; ++recNo) {
                    ds.SetRecNo(recNo);
                    selected += query->Tree()->Evaluate(byNodes) == 1.0;
                }
            } catch (const MxException&) {
                continue;
            }
            EXPECT_EQ(table.Spooler()->CountHits(), selected) << text.toStdString() << " x " << conversion;
            ++walks;
        }
    }
    EXPECT_GT(walks, 50);
}

TEST(TableFunctions, ColumnChangedDuringAWalkIsReadAfresh)
{
    // A walk takes its columns as fixed; a column that changes all the same
    // (its conversion, its field, an expression) must be read as it now is,
    // not as the walk first found it.
    ProjectFixture f;
    FishTable t(f);
    MxDBTable& fish = *t.fish;
    MxDBColumn& species = *static_cast<MxDBColumn*>(fish.FindColumnByCaption("Species"));
    KIVBinaryDataSet& ds = *fish.GetDataset();
    ds.SetRecNo(1);
    std::unique_ptr<TMathExpression> tree;
    ASSERT_EQ(CompileExpression(nullptr, "(Field('Length') > 100) + Field('Length')", tree, {}, &fish,
                                true),
              "");
    ScopedFixedColumns fixedColumns;
    EXPECT_EQ(tree->Evaluate(AllColumnsMask), 1 + 253);
    t.length->SetConversion(0.1);
    EXPECT_DOUBLE_EQ(tree->Evaluate(AllColumnsMask), 0 + 25.3);
    t.length->SetConversion(1.0);
    const int lengthField = t.length->GetField();
    t.length->SetField(species.GetField());  // the stored text "12"
    EXPECT_EQ(tree->Evaluate(AllColumnsMask), 0 + 12);
    t.length->SetField(lengthField);
    t.length->SetExpression("Field('Species') * 10");
    EXPECT_EQ(tree->Evaluate(AllColumnsMask), 1 + 120);
}
