/*
 * Creates the shared QPrinter, in high resolution, on first use.
 */
#include "core/ui/AppPrinter.h"

#include <QPrinter>

QPrinter& ApplicationPrinter()
{
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}
