#include "queries/ExpressionNodes.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "core/text/DateTime.h"
#include "core/base/Error.h"
#include "core/store/BinaryDataSet.h"
#include "core/text/FloatText.h"
#include "core/base/LocaleSettings.h"
#include "core/numerics/Round.h"
#include "core/text/StrUtils.h"
#include "queries/ExpressionLibrary.h"
#include "queries/MathCompiler.h"
#include "core/base/MissingValue.h"

namespace {


const char* const kOverflow = "Floating point overflow";
const char* const kInvalidOperation = "Invalid floating point operation";
const char* const kDivisionByZero = "Division by zero";

const char* const kOperatorTexts[OperatorCount] = {
    "<>", ">=", "<=", "=", ">", "<", " in ", " and ", " or ", " xor ",
    "..", "+", "-", "*", "/", "^", " div ", " mod ",
};

const char* const kBuiltInNames[BuiltInFunctionCount] = {
    "Exp", "Ln", "Log10", "Abs", "Round", "IsNan", "Day", "Week", "Month", "Year", "If",
};

[[noreturn, gnu::noinline, gnu::cold]] void raiseMathError(const char* message)
{
    throw EMathError(message);
}

// An arithmetic result that left the finite range although its operands
// did not is what the platform trapped as an overflow.
inline double checkedResult(double result, double left, double right)
{
    if (!std::isfinite(result) && std::isfinite(left) && std::isfinite(right)) [[unlikely]]
        raiseMathError(kOverflow);
    return result;
}

// The ties-to-even round to a 64-bit integer, refusing what does not fit.
std::int64_t roundToInt64(double value)
{
    constexpr double limit = 9223372036854775808.0;  // 2^63
    if (!(value > -limit && value < limit))
        raiseMathError(kInvalidOperation);
    return Round(value);
}

// base raised to a whole-number exponent by repeated multiplication
// (square and multiply); a negative exponent gives 1 over the product.
double wholePower(double base, double exponent)
{
    double magnitude = std::fabs(exponent);
    double result = 1.0;
    if (magnitude < 9007199254740992.0) {  // 2^53: exact as an integer
        auto n = static_cast<std::uint64_t>(magnitude);
        double factor = base;
        while (true) {
            if (n & 1u)
                result *= factor;
            n >>= 1;
            if (n == 0)
                break;
            factor *= factor;
        }
    } else {
        double factor = base;
        while (true) {
            if (std::fmod(magnitude, 2.0) == 1.0)
                result *= factor;
            magnitude = std::floor(magnitude / 2.0);
            if (magnitude == 0.0)
                break;
            factor *= factor;
        }
    }
    return exponent < 0 ? 1.0 / result : result;
}

[[gnu::noinline]] double power(double left, double right)
{
    if (right == 0.0)
        return 1.0;
    if (left == 0.0 && right > 0.0)
        return 0.0;
    double result;
    if (right == std::trunc(right)) {
        result = wholePower(left, right);
    } else {
        if (left < 0.0)
            raiseMathError(kInvalidOperation);
        result = std::exp(right * std::log(left));
    }
    return checkedResult(result, left, right);
}

// " div " and " mod ": both operands rounded halves to even, then the
// division truncated (the remainder has the sign of the left operand).
[[gnu::noinline]] double integerDivision(bool remainder, double left, double right)
{
    const std::int64_t a = roundToInt64(left);
    const std::int64_t b = roundToInt64(right);
    if (b == 0)
        raiseMathError(kDivisionByZero);
    return remainder ? static_cast<double>(a % b) : static_cast<double>(a / b);
}

// 1 or 0, converted without a branch: a condition's outcome varies from
// record to record and would be guessed wrong half the time.
inline double truth(bool value)
{
    return static_cast<double>(value);
}

// The value of an operator other than " in " for two operand values: a
// missing value makes a condition 0 and a number missing.  Comparisons and
// logic are written without branches (an ordered comparison with NaN is
// false anyway); arithmetic lets NaN through, which never counts as an
// overflow.
[[gnu::always_inline]] inline double binaryValue(MathOperator op, double left, double right)
{
    switch (op) {
    case opNotEqual: return truth((left < right) | (left > right));
    case opGreaterEqual: return truth(left >= right);
    case opLessEqual: return truth(left <= right);
    case opEqual: return truth(left == right);
    case opGreater: return truth(left > right);
    case opLess: return truth(left < right);
    case opIn: return 0.0;  // decided on the list
    case opAnd: return truth(IsNonZero(left) & IsNonZero(right));
    case opOr: return truth((!std::isunordered(left, right)) & (IsNonZero(left) | IsNonZero(right)));
    case opXor:
        return truth((!std::isunordered(left, right)) & (IsNonZero(left) != IsNonZero(right)));
    case opRange: return kNaN;  // a range only counts inside a list
    case opAdd: return checkedResult(left + right, left, right);
    case opSubtract: return checkedResult(left - right, left, right);
    case opMultiply: return checkedResult(left * right, left, right);
    case opDivide: return right == 0.0 ? kNaN : checkedResult(left / right, left, right);
    case opPower:
        if (std::isunordered(left, right))
            return kNaN;
        return right == 2.0 ? checkedResult(left * left, left, right) : power(left, right);
    case opDiv:
    case opMod:
        if (std::isunordered(left, right))
            return kNaN;
        return integerDivision(op == opMod, left, right);
    }
    return kNaN;
}

// The calendar date of a date-time value; a value outside 1 January 1 ..
// 31 December 9999 is refused as the date functions refuse it.
QDate dateOf(double value)
{
    const QDate date = DateOfValue(value);
    if (!date.isValid())
        throw EConvertError(QStringLiteral("Invalid date value: ") + GeneralFloatText(value));
    return date;
}

QString localeFloatText(double value)
{
    return GeneralFloatText(value, LocaleSettings::current().decimalSeparator);
}

}  // namespace

