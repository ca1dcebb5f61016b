#pragma once

#include <QDialog>

class DataSourceEntryOptions;
class KIVCheckListBox;
class MxDBTable;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "Data Entry Options": the entry options of the project together with the
// table's punch order (the order of the entry rows) and its active entry
// fields (the checked ones).  The species, validation and weight-unit
// settings belong to the Data table and are disabled for other tables.
//
// OK stores, in this order: the punch order and the Entries mask, Format
// and Info/validation, the Data table's settings, and last the maximum
// deviation.  A deviation that is no integer raises the conversion error
// after everything else was stored: the limit keeps its value and the
// dialog stays open.
class TfrmDataSourceEntryOptions : public QDialog
{
    Q_OBJECT
public:
    TfrmDataSourceEntryOptions(QWidget* owner, DataSourceEntryOptions& options, MxDBTable& table);

    void btnOKClick();
    void btnUpClick();
    void btnDownClick();
    void btnDefaultClick();
    void chkLengthWeightControlClick();

    KIVCheckListBox* PunchList() const { return m_punch; }
    QCheckBox* FormatBox() const { return m_format; }
    QCheckBox* InfoValidationBox() const { return m_infoValidation; }
    QRadioButton* LatinButton() const { return m_latin; }
    QRadioButton* LocalButton() const { return m_local; }
    QCheckBox* LengthWeightBox() const { return m_lengthWeight; }
    QLineEdit* LimitEdit() const { return m_limit; }
    QComboBox* WeightUnitBox() const { return m_weightUnit; }
    QPushButton* OkButton() const { return m_ok; }

private:
    bool IsDataTable() const;
    void FillList(bool fromColumns);

    DataSourceEntryOptions& m_options;
    MxDBTable& m_table;
    KIVCheckListBox* m_punch = nullptr;
    QCheckBox* m_format = nullptr;
    QCheckBox* m_infoValidation = nullptr;
    QGroupBox* m_speciesIn = nullptr;
    QRadioButton* m_latin = nullptr;
    QRadioButton* m_local = nullptr;
    QGroupBox* m_validation = nullptr;
    QCheckBox* m_lengthWeight = nullptr;
    QLineEdit* m_limit = nullptr;
    QComboBox* m_weightUnit = nullptr;
    QPushButton* m_up = nullptr;
    QPushButton* m_down = nullptr;
    QPushButton* m_reset = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

// Runs the dialog for the table's project options; true on OK.
bool ShowDataSourceEntryOptions(QWidget* owner, MxDBTable& table);
