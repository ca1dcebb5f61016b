/*
 * Ties the page keys of the chart objects to factories that build the matching widget for a node.
 * The factories keep no state; each one relies on its key being opened for a node of the class it
 * casts to.
 */
#include "charts/ui/ChartPages.h"

#include "charts/axes/ChartAxis.h"
#include "charts/diagrams/DiagramNode.h"
#include "charts/series/MetaSeries.h"
#include "charts/ui/ChartAxisFrame.h"
#include "charts/ui/DiagramFrame.h"
#include "charts/ui/GraphLayoutFrame.h"
#include "charts/ui/SeriesFrame.h"
#include "charts/ui/TrendFrame.h"
#include "core/nodes/NodeWidgets.h"

void InstallChartPages()
{
    // The layout page of any object of a chart picture, on the object's own
    // layout.
    RegisterNodeFrame(PageKey::ChartObjectLayout, [](QWidget* parent, AVisibleNodeComponentImpl& node) -> QWidget* {
        // A reference cast throws std::bad_cast if the node is no chart selection; the static
        // casts below make no such test.
        return new TfrmGraphLayout(parent, dynamic_cast<IMxChartSelection&>(node).GetLayout(), &node);
    });
    RegisterNodeFrame(PageKey::Trend, [](QWidget* parent, AVisibleNodeComponentImpl& node) -> QWidget* {
        // Needs a meta-series that has a trend, as the pointer is dereferenced straight away.
        return new TfrmTrend(parent, *static_cast<AMxMetaSeries&>(node).GetTrend());
    });
    RegisterNodeFrame(PageKey::Series, [](QWidget* parent, AVisibleNodeComponentImpl& node) -> QWidget* {
        return new TfrmSeries(parent, static_cast<AMxMetaSeries&>(node));
    });
    RegisterNodeFrame(PageKey::Diagram, [](QWidget* parent, AVisibleNodeComponentImpl& node) -> QWidget* {
        return new TfrmDiagram(parent, static_cast<MxDiagram&>(node));
    });
    RegisterNodeFrame(PageKey::ChartAxis, [](QWidget* parent, AVisibleNodeComponentImpl& node) -> QWidget* {
        return new TfrmChartAxis(parent, static_cast<MxChartAxis&>(node));
    });
}
