#include <cmath>
#include <functional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "core/base/Error.h"
#include "core/base/LocaleSettings.h"
#include "queries/TableFunction.h"
#include "tests/queries/ExpressionTestSupport.h"

// Expected values are worked by hand from the evaluation rules; dates from
// Python's datetime (days since 30 December 1899).

namespace {

std::unique_ptr<TMathExpression> Tree(const char* text)
{
    Compiled c = CompileText(QString::fromUtf8(text));
    EXPECT_TRUE(c.error.isEmpty()) << text << ": " << c.error.toStdString();
    EXPECT_TRUE(c.tree) << text;
    return std::move(c.tree);
}

const double NaN = std::nan("");

}  // namespace

TEST(ExpressionEvaluation, Values)
{
    const struct { const char* text; double value; } cases[] = {
        // Missing values: comparisons and logic give 0, arithmetic NaN.
        {"1/0", NaN},
        {"nan = nan", 0},
        {"nan <> 1", 0},
        {"nan or 1", 0},
        {"nan xor 1", 0},
        {"nan + 1", NaN},
        {"not nan", NaN},
        {"1 .. 2", NaN},
        {"1e-13 or 0", 0},        // not true by IsNonZero
        {"2 and 0.5", 1},
        {"1 xor 0", 1},
        // div and mod round halves to even, then truncate.
        {"2.5 div 1", 2},
        {"3.5 div 1", 4},
        {"(0 - 7) mod 3", -1},
        {"-7 mod 3", -1},         // 0 - (7 mod 3)
        {"(0 - 7) div 2", -3},
        {"7 mod (0 - 3)", 1},
        {"Round(2.5)", 2},
        {"Round(0 - 2.5)", -2},
        {"Round(3.5)", 4},
        // Powers.
        {"2 ^ (0 - 1)", 0.5},
        {"0 ^ 0", 1},
        {"nan ^ 0", NaN},
        {"0 ^ 3", 0},
        {"(0 - 8) ^ 3", -512},
        {"(0 - 2) ^ (0 - 2)", 0.25},
        {"10 ^ 22", 1e22},
        {"2 ^ (0 - 2000)", 0},    // underflows to 0, no fault
        // Lists.
        {"3 in [1, 2..4]", 1},
        {"5 in [1, 2..4]", 0},
        {"4 in [4..2]", 0},
        {"nan in [nan, 1..2]", 0},
        {"2 in []", 0},
        {"'b' in ['a', 'b']", 1},
        {"'B' in ['a', 'b']", 0},
        {"'A10' in ['A010']", 0},
        {"1 in ['1']", 1},        // texts when either side is one: "1" = "1"
        // Texts.
        {"'A10' = 'A010'", 1},
        {"'10' > '9'", 1},
        {"'abc' + 'def'", -2},    // each literal reads as -1
        {"'2' + 3", 5},
        {"'2.5' * 2", 5},
        {"'1,5' + 0", -1},
        // Functions.
        {"If(1, 10, 20)", 10},
        {"If(2, 10, 20)", 20},
        {"If(nan, 10, 20)", 20},
        {"If(1, 10, 1 div 0)", 10},
        {"IsNan(nan)", 1},
        {"IsNan(1)", 0},
        {"Ln(0)", NaN},
        {"Ln(0 - 1)", NaN},
        {"Log10(1000)", 3},
        {"Log10(0)", NaN},
        {"Abs(0 - 2.5)", 2.5},
        {"Exp(0)", 1},
        {"Exp(nan)", NaN},
        {"Abs(nan)", NaN},
        {"Round(nan)", NaN},
        {"Day(nan)", NaN},
        // 38061 = 15 Mar 2004, ISO week 12.
        {"Day(38061)", 15},
        {"Month(38061)", 3},
        {"Year(38061)", 2004},
        {"Week(38061)", 12},
        {"Day(38061.75)", 15},
        // 39812 = 30 Dec 2008, ISO week 1 of 2009 reported as 53; 40179 = 1 Jan
        // 2010, ISO week 53 of 2009 reported as 1.
        {"Week(39812)", 53},
        {"Week(40179)", 1},
        {"Year('abc')", 1899},    // -1 is 29 Dec 1899
        {"Year(0)", 1899},
        {"Day('15.03.2004')", 15},
    };
    for (const auto& c : cases) {
        auto tree = Tree(c.text);
        if (!tree)
            continue;
        const double value = tree->Evaluate(AllColumnsMask);
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(value)) << c.text << " gave " << value;
        else
            EXPECT_EQ(value, c.value) << c.text;
    }
    EXPECT_NEAR(Tree("2 ^ 0.5")->Evaluate(AllColumnsMask), 1.4142135623730951, 1e-15);
}

