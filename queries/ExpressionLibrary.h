#pragma once

#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

class XmlElement;

// An entry of the project's expression library: a small function of the
// expression language.  The name is the function name, optionally followed
// by a parenthesised, comma-separated list of parameter names, as in
// "Fulton(L, W)"; an entry without parentheses is called without arguments.
// Inside the body the parameter names stand for the call's arguments.
class TExpression
{
public:
    TExpression() = default;
    TExpression(const QString& name, const QString& body, const QString& note = QString(),
                bool readOnly = false);

    const QString& Name() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }
    const QString& Body() const { return m_body; }
    void SetBody(const QString& body) { m_body = body; }
    const QString& Note() const { return m_note; }
    void SetNote(const QString& note) { m_note = note; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // The name a call uses: the part of Name before its "(", trimmed.
    QString FunctionName() const;
    // The comma-separated, trimmed texts between the parentheses of Name;
    // empty when there are none.  They are names, never compiled.
    QStringList ParameterNames() const;

    // The project file's "expr" element: attribute "nam", child "bod" (the
    // body's lines; an empty or absent child makes the reader take an
    // attribute "bod" of older files), attributes "not" and "reo" (absent:
    // false).  Open raises EConvertError for a "reo" that is no boolean.
    void Open(const XmlElement& node);
    void Save(XmlElement& node) const;

private:
    QString m_name;
    QString m_body;
    QString m_note;
    bool m_readOnly = false;
};

// The library as the compiler reads it: entries in list order, the first
// one whose function name matches a call (ignoring case) wins.
using TExpressionList = std::vector<std::unique_ptr<TExpression>>;

// Empties the library and appends the ten read-only built-in entries (unit
// conversion, condition factor, length-weight estimation) in their order.
void AddBuiltInExpressions(TExpressionList& library);

// A project read from a file keeps the built-in entries it was saved with;
// the read-only Data_Est_Weight whose body is exactly that of earlier
// versions (which estimated negative weights) gets the current body.
// Nothing else changes.
void UpgradeBuiltInExpressions(TExpressionList& library);
