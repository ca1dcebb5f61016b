#include "queries/ExpressionLibrary.h"

#include "core/StrUtils.h"

TExpression::TExpression(const QString& name, const QString& body, const QString& note,
                         bool readOnly)
    : m_name(name), m_body(body), m_note(note), m_readOnly(readOnly)
{
}

QString TExpression::FunctionName() const
{
    return TextBeforeParenthesis(m_name);
}

QStringList TExpression::ParameterNames() const
{
    const QString inside = TextInParenthesis(m_name.trimmed());
    if (inside.trimmed().isEmpty())
        return {};
    QStringList names = inside.split(QLatin1Char(','));
    for (QString& name : names)
        name = name.trimmed();
    return names;
}
