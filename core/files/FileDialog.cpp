/*
 * Runs the open and save prompts and settles the path they give. ExecuteFileDialog loops until a
 * path is accepted or the user gives up; a save path first goes through WithFilterSuffix, which
 * checks it against the extensions FilterExtensions takes from the filter. The folder to start in
 * is kept by TRecentFileList, set here through RememberFileFolder.
 */
#include "core/files/FileDialog.h"

#include <QFileInfo>

#include "core/base/MessageService.h"
#include "core/files/RecentFiles.h"

QStringList FilterExtensions(const QString& filter)
{
    QStringList extensions;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Descriptions stand at even places and patterns at odd ones: "Text|*.txt|All|*.*" is read at
    // 1 and 3 and gives only "txt".
    for (qsizetype i = 1; i < parts.size(); i += 2) {
        for (const QString& pattern : parts[i].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString extension = pattern.trimmed().section(QLatin1String("*."), 1);
            if (!extension.isEmpty() && !extension.contains(QLatin1Char('*')))
                extensions << extension;
        }
    }
    return extensions;
}

QString WithFilterSuffix(const QString& path, const QString& filter, const QString& ext)
{
    if (ext.isEmpty() || path.isEmpty())
        return path;
    const QFileInfo info(path);
    const QStringList extensions = FilterExtensions(filter);
    // With "bds" as both pattern and ext, "Lake.BDS" stays, while "Lake.v2" becomes "Lake.v2.bds".
    // A filter that names no extension accepts whatever follows a dot.
    if (info.fileName().contains(QLatin1Char('.')) &&
        (extensions.isEmpty() || extensions.contains(info.suffix(), Qt::CaseInsensitive)))
        return path;
    return path + QLatin1Char('.') + ext;
}

bool ExecuteFileDialog(QString& fileName, const QString& title, const QString& filter,
                       const QString& defaultExt, bool isOpen)
{
    TRecentFileList list;
    FilePrompt prompt{title, filter, defaultExt, list.GetInitialDir(), fileName};
    MessageService& service = MessageService::instance();
    for (;;) {
        const std::optional<QString> chosen = isOpen ? service.openFile(prompt) : service.saveFile(prompt);
        if (!chosen || chosen->isEmpty())
            return false;
        // The suffix comes before the check for an existing file, so that the question is about
        // the name the caller gets.
        const QString path = isOpen ? *chosen : WithFilterSuffix(*chosen, filter, defaultExt);
        if (!isOpen && QFileInfo::exists(path)) {
            const MsgAnswer answer = service.ask(
                MsgKind::Warning,
                QStringLiteral("The file ") + path + QStringLiteral(" allready exists. Do you want to continue?"),
                MsgButtons::YesNoCancel);
            if (answer == MsgAnswer::No) {
                const QFileInfo info(path);
                // The next round starts at the refused file, suffix included.
                prompt.folder = info.absolutePath();
                prompt.name = info.fileName();
                continue;
            }
            // Closing the box without a button must not overwrite a file.
            if (answer != MsgAnswer::Yes)
                return false;
        }
        fileName = path;
        if (isOpen)
            RememberFileFolder(path);
        return true;
    }
}

void RememberFileFolder(const QString& path)
{
    // A path in a folder that does not exist: the next prompt could not
    // start there.
    const QString folder = QFileInfo(path).absolutePath();
    if (QFileInfo(folder).isDir())
        TRecentFileList().SetInitialDir(folder);
}

bool OpenFileDialog(QString& fileName, const QString& title, const QString& filter,
                    const QString& defaultExt)
{
    return ExecuteFileDialog(fileName, title, filter, defaultExt, true);
}
