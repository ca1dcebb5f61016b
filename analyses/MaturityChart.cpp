/*
 * Builds the maturity ogive chart, fits a logistic curve per series, reads lengths off those
 * curves and marks them on the drawing. BuildOgiveChart sets up a new chart or restores one from
 * XML, and the chart's factory methods supply its own series, trend and coordinate system classes.
 * The coordinate system draws the marks from the trend instances the series holds, and
 * OgiveLengthAtPercent reads the same instances for a length as a number. Both accept a curve only
 * within the lengths observed, through ObservedSpanOf. After a run, TakeSeriesWarnings names the
 * failed fits once, and not before the series have been built.
 */
#include "analyses/MaturityChart.h"

#include <cmath>

#include "analyses/Analysis.h"
#include "analyses/AnalysisChartAxis.h"
#include "analyses/AxisInfo.h"
#include "analyses/MaturityTrend.h"
#include "analyses/ReportVariable.h"
#include "charts/base/ChartOptions.h"
#include "charts/table/GroupTable.h"
#include "charts/base/IGraphLayout.h"
#include "charts/axes/Series.h"
#include "charts/trends/TrendInstance.h"
#include "charts/drawing/ValueAxis.h"
#include "core/base/Error.h"
#include "core/files/Xml.h"
#include "core/nodes/PageKeys.h"
#include "core/numerics/Round.h"
#include "core/text/StrUtils.h"

namespace {

// Open and Save share these names. A changed name would make charts already saved fall back to the
// new chart's defaults.
const QString kShow50Attribute = QStringLiteral("sh50");
const QString kShow2575Attribute = QStringLiteral("sh2575");
const QString kShowHorizontalAttribute = QStringLiteral("shor");

// The marks are dashed lines (pen style 2) in the trend line's colour.
constexpr int kOgiveMarkPenStyle = 2;
constexpr double kOgiveMinObservations = 5;
// Used for both the top of the Y axis and the fixed asymptote of the fit, so that a new chart's
// curve levels off at the edge of the plot. Values are percentages, so 100 and not 1.
constexpr double kOgiveAsymptote = 100;

// A flag read from the chart element; a value that is no flag reads as the
// new chart's.
bool ReadOgiveFlag(const XmlElement& node, const QString& name, bool def)
{
    try {
        // Only a conversion error falls back to the default; another exception still reaches the
        // caller.
        return XmlReadBoolDef(node, name, def);
    } catch (const EConvertError&) {
        return def;
    }
}

// Null for no meta-series, for an empty list and for a first entry that is no MxSeries, so callers
// need a single test. The list must be tested before first(), which needs an element.
MxSeries* FirstOgiveSeries(const AMxMetaSeries* meta)
{
    if (!meta)
        return nullptr;
    const QList<AMxSeries*> list = meta->GetSeriesList();
    return list.isEmpty() ? nullptr : dynamic_cast<MxSeries*>(list.first());
}

// The lengths a series' own fish span, in the x of its trend points (a
// length, or a position on a category axis): from the start of its first
// class with a percentage to the end of its last.  A curve read beyond
// them extrapolates where nothing was observed (L50 of -0.40 cm on fish of
// 3 to 12 cm); with no such class the span is empty.
struct ObservedSpan
{
    // NaN stands for "no class yet". Comparisons with NaN are false, so Contains refuses any x
    // while the span is empty, without a separate flag.
    double From = std::nan("");
    double To = std::nan("");

