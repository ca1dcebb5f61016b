#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "queries/MathCompiler.h"

class IMxDBTable;

// The compiler of every expression of a project: function calls may also
// name the functions that read the current record of Table.
class TTableCompiler : public TMathCompiler
{
public:
    TTableCompiler(const TExpressionList* library, IMxDBTable* table);

    IMxDBTable* Table() const { return m_table; }

    // The hook of the table functions: every call becomes a TTableFunction
    // bound to Table (queries/TableFunction.h), which answers for the 17
    // table functions and resolves every other name as TMathFunction does.
    std::unique_ptr<TMathExpression> NewFunction(const QString& text, const QString& name,
                                                 const QString& argumentText) override;

private:
    IMxDBTable* m_table;
};

// Makes the compiler that CompileExpression uses.
using TMathCompilerClass =
    std::function<std::unique_ptr<TMathCompiler>(const TExpressionList* library, IMxDBTable* table)>;

// Makes a TTableCompiler.
TMathCompilerClass TableCompilerClass();

// Compiles text into tree (the tree handed in is freed) and returns the
// error text; never raises.  An empty text returns at once with no tree and
// no error.  Unless silent, an error is shown in one error box.  An empty
// compilerClass means TTableCompiler.
QString CompileExpression(const TExpressionList* library, const QString& text,
                          std::unique_ptr<TMathExpression>& tree,
                          const TMathCompilerClass& compilerClass, IMxDBTable* table,
                          bool silent);

// Compiles silently, frees the tree and raises MxException with the bare
// error text when there is one.  Property pages validate with it.
void CheckExpression(const TExpressionList* library, const QString& text,
                     const TMathCompilerClass& compilerClass, IMxDBTable* table);
