#include "charts/ui/ChartPages.h"

#include "charts/MetaSeries.h"
#include "charts/ui/SeriesFrame.h"
#include "charts/ui/TrendFrame.h"
#include "core/nodes/NodeWidgets.h"

void InstallChartPages()
{
    RegisterNodeFrame(PageKey::Trend, [](QWidget* parent, AVisibleNodeComponentImpl& node) -> QWidget* {
        return new TfrmTrend(parent, *static_cast<AMxMetaSeries&>(node).GetTrend());
    });
    RegisterNodeFrame(PageKey::Series, [](QWidget* parent, AVisibleNodeComponentImpl& node) -> QWidget* {
        return new TfrmSeries(parent, static_cast<AMxMetaSeries&>(node));
    });
}
