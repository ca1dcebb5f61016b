#include "core/files/FileDialog.h"

#include <QFileInfo>

#include "core/base/MessageService.h"
#include "core/files/RecentFiles.h"

QString WithDefaultSuffix(const QString& path, const QString& defaultExt)
{
    if (defaultExt.isEmpty() || path.isEmpty() || QFileInfo(path).fileName().contains(QLatin1Char('.')))
        return path;
    return path + QLatin1Char('.') + defaultExt;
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
        const QString path = isOpen ? *chosen : WithDefaultSuffix(*chosen, defaultExt);
        if (!isOpen && QFileInfo::exists(path)) {
            const MsgAnswer answer = service.ask(
                MsgKind::Warning,
                QStringLiteral("The file ") + path + QStringLiteral(" allready exists. Do you want to continue?"),
                MsgButtons::YesNoCancel);
            if (answer == MsgAnswer::No) {
                const QFileInfo info(path);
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
