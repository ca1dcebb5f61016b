#pragma once

#include <QChar>
#include <QString>

// The small fixed vocabularies of the user interface.  Selectors that are
// codes use their low 7 bits only (GraphElementName(131) is "Axis label").

// Description + " (*." + ext + ")|*." + ext.
QString MakeFileFilter(const QString& description, const QString& ext);
QString ProjectFileFilter();             // "Morvex 2 project", mx2
QString TableFileFilter();               // "Morvex 2 table", bds
QString TextFileFilter();                // "Text document", txt
QString LengthProbabilityFileFilter();   // "Length probability file", sel
QString BitmapFileFilter();              // "Color bitmap", bmp
QString PictureFileFilter();             // the bitmap's, then "PNG picture", png
QString FiSATFileFilter();               // "FiSAT length frequency file", lfq
QString TbeFileFilter();                 // "Gear selectivity file", tbe
QString ConfigurationFileFilter();       // "Configuration file", cfg

// A filter of "Description|pattern" pairs joined by '|' as Qt's file
// dialogs take it: the descriptions joined by ";;", "*.*" becoming "*".
QString ToQtFileFilter(const QString& filter);

// 0 "Clipboard", 1 "Text", 2 "Morvex"; empty otherwise.
QString ExportDestinationName(int destination);
// 0 "Text"; current for any other value.
QString ImportSourceName(int source, const QString& current = QString());
// 0 "MDY", 1 "DMY", 2 "YMD", 3 "MYD", 4 "DYM", 5 "YDM"; empty otherwise.
QString DateOrderName(int order);
// The format of an order with sep between its parts ("MM", "dd", "YYYY"):
// DateOrderFormat(1, '.') is "dd.MM.YYYY"; empty for an unknown order.
QString DateOrderFormat(int order, QChar sep);
// 0 "Date" .. 8 "Month and year"; current for any other value.
QString DatePartName(int part, const QString& current = QString());
// 0 "Time" .. 5 "Seconds of day"; empty otherwise.
QString TimePartName(int part);
// The layout elements of charts and diagrams, 0 "Title" .. 33 "Sum of
// curves"; empty otherwise.
QString GraphElementName(int element);

// Appends to text, when use1, the general text of value1, " ", unit1 and
// " "; when use2, a further " " if use1 was set, then the general text of
// value2, " ", unit2 and " "; finally closing.  (2 nets, 12 hours, ")")
// gives "2 nets  12 hours )".
void ComposeEffortText(QString& text, double value1, const QString& unit1, bool use1,
                       double value2, const QString& unit2, bool use2, const QString& closing);
