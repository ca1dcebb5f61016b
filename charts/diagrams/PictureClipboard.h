#pragma once

class QImage;

// Puts a picture on the clipboard as an image, without any file.  A null
// picture puts nothing there.
void CopyPictureToClipboard(const QImage& picture);
