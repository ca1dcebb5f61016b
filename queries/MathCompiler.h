#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QString>

#include "queries/ExpressionLibrary.h"
#include "queries/ExpressionNodes.h"

// The compiler of the expression language.  There is no tokenizer: Parse
// splits a text at the first operator code (loosest first) that occurs at a
// balanced place, searching from the right, and recurses on both sides.
// The order of the operator codes therefore is the precedence, and it
// differs from common languages on purpose: project files rely on it.
//
// A compiler lives for one compilation.  The first error found stays in
// Error; after it every step returns nothing.
class TMathCompiler
{
public:
    // The library is not owned and may be absent.
    explicit TMathCompiler(const TExpressionList* library = nullptr);
    virtual ~TMathCompiler();
    TMathCompiler(const TMathCompiler&) = delete;
    TMathCompiler& operator=(const TMathCompiler&) = delete;

    const TExpressionList* Library() const { return m_library; }
    const QString& Error() const { return m_error; }
    bool HasError() const { return !m_error.isEmpty(); }
    // Keeps the first error: every step stops as soon as one is set.
    void SetError(const QString& error);
    // The call whose library body is being compiled; null outside one.
    TMathFunction* Expanding() const { return m_expanding; }
    // The text that most recently replaced a parameter name.
    const QString& LastSubstitution() const { return m_lastSubstitution; }

    // Compiles a whole text.  A tree comes back only without an error; it
    // may also be absent without one (an empty text, a missing right
    // operand).  Never raises.
    virtual std::unique_ptr<TMathExpression> Compile(const QString& text);
    // Node factories.  NewBinary refuses an " in " whose right operand is
    // not a list.
    virtual std::unique_ptr<TMathExpression> NewBinary(const QString& text,
                                                       std::unique_ptr<TMathExpression> left,
                                                       std::unique_ptr<TMathExpression> right,
                                                       int op);
    virtual std::unique_ptr<TMathExpression> NewUnary(const QString& text,
                                                      std::unique_ptr<TMathExpression> operand,
                                                      int kind);
    // The recursive step.  The text may be a view into the text it was
    // cut from, valid only during the call; the factories receive such
    // texts too, and the compiler makes each node it gets keep its text
    // (TMathExpression::KeepText).
    virtual std::unique_ptr<TMathExpression> Parse(const QString& text);
    // Makes a function node through the function maker (a TMathFunction
    // when none is set) and initialises it.
    virtual std::unique_ptr<TMathExpression> NewFunction(const QString& text, const QString& name,
                                                         const QString& argumentText);

    // Makes the node of a function call, before it is initialised.  Lets
    // callers plug their own functions in; a node class answers for its own
    // names in FindFunction and leaves the others to TMathFunction.
    using FunctionMaker = std::function<std::unique_ptr<TMathFunction>(
        const QString& text, const QString& name, const QString& argumentText)>;
    void SetFunctionMaker(FunctionMaker maker) { m_functionMaker = std::move(maker); }

    // The items of a list or an argument list: the text is split at every
    // comma before which it is balanced, each piece parsed; null after an
    // error.
    std::unique_ptr<TListExpression> ParseList(const QString& text);
    // Parses the body of a library entry for a call: the call becomes
    // Expanding for the duration, the body's spaces are normalised and the
    // parameter names inside are replaced by the call's argument texts.
    std::unique_ptr<TMathExpression> ExpandLibraryBody(TMathFunction& call,
                                                       const QString& body);

    // Limits that keep any text from exhausting the stack or the time:
    // nesting of Parse ("Expression nested too deeply"; the links of a
    // chain such as a sum of many fields follow each other without
    // nesting), of library expansions, and the Parse steps of one
    // compilation ("Expression too complex"; the largest built-in library
    // entry takes about 500).
    static constexpr int MaxParseDepth = 1000;
    static constexpr int MaxExpansionDepth = 64;
    static constexpr int MaxParseSteps = 50000;

    // The characters the last compilation looked at or copied: each text
    // once when it is read in, then only what each step consumes (blanks
    // trimmed, a number converted, a name, a literal), never a piece
    // scanned again at every level of its nesting.
    qint64 CharactersVisited() const { return m_charsVisited; }

protected:
    // Runs the second construction step of a function node made by a
    // subclass's NewFunction; null when it failed.
    std::unique_ptr<TMathExpression> InitializeFunction(std::unique_ptr<TMathFunction> node);

private:
    class Source;
    class SourceScope;
    class ChainLink;

    // Parses a piece that splits at no operator into node (or nothing);
    // for one that does, fills the link with the split and answers true,
    // leaving both operands to Parse.
    bool ParseStep(const QString& piece, ChainLink& link, std::unique_ptr<TMathExpression>& node);

    const TExpressionList* m_library;
    QString m_error;
    TMathFunction* m_expanding = nullptr;
    QString m_lastSubstitution;
    FunctionMaker m_functionMaker;
    int m_parseDepth = 0;
    int m_expansionDepth = 0;
    int m_parseSteps = 0;
    qint64 m_charsVisited = 0;
    // The texts whose pieces are being parsed, innermost last.
    std::vector<const Source*> m_sources;
};
