#include "selectivity/SelectivitySeries.h"

#include <cmath>
#include <limits>

#include "selectivity/SelPlotApp.h"
#include "selectivity/TBChart.h"

TBChart* TBSeries::GetTBChart() const
{
    return dynamic_cast<TBChart*>(GetChart());
}

MxSelPlotApp* TBSeries::GetSelPlotApp() const
{
    TBChart* chart = GetTBChart();
    return chart ? chart->GetSelPlotApp() : nullptr;
}

int TBSeries::LengthClassOf(int index) const
{
    return index + GetFirstIndex() + 1;
}

int TBSeries::GearOfSeries() const
{
    return 0;
}

QString MeshAxisSeries::GetCategoryLabel(int) const
{
    return QString();
}

double MeshAxisSeries::GetDataValue(int index, int kind, AMxMetaSeries* meta) const
{
    return TBSeries::GetDataValue(index, kind, meta);
}

int MeshAxisSeries::GearOf(int) const
{
    return 0;
}

double FittedMeshAxisSeries::GetDataValue(int index, int kind, AMxMetaSeries* meta) const
{
    return MeshAxisSeries::GetDataValue(index, kind, meta);
}

QString LengthAxisSeries::GetCategoryLabel(int) const
{
    return QString();
}

double LengthAxisSeries::GetDataValue(int index, int kind, AMxMetaSeries* meta) const
{
    return TBSeries::GetDataValue(index, kind, meta);
}

double ObservedMeanLengthSeries::GetDataValue(int index, int kind, AMxMetaSeries* meta) const
{
    return TBSeries::GetDataValue(index, kind, meta);
}

double MeshVarSeries::GetDataValue(int index, int kind, AMxMetaSeries* meta) const
{
    return TBSeries::GetDataValue(index, kind, meta);
}

double CatchProbSeries::GetDataValue(int index, int kind, AMxMetaSeries* meta) const
{
    return TBSeries::GetDataValue(index, kind, meta);
}

NumberSeries::NumberSeries(QObject* owner, MxChartAxis* axis, AMxMetaSeries* metaSeries, int seriesIndex,
                           bool corrected, std::int32_t rangeKind)
    : TBSeries(owner, axis, metaSeries, seriesIndex), m_corrected(corrected), m_rangeKind(rangeKind)
{
}

double NumberSeries::GetDataValue(int index, int kind, AMxMetaSeries* meta) const
{
    return TBSeries::GetDataValue(index, kind, meta);
}

double NumberSeries::CorrectedAddition(double v, double rel)
{
    if (!(rel > 0))
        return 0;
    return std::max(v / rel - v, 0.0);
}

int NumberSeries::SeriesGear() const
{
    return 0;
}

FittedSeries::FittedSeries(QObject* owner, MxChartAxis* axis, AMxMetaSeries* metaSeries, int seriesIndex)
    : NumberSeries(owner, axis, metaSeries, seriesIndex, false, 0)
{
}

double FittedSeries::GetDataValue(int index, int kind, AMxMetaSeries* meta) const
{
    return TBSeries::GetDataValue(index, kind, meta);
}

ResidualSeries::ResidualSeries(QObject* owner, MxChartAxis* axis, AMxMetaSeries* metaSeries, int seriesIndex,
                               std::int32_t rangeKind)
    : NumberSeries(owner, axis, metaSeries, seriesIndex, false, rangeKind)
{
}

double ResidualSeries::GetDataValue(int index, int kind, AMxMetaSeries* meta) const
{
    return TBSeries::GetDataValue(index, kind, meta);
}
