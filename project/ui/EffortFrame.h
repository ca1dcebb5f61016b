#pragma once

#include <array>

#include <QWidget>

#include "core/nodes/VisibleNode.h"

class MxDataSourceTable;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The Data table's "Effort mode" page: the four effort definitions
// (expression edits, index 0 absolute effort, 1 relative effort, 2
// duration, 3 catch fraction), the standard values of 1..3, the unit of
// absolute effort and whether absolute effort is summed over a sample.
// A definition "1" shows as "One per sample" (absolute effort) or "None";
// Apply stores everything only when every expression compiles and every
// standard value is a number.
class TfrmEffortFrame : public QWidget, public IFrame
{
    Q_OBJECT
public:
    TfrmEffortFrame(QWidget* parent, MxDataSourceTable& table);

    // Raises (focusing the edit) when an expression does not compile or a
    // standard value is no number; nothing is stored then.
    void Check() override;
    void Apply() override;
    // "Defa&ult ": absolute effort one per sample.
    void SetDefaultAbsoluteEffort();
    // "&None" of effort Index (1..3): expression and standard value "1".
    void SetNoEffort(int index);
    // The builder button of effort Index (0..3): the expression builder of
    // the table dialogs (MxDBTable::Dialogs), which takes its text and gives
    // the new one on OK.  Until the builder is installed the buttons are
    // disabled.
    void BuildExpression(int index);
    // "Apply": applies the page and shows the new standard raising unit.
    void ApplyAndShowUnit();

    QLineEdit* ExpressionEdit(int index) const { return m_expressions.at(static_cast<size_t>(index)); }
    // Index 1..3.
    QLineEdit* StandardValueEdit(int index) const { return m_stdValues.at(static_cast<size_t>(index)); }
    // The row labels of efforts 1..3.
    QLabel* RowLabel(int index) const { return m_rowLabels.at(static_cast<size_t>(index)); }
    QCheckBox* SumBox() const { return m_sum; }
    QLineEdit* AbsEffortUnitEdit() const { return m_absEffortUnit; }
    QLineEdit* RaisingUnitEdit() const { return m_raisingUnit; }
    QPushButton* BuildButton(int index) const { return m_buildButtons.at(static_cast<size_t>(index)); }

private:
    // The standard values 1..3 (0 unused), after every expression and
    // value is checked; raises, storing nothing, on the first that fails.
    std::array<double, 4> CheckedStdValues();
    void ShowExpression(int index, const QString& value);
    void ShowStandardValue(int index, const QString& value);
    void ShowRowLabels();
    // "None" and "One per sample" become "1"; then "Sum" follows ebAbs.
    void Normalise(QLineEdit* edit);
    void UpdateSum();

    MxDataSourceTable& m_table;
    std::array<QLineEdit*, 4> m_expressions{};
    std::array<QLineEdit*, 4> m_stdValues{};  // index 0 unused
    std::array<QLabel*, 4> m_rowLabels{};     // index 0 unused
    std::array<QPushButton*, 4> m_buildButtons{};
    std::array<QString, 4> m_labelTexts;     // index 0 unused
    QCheckBox* m_sum = nullptr;
    QLineEdit* m_absEffortUnit = nullptr;
    QLineEdit* m_raisingUnit = nullptr;
};

// Registers the "Effort mode" page of the Data table.
void InstallEffortPage();
