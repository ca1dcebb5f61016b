#include <cmath>
#include <functional>
#include <memory>
#include <random>

#include <QThread>

#include <gtest/gtest.h>

#include "core/base/Error.h"
#include "queries/TableExpression.h"
#include "tests/queries/ExpressionTestSupport.h"
#include "tests/support/ScriptedMessageService.h"

// Every expected value is worked by hand from the splitting rules: for each
// operator code, loosest first, the rightmost balanced occurrence splits.

namespace {

const char* const kUnterminated = "Unterminated string. \r\n' or '\"' is missing";
const char* const kUneven = "Uneven # of paranthesis brackets";
const char* const kNotASet = "Operator in only applicable to set constructor [].";

double ValueOf(const QString& text, const TExpressionList* library = nullptr)
{
    Compiled c = CompileText(text, library);
    EXPECT_TRUE(c.error.isEmpty()) << text.toStdString() << ": " << c.error.toStdString();
    EXPECT_TRUE(c.tree) << text.toStdString();
    return c.tree ? c.tree->Evaluate(AllColumnsMask) : std::nan("");
}

QString repeat(const char* piece, int times)
{
    return QString::fromUtf8(piece).repeated(times);
}

std::string ErrorOf(const QString& text, const TExpressionList* library = nullptr)
{
    Compiled c = CompileText(text, library);
    EXPECT_FALSE(c.tree) << text.toStdString();
    return c.error.toStdString();
}

}  // namespace

