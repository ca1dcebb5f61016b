#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

class EvaluationProgram;
class TBinaryDataSet;
class TMathExpression;
class TExpression;
class TMathCompiler;

// Bit n stands for field number n of the table (fields count from 1).  It
// tells which columns of the current record hold values that count.
using ColumnMask = std::int32_t;
// The whole record; switches every mask check off.
inline constexpr ColumnMask AllColumnsMask = 0xFFFFFFF;

// The operator codes, loosest-binding first.  The order is the precedence
// of the language: the compiler splits a text at the first code it finds.
enum MathOperator : std::uint8_t {
    opNotEqual = 0,   // "<>"
    opGreaterEqual,   // ">="
    opLessEqual,      // "<="
    opEqual,          // "="
    opGreater,        // ">"
    opLess,           // "<"
    opIn,             // " in "
    opAnd,            // " and "
    opOr,             // " or "
    opXor,            // " xor "
    opRange,          // ".."
    opAdd,            // "+"
    opSubtract,       // "-"
    opMultiply,       // "*"
    opDivide,         // "/"
    opPower,          // "^"
    opDiv,            // " div "
    opMod,            // " mod "
};
inline constexpr int OperatorCount = 18;

// The text of an operator code as the compiler searches for it.
QString OperatorText(int code);

// The built-in functions, numbered from 1.
enum BuiltInFunction : std::uint8_t {
    fnNone = 0,
    fnExp,
    fnLn,
    fnLog10,
    fnAbs,
    fnRound,
    fnIsNan,
    fnDay,
    fnWeek,
    fnMonth,
    fnYear,
    fnIf,
};
inline constexpr int BuiltInFunctionCount = 11;

// "Exp", "Ln", ... "If" for 1 to 11; empty otherwise.
QString BuiltInFunctionName(int functionNo);

// The compiler hands the node factories views of its text that live only
// while the call runs (see TMathExpression::KeepText); OwnedText copies
// such a view, and leaves a text that owns its characters as it is.
QString OwnedText(const QString& text);

// Prepares a compiled tree for evaluation (done by the compiler), so that
// evaluating a number allocates nothing.
void PrepareEvaluation(TMathExpression& tree);

// A number of the current record as a read hands it to the whole-record
// evaluation.  Without round, raw is the value.  With it the value is
// round(raw): raw to at most 15 significant digits, so that for
// 1e-290 < |raw| < 1e290 the two differ by less than 1e-14 of |raw|, and a
// comparison with a number farther away is decided on raw alone.
//
// A read of a stored field also says where raw comes from: scale times the
// data set's GetAsFloat of the field, so that while the columns stay fixed
// (ScopedFixedColumns) the evaluation reads the next records itself.
struct RecordNumber
{
    double raw = 0;
    double (*round)(double) = nullptr;
    const TBinaryDataSet* dataset = nullptr;  // null: ask the node each time
    int fieldNo = 0;
    double scale = 1.0;
};

// While one lives, columns are taken to keep their field, type, conversion
// and expression and to stay: a record walk holds one around its records
// (commands stay disabled meanwhile, or no events run at all).  Reads of
// fields then look at their column once instead of once per record.  A
// column that changes all the same says so (ColumnChanged), and the reads
// look at their columns again.  Scopes nest.
class ScopedFixedColumns
{
public:
    ScopedFixedColumns()
    {
        ++s_depth;
        ++s_period;
    }
    ~ScopedFixedColumns()
    {
        --s_depth;
        ++s_period;
    }
    ScopedFixedColumns(const ScopedFixedColumns&) = delete;
    ScopedFixedColumns& operator=(const ScopedFixedColumns&) = delete;

    // A column changed its field, type, conversion or expression, or goes.
    static void ColumnChanged() { ++s_period; }

    // Changes whenever a scope begins or ends or a column changes; 0 while
    // none lives.
    static std::uint64_t Period() { return s_depth > 0 ? s_period : 0; }

private:
    static inline int s_depth = 0;
    static inline std::uint64_t s_period = 0;
};

// A compiled expression: a tree of nodes, built once and evaluated once per
// record.  A node owns its operands, arguments and body.  Missing data is
// NaN throughout; truth values are the doubles 1 and 0.
class TMathExpression
{
public:
    // The text is kept as handed in until KeepText.
    explicit TMathExpression(const QString& text);
    virtual ~TMathExpression();
    TMathExpression(const TMathExpression&) = delete;
    TMathExpression& operator=(const TMathExpression&) = delete;

