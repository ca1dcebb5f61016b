/*
 * Turns library entries into the parts a call needs, moves them to and from project XML, and
 * supplies the built-in set. A call is matched by the function name cut from the entry's name, and
 * the number of parameter names sets how many arguments it must pass. AddBuiltInExpressions
 * replaces a whole library, while UpgradeBuiltInExpressions edits one entry of a library already
 * read, so it belongs after Open. Both share the body text of Data_Est_Weight.
 */
#include "queries/ExpressionLibrary.h"

#include "core/text/StrUtils.h"
#include "core/files/Xml.h"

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
    // Splitting an empty text would still give one empty name, so "F()" would demand one argument
    // instead of none.
    if (inside.trimmed().isEmpty())
        return {};
    // Empty parts are kept: "F(a,,b)" gives three names, the middle one empty, and a call then
    // needs three arguments.
    QStringList names = inside.split(QLatin1Char(','));
    for (QString& name : names)
        name = name.trimmed();
    return names;
}

void TExpression::Open(const XmlElement& node)
{
    m_name = XmlReadAttrDef(node, QStringLiteral("nam"), QString());
    m_body = XmlReadItemText(node, QStringLiteral("bod"));
    if (m_body.isEmpty())
        m_body = XmlReadAttrDef(node, QStringLiteral("bod"), QString());
    m_note = XmlReadAttrDef(node, QStringLiteral("not"), QString());
    // Read last: when this raises, name, body and note already hold the new values.
    m_readOnly = XmlReadBoolDef(node, QStringLiteral("reo"), false);
}

void TExpression::Save(XmlElement& node) const
{
    node.setAttribute(QStringLiteral("nam"), m_name);
    // The body is written only as a child, so an entry read from the attribute form changes form
    // when saved.
    XmlWriteItemText(m_body, node, QStringLiteral("bod"));
    node.setAttribute(QStringLiteral("not"), m_note);
    node.setBoolAttribute(QStringLiteral("reo"), m_readOnly);
}

namespace {

// The number of fish is the record's Number field.  Projects of earlier
// versions passed the literal 'Number', a text that is no number and
// evaluates to -1, so every estimated weight came out negative.
const char* const kDataEstWeightBody =
    "InColUnit('Weight', if(0 < Length_Interval, Beyer(Field('Number'), ColInUnit('Length', 'cm'), "
    "Lookup('Species', 'a'), Lookup('Species', 'b'), Length_Interval), "
    "Weight_from_Length(Field('Number'), ColInUnit('Length', 'cm'), Lookup('Species', 'a'), "
    "Lookup('Species', 'b'))), 'g')";
// Compared character by character with saved bodies, so even a changed blank here would stop the
// upgrade from matching.
const char* const kOldDataEstWeightBody =
    "InColUnit('Weight', if(0 < Length_Interval, Beyer('Number', ColInUnit('Length', 'cm'), "
    "Lookup('Species', 'a'), Lookup('Species', 'b'), Length_Interval), "
    "Weight_from_Length('Number', ColInUnit('Length', 'cm'), Lookup('Species', 'a'), "
    "Lookup('Species', 'b'))), 'g')";

}  // namespace

void UpgradeBuiltInExpressions(TExpressionList& library)
{
    for (const auto& entry : library) {
        // The name must match in full, letter case included; an entry that is not read-only keeps
        // its body even under this name.
        if (!entry->ReadOnly() || entry->Name() != QLatin1String("Data_Est_Weight"))
            continue;
        // A body read from a file ends with the line break of its last
        // line, which the entry keeps.
        QString body = entry->Body();
        QString lineEnd;
        while (body.endsWith(QLatin1Char('\n')) || body.endsWith(QLatin1Char('\r'))) {
            // Characters come off the end, so prepending restores their order: for "\r\n" the "\n"
            // is taken first, then "\r" goes before it.
            lineEnd.prepend(body.back());
            body.chop(1);
        }
        // An upgraded body no longer matches, so running this again changes nothing.
        if (body == QLatin1String(kOldDataEstWeightBody))
            entry->SetBody(QString::fromLatin1(kDataEstWeightBody) + lineEnd);
    }
}

void AddBuiltInExpressions(TExpressionList& library)
{
    struct BuiltIn
    {
        const char* name;
        const char* body;
        const char* note;
    };
    // The bodies call other entries by name, so a renamed entry must be renamed in them too.
    // ShiftUnit divides by the old unit's factor and multiplies by the new one's: with factors 1
    // and 10, 5 becomes 50. Length_Interval is 0 here, so the condition in Data_Est_Weight gives 0
    // and If takes Weight_from_Length, never reaching Beyer's division by the interval.
    static const BuiltIn builtIns[] = {
        {"ShiftUnit(Col, Val, U1, U2)", "Val / UnitFac(Col, U1) * UnitFac(Col, U2)",
         "Converts Val from unit U1 to unit U2 on Column Col"},
        {"ColInUnit(Col, U)", "ShiftUnit(Col, Field(Col), Unit(Col), U)",
         "Converts Column value from current column unit to given unit U"},
        {"InColUnit(Col, Val, U)", "ShiftUnit(Col, Val, U, Unit(Col))",
         "Converts Val in unit U to current column unit"},
        {"Fulton(L, W)", "100 * W / L ^ 3", "Fulton's condition factor K, W in grams, L in cm."},
        {"Length_Interval", "0",
         "Set the length interval used for the Beyer weight estimation function"},
        {"Est_Length(W, a, b)", "(W / a) ^ (1 / b)",
         "Length estimation in cm from W in g, and species coefficients a and b"},
        {"Weight_from_Length(N, L, a, b)", "N * (a * L ^ b)",
         "Point weight estimation from length using length-weight relationship."},
        {"Beyer(N, L, a, b, I)", "N * (1 / I * a / (b + 1) * ((L + I)^(b + 1) - L ^ (b + 1)))",
         "Estimates mean weight in length interval (I) from length using Beyer (1987) equation."},
        {"Data_Est_Length",
         "InColUnit('Length', Est_Length(ColInUnit('Weight', 'g'), Lookup('Species', 'a'), "
         "Lookup('Species', 'b')), 'cm')",
         "Length estimation from weight using length-weight relationship."},
        {"Data_Est_Weight", kDataEstWeightBody,
         "Return estimated Weight using Beyer equation if length interval <> 0, else uses point "
         "estimation."},
    };
    // The list owns its entries, so pointers to the earlier ones are invalid from here on.
    library.clear();
    for (const BuiltIn& entry : builtIns)
        library.push_back(std::make_unique<TExpression>(QString::fromUtf8(entry.name),
                                                        QString::fromUtf8(entry.body),
                                                        QString::fromUtf8(entry.note), true));
}
