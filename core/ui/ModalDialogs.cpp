/*
 * Runs modal dialogs through the installed message service, fitting the title before the dialog is
 * executed. Both print dialogs work directly on the application's printer, so what the user
 * accepts there applies to later print jobs.
 */
#include "core/ui/ModalDialogs.h"

#include <QDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>

#include "core/base/MessageService.h"
#include "core/ui/AppPrinter.h"
#include "core/ui/WidgetHelpers.h"

int ExecModal(QDialog& dialog)
{
    FitTitle(dialog);
    return MessageService::instance().execDialog(dialog);
}

bool ExecPrintSetupDialog(QWidget* parent)
{
    QPageSetupDialog dialog(&ApplicationPrinter(), parent);
    dialog.setObjectName(QStringLiteral("PrintSetupDialog"));
    return ExecModal(dialog) == QDialog::Accepted;
}

bool ExecPrintDialog(QWidget* parent)
{
    QPrintDialog dialog(&ApplicationPrinter(), parent);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    return ExecModal(dialog) == QDialog::Accepted;
}