    // The text the node was compiled from (trimmed, enclosing parentheses
    // removed, after parameter substitution).
    const QString& Text() const { return m_text; }
    // Makes the node keep its text: as a view into Source, which it then
    // shares, when the text lies there, else as a copy.  The compiler
    // calls it on every node it makes, so that a deeply nested text is
    // kept once, not once per level.
    void KeepText(const std::shared_ptr<const QString>& source);
    // Set when the last evaluation of a comparison, logical or "Not" node
    // could not be decided for the column mask and was taken as met.
    bool NotApplicable() const { return m_notApplicable; }

    // The value for the current record.  Faults raise an MxException:
    // EMathError for the arithmetic, EConvertError for a value that is no
    // date of the calendar.
    virtual double Evaluate(ColumnMask mask);
    // False when the node reads a column outside the mask.
    virtual bool IsDefinedFor(ColumnMask mask) const;
    virtual bool IsString() const;
    virtual bool IsLogical() const;
    // Nodes that answer the same key give the same value within one
    // evaluation of a whole record (plain reads of one column), so the
    // record's program asks only the first of them.  Null: ask every time.
    virtual const void* RecordReadKey() const { return nullptr; }
    // For a node with a RecordReadKey: the number of the current record
    // that gives what Evaluate(AllColumnsMask) gives, read without building
    // a text; false where the node cannot tell (then it is asked).
    virtual bool ReadRecordNumber(RecordNumber& number);
    // The value as text: "True"/"False" for a logical node, else the general
    // float text with the locale's decimal separator.
    virtual QString AsString();

    // Whether IsString can ever answer true for this node; lets the
    // comparisons skip the text test on trees that hold no text.
    bool MayBeString() const { return m_mayBeString; }
    // Compiles an operator ("Not" or binary) node and the operator nodes
    // it asks into steps; PrepareEvaluation does it for a tree.
    void PrepareProgram();

protected:
    // Replaces the text as given (no copy).
    void SetText(const QString& text) { m_text = text; }
    void SetNotApplicable(bool value) { m_notApplicable = value; }
    void SetMayBeString(bool value) { m_mayBeString = value; }
    // The value of an operator node for the whole record, through the
    // compiled steps of its subtree (built when first needed if the tree was
    // not prepared).  It gives what evaluating node by node gives, faults
    // and NotApplicable included.
    double EvaluateProgram();

    bool m_notApplicable = false;

private:
    friend class EvaluationProgram;

    QString m_text;
    std::shared_ptr<const QString> m_textSource;
    bool m_mayBeString = false;
    std::unique_ptr<EvaluationProgram> m_program;
};

// A number, "nan", "True" or "False".
class TDouble : public TMathExpression
{
public:
    TDouble(const QString& text, double value);

    double Value() const { return m_value; }
    double Evaluate(ColumnMask mask) override;

private:
    double m_value;
};

// A quoted text.  Its value is the text read as a number, else as a date,
// else -1.
class TStringLiteralExpression : public TMathExpression
{
public:
    TStringLiteralExpression(const QString& text, const QString& value);

    const QString& Value() const { return m_value; }
    double Evaluate(ColumnMask mask) override;
    bool IsString() const override { return true; }
    QString AsString() override { return m_value; }

private:
    QString m_value;
    double m_number;
};

// "[a, b, c..d]": only meaningful as the right operand of " in ".  Also the
// argument list of a function call.
class TListExpression : public TMathExpression
{
public:
    explicit TListExpression(const QString& text);

    int Count() const { return static_cast<int>(m_items.size()); }
    TMathExpression* Item(int index) const { return m_items[static_cast<size_t>(index)].get(); }
    void AddItem(std::unique_ptr<TMathExpression> item);

    double Evaluate(ColumnMask mask) override;
    bool IsDefinedFor(ColumnMask mask) const override;

private:
    std::vector<std::unique_ptr<TMathExpression>> m_items;
};

class TBinaryMathExpression : public TMathExpression
{
public:
    TBinaryMathExpression(const QString& text, std::unique_ptr<TMathExpression> left,
                          std::unique_ptr<TMathExpression> right, MathOperator op);
    ~TBinaryMathExpression() override;

