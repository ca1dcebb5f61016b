#pragma once

#include <QWidget>

#include "core/nodes/VisibleNode.h"

class KIVMemo;
class MxDiagram;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

// The "Diagram" page of a diagram: title, two subtitles with their sides,
// margins, the free legend with its position and the column count.
// Margins and the legend position show in percent.  Apply reads and checks
// every field before it writes any, so a bad margin or legend position
// leaves the diagram as it was; an emptied margin is no margin.
class TfrmDiagram : public QWidget, public IFrame
{
    Q_OBJECT
public:
    TfrmDiagram(QWidget* parent, MxDiagram& diagram);

    void Check() override;
    void Apply() override;

    static constexpr int kHelpContext = 9030;

private:
    // The margins and the legend position as fractions.
    struct Numbers
    {
        double Margins[4] = {0, 0, 0, 0};
        double LegendX = 0;
        double LegendY = 0;
    };
    Numbers ReadNumbers() const;
    // A "Use default" box disables its field and, checked, fills it with
    // the default.
    void UseDefaultTitleClick();
    void UseDefaultSubtitleClick(int which);
    void UseDefaultLegendClick();
    void UseDefaultColumnsClick();
    void FillTitleSuggestions();

    MxDiagram& m_diagram;
    QCheckBox* m_showTitle = nullptr;
    QCheckBox* m_useDefTitle = nullptr;
    QComboBox* m_title = nullptr;
    QCheckBox* m_visible[2] = {nullptr, nullptr};
    QCheckBox* m_useDefault[2] = {nullptr, nullptr};
    QLineEdit* m_subtitle[2] = {nullptr, nullptr};
    QButtonGroup* m_position[2] = {nullptr, nullptr};
    QLineEdit* m_margins[4] = {nullptr, nullptr, nullptr, nullptr};
    QCheckBox* m_showLegend = nullptr;
    QCheckBox* m_useDefLegend = nullptr;
    KIVMemo* m_legend = nullptr;
    QLineEdit* m_legendLeft = nullptr;
    QLineEdit* m_legendTop = nullptr;
    QCheckBox* m_useDefColumns = nullptr;
    QSpinBox* m_columns = nullptr;
};
