#include "confidence/InputFields.h"

#include "confidence/Functions.h"

namespace pavrel {

bool ParseUserNumber(const QString& text, double& value)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (ok)
        value = v;
    return ok;
}

FieldRead ReadIntField(const QString& text, int maxLength, int& value)
{
    FieldRead r;
    r.Echo = text;
    if (text.size() > maxLength)
        return {false, text};
    if (text.trimmed().isEmpty())
        return r;
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        return {false, text};
    value = v;
    r.Echo = QString::number(v);
    return r;
}

FieldRead ReadByteField(const QString& text, int maxLength, int& value)
{
    int v = value;
    FieldRead r = ReadIntField(text, std::min(maxLength, 3), v);
    if (r.Ok && (v < 0 || v > 254))
        return {false, text};
    value = v;
    return r;
}

FieldRead ReadRealField(const QString& text, int maxLength, int decimals, float& value)
{
    FieldRead r;
    r.Echo = text;
    if (text.size() > maxLength)
        return {false, text};
    if (text.trimmed().isEmpty())
        return r;
    double v = 0;
    if (!ParseUserNumber(text, v))
        return {false, text};
    value = static_cast<float>(v);
    r.Echo = FormatNumber(0, decimals, value);
    return r;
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
    if (m.Field >= count) {
        m.Field = count;
        m.Finished = true;
    }
    return m;
}

}  // namespace pavrel
