#pragma once

#include <QChar>
#include <QObject>
#include <QString>

// Where an export of a query's records goes.
enum class ExportDestination : int { Clipboard = 0, Text = 1, Morvex = 2 };

// The destination's name ("Clipboard", "Text", "Morvex").
QString ExportDestinationName(ExportDestination destination);

// The destination chosen last; the query manager keeps it while the
// project is open (it is not saved).
class TChooseExternalFormatProperties : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    int Destination = 0;
};

// The layout of a text export: the separator after each value and whether
// a header line of the fields' labels comes first.
class TExportTableToAsciiProperties : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    QChar Separator = QChar(9);
    bool IncludeHeaders = true;
};

// The separator of the text page's list: 0 Tab, 1 space, 2 ','; any other
// index the character 0.
QChar ExportSeparatorOfIndex(int index);