    bool Contains(double x) const { return x >= From && x <= To; }
};

// The plotted values decide which classes count, and the category series on the X axis gives their
// bounds. Classes 3 to 4 and 11 to 12 with percentages give a span of 3 to 12, even when classes
// between them have none.
ObservedSpan ObservedSpanOf(const MxSeries& series)
{
    ObservedSpan span;
    MxChartAxis* axis = series.GetAxis();
    MxSeries* categories = axis ? axis->GetCategoryMxSeries() : nullptr;
    if (!categories)
        return span;
    AMxMetaSeries* meta = series.GetMetaSeries();
    for (int i = 0; i < series.GetCount(); ++i) {
        // A class at 0 % has a value and widens the span; only NaN means that no percentage
        // exists.
        if (std::isnan(series.GetValue(i, SeriesValue::Plotted, meta, true)))
            continue;
        const double start = categories->GetValue(i, SeriesValue::Base, nullptr, true);
        const double end = categories->GetValue(i, SeriesValue::Top, nullptr, true);
        if (std::isnan(start) || std::isnan(end))
            continue;
        // The negated comparison also holds while From is NaN, so the first class sets it. With
        // From at 3, a later class starting at 4 leaves it alone. Written as start < From, the
        // test would never be true and the span would stay empty.
        if (!(span.From <= std::min(start, end)))
            span.From = std::min(start, end);
        if (!(span.To >= std::max(start, end)))
            span.To = std::max(start, end);
    }
    return span;
}

}  // namespace

// --- the meta-series ----------------------------------------------------------------

MxMaturityMetaSeries::MxMaturityMetaSeries(int seriesNumber, std::unique_ptr<MxSeriesId> id)
    : MxAnalysisMetaSeries(seriesNumber, std::move(id))
{
    AddPages({{QStringLiteral("Maturity ogive"), PageKey::MaturityOgive}});
}

// --- the chart ----------------------------------------------------------------------

MxMaturityChart* MxMaturityChart::Create(QObject* collection, const XmlElement* node)
{
    // What a run makes stays temporary until the user keeps it.
    return MxChart::Create<MxMaturityChart>(collection, node, QString::fromLatin1(kCaption), node != nullptr,
                                            QString(), QString::fromLatin1(kXmlTag),
                                            dynamic_cast<IMxAnalysisChartCollection*>(collection));
}

// An option added here also needs its case in GetOption and SetOption; without one it goes to the
// base class, which knows nothing of the three flags kept here.
MxChartOptionSet MxMaturityChart::GetAvailableOptions() const
{
    MxChartOptionSet set = MxAnalysisChart::GetAvailableOptions();
    set.include(coShow50Percentile);
    set.include(coShow25And75Percentiles);
    set.include(coShowHorizontalPercentileLine);
    return set;
}

bool MxMaturityChart::GetOption(int option) const
{
    switch (option) {
    case coShow50Percentile: return m_show50;
    case coShow25And75Percentiles: return m_show2575;
    case coShowHorizontalPercentileLine: return m_showHorizontal;
    default: return MxAnalysisChart::GetOption(option);
    }
}

void MxMaturityChart::SetOption(int option, bool value)
{
    switch (option) {
    case coShow50Percentile: m_show50 = value; break;
    case coShow25And75Percentiles: m_show2575 = value; break;
    case coShowHorizontalPercentileLine: m_showHorizontal = value; break;
    // Returns rather than breaks: the base class has handled the option, and the Refresh below is
    // for this chart's own three.
    default: MxAnalysisChart::SetOption(option, value); return;
    }
    Refresh();
}

MxAnalysisMetaSeries* MxMaturityChart::CreateMetaSeries(AMxChartAxis* owner, const XmlElement* node, int number,
                                                        std::unique_ptr<MxSeriesId> id, const QString& caption)
{
    return MxMetaSeries::Create<MxMaturityMetaSeries>(owner, number, caption, node, std::move(id));
}

std::unique_ptr<MxTrend> MxMaturityChart::CreateTrend(AMxMetaSeries* metaSeries)
{
    return MxTrend::Create<MxMaturityTrend>(metaSeries);
}

// MxMaturityCoordSystem draws the percentile marks; it casts its chart back to MxMaturityChart to
// read the three flags.
std::unique_ptr<MxCoordSystem> MxMaturityChart::CreateCoordSystem(IMxCoordSystemPlot* plot, int xAxisIndex,
                                                                  int yAxisIndex, MxSeries* series,
                                                                  double extraValue)
{
    return std::make_unique<MxMaturityCoordSystem>(plot, xAxisIndex, yAxisIndex, series, extraValue);
}