QString OwnedText(const QString& text)
{
    return text.data_ptr().isMutable() ? text : QString(text.constData(), text.size());
}

QString OperatorText(int code)
{
    if (code < 0 || code >= OperatorCount)
        return QString();
    return QString::fromLatin1(kOperatorTexts[code]);
}

QString BuiltInFunctionName(int functionNo)
{
    if (functionNo < 1 || functionNo > BuiltInFunctionCount)
        return QString();
    return QString::fromLatin1(kBuiltInNames[functionNo - 1]);
}

// --- the compiled form of an operator subtree

namespace {

// Counts the conditions ever taken as met (NotApplicable set).  A compiled
// subtree clears its nodes' flags only when it has moved since it last did,
// instead of clearing each flag on every evaluation.
std::atomic<std::uint64_t> g_takenAsMet{0};

// Marks a condition as taken as met.
inline void takeAsMet(bool& notApplicable)
{
    notApplicable = true;
    g_takenAsMet.fetch_add(1, std::memory_order_relaxed);
}

// "Not" of an operand value; an operand taken as met stays met.
inline double notValue(double operand, bool operandNotApplicable, bool& notApplicable)
{
    notApplicable = false;
    if (std::isnan(operand))
        return kNaN;
    if (operandNotApplicable) {
        takeAsMet(notApplicable);
        return operand;
    }
    return truth(!IsNonZero(operand));
}

// The operator nodes of a subtree, for sizing the steps.  Counted from a
// list of the nodes still to look at, since a chain of ten thousand terms
// is a tree as deep.
int countOperators(TMathExpression& root)
{
    int count = 0;
    std::vector<TMathExpression*> open{&root};
    while (!open.empty()) {
        TMathExpression* node = open.back();
        open.pop_back();
        if (auto* binary = dynamic_cast<TBinaryMathExpression*>(node)) {
            ++count;
            open.push_back(binary->Left());
            open.push_back(binary->Right());
        } else if (auto* unary = dynamic_cast<TUnaryMathExpression*>(node)) {
            ++count;
            open.push_back(unary->Operand());
        }
    }
    return count;
}

}  // namespace

// The operator nodes of a subtree compiled into steps: one function per
// operator and kind of operand (a constant, a shared record read, a node
// asked for its value, another step; for " and ", " or " and " xor " also
// a condition, a read, asked node or step compared with a constant), chosen when
// compiled, so that evaluating a record runs no switch over operators and
// makes one call per step instead of one virtual call per node.  Both
// operands of every operator are still evaluated, left first, so that every
// fault is raised as node by node.  Operators of constants are folded unless
// that raises.  Function calls, " in " and comparisons that may see texts
// stay nodes that are asked for their value.  Comparisons and logic decide
// without branching on their outcome.  Only for the whole record: masks
// need the node-by-node checks.
//
// A node that answers a RecordReadKey is read once per evaluation (the
// first of the nodes with that key).  Where such a read is compared with a
// number, a read that is rounded (RecordNumber) is compared unrounded unless
// the two lie so close that rounding could decide it.
//
// Conditions taken as met are flags of the nodes; the steps leave them
// alone and clear them all only after some evaluation by nodes set one.
class EvaluationProgram
{
public:
    explicit EvaluationProgram(TMathExpression& root)
    {
        m_steps.reserve(static_cast<size_t>(countOperators(root)) + 1);
        m_root = rootStep(place(root));
    }

    // The nodes the program asks for their value.
    const std::vector<TMathExpression*>& AskedNodes() const { return m_asked; }

    double Run()
    {
        const std::uint64_t takenAsMet = g_takenAsMet.load(std::memory_order_relaxed);
        if (takenAsMet != m_clearedAt) {
            for (bool* flag : m_flags)
                *flag = false;
            m_clearedAt = takenAsMet;
        }
        m_readsKnown = 0;
        m_valuesKnown = 0;
        return m_root->run(*m_root, *this);
    }

private:
    // Where an operand's value comes from.  The conditions, a comparison
    // of a read, an asked node or a step with a constant, are decided by the
    // " and ", " or " or " xor " that uses them, without a step of their own.
    enum Source : int {
        FromConstant,
        FromRead,
        FromCall,
        FromStep,
        SourceCount,
        FromReadCondition = SourceCount,
        FromCallCondition,
        FromStepCondition,
        LogicSourceCount
    };
    // The outcomes of x against k that a condition accepts.
    enum : int { Below = 1, Equal = 2, Above = 4 };
    struct Step;
    using StepFunction = double (*)(const Step&, EvaluationProgram&);
    struct Operand
    {
        Source source = FromConstant;
        int slot = -1;                    // FromRead, FromReadCondition
        double constant = 0;              // FromConstant; a condition's k
        union {
            TMathExpression* node = nullptr;  // FromRead, FromCall and their conditions
            const Step* step;                 // FromStep and its condition
        };
        // FromStep and its condition: the step's function, called without
        // first loading the step.
        StepFunction run = nullptr;
        // A condition: the outcomes it accepts, and the comparison and the
        // side of the constant as written.
        int accepts = 0;
        MathOperator op = opEqual;
        bool constantOnLeft = false;
    };
    struct Step
    {
        StepFunction run;
        Operand left;  // the operand of a Not
        Operand right;
        TMathExpression* node;  // the node of a Not or of a tree step
    };
    // A shared record read: the number, and its value once asked for; the
    // ScopedFixedColumns period in which the number's source holds (0: none).
    struct ReadSlot
    {
        TMathExpression* node = nullptr;
        RecordNumber number;
        double value = 0;
        std::uint64_t period = 0;
    };

