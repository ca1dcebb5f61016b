#include "queries/ExpressionNodes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/text/DateTime.h"
#include "core/base/Error.h"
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

// The value of an operator other than " in " for two operand values:
// missing values first, then the arithmetic.
[[gnu::always_inline]] inline double binaryValue(MathOperator op, double left, double right)
{
    if (std::isunordered(left, right))
        return op <= opXor ? 0.0 : kNaN;
    switch (op) {
    case opNotEqual: return left != right ? 1.0 : 0.0;
    case opGreaterEqual: return left >= right ? 1.0 : 0.0;
    case opLessEqual: return left <= right ? 1.0 : 0.0;
    case opEqual: return left == right ? 1.0 : 0.0;
    case opGreater: return left > right ? 1.0 : 0.0;
    case opLess: return left < right ? 1.0 : 0.0;
    case opIn: return 0.0;  // decided on the list
    case opAnd: return IsNonZero(left) && IsNonZero(right) ? 1.0 : 0.0;
    case opOr: return IsNonZero(left) || IsNonZero(right) ? 1.0 : 0.0;
    case opXor: return IsNonZero(left) != IsNonZero(right) ? 1.0 : 0.0;
    case opRange: return kNaN;  // a range only counts inside a list
    case opAdd: return checkedResult(left + right, left, right);
    case opSubtract: return checkedResult(left - right, left, right);
    case opMultiply: return checkedResult(left * right, left, right);
    case opDivide: return right == 0.0 ? kNaN : checkedResult(left / right, left, right);
    case opPower:
        return right == 2.0 ? checkedResult(left * left, left, right) : power(left, right);
    case opDiv:
    case opMod: return integerDivision(op == opMod, left, right);
    }
    return kNaN;
}

