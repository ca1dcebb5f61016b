/*
 * Prints a picture and builds the mapper between screen and printer resolution, both from the
 * application's printer. PrintPicture shows the print dialog first and then paints on that same
 * printer, so the page size behind the target rectangle already follows the user's choices.
 */
#include "core/ui/Printing.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QMainWindow>
#include <QPrinter>

#include "core/base/Error.h"
#include "core/drawing/ExtentMapper.h"
#include "core/ui/AppPrinter.h"
#include "core/ui/ModalDialogs.h"

TExtentMapper* CreateExtentMapper(QObject* owner, const QPaintDevice& screen)
{
    const int printerDpi = ApplicationPrinter().resolution();
    return new TExtentMapper(owner, screen.logicalDpiX(), screen.logicalDpiY(), printerDpi, printerDpi);
}

namespace {

// The window a print dialog belongs to: the active one, else the main window.
QWidget* printDialogParent()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(top))
            return top;
    return nullptr;
}

}  // namespace

bool ExecutePrintDialog()
{
    return ExecPrintDialog(printDialogParent());
}

bool PrintPicture(const QImage& picture)
{
    // False means only that the dialog was not accepted; a job that cannot start throws instead,
    // so callers have two outcomes to handle.
    if (!ExecutePrintDialog())
        return false;
    QPrinter& printer = ApplicationPrinter();
    QPainter painter;
    if (!painter.begin(&printer))
        throw MxException(QStringLiteral("The print job could not be started."));
    const QRect target = PrintPictureRect(picture.size(), QSize(printer.width(), printer.height()));
    if (!target.isEmpty())
        painter.drawImage(target, picture);
    painter.end();
    return true;
}
