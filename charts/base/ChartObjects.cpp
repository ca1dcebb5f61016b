/*
 * Answers an axis' series and layout queries from its child nodes and its chart, building each
 * list anew on every call.
 */
#include "charts/base/ChartObjects.h"

IMxChartScale* AMxChartAxis::GetChart() const
{
    return m_chart;
}

QList<AMxMetaSeries*> AMxChartAxis::GetSeriesList() const
{
    QList<AMxMetaSeries*> list;
    for (int i = 0; i < GetCount(); ++i) {
        // Children of other types are skipped, so a position in this list can differ from the
        // child index.
        if (auto* series = qobject_cast<AMxMetaSeries*>(GetItem(i)))
            list << series;
    }
    return list;
}

int AMxChartAxis::GetLayoutSubObjectCount() const
{
    return static_cast<int>(GetSeriesList().size());
}

IGraphLayout* AMxChartAxis::GetLayoutSubObject(int index) const
{
    const QList<AMxMetaSeries*> series = GetSeriesList();
    if (index < 0 || index >= series.size())
        return nullptr;
    // AMxMetaSeries does not itself derive from IMxChartSelection, so this cross-cast depends on
    // the concrete class and gives null without it.
    auto* selection = dynamic_cast<IMxChartSelection*>(series.at(index));
    return selection ? selection->GetLayout() : nullptr;
}

QList<IGraphLayout*> AMxChartAxis::GetLinkedLayouts() const
{
    QList<IGraphLayout*> layouts;
    if (!m_chart)
        return layouts;
    for (IChart* linked : m_chart->GetLinkedDiagrams()) {
        // Linked charts lacking this axis or its layout are left out, so positions need not match
        // GetLinkedDiagrams.
        if (AMxChartAxis* axis = linked ? linked->GetAxis(m_axisIndex) : nullptr) {
            if (IGraphLayout* layout = axis->GetLayout())
                layouts << layout;
        }
    }
    return layouts;
}

bool IsDateScale(const IMxAxisScale* axis)
{
    auto* chartAxis = dynamic_cast<const AMxChartAxis*>(axis);
    return chartAxis && chartAxis->IsDateAxis();
}