// "Not" of an operand value; an operand taken as met stays met.
inline double notValue(double operand, bool operandNotApplicable, bool& notApplicable)
{
    notApplicable = false;
    if (std::isnan(operand))
        return kNaN;
    if (operandNotApplicable) {
        notApplicable = true;
        return operand;
    }
    return IsNonZero(operand) ? 0.0 : 1.0;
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

// --- the flat program of an operator subtree

// The operator nodes of a subtree in postfix order over a stack of values,
// run in one loop instead of one virtual call per node.  Constants are
// folded into the operator that reads them; function calls, " in " and
// comparisons of texts stay nodes that are asked for their value.  Every
// operator node still gets its NotApplicable cleared as evaluating it
// would.  Only for the whole record: masks need the node-by-node checks.
class EvaluationProgram
{
public:
    explicit EvaluationProgram(TMathExpression& root)
    {
        place(root);
        m_stack.resize(static_cast<size_t>(m_maxDepth));
    }

    // The nodes the program asks for their value.
    const std::vector<TMathExpression*>& AskedNodes() const { return m_asked; }

    double Run()
    {
        m_readKnown = 0;
        double* top = m_stack.data() - 1;
        for (const Instruction& in : m_code) {
            switch (in.code) {
#define MX_BINARY_CASE(op)                                     \
    case op + OperatorCount * StackStack:                      \
        binary<op, StackStack>(in, top);                       \
        break;                                                 \
    case op + OperatorCount * StackConstant:                   \
        binary<op, StackConstant>(in, top);                    \
        break;                                                 \
    case op + OperatorCount * StackCall:                       \
        binary<op, StackCall>(in, top);                        \
        break;                                                 \
    case op + OperatorCount * CallConstant:                    \
        binary<op, CallConstant>(in, top);                     \
        break;                                                 \
    case op + OperatorCount * CallCall:                        \
        binary<op, CallCall>(in, top);                         \
        break;
            MX_BINARY_CASE(opNotEqual)
            MX_BINARY_CASE(opGreaterEqual)
            MX_BINARY_CASE(opLessEqual)
            MX_BINARY_CASE(opEqual)
            MX_BINARY_CASE(opGreater)
            MX_BINARY_CASE(opLess)
            MX_BINARY_CASE(opIn)
            MX_BINARY_CASE(opAnd)
            MX_BINARY_CASE(opOr)
            MX_BINARY_CASE(opXor)
            MX_BINARY_CASE(opRange)
            MX_BINARY_CASE(opAdd)
            MX_BINARY_CASE(opSubtract)
            MX_BINARY_CASE(opMultiply)
            MX_BINARY_CASE(opDivide)
            MX_BINARY_CASE(opPower)
            MX_BINARY_CASE(opDiv)
            MX_BINARY_CASE(opMod)
#undef MX_BINARY_CASE
            case Constant:
                *++top = in.value;
                break;
            case Call:
                *++top = ask(in.node, in.slot);
                break;
            case BinaryTree:
                *++top = static_cast<TBinaryMathExpression*>(in.node)->evaluateTree(AllColumnsMask);
                break;
            case Not:
                *top = notValue(*top, in.node->m_notApplicable, *in.flag);
                break;
            }
        }
        return *top;
    }

private:
    // Where an operator's operands come from; left is always read first.
    enum Operands : int { StackStack, StackConstant, StackCall, CallConstant, CallCall };
    // Codes below 5 * 18 are the operators with their operand sources
    // (operator + 18 * sources), then the other steps.
    enum : int { Constant = OperatorCount * 5, Call, BinaryTree, Not };
    struct Instruction
    {
        int code;
        double value;              // a constant, or an operator's constant right operand
        TMathExpression* node;     // the node asked, or the operand of a Not
        bool* flag;                // the NotApplicable to clear or set
        TMathExpression* leftCall;   // an operator operand read straight
        TMathExpression* rightCall;  // from a node instead of the stack
        int slot = -1;               // shared reads of node, leftCall and
        int leftSlot = -1;           // rightCall (-1: none)
        int rightSlot = -1;
    };

    // The value of an asked node; a shared read is asked once per run.
    double ask(TMathExpression* node, int slot)
    {
        if (slot < 0)
            return node->Evaluate(AllColumnsMask);
        const std::uint64_t bit = std::uint64_t(1) << slot;
        if (m_readKnown & bit)
            return m_readValues[static_cast<size_t>(slot)];
        const double value = node->Evaluate(AllColumnsMask);
        m_readValues[static_cast<size_t>(slot)] = value;
        m_readKnown |= bit;
        return value;
    }

    template <MathOperator op, Operands sources>
    void binary(const Instruction& in, double*& top)
    {
        double left;
        double right;
        if constexpr (sources == StackStack) {
            right = *top--;
            left = *top;
        } else if constexpr (sources == StackConstant) {
            left = *top;
            right = in.value;
        } else if constexpr (sources == StackCall) {
            left = *top;
            right = ask(in.rightCall, in.rightSlot);
        } else if constexpr (sources == CallConstant) {
            left = ask(in.leftCall, in.leftSlot);
            right = in.value;
            ++top;
        } else {
            left = ask(in.leftCall, in.leftSlot);
            right = ask(in.rightCall, in.rightSlot);
            ++top;
        }
        *top = binaryValue(op, left, right);
        // Only comparisons and logic ever set it.
        if constexpr (op <= opXor)
            *in.flag = false;
    }

    void push(Instruction in, int change)
    {
        if (in.code == Call)
            in.slot = readSlot(in.node);
        in.leftSlot = readSlot(in.leftCall);
        in.rightSlot = readSlot(in.rightCall);
        m_code.push_back(in);
        m_depth += change;
        m_maxDepth = std::max(m_maxDepth, m_depth);
    }

    // A node that is neither a constant nor an operator: asked for its value.
    static bool isCall(TMathExpression& node)
    {
        return !dynamic_cast<TDouble*>(&node) && !dynamic_cast<TBinaryMathExpression*>(&node)
               && !dynamic_cast<TUnaryMathExpression*>(&node);
    }

    void place(TMathExpression& node)
    {
        if (auto* constant = dynamic_cast<TDouble*>(&node)) {
            push({Constant, constant->Value(), nullptr, nullptr, nullptr, nullptr}, 1);
        } else if (auto* binary = dynamic_cast<TBinaryMathExpression*>(&node)) {
            const MathOperator op = binary->Operator();
            TMathExpression& left = *binary->Left();
            TMathExpression& right = *binary->Right();
            bool* flag = &binary->m_notApplicable;
            if (op == opIn || (op <= opLess && (left.MayBeString() || right.MayBeString()))) {
                push({BinaryTree, 0.0, binary, nullptr, nullptr, nullptr}, 1);
                m_asked.push_back(binary);
                return;
            }
            auto* constant = dynamic_cast<TDouble*>(&right);
            const double value = constant ? constant->Value() : 0.0;
            TMathExpression* rightCall = isCall(right) ? &right : nullptr;
            if (rightCall)
                m_asked.push_back(rightCall);
            if (isCall(left) && (constant || rightCall)) {
                m_asked.push_back(&left);
                const Operands sources = rightCall ? CallCall : CallConstant;
                push({op + OperatorCount * sources, value, nullptr, flag, &left, rightCall}, 1);
                return;
            }
            place(left);
            if (constant || rightCall) {
                const Operands sources = rightCall ? StackCall : StackConstant;
                push({op + OperatorCount * sources, value, nullptr, flag, nullptr, rightCall}, 0);
            } else {
                place(right);
                push({op + OperatorCount * StackStack, 0.0, nullptr, flag, nullptr, nullptr}, -1);
            }
        } else if (auto* unary = dynamic_cast<TUnaryMathExpression*>(&node)) {
            place(*unary->Operand());
            push({Not, 0.0, unary->Operand(), &unary->m_notApplicable, nullptr, nullptr}, 0);
        } else {
            push({Call, 0.0, &node, nullptr, nullptr, nullptr}, 1);
            m_asked.push_back(&node);
        }
    }

    // The slot of a node's shared read, or -1.
    int readSlot(TMathExpression* node)
    {
        const void* key = node ? node->RecordReadKey() : nullptr;
        if (!key)
            return -1;
        for (size_t i = 0; i < m_readKeys.size(); ++i)
            if (m_readKeys[i] == key)
                return static_cast<int>(i);
        if (m_readKeys.size() >= 64)
            return -1;
        m_readKeys.push_back(key);
        m_readValues.push_back(0.0);
        return static_cast<int>(m_readKeys.size() - 1);
    }

    std::vector<Instruction> m_code;
    std::vector<const void*> m_readKeys;
    std::vector<double> m_readValues;
    std::uint64_t m_readKnown = 0;
    std::vector<double> m_stack;
    std::vector<TMathExpression*> m_asked;
    int m_depth = 0;
    int m_maxDepth = 1;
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

TMathExpression::TMathExpression(const QString& text) : m_text(OwnedText(text)) {}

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

bool TBinaryMathExpression::IsString() const
{
    return m_operator == opAdd && (m_left->IsString() || m_right->IsString());
}

QString TBinaryMathExpression::AsString()
{
    if (IsString())
        return m_left->AsString() + m_right->AsString();
    return TMathExpression::AsString();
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
    m_notApplicable = false;
    const MathOperator op = m_operator;
    if (op <= opXor) {
        if (mask != AllColumnsMask
            && (!m_right->IsDefinedFor(mask) || !m_left->IsDefinedFor(mask))) {
            m_notApplicable = true;
            return 1.0;
        }
        if (op == opIn)
            return FindListItem(static_cast<const TListExpression&>(*m_right), *m_left, mask) >= 0
                       ? 1.0
                       : 0.0;
        if (op <= opLess
            && ((m_left->MayBeString() && m_left->IsString())
                || (m_right->MayBeString() && m_right->IsString())))
            return compareTexts();
    }
    const double left = m_left->Evaluate(mask);
    const double right = m_right->Evaluate(mask);
    return binaryValue(op, left, right);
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
        m_notApplicable = true;
        return 1.0;
    }
    const double x = m_operand->Evaluate(mask);
    return notValue(x, m_operand->NotApplicable(), m_notApplicable);
}

// --- function calls

TMathFunction::TMathFunction(const QString& text, const QString& name,
                             const QString& argumentText)
    : TMathExpression(QString()), m_name(OwnedText(name)), m_argumentText(argumentText)
{
    // Kept as handed in until Initialize has parsed the arguments, so that
    // a deep text is not copied once per level.
    SetText(text);
}

TMathFunction::~TMathFunction() = default;

void TMathFunction::Initialize(TMathCompiler& compiler)
{
    initializeSteps(compiler);
    SetText(OwnedText(Text()));
    if (!m_arguments)
        m_arguments = std::make_unique<TListExpression>(m_argumentText);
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
