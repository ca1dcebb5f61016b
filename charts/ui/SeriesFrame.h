#pragma once

#include <memory>
#include <optional>

#include <QWidget>

#include "core/nodes/VisibleNode.h"

class AMxMetaSeries;
class MxSeriesRegion;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The "Series" page of a meta-series: its special formats (the selection
// region, inverted colours below a limit, a scale factor, its own gap
// width).  The selection region is edited on a working copy that Apply
// writes back.
class TfrmSeries : public QWidget, public IFrame
{
    Q_OBJECT
public:
    TfrmSeries(QWidget* parent, AMxMetaSeries& series);
    ~TfrmSeries() override;

    // A scale factor or invert limit that is no number is refused before
    // the series changes.
    void Check() override;
    void Apply() override;

    static constexpr int kHelpContext = 9050;

    MxSeriesRegion& WorkingRegion() const { return *m_region; }

private:
    // The numbers of the ticked boxes.
    struct Values
    {
        std::optional<double> ScaleFactor;
        std::optional<double> InvertLimit;
    };
    Values ReadValues() const;
    // A check box that fills its edit with the stored value and enables it,
    // or empties and disables it.
    void FollowCheck(QCheckBox* check, QLineEdit* edit, double stored);
    void EditRegion();

    AMxMetaSeries& m_series;
    std::unique_ptr<MxSeriesRegion> m_region;
    QCheckBox* m_useRegion = nullptr;
    QPushButton* m_regionButton = nullptr;
    QCheckBox* m_applyInvert = nullptr;
    QLineEdit* m_invertLimit = nullptr;
    QCheckBox* m_applyScale = nullptr;
    QLineEdit* m_scaleFactor = nullptr;
    QSpinBox* m_gapWidth = nullptr;
};
