#pragma once

#include <array>
#include <memory>
#include <vector>

#include <QWidget>

#include "charts/ui/SeriesDialog.h"
#include "core/nodes/VisibleNode.h"

class AMxMetaSeries;
class MxAnalysisChart;
class MxCatchAnalysis;
class MxSeriesId;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

// The "Chart type setup" page of an analysis chart: the chart type with
// its preview picture, the table dimensions on X (and on Y for the
// multiple-Y types), the scatter series, the series list with the chart
// axis each is drawn against, the series legend position, the logarithm
// base and the title.  Apply rebuilds the chart's axes and meta-series
// from these choices; the rules are those of analyses/ChartTypeSetup.h.
class TfrmAnalysisChart : public QWidget, public IFrame
{
    Q_OBJECT
public:
    TfrmAnalysisChart(QWidget* parent, MxAnalysisChart& chart);
    ~TfrmAnalysisChart() override;

    // Both legend texts are read first: a text that is no number stops the
    // apply before anything is written.
    // A legend position that is no number is refused before the chart
    // changes.
    void Check() override;
    void Apply() override;

    // The object of the chosen item of each combo; 255 when it is empty.
    int ChosenPlotType() const;
    int ChosenXDimension() const;
    int ChosenYDimension() const;
    int ChosenPlotAxis() const;

    static constexpr int kHelpContext = 9020;
    static constexpr int kWidth = 451;
    static constexpr int kHeight = 450;
    static constexpr int kMinWidth = 445;
    static constexpr int kMinHeight = 450;

private:
    // One entry of the series list: an owned copy of a series id, the
    // chart axis it is drawn against and the meta-series it was made from
    // (none for one added on the page).
    struct SeriesItem
    {
        std::unique_ptr<MxSeriesId> Id;
        int Axis = 0;
        const AMxMetaSeries* Source = nullptr;
    };

    void TypeChosen();
    void XChosen();
    void YChosen();
    // The plot-axis combo, the scatter series and the series list start
    // afresh for the chosen dimensions.
    void ResetPage();
    void FillPlotAxes();
    void ShowPreview(int type);
    void AddSeries();
    void EditSeries();
    void RemoveSeries();
    void ClearSeries();
    void SeriesSelected();
    void PlotAxisChosen();
    void EditScatterSeries();
    void UpdateEnabled();
    void UseDefaultTitleClicked();

    void AppendItem(std::unique_ptr<MxSeriesId> id, const QString& caption, int axis, const AMxMetaSeries* source);
    int SelectedItem() const;
    // What the series dialog is told for a series on PlotAxis.
    TfrmSeriesDlg::Choices DialogChoices(int plotAxis, bool allowAllExceptTotal) const;
    QString DimensionCaption(int dimension) const;
    std::array<int, 3> GroupCounts() const;

    MxAnalysisChart& m_chart;
    MxCatchAnalysis* m_analysis;
    std::unique_ptr<MxSeriesId> m_scatterId;
    std::vector<SeriesItem> m_items;

    QComboBox* m_type = nullptr;
    QLabel* m_preview = nullptr;
    QComboBox* m_xDim = nullptr;
    QLabel* m_yDimLabel = nullptr;
    QComboBox* m_yDim = nullptr;
    QLabel* m_scatterLabel = nullptr;
    QLineEdit* m_scatter = nullptr;
    QPushButton* m_scatterButton = nullptr;
    QGroupBox* m_seriesGroup = nullptr;
    QTreeWidget* m_series = nullptr;
    QComboBox* m_plotAxis = nullptr;
    QCheckBox* m_updateCaptions = nullptr;
    QCheckBox* m_defaultPos = nullptr;
    QLineEdit* m_legendLeft = nullptr;
    QLineEdit* m_legendTop = nullptr;
    QCheckBox* m_showTitle = nullptr;
    QCheckBox* m_useDefaultTitle = nullptr;
    QComboBox* m_title = nullptr;
    QRadioButton* m_logE = nullptr;
    QRadioButton* m_log10 = nullptr;
};
