/*
 * Works out, on demand, the points that the selectivity charts draw from the application's data
 * and the engine's last run. A chart asks a series for a point index and a kind of value; the
 * series turns the index into a length class or a data-set gear, then reads a stored array or
 * questions the engine. Kinds that a series does not answer itself go on to its base class.
 * Questions about single engine values pass through AskRun, which renumbers the gear and turns a
 * refusal into kNaN, the mark of a point without a value. Nothing is cached here, so a redraw
 * follows the current state of the application and engine.
 */
#include "selectivity/SelectivitySeries.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "charts/diagrams/Chart.h"
#include "charts/series/MetaSeries.h"
#include "charts/trends/Trend.h"
#include "charts/trends/TrendInstance.h"
#include "core/base/MissingValue.h"
#include "core/numerics/KivMath.h"
#include "core/text/StrUtils.h"
#include "selectivity/SelPlotApp.h"
#include "selectivity/TBChart.h"
#include "selectivity/TBMetaSeries.h"

namespace {

bool IsDataGear(const MxSelPlotApp& app, int gear)
{
    return gear >= 1 && gear <= app.GearCount;
}

bool IsLengthClass(const MxSelPlotApp& app, int lengthClass)
{
    return lengthClass >= 1 && lengthClass <= app.GetLengthClassCount();
}

// The arrays count from 1 like the gears. One that holds fewer entries than there are gears gives
// kNaN for the rest instead of being read past its end.
double PerGear(const FloatArray& values, const MxSelPlotApp& app, int gear)
{
    return IsDataGear(app, gear) && gear <= values.GetCount() ? values.At(gear) : kNaN;
}

// The position of a meta-series in its axis' list; -1 when not there.
int PositionOnAxis(const AMxMetaSeries* meta)
{
    const AMxChartAxis* axis = meta ? meta->GetAxis() : nullptr;
    // The list holds non-const pointers, hence the cast; indexOf only compares addresses.
    return axis ? static_cast<int>(axis->GetSeriesList().indexOf(const_cast<AMxMetaSeries*>(meta))) : -1;
}

}  // namespace

// Takes a gear by its data-set number, but hands the question the engine's own number, which
// counts from the first gear of the run: with a range starting at gear 3, data-set gear 5 is
// engine gear 3. Callbacks must therefore use the gear they are passed, not the one their series
// started from.
double AskRun(MxSelPlotApp& app, int gear, int lengthClass, const RunQuestion& ask)
{
    // A refused run's estimates are where the fit stopped, no fit.
    if (!app.RunHasFit())
        return kNaN;
    const int engineGear = app.EngineGear(gear);
    if (engineGear < 1 || engineGear > app.Engine.GearCount() || lengthClass < 1
        || lengthClass > app.Engine.ClassCount())
        return kNaN;
    // The engine may throw on a floating-point fault. Caught here, a standard exception costs a
    // single point and does not reach the drawing code.
    try {
        return double(ask(engineGear, lengthClass));
    } catch (const std::exception&) {
        return kNaN;
    }
}

// --- TBSeries -----------------------------------------------------------------------

TBChart* TBSeries::GetTBChart() const
{
    // Null when the series has no chart or sits in a chart of another kind, so callers test the
    // result.
    return dynamic_cast<TBChart*>(GetChart());
}

MxSelPlotApp* TBSeries::GetSelPlotApp() const
{
    TBChart* chart = GetTBChart();
    return chart ? chart->GetSelPlotApp() : nullptr;
}

int TBSeries::FirstCategoryIndex() const
{
    // A series that supplies the categories knows its own first index; any other has to take it
    // from the category series of its axis, so that both count from the same category. Without one
    // the count starts at 0.
    if (IsCategorySeries())
        return GetFirstIndex();
    const MxSeries* categories = GetAxis() ? GetAxis()->GetCategoryMxSeries() : nullptr;
    return categories ? categories->GetFirstIndex() : 0;
}

int TBSeries::LengthClassOf(int index) const
{
    // Point indices count from 0 and length classes from 1: index 2 with a first category of 3 is
    // class 6.
    return index + FirstCategoryIndex() + 1;
}

int TBSeries::GearOfSeries() const
{
    TBChart* chart = GetTBChart();
    // 0 is no valid gear number, so without a chart IsDataGear turns the result down.
    return chart ? chart->GetGearOfCategory(chart->GetAxis(ChartAxisIndex::X), GetSeriesIndex()) : 0;
}