TEST(ExpressionEvaluation, ArithmeticFaultsRaise)
{
    const struct { const char* text; const char* message; } cases[] = {
        {"1 div 0", "Division by zero"},
        {"1 mod 0", "Division by zero"},
        {"1 div 0.4", "Division by zero"},         // the divisor rounds to 0
        {"(0 - 8) ^ 0.5", "Invalid floating point operation"},
        {"Exp(1000)", "Floating point overflow"},
        {"1e300 * 1e300", "Floating point overflow"},
        {"10 ^ 400", "Floating point overflow"},
        {"0 ^ (0 - 1)", "Floating point overflow"},
        {"1e308 + 1e308", "Floating point overflow"},
        {"1e308 / 0.0000000001", "Floating point overflow"},
        {"1e19 div 1", "Invalid floating point operation"},   // beyond 64 bits
        {"Round(1e19)", "Invalid floating point operation"},
        {"0 and (1 div 0)", "Division by zero"},              // both operands run
    };
    for (const auto& c : cases) {
        auto tree = Tree(c.text);
        if (!tree)
            continue;
        try {
            tree->Evaluate(AllColumnsMask);
            ADD_FAILURE() << c.text << ": no fault";
        } catch (const EMathError& e) {
            EXPECT_EQ(e.message().toStdString(), c.message) << c.text;
        }
    }
    // The ends of the 64-bit range: -2^63 itself is refused (its division by
    // -1 would trap), the next double inside works.
    EXPECT_THROW(Tree("(0 - 9223372036854775808) div (0 - 1)")->Evaluate(AllColumnsMask),
                 EMathError);
    EXPECT_EQ(Tree("(0 - 9223372036854774784) div (0 - 1)")->Evaluate(AllColumnsMask),
              9223372036854774784.0);
    EXPECT_EQ(Tree("(0 - 9223372036854774784) mod (0 - 1)")->Evaluate(AllColumnsMask), 0);
}

TEST(ExpressionEvaluation, TextsAndTruthValues)
{
    const struct { const char* text; const char* asString; bool isString; bool isLogical; } cases[] = {
        {"'abc' + 'def'", "abcdef", true, false},
        {"'2' + 3", "23", true, false},
        {"1 + '2' + 3", "123", true, false},
        {"'abc'", "abc", true, false},
        {"''", "", true, false},
        {"'it''s'", "it''s", true, false},    // one literal: there is no escape
        {"IsNan(nan)", "True", false, true},
        {"1 < 2", "True", false, true},
        {"nan = nan", "False", false, true},
        {"not 1", "False", false, true},
        {"True", "1", false, false},
        {"'' + 1/3", "0.333333333333333", true, false},
        {"1e-6 + 0", "1E-6", false, false},
        {"1/0", "NAN", false, false},
        {"If(0, 'yes', 'no')", "no", true, false},
        {"If(1, 1 > 0, 2)", "True", false, false},
        {"[1, 2]", "NAN", false, false},
    };
    for (const auto& c : cases) {
        auto tree = Tree(c.text);
        if (!tree)
            continue;
        EXPECT_EQ(tree->AsString().toStdString(), c.asString) << c.text;
        EXPECT_EQ(tree->IsString(), c.isString) << c.text;
        EXPECT_EQ(tree->IsLogical(), c.isLogical) << c.text;
    }

    ScopedLocaleSettings german(QStringLiteral("de_DE"));
    EXPECT_EQ(Tree("'' + 1/3")->AsString(), QStringLiteral("0,333333333333333"));
    // Number literals keep '.' whatever the locale.
    EXPECT_EQ(Tree("2.5 * 2")->Evaluate(AllColumnsMask), 5);
}

