/*
 * Compiles expression texts into trees whose function calls can read a table's current record.
 * CompileExpression gets a compiler from the factory it is given, or the default one, and turns
 * each std::exception into a returned text. CheckExpression goes the other way and raises that
 * text for callers that want an exception.
 */
#include "queries/TableExpression.h"

#include <exception>

#include "core/base/Error.h"
#include "core/store/KIVBinaryDataSet.h"
#include "core/base/MessageService.h"
#include "core/base/MissingValue.h"
#include "core/nodes/ModelInterfaces.h"
#include "queries/TableFunction.h"

TTableCompiler::TTableCompiler(const TExpressionList* library, IMxDBTable* table)
    : TMathCompiler(library), m_table(table)
{
}

std::unique_ptr<TMathExpression> TTableCompiler::NewFunction(const QString& text,
                                                             const QString& name,
                                                             const QString& argumentText)
{
    // The table goes in through the constructor, so it is bound before the function looks up
    // column captions in it.
    return InitializeFunction(std::make_unique<TTableFunction>(m_table, text, name, argumentText));
}

TMathCompilerClass TableCompilerClass()
{
    return [](const TExpressionList* library, IMxDBTable* table) -> std::unique_ptr<TMathCompiler> {
        return std::make_unique<TTableCompiler>(library, table);
    };
}

QString CompileExpression(const TExpressionList* library, const QString& text,
                          std::unique_ptr<TMathExpression>& tree,
                          const TMathCompilerClass& compilerClass, IMxDBTable* table,
                          bool silent)
{
    // Freed first, so neither an empty text nor a failure leaves the caller with the tree of an
    // earlier expression.
    tree.reset();
    if (text.isEmpty())
        return QString();
    QString errorText;
    try {
        std::unique_ptr<TMathCompiler> compiler =
            compilerClass ? compilerClass(library, table) : TableCompilerClass()(library, table);
        tree = compiler->Compile(text);
        // The compiler can record an error without raising, so it is asked even when Compile
        // returns normally.
        errorText = compiler->Error();
    } catch (const std::exception& e) {
        tree.reset();
        errorText = QString::fromUtf8(e.what());
    }
    // The box adds the expression to the message; the caller gets the bare error, such as Column
    // 'Depth' not found.
    if (!silent && !errorText.isEmpty()) {
        try {
            ShowError(QStringLiteral("Syntax error in expression:\r\n") + text
                      + QStringLiteral("\r\nError:\r\n") + errorText);
        } catch (...) {
            // The box is a courtesy; the error text is the answer.
        }
    }
    return errorText;
}

void CheckExpression(const TExpressionList* library, const QString& text,
                     const TMathCompilerClass& compilerClass, IMxDBTable* table)
{
    std::unique_ptr<TMathExpression> tree;
    const QString error = CompileExpression(library, text, tree, compilerClass, table, true);
    // An empty expression gives no error and therefore passes.
    if (!error.isEmpty())
        throw MxException(error);
}