void MxMaturityChart::Open(const XmlElement& node)
{
    // A missing or malformed attribute gives the new chart's look: the 50 % mark shown, the 25 and
    // 75 % marks and the horizontal lines hidden.
    m_show50 = ReadOgiveFlag(node, kShow50Attribute, true);
    m_show2575 = ReadOgiveFlag(node, kShow2575Attribute, false);
    m_showHorizontal = ReadOgiveFlag(node, kShowHorizontalAttribute, false);
    MxAnalysisChart::Open(node);
}

void MxMaturityChart::Save(XmlElement& node)
{
    // Written even when they equal the defaults, so a saved chart keeps its look if the defaults
    // in Open change.
    node.setBoolAttribute(kShow50Attribute, m_show50);
    node.setBoolAttribute(kShow2575Attribute, m_show2575);
    node.setBoolAttribute(kShowHorizontalAttribute, m_showHorizontal);
    MxAnalysisChart::Save(node);
}

MxMaturityChart* BuildOgiveChart(QObject* owner, const XmlElement* element)
{
    MxMaturityChart* chart = MxMaturityChart::Create(owner, element);
    // A chart read from XML keeps its stored settings; the setup below would overwrite them.
    if (element)
        return chart;

    chart->SetPlotType(PlotType::CategorySingleY);
    MxAnalysisChartAxis* x = chart->AnalysisAxis(ChartAxisIndex::X);
    MxAnalysisChartAxis* y = chart->AnalysisAxis(ChartAxisIndex::Y);
    x->SetDimension(0);
    x->SetContinuous(true);
    x->SetLabelPos(2);
    y->SetLabelText(QStringLiteral("% Mature"));
    y->SetLabelPos(1);
    y->SetDefaultLabel(false);
    y->SetDimension(0);
    y->SetDirection(AxisDirection::North);
    y->SetDefaultMax(false);
    y->SetMax(kOgiveAsymptote);

    MxCatchAnalysis* analysis = chart->GetCatchAnalysis();
    MxGroupTable* table = analysis ? analysis->GetGroupTable() : nullptr;
    MxAxisInfo* columns = analysis ? analysis->Axis(1) : nullptr;
    if (table && columns) {
        // "%MAT": the maturity percentage summed over the stages.
        int matureId = -1;
        // Looks for the key that the preset of MxMatByLengthAnalysis gives the variable, not for
        // its caption, so a renamed column is still found. The loop ends at the first match.
        for (int v = 0; v < columns->GetVariableCount() && matureId < 0; ++v) {
            const MxVarId& key = columns->Variable(v)->VarId();
            if (key.Kind == vkMaturity && key.Statistic == msSum && key.CalcBy == cbNone)
                matureId = columns->Variable(v)->GetNodeId();
        }
        // One series per page group; the total gets none.
        for (int page = 0; page < table->GroupCount(2); ++page)
            y->AddSeries(1, matureId, page, analysis->GetPageCaption(page), page);
    }
    // Must follow the AddSeries calls, since the settings go to the series already on the axis.
    for (AMxMetaSeries* meta : y->GetSeriesList()) {
        meta->SetBarPlot(false);
        meta->SetScatterPlot(true);
        meta->SetShowTrend(true);
        meta->SetShowTrendLegend(true);
        if (MxTrend* trend = meta->GetTrend()) {
            trend->SetFunctionType(kTrendLogistic);
            trend->SetMinObservations(kOgiveMinObservations);
            trend->SetHasFixedAsymptote(true);
            trend->SetFixedAsymptote(kOgiveAsymptote);
        }
    }
    return chart;
}

// --- the length at a percentage ---------------------------------------------------------