    template <Source S>
    [[gnu::always_inline]] double fetch(const Operand& operand)
    {
        if constexpr (S == FromConstant)
            return operand.constant;
        else if constexpr (S == FromRead)
            return readValue(operand.slot);
        else if constexpr (S == FromCall)
            return operand.node->Evaluate(AllColumnsMask);
        else if constexpr (S == FromStep)
            return operand.run(*operand.step, *this);
        else
            return condition<S>(operand);
    }

    template <Source S>
    [[gnu::always_inline]] double condition(const Operand& operand)
    {
        double x;
        if constexpr (S == FromReadCondition) {
            readNumber(operand.slot);
            x = comparable(operand.slot, operand.constant);
        } else if constexpr (S == FromStepCondition) {
            x = operand.run(*operand.step, *this);
        } else {
            x = operand.node->Evaluate(AllColumnsMask);
        }
        const double k = operand.constant;
        const int outcome = (x < k ? Below : 0) | (x == k ? Equal : 0) | (x > k ? Above : 0);
        return truth((outcome & operand.accepts) != 0);
    }

    // The number of a shared read, read once per run: from its source
    // while the columns stay fixed, else through its node.
    [[gnu::always_inline]] const RecordNumber& readNumber(int slot)
    {
        const std::uint64_t bit = std::uint64_t(1) << slot;
        ReadSlot& read = m_reads[static_cast<size_t>(slot)];
        if (!(m_readsKnown & bit)) {
            const std::uint64_t period = ScopedFixedColumns::Period();
            if (period != 0 && read.period == period)
                read.number.raw =
                    read.number.scale * read.number.dataset->GetAsFloat(read.number.fieldNo);
            else
                askNumber(read, period);
            m_readsKnown |= bit;
        }
        return read.number;
    }

    [[gnu::noinline]] static void askNumber(ReadSlot& read, std::uint64_t period)
    {
        read.period = 0;
        if (!read.node->ReadRecordNumber(read.number)) {
            read.number = {read.node->Evaluate(AllColumnsMask), nullptr};
        } else if (read.number.dataset) {
            read.period = period;
        }
    }

    double readValue(int slot)
    {
        const RecordNumber& number = readNumber(slot);
        if (!number.round)
            return number.raw;
        const std::uint64_t bit = std::uint64_t(1) << slot;
        ReadSlot& read = m_reads[static_cast<size_t>(slot)];
        if (!(m_valuesKnown & bit)) {
            read.value = number.round(number.raw);
            m_valuesKnown |= bit;
        }
        return read.value;
    }

    // A number that compares with other as the value of the read does: the
    // unrounded number unless it lies too close to other.  Rounding moves
    // it by less than 1e-14 of itself (RecordNumber).
    [[gnu::always_inline]] double comparable(int slot, double other)
    {
        const RecordNumber& number = m_reads[static_cast<size_t>(slot)].number;
        if (!number.round)
            return number.raw;
        const double magnitude = std::fabs(number.raw);
        if (magnitude > 1e-290 && magnitude < 1e290
            && std::fabs(number.raw - other) > 1e-13 * magnitude)
            return number.raw;
        return readValue(slot);
    }

    template <int op, int left, int right>
    static double binaryStep(const Step& step, EvaluationProgram& program)
    {
        constexpr auto code = static_cast<MathOperator>(op);
        constexpr auto leftSource = static_cast<Source>(left);
        constexpr auto rightSource = static_cast<Source>(right);
        if constexpr (code <= opLess && leftSource == FromRead) {
            program.readNumber(step.left.slot);
            const double r = program.fetch<rightSource>(step.right);
            return binaryValue(code, program.comparable(step.left.slot, r), r);
        } else if constexpr (code <= opLess && rightSource == FromRead) {
            const double l = program.fetch<leftSource>(step.left);
            program.readNumber(step.right.slot);
            return binaryValue(code, l, program.comparable(step.right.slot, l));
        } else {
            const double l = program.fetch<leftSource>(step.left);
            const double r = program.fetch<rightSource>(step.right);
            return binaryValue(code, l, r);
        }
    }

