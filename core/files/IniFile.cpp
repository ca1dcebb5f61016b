/*
 * Keeps each section twice: as decoded lines for lookups and as the raw bytes read from the file.
 * Loading fills both, and saving joins the raw bytes of unchanged sections with newly encoded
 * lines for changed ones. setSection is what moves a section from the first kind to the second.
 * Lookups by name take the first match, so a repeated section is kept and written back but not
 * consulted.
 */
#include "core/files/IniFile.h"

#include <QFile>

#include "core/files/AtomicWrite.h"
#include "core/files/FileUtils.h"

namespace {

// "[Name]" with optional blanks around it; the name is taken as written.
bool sectionHeader(const QString& line, QString& name)
{
    const QString t = line.trimmed();
    // At least one character must stand between the brackets, so "[]" is an ordinary line. Blanks
    // inside count: "[ A ]" names " A ".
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
        m_error = FileErrorReason(file);
        return false;
    }
    const QByteArray data = file.readAll();
    // readAll cannot report a failure itself; a read that broke off shows only here, before any
    // section is built from partial data.
    if (file.error() != QFileDevice::NoError) {
        m_error = FileErrorReason(file);
        return false;
    }
    for (qsizetype start = 0; start < data.size();) {
        const qsizetype lf = data.indexOf('\n', start);
        // The end lies past the LF, so raw keeps its line end. In "A=1\r\nB" the first piece is
        // bytes 0 to 4 and the next starts at 5, where no LF is found and the rest is taken.
        const qsizetype end = lf < 0 ? data.size() : lf + 1;
        const QByteArray raw = data.mid(start, end - start);
        start = end;
        QByteArrayView bytes(raw);
        if (bytes.endsWith('\n'))
            bytes.chop(1);
        // The CR can only be seen once the LF behind it is gone, so the order matters.
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        const QString line = QString::fromUtf8(bytes);
        QString name;
        if (sectionHeader(line, name)) {
            m_sections.append({name, {}, raw, {}, false});
            continue;
        }
        // Lines before the first header go into a section without a name or header.
        if (m_sections.isEmpty())
            m_sections.append({QString(), {}, {}, {}, false});
        m_sections.last().lines.append(line);
        m_sections.last().rawLines += raw;
    }
    return true;
}

bool IniFile::save(const QString& path)
{
    m_error.clear();
    QByteArray data;
    // A piece read without a line end (the file's last line) gets one when
    // more follows.
    auto append = [&data](const QByteArray& piece) {
        if (piece.isEmpty())
            return;
        if (!data.isEmpty() && !data.endsWith('\n'))
            data += '\n';
        data += piece;
    };
    for (const Section& s : m_sections) {
        // The raw header is empty for the nameless leading section, which gets no header line, and
        // for a section added by setSection, whose header is made from its name.
        if (!s.rawHeader.isEmpty())
            append(s.rawHeader);
        else if (!s.name.isEmpty() || &s != &m_sections.first())
            append('[' + s.name.toUtf8() + "]\n");
        if (!s.changed) {
            append(s.rawLines);
            continue;
        }
        for (const QString& line : s.lines)
            append(line.toUtf8() + '\n');
    }
    if (const std::optional<QString> reason = WriteFileAtomically(path, data)) {
        m_error = *reason;
        return false;
    }
    return true;
}

IniFile::Section* IniFile::find(const QString& name)
{
    // The pointer leads into the list's own storage and is good only until a section is added or
    // removed.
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
        // Skips lines without '=' and lines with nothing before it.
        if (eq <= 0)
            continue;
        // Only the key is trimmed: "a = b" gives "a" and " b".
        result.append({line.left(eq).trimmed(), line.mid(eq + 1)});
    }
    return result;
}

QString IniFile::value(const QString& section, const QString& key) const
{
    // An absent key and a key with an empty value give the same answer.
    for (const auto& [k, v] : values(section))
        if (k == key)
            return v;
    return QString();
}

void IniFile::setSection(const QString& section, const QStringList& lines)
{
    Section* s = find(section);
    if (lines.isEmpty()) {
        // The distance from the start of the list's storage is the section's index.
        if (s)
            m_sections.removeAt(s - m_sections.data());
        return;
    }
    if (!s) {
        m_sections.append({section, lines, {}, {}, true});
    } else if (s->lines != lines) {
        // The raw lines must go together with the flag, while the raw header stays, so the header
        // line is still written as it was read.
        s->lines = lines;
        s->rawLines.clear();
        s->changed = true;
    }
}