MxOgiveLength OgiveLengthAtPercent(const MxTrend& trend, int instanceIndex, double percent)
{
    // Filled in step by step: without a series, a valid index or enough points it is returned as
    // constructed. Length is set only at the end, together with Gap None.
    MxOgiveLength result;
    auto* meta = dynamic_cast<AMxMetaSeries*>(trend.GetMetaSeries());
    MxSeries* series = FirstOgiveSeries(meta);
    if (!series)
        return result;
    const auto& instances = series->GetTrendInstances();
    if (instanceIndex < 0 || instanceIndex >= static_cast<int>(instances.size()))
        return result;
    const MxTrendInstance& instance = *instances[static_cast<size_t>(instanceIndex)];
    if (!instance.HasEnoughPoints())
        return result;
    // The curves are percentages with the asymptote fixed at 100: the
    // target is the percentage itself, whatever range the Y axis shows.
    double x = instance.Evaluate(percent);
    // Must come before the span test. A NaN x lies in no span, so a failed fit would otherwise be
    // reported as OutsideData.
    if (!std::isfinite(x) || std::isnan(instance.GetParameter(0))) {
        result.Gap = OgiveLengthGap::FitFailed;
        return result;
    }
    // Set ahead of the tests, so that each early return below reports this reason.
    result.Gap = OgiveLengthGap::OutsideData;
    // Tested before x is turned into a length, because the span is in the same units as the trend
    // points.
    if (!ObservedSpanOf(*series).Contains(x))
        return result;

    AMxChartAxis* yAxis = meta->GetAxis();
    auto* chart = yAxis ? dynamic_cast<MxAnalysisChart*>(yAxis->GetOwnerChart()) : nullptr;
    MxAnalysisChartAxis* xAxis = chart ? chart->AnalysisAxis(ChartAxisIndex::X) : nullptr;
    // On a continuous axis x is already the length. BuildOgiveChart makes the axis continuous, so
    // the conversion matters once that has been changed.
    if (xAxis && !xAxis->IsContinuous()) {
        // A category position: whole categories from the key of the
        // category the position falls in, the fraction in steps of the
        // fixed interval.
        double step = 0;
        MxAxisInfo* grouping = xAxis->GetReportAxis();
        if (grouping && grouping->GetIntervalKind() == MxIntervalKind::Fixed && !xAxis->GetScaleCategories())
            step = grouping->GetFixedInterval();
        const double k = std::floor(x);
        // The position counts from the axis minimum: with a minimum of 2, x = 4.3 gives k = 4 and
        // category 6. It stays a double until the range test has passed, so an extreme x is not
        // cast to int.
        const double category = k + static_cast<double>(Round(xAxis->GetMin()));
        // Beyond the categories there is no key to read the length from.
        if (category < 0 || category >= xAxis->GetCategoryCount())
            return result;
        const QString key = series->GetCategoryKey(static_cast<int>(category));
        if (key.isEmpty())
            return result;
        // If category 6 has the key 16 and the fixed interval is 1, x = 4.3 becomes 0.3 * 1 + 16 =
        // 16.3. With step 0 the fraction is dropped and the result is the key, 16.
        x = (x - k) * step + StrToFloatOrZero(key);
    }
    result.Length = x;
    result.Gap = OgiveLengthGap::None;
    return result;
}

// Drops the reason for a gap; a caller that must tell a failed fit from a length outside the data
// needs OgiveLengthAtPercent.
double LengthAtMaturityPercent(const MxTrend& trend, int instanceIndex, double percent)
{
    return OgiveLengthAtPercent(trend, instanceIndex, percent).Length;
}

// --- the marks -----------------------------------------------------------------------

void MxMaturityCoordSystem::DrawTrends(QPainter& canvas, bool bandsOnly)
{
    // The curves come first, so the marks lie on top of them. A pass for the bands alone ends
    // here, which keeps the marks from being drawn in both passes.
    MxCoordSystem::DrawTrends(canvas, bandsOnly);
    if (bandsOnly)
        return;
    auto* chart = dynamic_cast<MxMaturityChart*>(GetChart());
    AMxMetaSeries* meta = GetMetaSeries();
    MxTrend* trend = meta ? meta->GetTrend() : nullptr;
    if (!chart || !trend || !GetSeries() || !GetXAxis() || !GetYAxis())
        return;
    const int instances = static_cast<int>(GetSeries()->GetTrendInstances().size());
    for (int i = 0; i < instances; ++i) {
        if (chart->GetShow50())
            DrawMark(canvas, *trend, i, 50, chart->GetShowHorizontal());
        if (chart->GetShow2575()) {
            DrawMark(canvas, *trend, i, 25, chart->GetShowHorizontal());
            DrawMark(canvas, *trend, i, 75, chart->GetShowHorizontal());
        }
    }
}

