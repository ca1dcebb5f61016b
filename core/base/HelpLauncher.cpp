#include "core/base/HelpLauncher.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include "core/base/MessageService.h"

namespace {

HelpLauncherFn& launcher()
{
    static HelpLauncherFn fn;
    return fn;
}

}  // namespace

QString HelpFileName()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Morvex2.chm");
}

void ShowHelpContext(const QString& helpFile, int context)
{
    if (launcher()) {
        launcher()(helpFile, context);
        return;
    }
    if (QFileInfo(helpFile).isFile())
        QDesktopServices::openUrl(QUrl::fromLocalFile(helpFile));
    else
        ShowInformation(QStringLiteral("The help file '%1' is not available.").arg(helpFile));
}

void SetHelpLauncher(HelpLauncherFn fn)
{
    launcher() = std::move(fn);
}
