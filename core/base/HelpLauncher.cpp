/*
 * Opens help topics and files through two replaceable process-wide functions, with the desktop as
 * the fallback. ShowHelpContext asks the launcher first; without one, an existing file goes on to
 * OpenWithDesktopHandler, where the second replacement can still take it. Each replacement stays
 * in force until it is set again.
 */
#include "core/base/HelpLauncher.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include "core/base/MessageService.h"
#include "core/base/ProcessHooks.h"

namespace {

HelpLauncherFn& launcher()
{
    static ProcessHook<HelpLauncherFn> fn;
    return *fn;
}

DesktopHandlerFn& desktopHandler()
{
    static ProcessHook<DesktopHandlerFn> fn;
    return *fn;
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
    // A folder of that name fails isFile() too and gets the information box.
    if (QFileInfo(helpFile).isFile())
        OpenWithDesktopHandler(helpFile);
    else
        ShowInformation(QStringLiteral("The help file '%1' is not available.").arg(helpFile));
}

void SetHelpLauncher(HelpLauncherFn fn)
{
    launcher() = std::move(fn);
}

bool OpenWithDesktopHandler(const QString& path)
{
    // Made absolute first, so a replacement and the desktop get the same path.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (desktopHandler())
        return desktopHandler()(absolute);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(absolute));
}

void SetDesktopHandler(DesktopHandlerFn handler)
{
    desktopHandler() = std::move(handler);
}
