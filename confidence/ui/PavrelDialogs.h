#pragma once

#include <functional>

#include <QDialog>
#include <QVector>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace pavrel {

class PavrelEngine;

// A dialog whose edit fields are checked on Enter, Esc, Up and Down: a
// field that does not pass beeps and keeps the focus; passing the last one
// enables and focuses the confirming button.  The dialog itself never sees
// those keys first (Enter would press the default button, Esc reject).
class TFieldDialog : public QDialog
{
public:
    explicit TFieldDialog(QWidget* owner) : QDialog(owner) {}

    QLineEdit* Field(int index) const { return m_fields.value(index); }
    QPushButton* ConfirmButton() const { return m_confirm; }
    // Checks the field at index as the key would; answers whether it passed.
    virtual bool CheckField(int index) = 0;

protected:
    void AddField(QLineEdit* edit);
    void SetConfirmButton(QPushButton* button) { m_confirm = button; }
    bool eventFilter(QObject* watched, QEvent* event) override;

    QVector<QLineEdit*> m_fields;
    QPushButton* m_confirm = nullptr;
};

// "Set Station and Depth Limits": the limits of the two row variables.
class TLimForm : public TFieldDialog
{
public:
    TLimForm(PavrelEngine& engine, QWidget* owner);
    // Shows the limits and the captions of the row variables.
    void ShowLimitsDialog();
    void UpdateTexts();
    bool CheckField(int index) override;
    // OK: reads the four fields (an invalid integer raises the conversion
    // error and changes nothing) and applies the limits.
    void ApplyLimits();

private:
    PavrelEngine& m_engine;
    QLabel* m_labels[4] = {};
    QString m_shown[2];  // the real fields' texts as shown
};

// "Define Units": the Y label and the captions of the table.
class TYUnitForm : public QDialog
{
public:
    TYUnitForm(PavrelEngine& engine, QWidget* owner);
    void FormShow();
    void ApplyUnits();
    void CancelUnits();
    QComboBox* Units() const { return m_units; }
    QLineEdit* YLabelEdit() const { return m_yLabel; }
    QLineEdit* Edit(int index) const { return m_edits[index]; }  // 1., 2. column, group, header

private:
    PavrelEngine& m_engine;
    QComboBox* m_units = nullptr;
    QLineEdit* m_yLabel = nullptr;
    QLineEdit* m_edits[4] = {};
};

// "Ln transformation": ln(x + 1) of every value or the delta distribution.
class TLogForm : public QDialog
{
public:
    TLogForm(PavrelEngine& engine, QWidget* owner);
    void FormShow();
    bool DeltaChosen() const;
    QRadioButton* Option(int index) const { return m_options[index]; }

private:
    PavrelEngine& m_engine;
    QLabel* m_group = nullptr;
    QRadioButton* m_options[2] = {};
};

// "Bootstrap": estimator, confidence and runs of a bootstrap.
class TBootstrapForm : public TFieldDialog
{
public:
    TBootstrapForm(PavrelEngine& engine, QWidget* owner);
    void FormShow();
    bool CheckField(int index) override;
    // Run: the bootstrap of the slot with the chosen estimator; the group
    // label shows the run number.
    void Run(int slot);
    QLabel* GroupLabel() const { return m_group; }
    QRadioButton* Estimator(int index) const { return m_estimators[index]; }

private:
    PavrelEngine& m_engine;
    QLabel* m_group = nullptr;
    QRadioButton* m_estimators[2] = {};
};

// "Morvex confidence intervals": what the program does.
class TfrmAbout : public QDialog
{
public:
    explicit TfrmAbout(QWidget* owner);
    QString Text() const;

private:
    QLabel* m_text = nullptr;
};

}  // namespace pavrel