    TMathExpression* Left() const { return m_left.get(); }
    TMathExpression* Right() const { return m_right.get(); }
    MathOperator Operator() const { return m_operator; }

    double Evaluate(ColumnMask mask) override;
    bool IsString() const override;
    bool IsLogical() const override { return m_operator <= opXor; }
    QString AsString() override;

    // The index of the first item of the list that matches value (a ".."
    // item is a closed range, texts compare exactly); -1 when none.
    static int FindListItem(const TListExpression& list, TMathExpression& value,
                            ColumnMask mask);

private:
    friend class EvaluationProgram;
    // Evaluate node by node.
    double evaluateTree(ColumnMask mask);
    // The value when a condition decides it before its operands are
    // evaluated (an operand undefined for the mask, " in ", texts
    // compared); none otherwise.
    std::optional<double> decidedBeforeOperands(ColumnMask mask);
    double compareTexts();

    std::unique_ptr<TMathExpression> m_left;
    std::unique_ptr<TMathExpression> m_right;
    MathOperator m_operator;
};

// The one unary operator, the prefix "Not" (kind 0).
class TUnaryMathExpression : public TMathExpression
{
public:
    TUnaryMathExpression(const QString& text, std::unique_ptr<TMathExpression> operand,
                         int kind);

    TMathExpression* Operand() const { return m_operand.get(); }
    int Kind() const { return m_kind; }

    double Evaluate(ColumnMask mask) override;
    bool IsLogical() const override { return true; }

private:
    friend class EvaluationProgram;
    double evaluateTree(ColumnMask mask);

    std::unique_ptr<TMathExpression> m_operand;
    int m_kind;
};

// A function call: a built-in function, a library entry or, in subclasses,
// a function that reads the current record.
//
// Made in two steps: the constructor only stores the texts, then the
// compiler's factory runs Initialize on the complete object, which resolves
// the name (FindFunction), parses the arguments, checks their count
// (GetParamCount) and expands a library body (CompileLibraryBody), so that
// subclasses take part through their overrides.  Errors go to the compiler.
class TMathFunction : public TMathExpression
{
public:
    TMathFunction(const QString& text, const QString& name, const QString& argumentText);
    ~TMathFunction() override;

    void Initialize(TMathCompiler& compiler);

    // Resolves the name, ignoring case: the built-ins, then the library
    // entries in list order.  False when nothing has that name.
    virtual bool FindFunction(TMathCompiler& compiler, const QString& name);
    // Expands the library body of a call (nothing for a built-in).
    virtual void CompileLibraryBody(TMathCompiler& compiler);
    virtual int GetParamCount() const;

    // The name as written in the call.
    const QString& Name() const { return m_name; }
    int FunctionNo() const { return m_functionNo; }
    // The library entry found for the call, only while the call compiles:
    // the library may free its entries while compiled trees stay in use,
    // each keeping the body it was compiled from.
    const TExpression* Entry() const { return m_entry; }
    bool IsLibraryCall() const { return m_isLibraryCall; }
    TListExpression* Arguments() const { return m_arguments.get(); }
    int ArgumentCount() const { return m_arguments ? m_arguments->Count() : 0; }
    TMathExpression* Argument(int index) const { return m_arguments->Item(index); }
    const QStringList& Parameters() const { return m_parameters; }
    TMathExpression* Body() const { return m_body.get(); }

    double Evaluate(ColumnMask mask) override;
    bool IsDefinedFor(ColumnMask mask) const override;
    bool IsString() const override;
    bool IsLogical() const override;
    QString AsString() override;

protected:
    void SetFunctionNo(int functionNo) { m_functionNo = functionNo; }
    // The argument text as handed to the constructor; only valid while
    // Initialize runs (the argument list keeps its own copy).
    const QString& ArgumentText() const { return m_argumentText; }
    // Whether IsString may ever be true; called once the node is complete.
    // The base answers for "If", library calls and unknown numbers; a
    // subclass whose own functions are never texts narrows it.
    virtual bool CanBeString() const;

private:
    void initializeSteps(TMathCompiler& compiler);

    QString m_name;
    QString m_argumentText;
    int m_functionNo = fnNone;
    const TExpression* m_entry = nullptr;
    bool m_isLibraryCall = false;
    std::unique_ptr<TListExpression> m_arguments;
    QStringList m_parameters;
    std::unique_ptr<TMathExpression> m_body;
};