    template <int operand>
    static double notStep(const Step& step, EvaluationProgram& program)
    {
        constexpr auto source = static_cast<Source>(operand);
        const double x = program.fetch<source>(step.left);
        // A step's own conditions are never taken as met here.
        bool operandNotApplicable = false;
        if constexpr (source == FromRead || source == FromCall)
            operandNotApplicable = step.left.node->NotApplicable();
        return notValue(x, operandNotApplicable, step.node->m_notApplicable);
    }

    static double treeStep(const Step& step, EvaluationProgram&)
    {
        return static_cast<TBinaryMathExpression*>(step.node)->evaluateTree(AllColumnsMask);
    }

    // The root when it is no step of its own.
    template <int operand>
    static double valueStep(const Step& step, EvaluationProgram& program)
    {
        return program.fetch<static_cast<Source>(operand)>(step.left);
    }
    template <size_t... i>
    static constexpr std::array<StepFunction, sizeof...(i)> valueSteps(std::index_sequence<i...>)
    {
        return {&valueStep<int(i)>...};
    }

    // The operand as one that is no condition: a condition becomes the step
    // of its comparison.
    Operand stepOf(const Operand& operand)
    {
        if (operand.source < SourceCount)
            return operand;
        Operand x = operand;
        x.source = operand.source == FromReadCondition   ? FromRead
                   : operand.source == FromCallCondition ? FromCall
                                                         : FromStep;
        x.accepts = 0;
        const Operand k = constant(operand.constant);
        return operand.constantOnLeft ? addBinaryStep(operand.op, k, x, nullptr)
                                      : addBinaryStep(operand.op, x, k, nullptr);
    }

    // The root as a step.
    const Step* rootStep(const Operand& root)
    {
        const Operand operand = stepOf(root);
        if (operand.source == FromStep)
            return operand.step;
        static constexpr auto steps = valueSteps(std::make_index_sequence<SourceCount>());
        return addStep(steps[static_cast<size_t>(operand.source)], operand, Operand(), nullptr).step;
    }

    template <size_t... i>
    static constexpr std::array<StepFunction, sizeof...(i)> binarySteps(std::index_sequence<i...>)
    {
        return {&binaryStep<int(i / (SourceCount * SourceCount)),
                            int(i / SourceCount % SourceCount), int(i % SourceCount)>...};
    }
    template <size_t... i>
    static constexpr std::array<StepFunction, sizeof...(i)> logicSteps(std::index_sequence<i...>)
    {
        return {&binaryStep<opAnd + int(i / (LogicSourceCount * LogicSourceCount)),
                            int(i / LogicSourceCount % LogicSourceCount),
                            int(i % LogicSourceCount)>...};
    }
    template <size_t... i>
    static constexpr std::array<StepFunction, sizeof...(i)> notSteps(std::index_sequence<i...>)
    {
        return {&notStep<int(i)>...};
    }

    Operand addStep(StepFunction run, const Operand& left, const Operand& right,
                    TMathExpression* node)
    {
        // Operands point into the steps: they must never move.
        Q_ASSERT(m_steps.size() < m_steps.capacity());
        m_steps.push_back({run, left, right, node});
        Operand operand;
        operand.source = FromStep;
        operand.step = &m_steps.back();
        operand.run = run;
        return operand;
    }

    static Operand constant(double value)
    {
        Operand operand;
        operand.constant = value;
        return operand;
    }

    Operand place(TMathExpression& node)
    {
        if (auto* number = dynamic_cast<TDouble*>(&node))
            return constant(number->Value());
        if (auto* binary = dynamic_cast<TBinaryMathExpression*>(&node))
            return placeBinary(*binary);
        if (auto* unary = dynamic_cast<TUnaryMathExpression*>(&node)) {
            m_flags.push_back(&unary->m_notApplicable);
            const Operand operand = stepOf(place(*unary->Operand()));
            if (operand.source == FromConstant) {
                bool notApplicable = false;
                return constant(notValue(operand.constant, false, notApplicable));
            }
            static constexpr auto steps = notSteps(std::make_index_sequence<SourceCount>());
            return addStep(steps[static_cast<size_t>(operand.source)], operand, Operand(), unary);
        }
        if (auto* text = dynamic_cast<TStringLiteralExpression*>(&node))
            return constant(text->Evaluate(AllColumnsMask));
        m_asked.push_back(&node);
        Operand operand;
        operand.node = &node;
        operand.slot = readSlot(node);
        operand.source = operand.slot >= 0 ? FromRead : FromCall;
        return operand;
    }

    // A chain "a + b + c + ..." is a tree as deep as it is long, its left
    // operands inside each other: they are placed in a loop, innermost
    // first, each operator after its left operand as before.
    Operand placeBinary(TBinaryMathExpression& top)
    {
        std::vector<TBinaryMathExpression*> waiting;
        Operand operand;
        TMathExpression* node = &top;
        for (;;) {
            auto* binary = dynamic_cast<TBinaryMathExpression*>(node);
            if (!binary) {
                operand = place(*node);
                break;
            }
            const MathOperator op = binary->Operator();
            m_flags.push_back(&binary->m_notApplicable);
            if (op == opIn
                || (op <= opLess && (binary->Left()->MayBeString() || binary->Right()->MayBeString()))) {
                m_asked.push_back(binary);
                operand = addStep(&treeStep, Operand(), Operand(), binary);
                break;
            }
            waiting.push_back(binary);
            node = binary->Left();
        }
        while (!waiting.empty()) {
            operand = placeOperator(*waiting.back(), operand);
            waiting.pop_back();
        }
        return operand;
    }