TEST(ExpressionEvaluation, ColumnMaskTakesUndecidableConditionsAsMet)
{
    // C3 reads column 3 (value 7) and is defined when bit 3 is set; mask 6
    // holds bits 1 and 2 only.
    const ColumnMask mask = 6;
    auto compare = Tree("C3 > 100");
    EXPECT_EQ(compare->Evaluate(mask), 1);
    EXPECT_TRUE(compare->NotApplicable());
    EXPECT_EQ(compare->Evaluate(AllColumnsMask), 0);
    EXPECT_FALSE(compare->NotApplicable());
    EXPECT_EQ(compare->Evaluate(mask | 8), 0);

    const struct { const char* text; double value; bool notApplicable; } cases[] = {
        {"not (C3 > 100)", 1, true},            // Not keeps "taken as met"
        {"not C3", 1, true},
        {"not not (C3 > 100)", 1, true},        // ... under any number of them
        {"(C3 > 100) and (0 = 1)", 0, false},
        {"(C3 > 100) and (1 = 1)", 1, false},
        {"C3 * 2 > 100", 0, false},             // arithmetic answers as defined
        {"C3 in [1..5]", 1, true},
        {"C2 in [1..5]", 1, false},             // column 2 is 4
        {"Abs(C3) > 100", 1, true},             // a function answers for its arguments
        {"C3 + 1", 8, false},                   // arithmetic has no mask check
    };
    for (const auto& c : cases) {
        auto tree = Tree(c.text);
        if (!tree)
            continue;
        EXPECT_EQ(tree->Evaluate(mask), c.value) << c.text;
        EXPECT_EQ(tree->NotApplicable(), c.notApplicable) << c.text;
    }

    auto list = Tree("1 in [C1, C3]");
    auto* in = dynamic_cast<TBinaryMathExpression*>(list.get());
    ASSERT_TRUE(in);
    EXPECT_FALSE(in->Right()->IsDefinedFor(mask));
    EXPECT_TRUE(in->Right()->IsDefinedFor(mask | 8));
}

namespace {

// A random expression over every kind of node.
QString RandomExpression(std::mt19937& random, int depth)
{
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    static const char* const leaves[] = {"1", "0", "2.5", "3", "nan", "C1", "C3", "C5", "'7'",
                                         "'abc'", "True", "0 - 4"};
    if (depth == 0 || pick(4) == 0)
        return QString::fromUtf8(leaves[pick(static_cast<int>(std::size(leaves)))]);
    const QString a = RandomExpression(random, depth - 1);
    const QString b = RandomExpression(random, depth - 1);
    switch (pick(6)) {
    case 0:
    case 1: {
        QString op = OperatorText(pick(OperatorCount));
        if (op == QLatin1String(" in "))
            return a + op + u'[' + b + QStringLiteral(", ") + a + QStringLiteral("..") + b + u']';
        return pick(2) ? u'(' + a + op + b + u')' : a + op + b;
    }
    case 2: return QStringLiteral("not (") + a + u')';
    case 3: return QStringLiteral("If(") + a + QStringLiteral(", ") + b + QStringLiteral(", ") + a + u')';
    case 4: {
        static const char* const names[] = {"Abs", "Round", "IsNan", "Exp", "Ln", "Year", "Double"};
        return QString::fromUtf8(names[pick(static_cast<int>(std::size(names)))]) + u'(' + a + u')';
    }
    default: return u'(' + a + QStringLiteral(") * (") + b + u')';
    }
}

// The value or the fault of an evaluation, comparable.
std::string Outcome(TMathExpression& tree, ColumnMask mask)
{
    try {
        const double v = tree.Evaluate(mask);
        return std::isnan(v) ? std::string("NaN") : std::to_string(v);
    } catch (const MxException& e) {
        return "fault: " + e.message().toStdString();
    }
}

}  // namespace

