/*
 * Gives Guarded's last handler, which has no exception object to read, its text.
 */
#include "core/base/Guard.h"

QString UnknownErrorText()
{
    return QStringLiteral("An unexpected error occurred.");
}
