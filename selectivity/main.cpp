/*
 * Starts the Qt application, installs the message service, opens the main form with the
 * command-line arguments and returns the event loop's exit code.
 */
#include <memory>

#include <QApplication>

#include "core/base/Error.h"
#include "core/base/MessageService.h"
#include "core/ui/QtMessageService.h"
#include "selectivity/ui/TBMainForm.h"
#include "selectivity/ui/TrabexServices.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("trabex"));
    QtMessageService messages;
    MessageService::install(&messages);
    trabex::TTrabexServices services;

    std::unique_ptr<trabex::TfrmTBMainForm> form;
    try {
        form = std::make_unique<trabex::TfrmTBMainForm>();
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
        return 1;
    }
    form->ProcessCommandLine(QApplication::arguments().mid(1));
    form->show();
    const int code = QApplication::exec();
    // Destroyed while the message service is still installed, so messages raised during its
    // teardown still have somewhere to go.
    form.reset();
    MessageService::install(nullptr);
    return code;
}