int TBSeries::GearOfPoint(int index) const
{
    const MxSelPlotApp* app = GetSelPlotApp();
    // With a range that starts at gear 3 and a first category of 0, index 2 is gear 5. The result
    // can lie beyond the last gear, so callers check it before reading data.
    return index + FirstCategoryIndex() + (app ? app->FirstGear : 1);
}

// --- the gear categories ------------------------------------------------------------

QString MeshAxisSeries::GetCategoryLabel(int index) const
{
    MxSelPlotApp* app = GetSelPlotApp();
    if (!app || !IsDataGear(*app, app->FirstGear + index))
        return QString();
    return app->GearLabels.GetValue(app->FirstGear + index);
}

double MeshAxisSeries::GetDataValue(int index, int kind, AMxMetaSeries* meta) const
{
    MxSelPlotApp* app = GetSelPlotApp();
    const int gear = GearOfPoint(index);
    // On a continuous axis a gear stands at the number read from its label, not at its rank among
    // the categories.
    if (app && kind == SeriesValue::Base && GetAxis() && GetAxis()->IsContinuous())
        return IsDataGear(*app, gear) ? StrToFloatOrZero(app->GearLabels.GetValue(gear)) : kNaN;
    if (app && kind == SeriesValue::Text)
        return PerGear(app->IntensityFactors1, *app, gear);
    return TBSeries::GetDataValue(index, kind, meta);
}

double FittedMeshAxisSeries::GetDataValue(int index, int kind, AMxMetaSeries* meta) const
{
    MxSelPlotApp* app = GetSelPlotApp();
    if (!app || kind != SeriesValue::Text)
        return MeshAxisSeries::GetDataValue(index, kind, meta);
    const int gear = GearOfPoint(index);
    if (!app->RunHasFit() || !IsDataGear(*app, gear))
        return kNaN;
    try {
        // The gear is passed as both first and last, which limits the sums to it, while FirstGear
        // still tells how the engine numbers it. The lambda receives data-set gear numbers, so it
        // reads the catches without conversion.
        return GetRSquared(app->Engine, app->GetLengthClassCount(), gear, gear, app->FirstGear,
                           [app](int c, int g) { return double(app->Catches.GetValue(c, g)); });
    } catch (const std::exception&) {
        return kNaN;
    }
}

// --- the length categories ----------------------------------------------------------

QString LengthAxisSeries::GetCategoryLabel(int index) const
{
    MxSelPlotApp* app = GetSelPlotApp();
    if (!app || !IsLengthClass(*app, index + 1))
        return QString();
    return QString::number(app->LengthClasses.At(index + 1));
}

double LengthAxisSeries::GetDataValue(int index, int kind, AMxMetaSeries* meta) const
{
    MxSelPlotApp* app = GetSelPlotApp();
    if (app && kind == SeriesValue::Base && GetAxis() && GetAxis()->IsContinuous()) {
        const int c = LengthClassOf(index);
        return IsLengthClass(*app, c) ? app->LengthClasses.At(c) : kNaN;
    }
    return TBSeries::GetDataValue(index, kind, meta);
}

// --- statistics by gear -------------------------------------------------------------

double ObservedMeanLengthSeries::GetDataValue(int index, int kind, AMxMetaSeries* meta) const
{
    MxSelPlotApp* app = GetSelPlotApp();
    if (!app)
        return TBSeries::GetDataValue(index, kind, meta);
    switch (kind) {
    case SeriesValue::Raw:
        return PerGear(app->MeanLengths, *app, GearOfPoint(index));
    // Both directions get the same deviation, which makes the bar symmetric about the mean.
    case SeriesValue::SDLow:
    case SeriesValue::SDHigh:
        return PerGear(app->LengthSDs, *app, GearOfPoint(index));
    default:
        return TBSeries::GetDataValue(index, kind, meta);
    }
}

