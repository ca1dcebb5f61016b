#pragma once

#include <QWidget>

#include "charts/axes/AxisPage.h"
#include "core/nodes/VisibleNode.h"

class MxChartAxis;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

// The "Axis" page of a chart axis: scale limits, intervals, decimals,
// ticks, label, direction and the additional category series.  Apply
// writes it into the axis and the same axis of every linked chart
// (ApplyAxisPage).  The analysis axis page derives from it and edits the
// interval series.
class TfrmChartAxis : public QWidget, public IFrame
{
    Q_OBJECT
public:
    TfrmChartAxis(QWidget* parent, MxChartAxis& axis);

    void Check() override;
    void Apply() override;
    // The page's controls as Apply reads them.
    MxAxisPageValues Values() const;

    static constexpr int kHelpContext = 9010;
    static constexpr int kWidth = 448;
    static constexpr int kHeight = 416;

protected:
    // The "···" button of the additional category series; nothing here.
    virtual void EditIntervalSeries() {}
    MxChartAxis& Axis() const { return m_axis; }
    // The read-only edit that names the additional category series.
    QLineEdit* IntervalSeriesEdit() const { return m_intervalSeries; }

private:
    void UpdateEnabled();

    MxChartAxis& m_axis;
    QCheckBox* m_defaultMin = nullptr;
    QCheckBox* m_defaultMax = nullptr;
    QLineEdit* m_minEdit = nullptr;
    QLineEdit* m_maxEdit = nullptr;
    QComboBox* m_minList = nullptr;
    QComboBox* m_maxList = nullptr;
    QCheckBox* m_defaultIntervals = nullptr;
    QSpinBox* m_major = nullptr;
    QSpinBox* m_minor = nullptr;
    QLabel* m_majorLabel = nullptr;
    QLabel* m_minorLabel = nullptr;
    QCheckBox* m_defaultDecimals = nullptr;
    QSpinBox* m_decimals = nullptr;
    QCheckBox* m_thousandSep = nullptr;
    QLabel* m_gapLabel = nullptr;
    QSpinBox* m_gap = nullptr;
    QLabel* m_angleLabel = nullptr;
    QSpinBox* m_angle = nullptr;
    QGroupBox* m_ticks = nullptr;
    QSpinBox* m_tickLength = nullptr;
    QButtonGroup* m_majorAlign = nullptr;
    QButtonGroup* m_minorAlign = nullptr;
    QGroupBox* m_intervals = nullptr;
    QLineEdit* m_intervalSeries = nullptr;
    QCheckBox* m_scaleCategories = nullptr;
    QCheckBox* m_showValues = nullptr;
    QCheckBox* m_showZeroes = nullptr;
    QButtonGroup* m_valuesPos = nullptr;
    QGroupBox* m_directionGroup = nullptr;
    QButtonGroup* m_direction = nullptr;
    QGroupBox* m_crossGroup = nullptr;
    QButtonGroup* m_cross = nullptr;
    QGroupBox* m_labelGroup = nullptr;
    QCheckBox* m_defaultLabel = nullptr;
    QLineEdit* m_label = nullptr;
    QButtonGroup* m_labelPos = nullptr;
};
