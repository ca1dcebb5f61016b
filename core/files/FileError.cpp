/*
 * Throws EFileError with a file's name and its failure reason.
 */
#include "core/files/FileError.h"

#include <QFileDevice>

#include "core/files/FileUtils.h"

void RaiseFileError(const QFileDevice& file, int errnum)
{
    throw EFileError(file.fileName(), FileErrorReason(file, errnum));
}
