#pragma once

#include <QWidget>

#include "core/nodes/VisibleNode.h"

class MxVBGFPar;
class QCheckBox;
class QLabel;
class QLineEdit;

// The "von Bertalanffy" page of a length analysis: the growth parameters
// the user types in.  The starting-point box, when checked, fixes the start
// of the curve by SS and SL (t0 disabled); "Seasonal growth" enables C and
// WP.  The page shows the values in the locale's form and stores them when
// the dialog is confirmed; a parameter in use whose text is no number is
// refused before anything is stored.
class TrfmVBGFParameters : public QWidget, public IFrame
{
    Q_OBJECT
public:
    // UnitName: the unit of the Data table's Length column.
    TrfmVBGFParameters(QWidget* parent, const QString& unitName, MxVBGFPar& parameters);

    void Check() override;
    void Apply() override;

    QLineEdit* LooEdit() const { return m_loo; }
    QLineEdit* KEdit() const { return m_k; }
    QLineEdit* CEdit() const { return m_c; }
    QLineEdit* WPEdit() const { return m_wp; }
    QLineEdit* SSEdit() const { return m_ss; }
    QLineEdit* SLEdit() const { return m_sl; }
    QLineEdit* T0Edit() const { return m_t0; }
    QCheckBox* SeasonalBox() const { return m_seasonal; }
    QCheckBox* FixStartBox() const { return m_fixStart; }

private:
    MxVBGFPar CheckedParameters() const;
    void UpdateEnabled();

    MxVBGFPar& m_parameters;
    QLineEdit* m_loo = nullptr;
    QLineEdit* m_k = nullptr;
    QLineEdit* m_c = nullptr;
    QLineEdit* m_wp = nullptr;
    QLineEdit* m_ss = nullptr;
    QLineEdit* m_sl = nullptr;
    QLineEdit* m_t0 = nullptr;
    QCheckBox* m_seasonal = nullptr;
    QCheckBox* m_fixStart = nullptr;
};
