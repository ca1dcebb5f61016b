#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A small INI file kept line by line.  Section names and values are taken
// and written exactly as they stand: no escaping, no quoting (a path with
// blanks and commas is written as it is).  Reads LF and CR LF line ends.
// Rewriting a file changes only what was set: the sections the program
// did not change (and the header line of one it changed) are written back
// byte for byte as read, whatever their encoding and line ends; the lines
// it sets are written as UTF-8 with LF.
class IniFile
{
public:
    struct Section
    {
        QString name;       // between the brackets; empty for lines before the first section
        QStringList lines;  // every line of the section as read (UTF-8), without its line end
        // The header line and the lines as read, line ends included; the
        // lines' bytes are dropped when the section is given new lines.
        QByteArray rawHeader;
        QByteArray rawLines;
        bool changed = false;
    };

    // Reads the file.  A missing file gives an empty document and true;
    // a file that exists but cannot be read gives false and leaves the
    // document empty.
    bool load(const QString& path);
    // Writes the document through a temporary file that replaces the old
    // one only when complete.  False on failure (the old file is kept);
    // errorText() tells the system's reason.
    bool save(const QString& path);
    QString errorText() const { return m_error; }

    // The value lines ("key=value") of a section in file order, each as
    // (key, value) split at the first '='; other lines are skipped.
    QList<std::pair<QString, QString>> values(const QString& section) const;
    // The value of the first line of the section with this key, or an
    // empty text.
    QString value(const QString& section, const QString& key) const;

    // Replaces the lines of a section, keeping its place in the file; a
    // missing section is appended.  No lines at all removes the section.
    // Lines equal to those the section has change nothing.
    void setSection(const QString& section, const QStringList& lines);

    const QList<Section>& sections() const { return m_sections; }

private:
    Section* find(const QString& name);
    const Section* find(const QString& name) const;

    QList<Section> m_sections;
    QString m_error;
};
