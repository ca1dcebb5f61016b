#pragma once

#include <QString>

class QImage;

// Writes Picture to FileName in the form its name says: PNG for a name
// ending in ".png" (any case), a bitmap for any other, through a temporary
// file renamed over the target.  Raises MxException naming the file and the
// reason when it cannot be encoded or written; the old file is then as it
// was.
void WritePictureFile(const QImage& picture, const QString& fileName);
