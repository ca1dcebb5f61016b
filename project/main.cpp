/*
 * Starts the program: the application object, message service, splash window and analyses are set
 * up before the main form is built, then the command line is processed and the event loop runs.
 */
#include <memory>

#include <QApplication>
#include <QPointer>

#include "analyses/ui/AnalysisInstall.h"
#include "core/base/Error.h"
#include "core/base/MessageService.h"
#include "core/ui/QtMessageService.h"
#include "project/ui/MorvexForm.h"
#include "project/ui/MorvexServices.h"
#include "project/ui/MorvexShell.h"
#include "project/ui/Splash.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("morvex2"));
    QtMessageService messages;
    MessageService::install(&messages);

    QPointer<TfrmSplash> splash = new TfrmSplash;
    splash->show();
    // Lets the splash paint now, because the event loop does not run before exec.
    QApplication::processEvents();

    // Before the command line opens a project: its analyses need them.
    TMorvexServices services(InstallAnalyses);
    std::unique_ptr<TMorvexForm> form;
    try {
        form = std::make_unique<TMorvexForm>();
    } catch (const std::exception& e) {
        delete splash.data();
        ShowError(QString::fromUtf8(e.what()));
        return 1;
    }
    InstallProjectSession(*form);
    form->show();
    form->ProcessCommandLine(QApplication::arguments().mid(1));
    splash->StartFadeOut();
    const int code = QApplication::exec();
    // The form must go while the application object still lives, and here it also goes before the
    // message service is removed.
    form.reset();
    delete splash.data();
    MessageService::install(nullptr);
    return code;
}
