#pragma once

#include <QWidget>

#include "core/nodes/VisibleNode.h"

class IMxMaturityTrend;
class QCheckBox;
class QLineEdit;

// The "Maturity ogive" page of an ogive series: the two limits of the
// default trend filter.  While the exclusion box is checked the 'outliers'
// limit follows the exclusion limit and cannot be edited.  Apply converts
// both texts first, so a text that is no number keeps the dialog open and
// stores nothing.
class TfrmMaturity : public QWidget, public IFrame
{
    Q_OBJECT
public:
    static constexpr int kHelpContext = 8300;

    TfrmMaturity(QWidget* parent, IMxMaturityTrend& trend);

    void Check() override;
    void Apply() override;

    QCheckBox* ExclusionBox() const { return m_useExclusion; }
    QLineEdit* ExclusionEdit() const { return m_exclusion; }
    QLineEdit* OutliersEdit() const { return m_outliers; }

private:
    void UpdateEnabled();

    IMxMaturityTrend& m_trend;
    QCheckBox* m_useExclusion = nullptr;
    QLineEdit* m_exclusion = nullptr;
    QLineEdit* m_outliers = nullptr;
};

// Registers the page with the "Maturity ogive" key of the ogive series.
void InstallMaturityPages();
