#pragma once

#include <memory>
#include <vector>

#include <QWidget>

#include "core/nodes/VisibleNode.h"

class AMxMetaSeries;
class MxSeriesRegion;
class MxTrend;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeWidget;

// The "Trend" page of a meta-series: the fitting method and function type
// of its trend, the iteration settings, the trend legend and its place,
// the filter that leaves points out of the fit, and the outliers.  Its
// filter regions are edited as working copies; Apply writes this trend and
// the trends of the series at the same place of the linked charts.
class TfrmTrend : public QWidget, public IFrame
{
    Q_OBJECT
public:
    TfrmTrend(QWidget* parent, MxTrend& trend);
    ~TfrmTrend() override;

    // Raise the control error "Intercept must be bigger than zero" for a
    // fixed exponential intercept that is not, and the conversion error of
    // a text that is no number, before any trend changes.
    void Check() override;
    void Apply() override;

    static constexpr int kHelpContext = 9060;

    // The function type the page has chosen (the item's, never its index).
    int SelectedType() const;
    // The working copies of the filter regions, one per row.
    const std::vector<std::unique_ptr<MxSeriesRegion>>& WorkingRegions() const { return m_regions; }

private:
    void BuildTypeGroup(QWidget* parent);
    void BuildIterativeGroup(QWidget* parent);
    void BuildLegendGroup(QWidget* parent);
    void BuildFilterGroup(QWidget* parent);
    void BuildOutlierRow(QWidget* parent);
    void LoadTrend();

    // The type list of the chosen method, keeping the list position when
    // it still exists.
    void RebuildTypes();
    void MethodChanged();
    void TypeChanged();
    // Captions, picture, direction list and SE caption of the type.
    void ShowType();
    void UpdateControls();
    // The error box of a fixed intercept on a polynomial above order 2.
    void CheckInterceptOrder();
    void KeepPowersOrdered(bool lowestChanged);

    void AddRegion();
    void EditRegion();
    void RemoveRegion();
    QStringList RegionRowTexts(const MxSeriesRegion& region) const;
    void AddRegionRow(const MxSeriesRegion& region);

    struct Values;
    Values ReadValues() const;
    void StoreTo(const Values& values, MxTrend& trend, AMxMetaSeries* series);

    MxTrend& m_trend;
    AMxMetaSeries* m_series;
    std::vector<std::unique_ptr<MxSeriesRegion>> m_regions;
    bool m_loading = true;
    bool m_interceptShowsCentring = false;

    QComboBox* m_method = nullptr;
    QComboBox* m_type = nullptr;
    QLabel* m_orderLabel = nullptr;
    QSpinBox* m_order = nullptr;
    QCheckBox* m_hasAsymptote = nullptr;
    QLineEdit* m_asymptote = nullptr;
    QCheckBox* m_hasIntercept = nullptr;
    QLineEdit* m_intercept = nullptr;
    QCheckBox* m_hasSlope = nullptr;
    QLineEdit* m_slope = nullptr;
    QLabel* m_picture = nullptr;

    QGroupBox* m_iterative = nullptr;
    QLineEdit* m_iterations = nullptr;
    QLineEdit* m_precision = nullptr;
    QLineEdit* m_convergence = nullptr;
    QLabel* m_powerLabel = nullptr;
    QSpinBox* m_minPower = nullptr;
    QSpinBox* m_maxPower = nullptr;
    QCheckBox* m_lnSSQ = nullptr;
    QCheckBox* m_showIterations = nullptr;

    QCheckBox* m_showFunction = nullptr;
    QCheckBox* m_showCaption = nullptr;
    QCheckBox* m_showCoefficients = nullptr;
    QCheckBox* m_showPValue = nullptr;
    QCheckBox* m_showSEb = nullptr;
    QCheckBox* m_showN = nullptr;
    QCheckBox* m_showR2 = nullptr;
    QCheckBox* m_showOutlierCount = nullptr;
    QCheckBox* m_scientific = nullptr;
    QCheckBox* m_defaultDecimals = nullptr;
    QSpinBox* m_decimals = nullptr;
    QCheckBox* m_defaultPos = nullptr;
    QCheckBox* m_freePos = nullptr;
    QRadioButton* m_left = nullptr;
    QRadioButton* m_right = nullptr;
    QRadioButton* m_top = nullptr;
    QRadioButton* m_bottom = nullptr;
    QLineEdit* m_leftPercent = nullptr;
    QLineEdit* m_topPercent = nullptr;

    QCheckBox* m_excludeZeroY = nullptr;
    QLabel* m_minObservationsLabel = nullptr;
    QLineEdit* m_minObservations = nullptr;
    QCheckBox* m_useFilter = nullptr;
    QCheckBox* m_defaultFilter = nullptr;
    QTreeWidget* m_regionList = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_remove = nullptr;

    QCheckBox* m_showOutliers = nullptr;
    QLineEdit* m_deviation = nullptr;
    QLabel* m_forLabel = nullptr;
    QComboBox* m_direction = nullptr;
    QLineEdit* m_drawSteps = nullptr;
};

// The named picture of a trend type ("LINEAR" ... "RUNNINGAVERAGE" for
// types 0..9); empty for the others.
QString TrendTypePictureName(int type);