    // An operator whose left operand is placed as l.
    Operand placeOperator(TBinaryMathExpression& binary, Operand l)
    {
        const MathOperator op = binary.Operator();
        const bool logic = op == opAnd || op == opOr || op == opXor;
        Operand r = place(*binary.Right());
        if (!logic) {
            l = stepOf(l);
            r = stepOf(r);
        }
        if (l.source == FromConstant && r.source == FromConstant) {
            try {
                return constant(binaryValue(op, l.constant, r.constant));
            } catch (const MxException&) {
                // Left as a step: it raises on every evaluation.
            }
        }
        const bool valueLeft = l.source != FromConstant && l.source < SourceCount;
        const bool valueRight = r.source != FromConstant && r.source < SourceCount;
        if (op <= opLess && valueLeft && r.source == FromConstant)
            return condition(op, l, r.constant, false);
        if (op <= opLess && l.source == FromConstant && valueRight)
            return condition(op, r, l.constant, true);
        if (logic) {
            static constexpr auto steps = logicSteps(
                std::make_index_sequence<3 * LogicSourceCount * LogicSourceCount>());
            return addStep(steps[static_cast<size_t>(((op - opAnd) * LogicSourceCount + l.source)
                                                         * LogicSourceCount
                                                     + r.source)],
                           l, r, &binary);
        }
        return addBinaryStep(op, l, r, &binary);
    }

    Operand addBinaryStep(MathOperator op, const Operand& l, const Operand& r,
                          TMathExpression* node)
    {
        static constexpr auto steps =
            binarySteps(std::make_index_sequence<OperatorCount * SourceCount * SourceCount>());
        return addStep(
            steps[static_cast<size_t>((int(op) * SourceCount + l.source) * SourceCount + r.source)],
            l, r, node);
    }

    // A comparison of a node with a constant k, as written ("x op k", or
    // "k op x" with the constant on the left).
    static Operand condition(MathOperator op, const Operand& x, double k, bool constantOnLeft)
    {
        bool below = false;
        bool equal = false;
        bool above = false;
        switch (op) {
        case opNotEqual: below = above = true; break;
        case opGreaterEqual: above = equal = true; break;
        case opLessEqual: below = equal = true; break;
        case opEqual: equal = true; break;
        case opGreater: above = true; break;
        default: below = true; break;
        }
        if (constantOnLeft)
            std::swap(below, above);
        Operand operand = x;
        operand.source = x.source == FromRead   ? FromReadCondition
                         : x.source == FromCall ? FromCallCondition
                                                : FromStepCondition;
        operand.constant = k;
        operand.accepts = (below ? Below : 0) | (equal ? Equal : 0) | (above ? Above : 0);
        operand.op = op;
        operand.constantOnLeft = constantOnLeft;
        return operand;
    }

    // The slot of a node's shared read, or -1.
    int readSlot(TMathExpression& node)
    {
        const void* key = node.RecordReadKey();
        if (!key)
            return -1;
        for (size_t i = 0; i < m_readKeys.size(); ++i)
            if (m_readKeys[i] == key)
                return static_cast<int>(i);
        if (m_readKeys.size() >= 64)
            return -1;
        m_readKeys.push_back(key);
        m_reads.push_back({&node, {}, 0.0, 0});
        return static_cast<int>(m_readKeys.size() - 1);
    }

    const Step* m_root = nullptr;
    std::vector<Step> m_steps;  // reserved: operands point into it
    std::vector<bool*> m_flags;
    std::uint64_t m_clearedAt = ~std::uint64_t(0);
    std::vector<const void*> m_readKeys;
    std::vector<ReadSlot> m_reads;
    std::uint64_t m_readsKnown = 0;
    std::uint64_t m_valuesKnown = 0;
    std::vector<TMathExpression*> m_asked;
};

namespace {

void prepareOperands(TMathExpression& node);

// Builds the programs of the operator nodes that evaluation reaches, so that
// evaluating allocates nothing.
void prepare(TMathExpression& node)
{
    if (dynamic_cast<TBinaryMathExpression*>(&node) || dynamic_cast<TUnaryMathExpression*>(&node)) {
        node.PrepareProgram();
        return;
    }
    prepareOperands(node);
}

// The nodes that node evaluates itself.
void prepareOperands(TMathExpression& node)
{
    if (auto* binary = dynamic_cast<TBinaryMathExpression*>(&node)) {
        prepare(*binary->Left());
        prepare(*binary->Right());
    } else if (auto* unary = dynamic_cast<TUnaryMathExpression*>(&node)) {
        prepare(*unary->Operand());
    } else if (auto* list = dynamic_cast<TListExpression*>(&node)) {
        for (int i = 0; i < list->Count(); ++i) {
            // " in " reads the ends of a range itself.
            auto* range = dynamic_cast<TBinaryMathExpression*>(list->Item(i));
            if (range && range->Operator() == opRange)
                prepareOperands(*range);
            else
                prepare(*list->Item(i));
        }
    } else if (auto* function = dynamic_cast<TMathFunction*>(&node)) {
        if (function->Arguments())
            prepareOperands(*function->Arguments());
        if (function->Body())
            prepare(*function->Body());
    }
}

}  // namespace

