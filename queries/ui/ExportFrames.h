#pragma once

#include <QWidget>

#include "core/nodes/VisibleNode.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class TChooseExternalFormatProperties;
class TExportTableToAsciiProperties;

// "Choose Format": where an export goes (clipboard, text file or table
// file); OK stores the chosen destination.
class TfrmChooseExternalFormatFrame : public QWidget, public IFrame
{
    Q_OBJECT
public:
    TfrmChooseExternalFormatFrame(QWidget* parent, TChooseExternalFormatProperties& properties);
    void Apply() override;
    QButtonGroup* Formats() const { return m_formats; }

private:
    TChooseExternalFormatProperties& m_properties;
    QButtonGroup* m_formats;
};

// "Text export properties": the separator and the header line.  It opens
// with Tab and without the header line.
class TfrmExportTableToAscii : public QWidget, public IFrame
{
    Q_OBJECT
public:
    TfrmExportTableToAscii(QWidget* parent, TExportTableToAsciiProperties& properties);
    void Apply() override;
    QComboBox* Separator() const { return m_separator; }
    QCheckBox* IncludeHeaders() const { return m_headers; }

private:
    TExportTableToAsciiProperties& m_properties;
    QComboBox* m_separator;
    QCheckBox* m_headers;
};

// Installs the dialogs of the record handlers (the query page, "Choose
// Format", "Text export properties") and the query manager's export.
void InstallRecordHandlerDialogs();
