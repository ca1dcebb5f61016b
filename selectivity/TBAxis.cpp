#include "selectivity/TBAxis.h"

#include "selectivity/SelPlotApp.h"
#include "selectivity/TBChart.h"

TBChart* TBAxis::GetTBChart() const
{
    return dynamic_cast<TBChart*>(GetMxChart());
}

MxSelPlotApp* TBAxis::GetSelPlotApp() const
{
    TBChart* chart = GetTBChart();
    return chart ? chart->GetSelPlotApp() : nullptr;
}

AVisibleNodeComponentImpl* TBAxis::CreateChild(const XmlElement&)
{
    return nullptr;
}

QString MeshAxis::GetLabelText() const
{
    return TBAxis::GetLabelText();
}

int MeshAxis::GetCategoryCount() const
{
    return 0;
}

QString MeshAxis::GetIntervalSeriesCaption() const
{
    return QString();
}

QString FittedMeshAxis::GetIntervalSeriesCaption() const
{
    return QStringLiteral("r\u00B2");
}

QString LengthAxis::GetLabelText() const
{
    return TBAxis::GetLabelText();
}

int LengthAxis::GetCategoryCount() const
{
    return 0;
}

int LengthAxis::GetIntervalStep() const
{
    return 1;
}

QString CatchProbLengthAxis::GetIntervalSeriesCaption() const
{
    return QString();
}