void PrepareEvaluation(TMathExpression& tree)
{
    prepare(tree);
}

// --- TMathExpression

TMathExpression::TMathExpression(const QString& text) : m_text(text) {}

void TMathExpression::KeepText(const std::shared_ptr<const QString>& source)
{
    if (source) {
        const QChar* begin = source->constData();
        const QChar* end = begin + source->size();
        if (std::less_equal<>()(begin, m_text.constData()) &&
            std::less_equal<>()(m_text.constData() + m_text.size(), end)) {
            m_textSource = source;
            return;
        }
    }
    m_textSource.reset();
    m_text = OwnedText(m_text);
}

TMathExpression::~TMathExpression() = default;

void TMathExpression::PrepareProgram()
{
    if (m_program)
        return;
    m_program = std::make_unique<EvaluationProgram>(*this);
    for (TMathExpression* asked : m_program->AskedNodes())
        prepareOperands(*asked);
}

double TMathExpression::EvaluateProgram()
{
    if (!m_program)
        PrepareProgram();
    // Cleared first, as node by node, so that a fault leaves it cleared.
    m_notApplicable = false;
    return m_program->Run();
}

double TMathExpression::Evaluate(ColumnMask)
{
    return kNaN;
}

bool TMathExpression::ReadRecordNumber(RecordNumber&)
{
    return false;
}

bool TMathExpression::IsDefinedFor(ColumnMask) const
{
    return true;
}

bool TMathExpression::IsString() const
{
    return false;
}

bool TMathExpression::IsLogical() const
{
    return false;
}

QString TMathExpression::AsString()
{
    const double value = Evaluate(AllColumnsMask);
    if (IsLogical())
        return IsNonZero(value) ? QStringLiteral("True") : QStringLiteral("False");
    return localeFloatText(value);
}

// --- constants and lists

TDouble::TDouble(const QString& text, double value) : TMathExpression(text), m_value(value) {}

double TDouble::Evaluate(ColumnMask)
{
    return m_value;
}

TStringLiteralExpression::TStringLiteralExpression(const QString& text, const QString& value)
    : TMathExpression(text), m_value(OwnedText(value)), m_number(-1.0)
{
    SetMayBeString(true);
    double number = 0;
    if (TryStrToFloatSep(value, number, QLatin1Char('.')))
        m_number = number;
    else if (TryParseDate(value, number))
        m_number = number;
}

double TStringLiteralExpression::Evaluate(ColumnMask)
{
    return m_number;
}

TListExpression::TListExpression(const QString& text) : TMathExpression(text) {}

void TListExpression::AddItem(std::unique_ptr<TMathExpression> item)
{
    m_items.push_back(std::move(item));
}

double TListExpression::Evaluate(ColumnMask)
{
    return kNaN;
}

bool TListExpression::IsDefinedFor(ColumnMask mask) const
{
    for (const auto& item : m_items) {
        if (!item->IsDefinedFor(mask))
            return false;
    }
    return true;
}

// --- binary operators

TBinaryMathExpression::TBinaryMathExpression(const QString& text,
                                             std::unique_ptr<TMathExpression> left,
                                             std::unique_ptr<TMathExpression> right,
                                             MathOperator op)
    : TMathExpression(text), m_left(std::move(left)), m_right(std::move(right)), m_operator(op)
{
    SetMayBeString(op == opAdd && (m_left->MayBeString() || m_right->MayBeString()));
}

TBinaryMathExpression::~TBinaryMathExpression()
{
    // A chain's left operands are freed one after the other, not each
    // inside the one above it.
    while (auto* left = dynamic_cast<TBinaryMathExpression*>(m_left.get()))
        m_left = std::move(left->m_left);
}

// "+" of a text joins texts.  Along a chain of "+" the operands are asked
// one after the other, not each inside the one above it.
bool TBinaryMathExpression::IsString() const
{
    const TBinaryMathExpression* node = this;
    for (;;) {
        if (node->m_operator != opAdd)
            return false;
        if (node->m_right->IsString())
            return true;
        const auto* left = dynamic_cast<const TBinaryMathExpression*>(node->m_left.get());
        if (!left)
            return node->m_left->IsString();
        node = left;
    }
}

QString TBinaryMathExpression::AsString()
{
    if (m_operator != opAdd)
        return TMathExpression::AsString();
    // The chain of "+" down the left operands, outermost first.
    std::vector<TBinaryMathExpression*> chain{this};
    while (auto* left = dynamic_cast<TBinaryMathExpression*>(chain.back()->m_left.get())) {
        if (left->m_operator != opAdd)
            break;
        chain.push_back(left);
    }
    // The texts are joined from the innermost "+" that has a text on
    // either side on: its left operand gives its own text (a value's when
    // it is no text), and each right operand from there out adds its text.
    bool isString = chain.back()->m_left->IsString();
    size_t innermost = chain.size();
    for (size_t i = chain.size(); i-- > 0;) {
        isString = isString || chain[i]->m_right->IsString();
        if (isString && innermost == chain.size())
            innermost = i;
    }
    if (innermost == chain.size())
        return TMathExpression::AsString();
    QString text = chain[innermost]->m_left->AsString();
    for (size_t i = innermost + 1; i-- > 0;)
        text += chain[i]->m_right->AsString();
    return text;
}

