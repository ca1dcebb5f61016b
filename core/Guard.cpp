/*
 * Supplies the fixed message text for an unexpected error.
 */
#include "core/Guard.h"

QString UnknownErrorText()
{
    return QStringLiteral("An unexpected error occurred.");
}