void MxMaturityCoordSystem::DrawMark(QPainter& canvas, const MxTrend& trend, int instanceIndex, double percent,
                                     bool horizontal)
{
    // The index is not tested here; DrawTrends keeps it below the number of instances.
    const MxTrendInstance& instance = *GetSeries()->GetTrendInstances()[static_cast<size_t>(instanceIndex)];
    if (!instance.HasEnoughPoints())
        return;
    // The instance's own x: a length, or a category position; none beyond
    // the lengths observed.
    const double x = instance.Evaluate(percent);
    if (!std::isfinite(x) || !ObservedSpanOf(*GetSeries()).Contains(x) || !IsTrendPoint(&trend, x, percent))
        return;
    IGraphLayout* layout = Layout();
    if (!layout)
        return;
    const TColor colour = layout->GetPenColor(kGeTrendLine);
    const double width = layout->GetLineWidth(kGeTrendLine);
    // The axis takes x as the curve gives it, so a category position is not converted to a length
    // as in OgiveLengthAtPercent.
    const double px = GetXAxis()->ValueToPos(x);
    const double py = GetYAxis()->ValueToPos(percent);
    // Runs from the curve at constant px to position 0; the horizontal line does the same at
    // constant py.
    DrawStyledLine(canvas, kGeTrendLine, width, kOgiveMarkPenStyle, colour, px, py, px, 0);
    if (horizontal)
        DrawStyledLine(canvas, kGeTrendLine, width, kOgiveMarkPenStyle, colour, px, py, 0, py);
}

// --- the warning of a run's fits -------------------------------------------------------------

QStringList FailedOgiveSeries(const MxMaturityChart& chart)
{
    QStringList captions;
    MxChartAxis* y = chart.GetAxis(ChartAxisIndex::Y);
    if (!y)
        return captions;
    for (AMxMetaSeries* meta : y->GetSeriesList()) {
        MxTrend* trend = meta->GetTrend();
        MxSeries* series = FirstOgiveSeries(meta);
        // Series without a trend, with another function chosen or with no fit made yet are passed
        // over, as no logistic fit can have failed there.
        if (!trend || trend->GetFunctionType() != kTrendLogistic || !series || series->GetTrendInstances().empty())
            continue;
        const MxTrendInstance& instance = *series->GetTrendInstances().front();
        // Too few points is not a failure: no warning is due where no fit was to be expected.
        if (instance.HasEnoughPoints() && std::isnan(instance.GetParameter(0)))
            captions << meta->GetCaption();
    }
    return captions;
}

// Empty when nothing failed, which TakeSeriesWarnings relies on. Failed series captioned Males and
// Females share one message, listed as "Males, Females".
QString FailedOgiveFitsWarning(const MxMaturityChart& chart)
{
    const QStringList failed = FailedOgiveSeries(chart);
    if (failed.isEmpty())
        return {};
    return QStringLiteral("Maturity ogive: the logistic fit failed for ") + failed.join(QStringLiteral(", "))
           + QStringLiteral(".\r\nNo length at maturity is shown for these series.");
}

// Returns at most one warning per request. A call made too early leaves the request standing, so a
// later one can still answer it.
QStringList MxMaturityChart::TakeSeriesWarnings()
{
    // Series not built yet have made no fit to warn of.
    if (!m_warnOfFailedFits || SeriesInvalid() || !GetXCategorySeries())
        return {};
    // Cleared before the result is known, so a run whose fits all succeeded is not checked again
    // at the next call.
    m_warnOfFailedFits = false;
    const QString warning = FailedOgiveFitsWarning(*this);
    return warning.isEmpty() ? QStringList() : QStringList{warning};
}
