#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class IniFile;

// What a recent-file list does when its INI file or folder cannot be made,
// read or written: Morvex2 ignores it, Trabex raises MxException.
enum class IniErrors { Ignore, Raise };

// The executable's name without its extension ("morvex2", "trabex").
QString ProgramBaseName();
// The folder of the program's INI file: the per-user data folder
// (~/.local/share, or $XDG_DATA_HOME) + "/" + ProgramBaseName(); the
// program's own folder when there is no per-user data folder.
QString ProgramIniFolder();
// ProgramIniFolder() + "/" + ProgramBaseName() + ".ini".
QString ProgramIniFileName();

// The five most recent project files and the folder last chosen in a file
// dialog, kept in the program's INI file:
//   [Recent file list]  F0=<newest> ... F4=<oldest>
//   [Initial dir]       I=<folder>
// Nothing is cached: every call reads or writes the file, so several list
// objects (and several running copies) share it; the last writer wins.
class TRecentFileList : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxFiles = 5;

    // Creates the INI file (and its folders) when it does not exist.
    explicit TRecentFileList(QObject* owner = nullptr, IniErrors errors = DefaultErrors());

    QString IniFileName() const { return m_iniFile; }
    IniErrors Errors() const { return m_errors; }

    // The recent files, newest first.
    QStringList GetFiles() const;
    // Entry i of GetFiles(); raises std::out_of_range past the end.
    QString GetFile(int i) const;
    // Replaces the list with the first MaxFiles names.
    void SetFiles(const QStringList& files);
    // Moves (or puts) the name to the front; names are compared exactly,
    // with case.
    void AddFile(const QString& name);

    void SetInitialDir(const QString& folder);
    // The folder last set, or the INI file's own folder.
    QString GetInitialDir() const;

    // The mode a list takes when none is given: the program sets it once at
    // start (Trabex: Raise).
    static IniErrors DefaultErrors();
    static void SetDefaultErrors(IniErrors errors);

private:
    IniFile read() const;
    void write(IniFile& ini) const;
    void fail(const QString& text) const;

    QString m_iniFile;
    IniErrors m_errors;
};
