#include "core/files/IniFile.h"

#include <QFile>
#include <QSaveFile>

namespace {

// "[Name]" with optional blanks around it; the name is taken as written.
bool sectionHeader(const QString& line, QString& name)
{
    const QString t = line.trimmed();
    if (t.size() < 3 || !t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']')))
        return false;
    name = t.mid(1, t.size() - 2);
    return true;
}

}  // namespace

bool IniFile::load(const QString& path)
{
    m_sections.clear();
    m_error.clear();
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = file.errorString();
        return false;
    }
    const QString text = QString::fromUtf8(file.readAll());
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();  // the final line end
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        QString name;
        if (sectionHeader(line, name)) {
            m_sections.append({name, {}});
            continue;
        }
        if (m_sections.isEmpty())
            m_sections.append({QString(), {}});
        m_sections.last().lines.append(line);
    }
    return true;
}

bool IniFile::save(const QString& path)
{
    m_error.clear();
    QByteArray data;
    for (const Section& s : m_sections) {
        if (!s.name.isEmpty() || &s != &m_sections.first())
            data += '[' + s.name.toUtf8() + "]\n";
        for (const QString& line : s.lines)
            data += line.toUtf8() + '\n';
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        m_error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

IniFile::Section* IniFile::find(const QString& name)
{
    for (Section& s : m_sections)
        if (s.name == name)
            return &s;
    return nullptr;
}

const IniFile::Section* IniFile::find(const QString& name) const
{
    for (const Section& s : m_sections)
        if (s.name == name)
            return &s;
    return nullptr;
}

QList<std::pair<QString, QString>> IniFile::values(const QString& section) const
{
    QList<std::pair<QString, QString>> result;
    const Section* s = find(section);
    if (!s)
        return result;
    for (const QString& line : s->lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        result.append({line.left(eq).trimmed(), line.mid(eq + 1)});
    }
    return result;
}

QString IniFile::value(const QString& section, const QString& key) const
{
    for (const auto& [k, v] : values(section))
        if (k == key)
            return v;
    return QString();
}

void IniFile::setSection(const QString& section, const QStringList& lines)
{
    Section* s = find(section);
    if (lines.isEmpty()) {
        if (s)
            m_sections.removeAt(s - m_sections.data());
        return;
    }
    if (s)
        s->lines = lines;
    else
        m_sections.append({section, lines});
}