TEST(ExpressionEvaluation, WholeRecordProgramAgreesWithNodeByNode)
{
    // The whole-record evaluation runs a flattened program; any other mask
    // walks the nodes.  With every column defined (all bits) both must give
    // the same value, fault and flags.
    const TExpressionList library = MakeLibrary({{"Double(x)", "x * 2"}});
    std::mt19937 random(7);
    int compared = 0;
    for (int n = 0; n < 3000; ++n) {
        const QString text = RandomExpression(random, 4);
        Compiled c = CompileText(text, &library);
        if (!c.tree)
            continue;
        ++compared;
        const std::string byNodes = Outcome(*c.tree, ColumnMask(-1));
        const std::string byProgram = Outcome(*c.tree, AllColumnsMask);
        EXPECT_EQ(byProgram, byNodes) << text.toStdString();
        EXPECT_FALSE(c.tree->NotApplicable()) << text.toStdString();
        // Once more, after a partial mask has marked conditions as taken.
        Outcome(*c.tree, ColumnMask(6));
        EXPECT_EQ(Outcome(*c.tree, AllColumnsMask), byNodes) << text.toStdString();
        EXPECT_FALSE(c.tree->NotApplicable()) << text.toStdString();
    }
    EXPECT_GT(compared, 2000);
}

TEST(ExpressionEvaluation, WholeRecordEvaluationClearsEveryConditionFlag)
{
    auto tree = Tree("not ((C3 > 100) and (1 = 1))");
    auto* notNode = dynamic_cast<TUnaryMathExpression*>(tree.get());
    ASSERT_TRUE(notNode);
    auto* andNode = dynamic_cast<TBinaryMathExpression*>(notNode->Operand());
    ASSERT_TRUE(andNode);
    EXPECT_EQ(tree->Evaluate(6), 0);   // (met) and 1 = 1 → 1, not → 0
    EXPECT_TRUE(andNode->Left()->NotApplicable());
    EXPECT_EQ(tree->Evaluate(AllColumnsMask), 1);
    EXPECT_FALSE(andNode->Left()->NotApplicable());
    EXPECT_FALSE(andNode->NotApplicable());
    EXPECT_FALSE(tree->NotApplicable());
}

namespace {

// A function that reads "R1".."R3" of a record the way Field reads a number
// column: the stored number, of which the value is what its edit text
// (15 significant digits) reads back.  The whole-record evaluation gets the
// number and the rounding; node by node gets the rounded value.
class ReadStub : public TMathFunction
{
public:
    using TMathFunction::TMathFunction;

    static double& Stored(int column)
    {
        static double record[4] = {};
        return record[column];
    }

    bool FindFunction(TMathCompiler& compiler, const QString& name) override
    {
        if (name.size() == 2 && name[0] == u'R' && name[1] >= u'1' && name[1] <= u'3') {
            m_column = name[1].digitValue();
            return true;
        }
        return TMathFunction::FindFunction(compiler, name);
    }
    int GetParamCount() const override { return m_column ? 0 : TMathFunction::GetParamCount(); }
    double Evaluate(ColumnMask mask) override
    {
        return m_column ? EditTextNumber(Stored(m_column)) : TMathFunction::Evaluate(mask);
    }
    const void* RecordReadKey() const override { return m_column ? &Stored(m_column) : nullptr; }
    bool ReadRecordNumber(RecordNumber& number) override
    {
        number = {Stored(m_column), &EditTextNumber};
        return true;
    }

protected:
    bool CanBeString() const override { return !m_column && TMathFunction::CanBeString(); }

private:
    int m_column = 0;
};


}  // namespace

