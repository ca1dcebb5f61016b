/*
 * Turns what a user types in an input field into a number and works out which field a key leads
 * to. The whole-number and real readers hand their own conversion to one shared routine that deals
 * with length and empty text, and the byte reader adds a range on top of the whole-number one. A
 * failed read leaves the caller's value as it was. Navigation needs the outcome of the check, so
 * the field is read before the move is computed.
 */
#include "confidence/InputFields.h"

#include "confidence/Functions.h"

namespace pavrel {

bool ParseUserNumber(const QString& text, double& value)
{
    QString t = text.trimmed();
    // Each comma becomes a point, so 2,5 reads as 2.5, while 1,234.5 turns into 1.234.5 and fails.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (ok)
        value = v;
    return ok;
}

namespace {

// The checks every field shares: too long fails, empty keeps the value;
// otherwise convert reads the number (false when it is none) and gives the
// echo.
template <typename Convert>
FieldRead ReadField(const QString& text, int maxLength, Convert convert)
{
    if (text.size() > maxLength)
        return {false, text};
    if (text.trimmed().isEmpty())
        return {true, text};
    QString echo;
    if (!convert(text.trimmed(), echo))
        return {false, text};
    return {true, echo};
}

}  // namespace

FieldRead ReadIntField(const QString& text, int maxLength, int& value)
{
    return ReadField(text, maxLength, [&value](const QString& t, QString& echo) {
        bool ok = false;
        const int v = t.toInt(&ok);
        if (ok)
            value = v, echo = QString::number(v);
        return ok;
    });
}

FieldRead ReadByteField(const QString& text, int maxLength, int& value)
{
    int v = value;
    // Reading into a copy keeps value unchanged when the number parses but is out of range, as
    // with 255.
    FieldRead r = ReadIntField(text, std::min(maxLength, 3), v);
    if (r.Ok && (v < 0 || v > 254))
        return {false, text};
    value = v;
    return r;
}

FieldRead ReadRealField(const QString& text, int maxLength, int decimals, float& value)
{
    return ReadField(text, maxLength, [&value, decimals](const QString& t, QString& echo) {
        double v = 0;
        if (!ParseUserNumber(t, v))
            return false;
        value = static_cast<float>(v);
        echo = FormatNumber(0, decimals, value);
        return true;
    });
}

FieldMove NavigateFields(FieldKey key, int field, int count, bool lastCheckOk)
{
    FieldMove m{field, false, false};
    if (!lastCheckOk || key == FieldKey::Other)
        return m;
    switch (key) {
    case FieldKey::Enter:
        m.Field = field + 1;
        break;
    case FieldKey::Escape:
        m.Field = count;
        break;
    case FieldKey::Up:
        if (field == 0)
            m.Beep = true;
        else
            m.Field = field - 1;
        break;
    case FieldKey::Down:
        if (field >= count - 1)
            m.Beep = true;
        else
            m.Field = field + 1;
        break;
    default:
        break;
    }
    // With 3 fields, Enter on field 2 gives 3 and finishes, while Down there beeps and stays on 2.
    if (m.Field >= count) {
        m.Field = count;
        m.Finished = true;
    }
    return m;
}

}  // namespace pavrel
