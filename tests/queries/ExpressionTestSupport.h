#pragma once

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "core/base/Error.h"
#include "queries/MathCompiler.h"

// A function that reads a column of a fixed record: "C3" is column 3.  It
// is defined for a mask that holds the column's bit, the way the functions
// that read table records are.
class ColumnStub : public TMathFunction
{
public:
    using TMathFunction::TMathFunction;

    static double& Value(int column)
    {
        static double record[32] = {0, 1, 4, 7, 2, 5};
        return record[column];
    }

    bool FindFunction(TMathCompiler& compiler, const QString& name) override
    {
        if (name.size() == 2 && name[0] == u'C' && name[1].isDigit()) {
            m_column = name[1].digitValue();
            return true;
        }
        return TMathFunction::FindFunction(compiler, name);
    }
    int GetParamCount() const override { return m_column ? 0 : TMathFunction::GetParamCount(); }
    double Evaluate(ColumnMask mask) override
    {
        return m_column ? Value(m_column) : TMathFunction::Evaluate(mask);
    }
    bool IsDefinedFor(ColumnMask mask) const override
    {
        return m_column ? (mask & (1 << m_column)) != 0 : TMathFunction::IsDefinedFor(mask);
    }

protected:
    bool CanBeString() const override { return !m_column && TMathFunction::CanBeString(); }

private:
    int m_column = 0;
};

struct Compiled
{
    std::unique_ptr<TMathExpression> tree;
    QString error;
};

// Compiles with the column stubs plugged in.
inline Compiled CompileText(const QString& text, const TExpressionList* library = nullptr)
{
    TMathCompiler compiler(library);
    compiler.SetFunctionMaker([](const QString& t, const QString& name, const QString& args) {
        return std::make_unique<ColumnStub>(t, name, args);
    });
    Compiled result;
    result.tree = compiler.Compile(text);
    result.error = compiler.Error();
    return result;
}

// A library of (name, body) entries.
inline TExpressionList MakeLibrary(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    TExpressionList library;
    for (const auto& [name, body] : entries)
        library.push_back(std::make_unique<TExpression>(QString::fromUtf8(name),
                                                        QString::fromUtf8(body)));
    return library;
}

// The value (bit for bit) or the fault of an evaluation, for comparing two
// ways of evaluating one tree.
inline std::string EvaluationOutcome(TMathExpression& tree, ColumnMask mask)
{
    try {
        const double v = tree.Evaluate(mask);
        if (std::isnan(v))
            return "NaN";
        char text[40];
        std::snprintf(text, sizeof text, "%a", v);
        return text;
    } catch (const MxException& e) {
        return "fault: " + e.message().toStdString();
    }
}