// The meta-series' position on its axis decides the source: 0 takes statistics of the observed
// lengths, 1 the curves fitted in the explore chart, 2 the engine's selection curves. Reordering
// the meta-series on the axis would change what each one shows.
double MeshVarSeries::GetDataValue(int index, int kind, AMxMetaSeries* meta) const
{
    MxSelPlotApp* app = GetSelPlotApp();
    auto* chart = dynamic_cast<MeshVarChart*>(GetTBChart());
    if (!app || !chart || kind != SeriesValue::Raw)
        return TBSeries::GetDataValue(index, kind, meta);
    const int gear = GearOfPoint(index);
    const int position = PositionOnAxis(GetMetaSeries());
    const int statistic = chart->GetStatistic();
    if (position == 0 && statistic == MeshStatistic::SD)
        return PerGear(app->LengthSDs, *app, gear);
    if ((position == 0 && statistic == MeshStatistic::Skewness) || position == 1) {
        // The curve fitted to the gear's catches by the hidden explore
        // chart, whose series are the gears of the range in order.
        AMxMetaSeries* model = chart->GetExploreModel();
        if (!model)
            return kNaN;
        const QList<AMxSeries*> list = model->GetSeriesList();
        // List positions count from 0: in a range starting at gear 3, gear 5 is element 2. The
        // bounds test also covers a gear below the range and a list shorter than the range.
        const int at = gear - app->FirstGear;
        auto* series = at >= 0 && at < list.size() ? dynamic_cast<MxSeries*>(list.at(at)) : nullptr;
        if (!series || series->GetTrendInstances().empty())
            return kNaN;
        // The statistic serves directly as the parameter index, so the MeshStatistic values must
        // keep to the parameter order of the fitted trend.
        return series->GetTrendInstances().front()->GetParameter(statistic);
    }
    // Mode and spread belong to a whole gear; class 1 is passed only to satisfy AskRun's range
    // check, and the lambda ignores it.
    if (position == 2 && statistic == MeshStatistic::Mean)
        return AskRun(*app, gear, 1, [app](int g, int) { return app->Engine.GearMode(g); });
    if (position == 2 && statistic == MeshStatistic::SD)
        return AskRun(*app, gear, 1, [app](int g, int) { return app->Engine.GearSpread(g); });
    // Pairs not handled above have no value, such as a skewness at position 2.
    return kNaN;
}

namespace {

// A trend through one point per mesh, which also refuses a fit that has no points to spare over
// its parameters.
class MeshTrendInstance : public MxTrendInstance
{
public:
    using MxTrendInstance::MxTrendInstance;

    void CalculateFit() override
    {
        MxTrendInstance::CalculateFit();
        const int parameters = GetTrend() ? GetTrend()->GetParameterCount() : 0;
        // With as many points as parameters a curve can run through every point and says nothing
        // about the scatter: two parameters need at least three meshes. Where HasEnoughPoints is
        // already false, the outcome of the base class stands.
        if (parameters > 0 && HasEnoughPoints() && GetPointCount() <= parameters)
            SetNotAvailable(QStringLiteral("Not available: %1 %2 for %3 parameters")
                                .arg(GetPointCount())
                                .arg(GetPointCount() == 1 ? QStringLiteral("mesh") : QStringLiteral("meshes"))
                                .arg(parameters));
    }
};

}  // namespace

std::unique_ptr<MxTrendInstance> MeshVarSeries::CreateTrendInstance(AMxMetaSeries* meta, int weightPower)
{
    return std::make_unique<MeshTrendInstance>(meta ? meta->GetTrend() : nullptr, weightPower);
}

// --- selection curves ---------------------------------------------------------------

double CatchProbSeries::GetDataValue(int index, int kind, AMxMetaSeries* meta) const
{
    MxSelPlotApp* app = GetSelPlotApp();
    auto* curve = dynamic_cast<TBMetaSeries*>(GetMetaSeries());
    if (!app || !curve || kind != SeriesValue::Raw)
        return TBSeries::GetDataValue(index, kind, meta);
    const int c = LengthClassOf(index);
    // A negative tag marks the relative selectivity curve, which belongs to no single gear; any
    // other tag is taken as a data-set gear number.
    if (curve->GetTag() < 0)
        return IsLengthClass(*app, c) && app->RunHasFit()
                   ? app->GetRelativeSelectivity(c, app->IncludeDescendingLeg, false)
                   : kNaN;
    return AskRun(*app, curve->GetTag(), c, [app](int g, int cls) { return app->Engine.SelectivityAt(g, cls); });
}

// --- catches ------------------------------------------------------------------------

NumberSeries::NumberSeries(QObject* owner, MxChartAxis* axis, AMxMetaSeries* metaSeries, int seriesIndex,
                           bool corrected, std::int32_t rangeKind)
    : TBSeries(owner, axis, metaSeries, seriesIndex), m_corrected(corrected), m_rangeKind(rangeKind)
{
}

