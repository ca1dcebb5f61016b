#pragma once

#include <QWidget>

#include "core/nodes/VisibleNode.h"

class KIVCheckListBox;
class MxValidationQuery;
class QCheckBox;
class QLineEdit;

// The "Validate" page of a Validation query: which checks run (the length
// against the length expected from the weight, with its limit in percent;
// the codes of the chosen fields against their support tables) and whether
// the result is inverted.  Gear and Mesh are checked together unless Ctrl
// is held while clicking one of them, as a gear is told by both.
class TfrmValidation : public QWidget, public IFrame
{
    Q_OBJECT
public:
    TfrmValidation(QWidget* parent, MxValidationQuery& query);

    // A length limit that is no number, while lengths are checked, is
    // refused before the query changes.
    void Check() override;
    void Apply() override;

    QCheckBox* NegateBox() const { return m_negate; }
    QCheckBox* LengthBox() const { return m_checkLength; }
    QLineEdit* LengthLimitEdit() const { return m_limit; }
    QCheckBox* CodesBox() const { return m_checkCodes; }
    KIVCheckListBox* FieldList() const { return m_fields; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateEnabled();
    double CheckedLengthDev() const;
    void FieldToggled(int row, bool checked);
    int RowOfField(int fieldNo) const;

    MxValidationQuery& m_query;
    QCheckBox* m_negate;
    QCheckBox* m_checkLength;
    QLineEdit* m_limit;
    QCheckBox* m_checkCodes;
    KIVCheckListBox* m_fields;
    // The modifiers of the last click or key on the list: Ctrl unpairs
    // Gear and Mesh.
    Qt::KeyboardModifiers m_modifiers;
    bool m_pairing = false;
};

// Registers the page "Validation".
void InstallValidationPage();