TEST(ExpressionGrammar, PrecedenceFollowsTheOperatorTable)
{
    const struct { const char* text; double value; } cases[] = {
        {"((2))", 2},
        {"(1)+(2)", 3},
        {"5 > 1 and 3 < 2", 1},        // 5 > ((1 and 3) < 2)
        {"(5 > 1) and (3 < 2)", 0},
        {"1 or 0 and 0", 0},           // (1 or 0) and 0
        {"1 and 0 or 1", 1},           // 1 and (0 or 1)
        {"1 xor 1 or 1", 1},           // (1 xor 1) or 1
        {"not 0 > 5", 0},              // (not 0) > 5
        {"10 - 3 - 2", 5},
        {"10 - 3 + 2", 9},             // (10 - 3) + 2
        {"10 + 3 - 2", 11},            // 10 + (3 - 2)
        {"8 / 4 * 2", 4},              // (8 / 4) * 2
        {"2 * 8 / 4", 4},              // 2 * (8 / 4)
        {"2 ^ 3 ^ 2", 64},             // (2 ^ 3) ^ 2
        {"2 ^ 7 mod 4", 8},            // 2 ^ (7 mod 4)
        {"3 * 5 div 2", 6},            // 3 * (5 div 2)
        {"0 <> 2 = 2", 1},             // 0 <> (2 = 2): the code decides, not the place
        {"-2 ^ 2", -4},                // 0 - (2 ^ 2)
        {"-(1 + 1)", -2},
        {"-3", -3},
        {"- 3", -3},
        {"1e-5", 0.00001},
        {"True", 1},
        {"false", 0},
        {"1\tand 0", 0},
        {"1\r\nor 0", 1},
        {"7 DIV 2", 3},
        {"1 AND 1", 1},
        {"1 Or 0", 1},
        {"'a+b' = 'a+b'", 1},          // the "+" inside the quotes is not balanced
        {"  ( 4 )  ", 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValueOf(QString::fromUtf8(c.text)), c.value) << c.text;
    for (const char* text : {"NAN", "nan", "NaN"})
        EXPECT_TRUE(std::isnan(ValueOf(QString::fromUtf8(text)))) << text;
}

TEST(ExpressionGrammar, MissingOperandGivesNoTreeAndNoError)
{
    for (const char* text : {"", "   ", "\t", "2 * -3", "2 ^ -1", "Abs(2) * -1", "2 *", "()",
                             "not", "1 + (2 * -3)"}) {
        Compiled c = CompileText(QString::fromUtf8(text));
        EXPECT_FALSE(c.tree) << text;
        EXPECT_TRUE(c.error.isEmpty()) << text << ": " << c.error.toStdString();
    }
}

TEST(ExpressionGrammar, CompileErrorsVerbatim)
{
    const struct { const char* text; const char* error; } cases[] = {
        {"'a", kUnterminated},
        {"\"it's\"", kUnterminated},
        {"Exp(1", kUneven},
        {"(1))", kUneven},
        {")(", kUneven},
        {"1 in 3", kNotASet},
        {"1 in [1, 2] and 1", kNotASet},   // 1 in ([1, 2] and 1)
        {"Foo(1)", "Unknown expression: 'Foo'"},
        {"Exp(1, 2)", "'Exp' requires 1 parameter(s)"},
        {"exp()", "'exp' requires 1 parameter(s)"},
        {"Year", "'Year' requires 1 parameter(s)"},
        {"If(1, 2)", "'If' requires 3 comma separated parameter(s)"},
        {"2 * 1e-5", "Unknown expression: '1e'"},   // split at "-" first
        {"1 and(0)", "Unknown expression: '1 and'"},
        {"Notes(1)", "Unknown expression: 'es'"},   // read as Not es(1)
        {"inf", "Unknown expression: 'inf'"},
        {"1e999", "Unknown expression: '1e999'"},
        {"0x10", "Unknown expression: '0x10'"},
        {"1,5", "Unknown expression: '1,5'"},
        {"1 in [1,,2]", "Unknown expression: ',2'"},  // an empty piece keeps its comma
        // The first error wins: left before right, name before arguments,
        // items left to right.
        {"Foo(1) + Bar(1)", "Unknown expression: 'Foo'"},
        {"Foo(Bar(1))", "Unknown expression: 'Foo'"},
        {"If(Bar(1), Foo(2), 1)", "Unknown expression: 'Bar'"},
        {"Exp(Foo(1), 2)", "Unknown expression: 'Foo'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(QString::fromUtf8(c.text)), c.error) << c.text;
    EXPECT_EQ(QString::fromUtf8(kUnterminated).size(), 42);
}

TEST(ExpressionGrammar, NodesKeepTheirStrippedText)
{
    Compiled c = CompileText(QStringLiteral(" ( (1 + 2) * 3 ) "));
    ASSERT_TRUE(c.tree);
    auto* product = dynamic_cast<TBinaryMathExpression*>(c.tree.get());
    ASSERT_TRUE(product);
    EXPECT_EQ(product->Operator(), opMultiply);
    EXPECT_EQ(product->Text(), QStringLiteral("(1 + 2) * 3"));
    EXPECT_EQ(product->Left()->Text(), QStringLiteral("1 + 2"));

    Compiled list = CompileText(QStringLiteral("2 in [ 1 , (2) ]"));
    ASSERT_TRUE(list.tree);
    auto* in = dynamic_cast<TBinaryMathExpression*>(list.tree.get());
    ASSERT_TRUE(in);
    auto* items = dynamic_cast<TListExpression*>(in->Right());
    ASSERT_TRUE(items);
    EXPECT_EQ(items->Text(), QStringLiteral(" 1 , (2) "));
    ASSERT_EQ(items->Count(), 2);
    EXPECT_EQ(items->Item(1)->Text(), QStringLiteral("2"));
}

TEST(ExpressionLibrary, CallsExpandTheBodyTextually)
{
    const TExpressionList library = MakeLibrary({
        {"Double(x)", "x * 2"},
        {"Inner(a, b)", "a - b"},
        {"Outer(a, b)", "Inner(b + 0, a)"},
        {"f(x)", "x"},
        {"g(x)", "f(x + 0)"},
        {"Length_Interval", "0"},
        {"Exp(x)", "x"},
        {"Spread(x)", "x\r\n\t*  3"},
        {"Greet(x)", "'Hi ' + x"},
        {"Big(x)", "x > 10"},
    });
    EXPECT_EQ(ValueOf(QStringLiteral("Double(3 + 1)"), &library), 8);   // one operand
    EXPECT_EQ(ValueOf(QStringLiteral("double(1)"), &library), 2);
    EXPECT_EQ(ValueOf(QStringLiteral("Double(Double(1))"), &library), 4);
    // Dynamic scope: inside Inner, "b + 0" reads Inner's own b (10), so the
    // result is (10 + 0) - 10 and not lexical 3 - 10.
    EXPECT_EQ(ValueOf(QStringLiteral("Outer(10, 3)"), &library), 0);
    EXPECT_EQ(ValueOf(QStringLiteral("Length_Interval"), &library), 0);
    EXPECT_EQ(ValueOf(QStringLiteral("Length_Interval()"), &library), 0);
    EXPECT_EQ(ValueOf(QStringLiteral("Exp(0)"), &library), 1);   // built-ins come first
    EXPECT_EQ(ValueOf(QStringLiteral("Spread(2)"), &library), 6);

    Compiled greet = CompileText(QStringLiteral("Greet('Bo')"), &library);
    ASSERT_TRUE(greet.tree);
    EXPECT_TRUE(greet.tree->IsString());
    EXPECT_EQ(greet.tree->AsString(), QStringLiteral("Hi Bo"));
    EXPECT_EQ(ValueOf(QStringLiteral("Greet('Bo') = 'Hi Bo'"), &library), 1);

    Compiled big = CompileText(QStringLiteral("Big(11)"), &library);
    ASSERT_TRUE(big.tree);
    EXPECT_TRUE(big.tree->IsLogical());
    EXPECT_EQ(big.tree->AsString(), QStringLiteral("True"));

    // The guard against endless substitution: f's x becomes "x + 0", whose
    // own x is then an unknown name.
    EXPECT_EQ(ErrorOf(QStringLiteral("g(5)"), &library), "Unknown expression: 'x'");
    EXPECT_EQ(ErrorOf(QStringLiteral("Double(1, 2)"), &library), "'Double' requires 1 parameter(s)");
    EXPECT_EQ(ErrorOf(QStringLiteral("Length_Interval(1)"), &library),
              "'Length_Interval' requires 0 parameter(s)");
    EXPECT_EQ(ErrorOf(QStringLiteral("Double(Foo(1))"), &library), "Unknown expression: 'Foo'");
}

TEST(ExpressionLibrary, SelfCallsAndEmptyBodiesAreErrors)
{
    const TExpressionList library = MakeLibrary({
        {"Self(x)", "Self(x)"},
        {"A(x)", "B(x)"},
        {"B(x)", "A(x)"},
        {"Empty(x)", ""},
        {"Dangling(x)", "x +"},
    });
    EXPECT_EQ(ErrorOf(QStringLiteral("Self(1)"), &library),
              "Library expression 'Self' is nested more than 64 deep (does it call itself?)");
    // Odd depths expand A, so the 65th expansion is A's.
    EXPECT_EQ(ErrorOf(QStringLiteral("A(1)"), &library),
              "Library expression 'A' is nested more than 64 deep (does it call itself?)");
    EXPECT_EQ(ErrorOf(QStringLiteral("Empty(1)"), &library),
              "Library expression 'Empty' compiles to nothing");
    EXPECT_EQ(ErrorOf(QStringLiteral("Dangling(1)"), &library),
              "Library expression 'Dangling' compiles to nothing");
}

TEST(ExpressionLibrary, EntriesThatNeedNoTable)
{
    const TExpressionList library = MakeLibrary({
        {"Fulton(L, W)", "100 * W / L ^ 3"},
        {"Est_Length(W, a, b)", "(W / a) ^ (1 / b)"},
        {"Weight_from_Length(N, L, a, b)", "N * (a * L ^ b)"},
        {"Beyer(N, L, a, b, I)",
         "N * (1 / I * a / (b + 1) * ((L + I)^(b + 1) - L ^ (b + 1)))"},
    });
    // 100 * 270 / 30^3 = 1 (by hand).
    EXPECT_NEAR(ValueOf(QStringLiteral("Fulton(30, 270)"), &library), 1.0, 1e-12);
    // (270 / 0.01)^(1/3) = 27000^(1/3) = 30.
    EXPECT_NEAR(ValueOf(QStringLiteral("Est_Length(270, 0.01, 3)"), &library), 30.0, 1e-9);
    // 2 * 0.01 * 30^3 = 540.
    EXPECT_NEAR(ValueOf(QStringLiteral("Weight_from_Length(2, 30, 0.01, 3)"), &library), 540.0,
                1e-9);
    // The integral of 0.01 x^3 from 10 to 11 = 0.01 (11^4 - 10^4) / 4 = 11.6025.
    EXPECT_NEAR(ValueOf(QStringLiteral("Beyer(1, 10, 0.01, 3, 1)"), &library), 11.6025, 1e-9);
}

TEST(ExpressionGrammar, NoTextExhaustsStackOrTime)
{
    const std::string tooDeep = "Expression nested too deeply";
    EXPECT_EQ(ErrorOf(repeat("Abs(", 1100) + u'1' + repeat(")", 1100)), tooDeep);
    EXPECT_EQ(ErrorOf(repeat("1+(", 1100) + u'1' + repeat(")", 1100)), tooDeep);
    EXPECT_EQ(ErrorOf(repeat("not ", 1100) + u'1'), tooDeep);
    EXPECT_EQ(ErrorOf(u'[' + repeat("[", 1100) + repeat("]", 1100) + u']'), tooDeep);
    // Enclosing parentheses are stripped without recursion.
    EXPECT_EQ(ValueOf(repeat("(", 5000) + u'7' + repeat(")", 5000)), 7);
    EXPECT_EQ(ValueOf(repeat("1+", 499) + u'1'), 500);
    // A chain longer than the steps of one compilation allow is refused
    // when the steps run out (AChainOfTermsIsNoNesting).
    EXPECT_EQ(ErrorOf(repeat("(1) * ", 200000) + u'1'), "Expression too complex");

    // Each level of D parses its argument text three times (once as the
    // argument, twice in the body).
    const TExpressionList library = MakeLibrary({{"D(x)", "x + x"}});
    EXPECT_EQ(ValueOf(repeat("D(", 8) + u'1' + repeat(")", 8), &library), 256);
    EXPECT_EQ(ErrorOf(repeat("D(", 40) + u'1' + repeat(")", 40), &library),
              "Expression too complex");
}

namespace {

// Runs f on a thread whose stack holds a megabyte.
void OnSmallStack(const std::function<void()>& f)
{
    std::unique_ptr<QThread> thread(QThread::create(f));
    thread->setStackSize(1u << 20);
    thread->start();
    thread->wait();
}

}  // namespace

// A chain of terms, a sum of many fields or a long "or", is a tree as deep
// as it is long, but nothing in it is nested: it compiles as far as the
// steps of one compilation allow (25,000 terms).  Compiling, evaluating
// under a mask, giving its text and freeing it follow the chain in loops,
// so they run on a stack of a megabyte; evaluating the whole record runs
// the chain's steps inside each other (some 50 bytes a term, sanitized).
// A chain of comparisons nests: each compares the value of the chain
// before it as a value of its own.  ColumnStub's record is C1 = 1, C2 = 4,
// C3 = 7, C4 = 2, C5 = 5; the values are worked by hand.
TEST(ExpressionGrammar, AChainOfTermsIsNoNesting)
{
    const ColumnMask withoutC5 = AllColumnsMask & ~(1 << 5);
    const struct
    {
        QString text;
        double value;
        double withoutC5;  // under a mask without C5
        QString asText;    // empty: not asked
    } cases[] = {
        // 5,000 times 1 + 4 + 7 + 2 + 5.
        {repeat("C1 + C2 + C3 + C4 + C5 + ", 4999) + QStringLiteral("C1 + C2 + C3 + C4 + C5"),
         95000, 95000, QString()},
        // 1 less 24,999 ones, grouped to the left.
        {repeat("1 - ", 24999) + u'1', -24998, -24998, QString()},
        // (C5 and 0) is 0, so is the chain; without C5 the innermost "and"
        // is taken as met and every C after it is true.
        {QStringLiteral("C5 and 0") + repeat(" and C1", 24998), 0, 1, QString()},
        // A text literal counts -1 as a number; the texts join from C1 on.
        {QStringLiteral("C1") + repeat(" + 'ab'", 24999), -24998, -24998,
         QStringLiteral("1") + repeat("ab", 24999)},
        // Texts compared: "1abab..." is not "ab".
        {QStringLiteral("C1") + repeat(" + 'ab'", 24998) + QStringLiteral(" <> 'ab'"), 1, 1,
         QStringLiteral("True")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.left(40).toStdString() + "... of " + std::to_string(c.text.size()));
        Compiled compiled;
        OnSmallStack([&] { compiled = CompileText(c.text); });
        ASSERT_TRUE(compiled.tree) << compiled.error.toStdString();
        EXPECT_EQ(compiled.tree->Evaluate(AllColumnsMask), c.value);
        double masked = 0;
        QString asText;
        OnSmallStack([&] {
            masked = compiled.tree->Evaluate(withoutC5);
            if (!c.asText.isEmpty())
                asText = compiled.tree->AsString();
            compiled.tree.reset();
        });
        EXPECT_EQ(masked, c.withoutC5);
        EXPECT_EQ(asText, c.asText);
        EXPECT_FALSE(compiled.tree);
    }
    EXPECT_EQ(ErrorOf(repeat("C1 + ", 25000) + u'1'), "Expression too complex");
    // ((1 = 1) = 1) = ... is 1.
    EXPECT_EQ(ValueOf(repeat("1 = ", 998) + u'1'), 1);
    EXPECT_EQ(ErrorOf(repeat("1 = ", 999) + u'1'), "Expression nested too deeply");
    // 'a' = 'a' is true, whose text "True" is no 'a', nor is "False".
    EXPECT_EQ(ValueOf(repeat("'a' = ", 998) + QStringLiteral("'a'")), 0);
    EXPECT_EQ(ErrorOf(repeat("'a' = ", 999) + QStringLiteral("'a'")), "Expression nested too deeply");
}

// Each level of a nested text used to copy and scan the rest of the text
// (and strip its parentheses through a table as long as it), so the work
// grew with the square of the nesting: 959 levels of "not (If(" took
// 7 s, and a project holding one opened that slowly.  Now each text is
// read in once and every level looks only at what it consumes: the
// characters looked at stay a small multiple of the text's length, for a
// text that compiles and for one refused as nested too deeply.  The
// values are worked by hand.
TEST(ExpressionGrammar, DeepTextsCostTheirLengthOnce)
{
    QString longList = QStringLiteral("[");
    for (int i = 1; i <= 8000; ++i)
        longList += QString::number(i) + QStringLiteral(", ");
    longList += QStringLiteral("0]");
    const struct
    {
        QString text;
        double value;  // NaN: refused as nested too deeply
    } cases[] = {
        // not applied 490 times to 7 (each If takes its third argument):
        // 0 after an odd count, 1 after an even one.
        {repeat("not (If(1 < 0, 5, ", 490) + u'7' + repeat("))", 490), 1},
        {repeat("Abs(", 990) + QStringLiteral("-3") + repeat(")", 990), 3},
        // 1 - 1 - ... groups to the left: 1 - 989 ones, and a chain as
        // long as the steps of one compilation allow, whose links are
        // followed without scanning the rest of the chain again.
        {repeat("1 - ", 989) + u'1', -988},
        {repeat("1 - ", 24999) + u'1', -24998},
        // The list is scanned once, not once per level: these 50,000
        // characters were refused as too complex.
        {repeat("Abs(", 900) + QStringLiteral("If(3 in ") + longList + QStringLiteral(", 7, 8)") +
             repeat(")", 900),
         7},
        {repeat("Abs(", 100000) + u'1' + repeat(")", 100000), std::nan("")},
        {repeat("not (If(1 < 0, 5, ", 20000) + u'7' + repeat("))", 20000), std::nan("")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.left(40).toStdString() + "... of " + std::to_string(c.text.size()));
        TMathCompiler compiler;
        const std::unique_ptr<TMathExpression> tree = compiler.Compile(c.text);
        if (std::isnan(c.value)) {
            EXPECT_FALSE(tree);
            EXPECT_EQ(compiler.Error(), "Expression nested too deeply");
        } else {
            ASSERT_TRUE(tree) << compiler.Error().toStdString();
            EXPECT_EQ(tree->Evaluate(AllColumnsMask), c.value);
        }
        EXPECT_GT(compiler.CharactersVisited(), c.text.size());
        EXPECT_LE(compiler.CharactersVisited(), 8 * c.text.size());
    }
}

TEST(ExpressionGrammar, RandomTextsNeverCrash)
{
    // Pieces of every rule, glued at random; compile and evaluate each.
    const char* const pieces[] = {
        "(", ")", "[", "]", "'", "\"", ",", "..", " in ", " and ", " or ", " xor ", "+", "-",
        "*", "/", "^", " div ", " mod ", "<>", ">=", "<=", "=", ">", "<", "not ", "1", "0",
        "2.5", "1e", "-", "nan", "true", "Exp", "Ln", "Round", "If", "Day", "Week", "C3",
        "Self", "x", " ", "\t", "\x01", "\xc3\xa9",
    };
    const TExpressionList library = MakeLibrary({{"Self(x)", "Self(x) + x"}, {"Id(x)", "x"}});
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(pieces)) - 1);
    std::uniform_int_distribution<int> length(1, 14);
    int trees = 0;
    for (int n = 0; n < 20000; ++n) {
        QString text;
        for (int k = length(random); k > 0; --k)
            text += QString::fromUtf8(pieces[pick(random)]);
        Compiled c = CompileText(text, &library);
        if (!c.tree)
            continue;
        ++trees;
        EXPECT_TRUE(c.error.isEmpty());
        for (ColumnMask mask : {AllColumnsMask, ColumnMask(6)}) {
            try {
                c.tree->Evaluate(mask);
                c.tree->AsString();
            } catch (const MxException&) {
            }
        }
    }
    EXPECT_GT(trees, 200);
}

TEST(CompileExpression, ShowsOneBoxUnlessSilentAndNeverRaises)
{
    std::unique_ptr<TMathExpression> tree;
    EXPECT_EQ(CompileExpression(nullptr, QStringLiteral("1 + 2"), tree, {}, nullptr, false),
              QString());
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->Evaluate(AllColumnsMask), 3);

    // The tree handed in is freed.
    Messages().expect(MsgAnswer::Ok);
    EXPECT_EQ(CompileExpression(nullptr, QStringLiteral("Foo(1)"), tree, {}, nullptr, false),
              QStringLiteral("Unknown expression: 'Foo'"));
    EXPECT_FALSE(tree);
    ASSERT_EQ(Messages().asked().size(), 1);
    EXPECT_EQ(Messages().asked()[0].kind, MsgKind::Error);
    EXPECT_EQ(Messages().asked()[0].text,
              QStringLiteral("Syntax error in expression:\r\nFoo(1)\r\nError:\r\n"
                             "Unknown expression: 'Foo'"));

    // Silent, empty and missing-operand texts show nothing.
    Messages().clearAsked();
    EXPECT_FALSE(CompileExpression(nullptr, QStringLiteral("Foo(1)"), tree, {}, nullptr, true)
                     .isEmpty());
    EXPECT_TRUE(CompileExpression(nullptr, QString(), tree, {}, nullptr, false).isEmpty());
    EXPECT_TRUE(CompileExpression(nullptr, QStringLiteral("2 * -3"), tree, {}, nullptr, false)
                    .isEmpty());
    EXPECT_FALSE(tree);
    EXPECT_TRUE(Messages().asked().isEmpty());

    // A compiler class whose construction fails still gives an error text.
    const TMathCompilerClass failing = [](const TExpressionList*, IMxDBTable*)
        -> std::unique_ptr<TMathCompiler> { throw MxException("no compiler"); };
    EXPECT_EQ(CompileExpression(nullptr, QStringLiteral("1"), tree, failing, nullptr, true),
              QStringLiteral("no compiler"));
}

TEST(CompileExpression, CheckExpressionRaisesTheBareError)
{
    EXPECT_NO_THROW(CheckExpression(nullptr, QStringLiteral("1 + 1"), {}, nullptr));
    EXPECT_NO_THROW(CheckExpression(nullptr, QString(), {}, nullptr));
    try {
        CheckExpression(nullptr, QStringLiteral("Exp(1, 2)"), {}, nullptr);
        FAIL() << "no exception";
    } catch (const MxException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("'Exp' requires 1 parameter(s)"));
    }
    EXPECT_TRUE(Messages().asked().isEmpty());
}
