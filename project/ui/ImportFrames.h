#pragma once

// The pages of imports: the settings of one table import (mode, at-record,
// source range) and the four steps of the text import wizard.

#include <QWidget>

#include "core/nodes/VisibleNode.h"
#include "core/ui/EntryStringGrid.h"

class IMxDBColumn;
class MxDBTable;
class MxTextImportWizardProvider;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class TTextGrid;
class TfrmInterval;
struct TTableImport;

// Shows a text grid in a table widget: row 0 and column 0 as the grid's
// first row and column (no headers), columns as wide as their widest text
// + 8 pixels.  FixedRows rows are drawn bold as headings.
void ShowTextGrid(QTableWidget& view, const TTextGrid& grid, int fixedRows);

// One table import's settings: how the records are placed and which source
// records are read.  Table may be nullptr (the DOS import's pages).
class TfrmImportTable : public QWidget, public IFrame
{
    Q_OBJECT
public:
    TfrmImportTable(QWidget* parent, MxDBTable* table, TTableImport& settings);
    void Apply() override;
    // The merge choices and ebAt follow the settings and the checked mode.
    void UpdateControls();
    TfrmInterval* Interval() const { return m_interval; }

    QGroupBox* DestinationGroup() const { return m_destination; }
    QGroupBox* SourceGroup() const { return m_source; }
    QRadioButton* rbReplaceAll = nullptr;
    QRadioButton* rbInsert = nullptr;
    QRadioButton* rbOverwrite = nullptr;
    QRadioButton* rbAppendPreserveKey = nullptr;
    QRadioButton* rbAppendOverwriteKey = nullptr;
    QLineEdit* ebAt = nullptr;
    QLabel* lblat = nullptr;
    QLabel* lblAppend = nullptr;

private:
    MxDBTable* m_table;
    TTableImport& m_settings;
    QGroupBox* m_destination = nullptr;
    QGroupBox* m_source = nullptr;
    TfrmInterval* m_interval = nullptr;
};

// The mapping grid of step 3: one row per destination field 2..n.
class TAsciiEntryStringGrid : public TEntryStringGrid
{
    Q_OBJECT
public:
    TAsciiEntryStringGrid(QWidget* parent, MxTextImportWizardProvider& settings);

    QString GetValue(int colKey, int rowKey) override;
    int GetColKeyCount() override { return 5; }
    int GetRowKeyCount() override;
    void SetCellText(int colKey, int rowKey, const QString& text) override;
    bool ApplyEdit() override;
    bool CanEditCell(int colKey, int rowKey) override;
    bool HasDropList(int colKey, int rowKey, bool& allowFreeText) override;
    bool IsCheckBoxCell(int colKey, int rowKey) override;
    QString GetEditMask(int colKey, int rowKey) override;
    int GetMaxLength(int rowKey) override;
    bool IsRowVisible(int rowKey) override;
    bool IsRowEditable(int rowKey) override;
    void GetDropList(QStringList& codes, QStringList& texts) override;
    void SetCellFont(int colKey, int rowKey, QFont& font, QColor& textColor) override;
    void FilterKey(QChar& key) override;

private:
    bool Aggregated() const;
    IMxDBColumn* Column(int rowKey) const;

    MxTextImportWizardProvider& m_settings;
};

// Step 1: where the text comes from and its format.
class TfrmSourceDef : public QWidget, public IFrame
{
    Q_OBJECT
public:
    TfrmSourceDef(QWidget* parent, MxTextImportWizardProvider& settings);
    void Apply() override;
    void OpenFile();

    QRadioButton* rbClipboard = nullptr;
    QRadioButton* rbFIle = nullptr;
    QLineEdit* ebFile = nullptr;
    QPushButton* btnOpenFile = nullptr;
    QRadioButton* rbFlat = nullptr;
    QRadioButton* rbAggregated = nullptr;

private:
    MxTextImportWizardProvider& m_settings;
};

// Step 2: how the text is read, with the source preview.
class TfrmImportSourcePreview : public QWidget, public IFrame
{
    Q_OBJECT
public:
    TfrmImportSourcePreview(QWidget* parent, MxTextImportWizardProvider& settings);
    void Apply() override;
    // Reads the source again with the delimiter and header box shown.
    void RefreshPreview();

    TfrmImportTable* ImportTable() const { return m_importTable; }
    QTableWidget* SourceGrid = nullptr;
    QRadioButton* rbTab = nullptr;
    QRadioButton* rbComma = nullptr;
    QRadioButton* rbOther = nullptr;
    QLineEdit* ebDelimiter = nullptr;
    QCheckBox* ChkHeaderRow = nullptr;
    QComboBox* cbDateMask = nullptr;
    QComboBox* cbDateDelimiter = nullptr;
    QRadioButton* rbDot = nullptr;
    QRadioButton* rbKomma = nullptr;

private:
    QChar ShownDelimiter() const;

    MxTextImportWizardProvider& m_settings;
    TfrmImportTable* m_importTable = nullptr;
};

// Step 3: which source column feeds which field.
class TfrmImportSourceDestMap : public QWidget, public IFrame
{
    Q_OBJECT
public:
    TfrmImportSourceDestMap(QWidget* parent, MxTextImportWizardProvider& settings);
    void Apply() override;

    TAsciiEntryStringGrid* Grid = nullptr;
    QTableWidget* SourceGrid = nullptr;
    QLabel* lblPreview = nullptr;
    QPushButton* btnMarkAll = nullptr;
    QPushButton* btnClear = nullptr;
    QCheckBox* chkImportZeros = nullptr;

private:
    MxTextImportWizardProvider& m_settings;
};

// Step 4: the records as they will be stored.
class TfrmImportDestPreview : public QWidget, public IFrame
{
    Q_OBJECT
public:
    TfrmImportDestPreview(QWidget* parent, MxTextImportWizardProvider& settings);
    void Apply() override {}

    // Why lines are left out of the preview (hidden when none is).
    QLabel* lblRefused = nullptr;
    QTableWidget* DestSource = nullptr;
};

class Morvex1ProjectImportHelper;

// The settings of a DOS project import: the Data table's above, the support
// tables' below.
class TfrmImportProjectFrame : public QWidget, public IFrame
{
    Q_OBJECT
public:
    TfrmImportProjectFrame(QWidget* parent, Morvex1ProjectImportHelper& helper);
    void Apply() override;
    TfrmImportTable* DataFrame() const { return m_data; }
    TfrmImportTable* SupportFrame() const { return m_support; }

private:
    TfrmImportTable* m_data = nullptr;
    TfrmImportTable* m_support = nullptr;
};

// Installs the wizard's steps and the text import of a table's Import list.
void InstallImportPages();