double TBinaryMathExpression::compareTexts()
{
    const int c = NaturalCompare(m_left->AsString(), m_right->AsString(), QLatin1Char(','));
    bool result = false;
    switch (m_operator) {
    case opNotEqual: result = c != 0; break;
    case opGreaterEqual: result = c != -1; break;
    case opLessEqual: result = c != 1; break;
    case opEqual: result = c == 0; break;
    case opGreater: result = c == 1; break;
    case opLess: result = c == -1; break;
    default: break;
    }
    return result ? 1.0 : 0.0;
}

double TBinaryMathExpression::Evaluate(ColumnMask mask)
{
    return mask == AllColumnsMask ? EvaluateProgram() : evaluateTree(mask);
}

double TBinaryMathExpression::evaluateTree(ColumnMask mask)
{
    if (const std::optional<double> decided = decidedBeforeOperands(mask))
        return *decided;
    auto* inner = mask == AllColumnsMask ? nullptr : dynamic_cast<TBinaryMathExpression*>(m_left.get());
    if (!inner) {
        const double left = m_left->Evaluate(mask);
        const double right = m_right->Evaluate(mask);
        return binaryValue(m_operator, left, right);
    }
    // Under a mask the left operands of a chain are evaluated node by node
    // too: in a loop, innermost first, not each inside the one above it.
    std::vector<TBinaryMathExpression*> waiting{this};
    double value = 0;
    for (TBinaryMathExpression* node = inner;;) {
        if (const std::optional<double> decided = node->decidedBeforeOperands(mask)) {
            value = *decided;
            break;
        }
        waiting.push_back(node);
        inner = dynamic_cast<TBinaryMathExpression*>(node->m_left.get());
        if (!inner) {
            value = node->m_left->Evaluate(mask);
            break;
        }
        node = inner;
    }
    while (!waiting.empty()) {
        const TBinaryMathExpression& level = *waiting.back();
        value = binaryValue(level.m_operator, value, level.m_right->Evaluate(mask));
        waiting.pop_back();
    }
    return value;
}

std::optional<double> TBinaryMathExpression::decidedBeforeOperands(ColumnMask mask)
{
    m_notApplicable = false;
    const MathOperator op = m_operator;
    if (op > opXor)
        return std::nullopt;
    if (mask != AllColumnsMask && (!m_right->IsDefinedFor(mask) || !m_left->IsDefinedFor(mask))) {
        takeAsMet(m_notApplicable);
        return 1.0;
    }
    if (op == opIn)
        return FindListItem(static_cast<const TListExpression&>(*m_right), *m_left, mask) >= 0 ? 1.0
                                                                                                : 0.0;
    if (op <= opLess
        && ((m_left->MayBeString() && m_left->IsString())
            || (m_right->MayBeString() && m_right->IsString())))
        return compareTexts();
    return std::nullopt;
}

int TBinaryMathExpression::FindListItem(const TListExpression& list, TMathExpression& value,
                                        ColumnMask mask)
{
    // The tested value, read once when first needed.
    bool haveNumber = false;
    double number = kNaN;
    bool haveText = false;
    QString text;
    const bool valueIsString = value.MayBeString() && value.IsString();
    auto valueNumber = [&] {
        if (!haveNumber) {
            number = value.Evaluate(mask);
            haveNumber = true;
        }
        return number;
    };

    for (int i = 0; i < list.Count(); ++i) {
        TMathExpression* item = list.Item(i);
        auto* range = dynamic_cast<TBinaryMathExpression*>(item);
        if (range && range->Operator() == opRange) {
            const double v = valueNumber();
            const double low = range->Left()->Evaluate(mask);
            const double high = range->Right()->Evaluate(mask);
            if (!std::isnan(v) && !std::isnan(low) && !std::isnan(high) && v >= low && high >= v)
                return i;
        } else if (valueIsString || (item->MayBeString() && item->IsString())) {
            if (!haveText) {
                text = value.AsString();
                haveText = true;
            }
            if (text == item->AsString())
                return i;
        } else if (valueNumber() == item->Evaluate(mask)) {
            return i;
        }
    }
    return -1;
}

// --- Not

TUnaryMathExpression::TUnaryMathExpression(const QString& text,
                                           std::unique_ptr<TMathExpression> operand, int kind)
    : TMathExpression(text), m_operand(std::move(operand)), m_kind(kind)
{
}

double TUnaryMathExpression::Evaluate(ColumnMask mask)
{
    return mask == AllColumnsMask ? EvaluateProgram() : evaluateTree(mask);
}

double TUnaryMathExpression::evaluateTree(ColumnMask mask)
{
    m_notApplicable = false;
    if (mask != AllColumnsMask && !m_operand->IsDefinedFor(mask)) {
        takeAsMet(m_notApplicable);
        return 1.0;
    }
    const double x = m_operand->Evaluate(mask);
    return notValue(x, m_operand->NotApplicable(), m_notApplicable);
}

// --- function calls

TMathFunction::TMathFunction(const QString& text, const QString& name,
                             const QString& argumentText)
    : TMathExpression(text), m_name(OwnedText(name)), m_argumentText(argumentText)
{
}

