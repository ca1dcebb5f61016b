/*
 * Ties two page keys to factories that build the chart type page and the chart axis page. Each
 * factory casts its node statically, so a key must be asked for only with a node of the matching
 * class.
 */
#include "analyses/ui/AnalysisChartPages.h"

#include "analyses/AnalysisChart.h"
#include "analyses/AnalysisChartAxis.h"
#include "analyses/ui/AnalysisChartAxisFrame.h"
#include "analyses/ui/AnalysisChartFrame.h"
#include "core/nodes/NodeWidgets.h"

void InstallAnalysisChartPages()
{
    RegisterNodeFrame(PageKey::AnalysisChartType, [](QWidget* parent, AVisibleNodeComponentImpl& node) -> QWidget* {
        return new TfrmAnalysisChart(parent, static_cast<MxAnalysisChart&>(node));
    });
    RegisterNodeFrame(PageKey::AnalysisChartAxis, [](QWidget* parent, AVisibleNodeComponentImpl& node) -> QWidget* {
        return new TfrmAnalysisChartAxis(parent, static_cast<MxAnalysisChartAxis&>(node));
    });
}
