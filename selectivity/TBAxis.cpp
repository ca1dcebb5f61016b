/*
 * Feeds labels, category counts and interval captions from the data set to the chart library's
 * axes. Nothing is stored: the data set is reached anew through the chart when a method needs it,
 * so a changed gear range is seen by the next call. Outside a selectivity chart that path yields
 * null, and the methods fall back to the library's label, zero categories, a step of 1 or an empty
 * caption.
 */
#include "selectivity/TBAxis.h"

#include "charts/series/MetaSeries.h"
#include "selectivity/SelPlotApp.h"
#include "selectivity/TBChart.h"

TBChart* TBAxis::GetTBChart() const
{
    return dynamic_cast<TBChart*>(GetChartSettings());
}

MxSelPlotApp* TBAxis::GetSelPlotApp() const
{
    TBChart* chart = GetTBChart();
    return chart ? chart->GetSelPlotApp() : nullptr;
}

AVisibleNodeComponentImpl* TBAxis::CreateChild(const XmlElement& element)
{
    static const QString kSeries = QStringLiteral("series");
    if (element.tag() != kSeries)
        return nullptr;
    // Only earlier siblings with the series tag count, so among the children label, series, series
    // the last one gets position 1 and opens the second meta-series. The meta-series must
    // therefore exist, in the order of the elements, before loading.
    int position = 0;
    if (const XmlElement* parent = element.parent()) {
        for (const auto& sibling : parent->children()) {
            if (sibling.get() == &element)
                break;
            if (sibling->tag() == kSeries)
                ++position;
        }
    }
    const QList<AMxMetaSeries*> list = GetSeriesList();
    if (position < list.size())
        list.at(position)->Open(element);
    return nullptr;
}

QString MeshAxis::GetLabelText() const
{
    const MxSelPlotApp* app = GetSelPlotApp();
    if (GetDefaultLabel() && app && !app->GearWord.isEmpty())
        return app->GearWord + QStringLiteral("-size");
    return TBAxis::GetLabelText();
}

int MeshAxis::GetCategoryCount() const
{
    const MxSelPlotApp* app = GetSelPlotApp();
    // Both ends belong to the range: gears 3 to 7 make 5 categories.
    return app ? app->LastGear - app->FirstGear + 1 : 0;
}

QString MeshAxis::GetIntervalSeriesCaption() const
{
    const MxSelPlotApp* app = GetSelPlotApp();
    return app ? app->GearValueCaption : QString();
}

QString FittedMeshAxis::GetIntervalSeriesCaption() const
{
    return QStringLiteral("r\u00B2");
}

QString LengthAxis::GetLabelText() const
{
    const MxSelPlotApp* app = GetSelPlotApp();
    if (GetDefaultLabel() && app)
        return app->LengthUnit;
    return TBAxis::GetLabelText();
}

int LengthAxis::GetCategoryCount() const
{
    const MxSelPlotApp* app = GetSelPlotApp();
    return app ? app->GetLengthClassCount() : 0;
}

int LengthAxis::GetIntervalStep() const
{
    const MxSelPlotApp* app = GetSelPlotApp();
    return IsContinuous() && app ? app->ClassWidth : 1;
}

QString CatchProbLengthAxis::GetIntervalSeriesCaption() const
{
    const MxSelPlotApp* app = GetSelPlotApp();
    return app ? app->GearWord + QStringLiteral("-size") : QString();
}
