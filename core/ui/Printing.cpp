#include "core/ui/Printing.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include "core/Error.h"
#include "core/ExtentMapper.h"
#include "core/ui/AppPrinter.h"

TExtentMapper* CreateExtentMapper(QObject* owner, const QPaintDevice& screen)
{
    const int printerDpi = ApplicationPrinter().resolution();
    return new TExtentMapper(owner, screen.logicalDpiX(), screen.logicalDpiY(), printerDpi, printerDpi);
}

bool ExecutePrintDialog()
{
    QPrintDialog dialog(&ApplicationPrinter(), QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}

bool PrintPicture(const QImage& picture)
{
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
