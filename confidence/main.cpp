/*
 * Starts the Qt application, installs the message service and runs the main form on one engine
 * until the event loop ends.
 */
#include <QApplication>

#include "confidence/PavrelEngine.h"
#include "confidence/ui/MainForm.h"
#include "confidence/ui/PavrelServices.h"
#include "core/base/MessageService.h"
#include "core/ui/QtMessageService.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pavrel"));
    QtMessageService messages;
    MessageService::install(&messages);
    pavrel::TPavrelServices services;

    // The inner block destroys the form, then the engine it refers to, while the message service
    // is still installed.
    int code = 0;
    {
        pavrel::PavrelEngine engine;
        pavrel::TMainForm form(engine, QApplication::arguments().mid(1));
        form.show();
        code = QApplication::exec();
    }
    MessageService::install(nullptr);
    return code;
}