TEST(ExpressionEvaluation, CompiledReadsAgreeWithNodeByNodeOnRandomRecords)
{
    // Reads compared with constants are decided on the stored number unless
    // it lies within rounding of the constant; records put values right at,
    // next to and within rounding of the constants the expressions use.
    std::mt19937 random(20240917);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    static const char* const constants[] = {"2.5", "3", "0", "0.3", "1e15", "0 - 2.5"};
    static const double near[] = {2.5, 3, 0, 0.3, 1e15, -2.5, 1e-300, 1e300};
    auto storedValue = [&]() -> double {
        const double base = near[pick(static_cast<int>(std::size(near)))];
        switch (pick(8)) {
        case 0: return base;
        case 1: return std::nextafter(base, 1e308);
        case 2: return std::nextafter(base, -1e308);
        case 3: return base * (1 + 3e-16 * (pick(21) - 10));  // rounds back to base
        case 4: return base + 1e-9 * (pick(3) - 1);
        case 5: return std::nan("");
        case 6: return pick(2) ? HUGE_VAL : -0.0;
        default: return 0.1 * pick(60) - 3;
        }
    };
    std::function<QString(int)> expression = [&](int depth) -> QString {
        const QString read = QStringLiteral("R%1").arg(1 + pick(3));
        const QString constant = QString::fromLatin1(constants[pick(static_cast<int>(std::size(constants)))]);
        if (depth == 0 || pick(4) == 0) {
            switch (pick(3)) {
            case 0: return constant;
            default: return read;
            }
        }
        static const char* const comparisons[] = {"<>", ">=", "<=", "=", ">", "<"};
        const QString op = QString::fromLatin1(comparisons[pick(6)]);
        switch (pick(6)) {
        case 0: return u'(' + read + op + constant + u')';
        case 1: return u'(' + constant + op + read + u')';
        case 2: return u'(' + expression(depth - 1) + op + expression(depth - 1) + u')';
        case 3: {
            static const char* const logic[] = {" and ", " or ", " xor "};
            return u'(' + expression(depth - 1) + QString::fromLatin1(logic[pick(3)]) + expression(depth - 1) + u')';
        }
        case 4: return QStringLiteral("not (") + expression(depth - 1) + u')';
        default: {
            static const char* const arithmetic[] = {"+", "-", "*", "/", " div "};
            return u'(' + expression(depth - 1) + QString::fromLatin1(arithmetic[pick(5)]) + expression(depth - 1) + u')';
        }
        }
    };
    TMathCompiler compiler;
    compiler.SetFunctionMaker([](const QString& t, const QString& name, const QString& args) {
        return std::make_unique<ReadStub>(t, name, args);
    });
    int compared = 0;
    for (int n = 0; n < 400; ++n) {
        const QString text = expression(4);
        std::unique_ptr<TMathExpression> tree = compiler.Compile(text);
        ASSERT_TRUE(tree) << text.toStdString() << ": " << compiler.Error().toStdString();
        for (int record = 0; record < 40; ++record) {
            for (int column = 1; column <= 3; ++column)
                ReadStub::Stored(column) = storedValue();
            const std::string byNodes = EvaluationOutcome(*tree, ColumnMask(-1));
            EXPECT_EQ(EvaluationOutcome(*tree, AllColumnsMask), byNodes)
                << text.toStdString() << " on " << ReadStub::Stored(1) << ", "
                << ReadStub::Stored(2) << ", " << ReadStub::Stored(3);
            ++compared;
        }
    }
    EXPECT_EQ(compared, 16000);
}
