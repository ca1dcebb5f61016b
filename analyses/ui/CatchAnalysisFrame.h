#pragma once

#include <QWidget>

#include "analyses/AnalysisPageRules.h"
#include "core/nodes/VisibleNode.h"

class MxCatchAnalysis;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSpinBox;

// The "Analysis" page of an analysis: standardisation of the catch, the
// primary sample unit, unknown absolute effort, the row sort, the default
// charts, the lowest mature stage and the range summary.  What it shows
// and writes is AnalysisPageSetup and ApplyAnalysisPage.
class TfrmCatchAnalysis : public QWidget, public IFrame
{
    Q_OBJECT
public:
    static constexpr int kHelpContext = 8005;

    TfrmCatchAnalysis(QWidget* parent, MxCatchAnalysis& analysis);

    void Apply() override;
    // The controls as values.
    MxAnalysisPageState State() const;

private:
    // The variable list follows the "Column variable" radio.
    void SortChoiceChanged();

    MxCatchAnalysis& m_analysis;
    QGroupBox* m_standardization = nullptr;
    QCheckBox* m_relativeEffort = nullptr;
    QCheckBox* m_duration = nullptr;
    QCheckBox* m_catchFraction = nullptr;
    QGroupBox* m_sampleUnit = nullptr;
    QRadioButton* m_gearType = nullptr;
    QRadioButton* m_fleet = nullptr;
    QGroupBox* m_absEff = nullptr;
    QRadioButton* m_unknown = nullptr;
    QRadioButton* m_one = nullptr;
    QGroupBox* m_sortBox = nullptr;
    QRadioButton* m_sortNone = nullptr;
    QRadioButton* m_sortGroup = nullptr;
    QRadioButton* m_sortVariable = nullptr;
    QComboBox* m_sortList = nullptr;
    QGroupBox* m_sortOrder = nullptr;
    QRadioButton* m_ascending = nullptr;
    QRadioButton* m_descending = nullptr;
    QCheckBox* m_makeDefaultCharts = nullptr;
    QLabel* m_maturityLabel = nullptr;
    QSpinBox* m_maturity = nullptr;
    QCheckBox* m_buildRangeInfo = nullptr;
};
