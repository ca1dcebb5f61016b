#pragma once

class QImage;
class QObject;
class QPaintDevice;
class TExtentMapper;

// A TExtentMapper (owned by Owner) from the logical resolution of a screen
// paint device and the resolution of the application's printer.
TExtentMapper* CreateExtentMapper(QObject* owner, const QPaintDevice& screen);

// The print dialog on the application's printer; true when confirmed.
bool ExecutePrintDialog();

// When the print dialog is confirmed, prints the picture on one page,
// fitted to 90 % of the page with its aspect kept (PrintPictureRect).
// Answers whether it printed; raises MxException when the print job cannot
// start.
bool PrintPicture(const QImage& picture);
