/*
 * Keeps a short list of file names and one folder in an INI file under the user's data folder.
 * Each public read loads the file through read(), and each change loads it, replaces one section
 * and saves it through write(), so the other section is carried over. Failures of these steps end
 * in fail(), which throws or returns according to the mode the list was built with.
 * SetDefaultErrors affects only lists constructed after it without a mode of their own.
 */
#include "core/files/RecentFiles.h"

#include <stdexcept>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "core/base/Error.h"
#include "core/files/FileUtils.h"
#include "core/files/IniFile.h"
#include "core/base/ProcessHooks.h"

namespace {

const QString kRecentSection = QStringLiteral("Recent file list");
const QString kInitialDirSection = QStringLiteral("Initial dir");

IniErrors& DefaultErrorsHook()
{
    // Built on first use, so it is ready even for a caller that runs during static initialisation.
    static ProcessHook<IniErrors> errors{IniErrors::Ignore};
    return *errors;
}

// "F" followed by digits.
bool isFileKey(const QString& key)
{
    // A lone "F" is refused here; "F0" and "F12" pass, "File1" does not.
    if (key.size() < 2 || key[0] != QLatin1Char('F'))
        return false;
    for (qsizetype i = 1; i < key.size(); ++i)
        if (!key[i].isDigit())
            return false;
    return true;
}

// A name with a line break cannot be kept in a line-based file.
bool storable(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('\n')) && !name.contains(QLatin1Char('\r'));
}

}  // namespace

QString ProgramBaseName()
{
    QString path = QCoreApplication::applicationFilePath();
    if (path.isEmpty())
        path = QCoreApplication::applicationName();
    // Only the last suffix is dropped: "tool.v2.exe" gives "tool.v2".
    return QFileInfo(path).completeBaseName();
}

QString ProgramIniFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        return QCoreApplication::applicationDirPath();
    return data + QLatin1Char('/') + ProgramBaseName();
}

QString ProgramIniFileName()
{
    return ProgramIniFolder() + QLatin1Char('/') + ProgramBaseName() + QStringLiteral(".ini");
}

IniErrors TRecentFileList::DefaultErrors()
{
    return DefaultErrorsHook();
}

void TRecentFileList::SetDefaultErrors(IniErrors errors)
{
    DefaultErrorsHook() = errors;
}

TRecentFileList::TRecentFileList(QObject* owner, IniErrors errors)
    : QObject(owner), m_iniFile(ProgramIniFileName()), m_errors(errors)
{
    if (QFileInfo::exists(m_iniFile))
        return;
    const QString folder = QFileInfo(m_iniFile).absolutePath();
    if (!QDir().mkpath(folder)) {
        fail(QStringLiteral("Cannot create the folder %1.").arg(folder));
        return;
    }
    QFile file(m_iniFile);
    // NewOnly keeps a file that another copy created since the check above from being emptied. The
    // open then fails, but the file exists, so that is no error.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        const QString reason = FileErrorReason(file);
        if (!QFileInfo::exists(m_iniFile))
            fail(QStringLiteral("Cannot create the file %1: %2").arg(m_iniFile, reason));
    }
}

void TRecentFileList::fail(const QString& text) const
{
    // In Ignore mode this returns, so callers must be able to go on after it.
    if (m_errors == IniErrors::Raise)
        throw MxException(text);
}

IniFile TRecentFileList::read() const
{
    IniFile ini;
    if (!ini.load(m_iniFile))
        fail(QStringLiteral("Cannot read the file %1: %2").arg(m_iniFile, ini.errorText()));
    return ini;
}

void TRecentFileList::write(IniFile& ini) const
{
    if (!ini.save(m_iniFile))
        fail(QStringLiteral("Cannot write the file %1: %2").arg(m_iniFile, ini.errorText()));
}

QStringList TRecentFileList::GetFiles() const
{
    QStringList files;
    for (const auto& [key, value] : read().values(kRecentSection))
        if (isFileKey(key))
            files << value;
    return files;
}

QString TRecentFileList::GetFile(int i) const
{
    // Reads the file anew, so an index may name another entry if the list was changed between two
    // calls.
    const QStringList files = GetFiles();
    if (i < 0 || i >= files.size())
        throw std::out_of_range("recent file index out of range");
    return files[i];
}

void TRecentFileList::SetFiles(const QStringList& files)
{
    QStringList lines;
    for (const QString& name : files) {
        if (lines.size() == MaxFiles)
            break;
        // The number comes from the names kept so far, so a skipped name neither leaves a gap nor
        // uses up a place: of "a", "", "b", the last becomes F1.
        if (storable(name))
            lines << QLatin1Char('F') + QString::number(lines.size()) + QLatin1Char('=') + name;
    }
    IniFile ini = read();
    ini.setSection(kRecentSection, lines);
    write(ini);
}

void TRecentFileList::AddFile(const QString& name)
{
    QStringList files = GetFiles();
    const qsizetype at = files.indexOf(name);
    if (at >= 0)
        files.removeAt(at);
    // With A, B, C stored, adding B gives B, A, C. A sixth name pushes the oldest out in SetFiles,
    // which also drops a name that cannot be stored.
    files.prepend(name);
    SetFiles(files);
}

void TRecentFileList::SetInitialDir(const QString& folder)
{
    IniFile ini = read();
    // A folder that cannot be stored empties the section, and GetInitialDir then falls back to the
    // INI file's folder.
    ini.setSection(kInitialDirSection,
                   storable(folder) ? QStringList{QStringLiteral("I=") + folder} : QStringList{});
    write(ini);
}

QString TRecentFileList::GetInitialDir() const
{
    const QString folder = read().value(kInitialDirSection, QStringLiteral("I"));
    return folder.isEmpty() ? QFileInfo(m_iniFile).absolutePath() : folder;
}