TMathFunction::~TMathFunction() = default;

void TMathFunction::Initialize(TMathCompiler& compiler)
{
    initializeSteps(compiler);
    // Without arguments only after an error, when the node is dropped: the
    // argument text is not copied once per level of a refused deep text.
    if (!m_arguments)
        m_arguments = std::make_unique<TListExpression>(QString());
    m_argumentText = QString();
}

void TMathFunction::initializeSteps(TMathCompiler& compiler)
{
    if (compiler.HasError())
        return;
    if (!FindFunction(compiler, m_name)) {
        compiler.SetError(QStringLiteral("Unknown expression: '%1'").arg(m_name));
        return;
    }
    if (!m_argumentText.isEmpty()) {
        m_arguments = compiler.ParseList(m_argumentText);
        if (!m_arguments)
            return;
    } else {
        m_arguments = std::make_unique<TListExpression>(QString());
    }
    const int count = GetParamCount();
    if (ArgumentCount() != count) {
        compiler.SetError(QStringLiteral("'%1' requires %2%3 parameter(s)")
                              .arg(m_name)
                              .arg(count)
                              .arg(count > 1 ? QStringLiteral(" comma separated") : QString()));
        return;
    }
    CompileLibraryBody(compiler);
    SetMayBeString(CanBeString());
}

bool TMathFunction::FindFunction(TMathCompiler& compiler, const QString& name)
{
    for (int no = 1; no <= BuiltInFunctionCount; ++no) {
        if (name.compare(QLatin1String(kBuiltInNames[no - 1]), Qt::CaseInsensitive) == 0) {
            m_functionNo = no;
            return true;
        }
    }
    if (const TExpressionList* library = compiler.Library()) {
        for (const auto& entry : *library) {
            if (entry && entry->FunctionName().compare(name, Qt::CaseInsensitive) == 0) {
                m_entry = entry.get();
                m_isLibraryCall = true;
                m_parameters = entry->ParameterNames();
                return true;
            }
        }
    }
    return false;
}

int TMathFunction::GetParamCount() const
{
    if (m_functionNo == fnIf)
        return 3;
    if (m_functionNo >= fnExp && m_functionNo <= fnYear)
        return 1;
    if (m_isLibraryCall)
        return static_cast<int>(m_parameters.size());
    return 0;
}

void TMathFunction::CompileLibraryBody(TMathCompiler& compiler)
{
    if (!m_entry || compiler.HasError())
        return;
    const QString body = m_entry->Body();
    m_entry = nullptr;
    m_body = compiler.ExpandLibraryBody(*this, body);
    if (!m_body && !compiler.HasError())
        compiler.SetError(QStringLiteral("Library expression '%1' compiles to nothing").arg(m_name));
}

bool TMathFunction::CanBeString() const
{
    if (m_body)
        return m_body->MayBeString();
    if (m_functionNo == fnIf)
        return Argument(1)->MayBeString() || Argument(2)->MayBeString();
    return m_functionNo == fnNone;
}

double TMathFunction::Evaluate(ColumnMask mask)
{
    if (m_body) {
        const double value = m_body->Evaluate(mask);
        m_notApplicable = m_body->NotApplicable();
        return value;
    }
    m_notApplicable = false;
    if (ArgumentCount() == 0)
        return kNaN;
    const double x = Argument(0)->Evaluate(mask);
    switch (m_functionNo) {
    case fnIsNan: return std::isnan(x) ? 1.0 : 0.0;
    case fnIf: return x == 1.0 ? Argument(1)->Evaluate(mask) : Argument(2)->Evaluate(mask);
    default: break;
    }
    if (std::isnan(x))
        return kNaN;
    switch (m_functionNo) {
    case fnExp: return checkedResult(std::exp(x), x, 0.0);
    case fnLn: return x <= 0.0 ? kNaN : std::log(x);
    case fnLog10: return x <= 0.0 ? kNaN : std::log10(x);
    case fnAbs: return std::fabs(x);
    case fnRound: return static_cast<double>(roundToInt64(x));
    case fnDay: return dateOf(x).day();
    case fnWeek: return CalendarWeekOf(x);
    case fnMonth: return dateOf(x).month();
    case fnYear: return dateOf(x).year();
    default: return kNaN;
    }
}

bool TMathFunction::IsDefinedFor(ColumnMask mask) const
{
    if (m_body)
        return m_body->IsDefinedFor(mask);
    return !m_arguments || m_arguments->IsDefinedFor(mask);
}

bool TMathFunction::IsString() const
{
    if (m_body)
        return m_body->IsString();
    if (m_functionNo == fnIf && ArgumentCount() == 3)
        return Argument(1)->IsString() || Argument(2)->IsString();
    return false;
}

bool TMathFunction::IsLogical() const
{
    if (m_body)
        return m_body->IsLogical();
    return m_functionNo == fnIsNan;
}

QString TMathFunction::AsString()
{
    if (m_body)
        return m_body->AsString();
    if (m_functionNo == fnIf && ArgumentCount() == 3)
        return Argument(0)->Evaluate(AllColumnsMask) == 1.0 ? Argument(1)->AsString()
                                                            : Argument(2)->AsString();
    return TMathExpression::AsString();
}