int NumberSeries::SeriesGear() const
{
    // A catch curve chart shows one gear at a time, so its choice overrides the gear that the
    // series index would give.
    if (auto* chart = dynamic_cast<CatchCurveChart*>(GetTBChart()))
        return chart->GetGear();
    return GearOfSeries();
}

// Gives only the fish to add to the count: 10 caught at a relative selectivity of 0.25 stand for
// 40, so 30 are added. A selectivity above 1 would give a negative addition and is held at 0; the
// negated test also sends a NaN selectivity to 0.
double NumberSeries::CorrectedAddition(double v, double rel)
{
    // A class the curve says is never caught cannot be scaled up.
    if (!(rel > 0))
        return 0;
    return std::max(v / rel - v, 0.0);
}

double NumberSeries::GetDataValue(int index, int kind, AMxMetaSeries* meta) const
{
    MxSelPlotApp* app = GetSelPlotApp();
    if (!app || kind != SeriesValue::Raw)
        return TBSeries::GetDataValue(index, kind, meta);
    const int c = LengthClassOf(index);
    if (!IsLengthClass(*app, c))
        return kNaN;
    double v = 0;
    switch (m_rangeKind) {
    case CatchRangeKind::AllGears:
        // A class beyond the end of the totals counts as 0, not as a missing value.
        v = c <= app->ClassTotals.GetCount() ? app->ClassTotals.At(c) : 0;
        break;
    case CatchRangeKind::SelectedGears:
        v = c <= app->SelectedClassTotals.GetCount() ? app->SelectedClassTotals.At(c) : 0;
        break;
    default: {
        const int gear = SeriesGear();
        if (!IsDataGear(*app, gear))
            return kNaN;
        v = app->Catches.GetValue(c, gear);
        break;
    }
    }
    if (!m_corrected)
        return v;
    // Plain counts need no run, but the correction rests on the fitted curve.
    if (!app->RunHasFit())
        return kNaN;
    return CorrectedAddition(v, app->GetRelativeSelectivity(c, app->IncludeDescendingLeg, true));
}

std::unique_ptr<MxTrendInstance> NumberSeries::CreateTrendInstance(AMxMetaSeries* meta, int weightPower)
{
    std::unique_ptr<MxTrendInstance> instance = TBSeries::CreateTrendInstance(meta, weightPower);
    // The classes' width in x, as the length axis places them.
    if (const MxChartAxis* axis = GetAxis())
        instance->SetClassWidth(FixedPointToFloat(axis->GetIntervalStep(), axis->GetIntervalPower()));
    return instance;
}

FittedSeries::FittedSeries(QObject* owner, MxChartAxis* axis, AMxMetaSeries* metaSeries, int seriesIndex)
    : NumberSeries(owner, axis, metaSeries, seriesIndex, false, CatchRangeKind::OwnGear)
{
}

double FittedSeries::GetDataValue(int index, int kind, AMxMetaSeries* meta) const
{
    MxSelPlotApp* app = GetSelPlotApp();
    if (!app || kind != SeriesValue::Raw)
        return TBSeries::GetDataValue(index, kind, meta);
    // Passes the data-set gear and class on; AskRun rejects those outside the run, so a gear left
    // out of the range shows no fitted curve.
    return AskRun(*app, SeriesGear(), LengthClassOf(index),
                  [app](int g, int c) { return app->Engine.FittedCatch(g, c); });
}

ResidualSeries::ResidualSeries(QObject* owner, MxChartAxis* axis, AMxMetaSeries* metaSeries, int seriesIndex,
                               std::int32_t rangeKind)
    : NumberSeries(owner, axis, metaSeries, seriesIndex, false, rangeKind)
{
}

double ResidualSeries::GetDataValue(int index, int kind, AMxMetaSeries* meta) const
{
    MxSelPlotApp* app = GetSelPlotApp();
    if (!app || kind != SeriesValue::Raw)
        return TBSeries::GetDataValue(index, kind, meta);
    const int mode = app->ResidualMode;
    // The engine gives a residual of 0 where the observed catch is practically nil, so such a cell
    // shows as 0 and not as a gap; kNaN appears only where AskRun refuses the question or the
    // engine faults.
    return AskRun(*app, SeriesGear(), LengthClassOf(index),
                  [app, mode](int g, int c) { return app->Engine.GetResidual(g, c, mode); });
}
