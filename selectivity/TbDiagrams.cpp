/*
 * Builds the fixed table of charts and diagrams, refreshes it for each phase, and saves and loads
 * it. CreateObjects fills m_objects through SetObject; the other methods read the table with Get,
 * which gives null for an object that is absent or of another type. The chart that fits the
 * explore model stands outside the table, and its trend feeds the explore charts and the catch
 * curves. BeginRefresh frees the gear objects that RefreshExplore made the time before.
 * UpdateExploreModel compares a byte snapshot of its inputs with the last one to decide whether to
 * fit again.
 */
#include "selectivity/TbDiagrams.h"

#include <QDataStream>
#include <QIODevice>

#include "charts/axes/ChartAxis.h"
#include "charts/diagrams/DiagramNode.h"
#include "charts/base/DiagramTargetView.h"
#include "charts/diagrams/IPagedView.h"
#include "charts/series/MetaSeries.h"
#include "charts/trends/Trend.h"
#include "core/files/Xml.h"
#include "core/nodes/View.h"
#include "selectivity/SelPlotApp.h"
#include "selectivity/TBChart.h"
#include "selectivity/TBDiagram.h"

namespace {

// The explore model's function type of the skewed normal: the explore
// diagram then shows the skewness as well.
constexpr int kSkewedNormal = 8;

}  // namespace

// The position ties a name to its object, so this list and the enum Object must keep the same
// order: entry 16 names CorrectedAllDiagram. Save writes these names and Open looks them up, so a
// changed name no longer finds its element in files already written.
const std::array<QString, TbDiagrams::kConfigurationObjectCount>& TbDiagrams::ConfigurationNames()
{
    // The capital I of the two corrected-catch diagrams is the file's.
    static const std::array<QString, kConfigurationObjectCount> names = {
        QStringLiteral("LFQChart"),            QStringLiteral("LFQDiagram"),
        QStringLiteral("ExploreMeanChart"),    QStringLiteral("ExploreSDChart"),
        QStringLiteral("ExploreSkewnessChart"), QStringLiteral("ExploreDiagram"),
        QStringLiteral("CatchProbChart"),      QStringLiteral("CatchProbDiagram"),
        QStringLiteral("LFQFittedChart"),      QStringLiteral("LFQFittedDiagram"),
        QStringLiteral("LFQResidualChart"),    QStringLiteral("LFQResidualDiagram"),
        QStringLiteral("ResultMeanChart"),     QStringLiteral("ResultSDChart"),
        QStringLiteral("ResultMeanSDDiagram"), QStringLiteral("CorrectedAllChart"),
        QStringLiteral("CorrectedAllDIagram"), QStringLiteral("CorrectedRangeChart"),
        QStringLiteral("CorrectedRangeDIagram"),
    };
    return names;
}

TbDiagrams::TbDiagrams(ITbMainWindow* window) : m_window(window)
{
}

AVisibleNodeComponentImpl* TbDiagrams::ConfigurationObject(int index) const
{
    // Tested while still an int: a negative index cast to size_t would become a huge one. Valid
    // indices run from 0 to 18.
    if (index < 0 || index >= kConfigurationObjectCount)
        return nullptr;
    // The table holds QPointers, so an object destroyed elsewhere reads as null here instead of
    // dangling.
    return m_objects[std::size_t(index)].data();
}

void TbDiagrams::SetObject(Object index, AVisibleNodeComponentImpl* object)
{
    m_objects[std::size_t(index)] = object;
    // Every diagram counts as shown in a window of its own: the window
    // places its view.
    if (auto* diagram = qobject_cast<MxDiagram*>(object))
        diagram->SetActiveWindow(true);
}

void TbDiagrams::CreateObjects()
{
    // Made first because the mean, SD and skewness charts below are handed its explore series. It
    // goes into its own member and not through SetObject, so Save and Open pass it by.
    m_exploreModelChart = LFQChart::Make(this, nullptr, true);
    AMxMetaSeries* exploreModel = m_exploreModelChart->GetExploreModelSeries();

    // Looks both ends up in the table and uses them unchecked, so the diagram and its charts must
    // have been set before it is called.
    auto linked = [this](Object diagram, std::initializer_list<Object> charts) {
        auto* target = Get<MxDiagram>(diagram);
        for (Object chart : charts)
            target->AddLink(Get<MxChart>(chart), true);
    };
    SetObject(LFQChartObject, LFQChart::Make(this));
    SetObject(LFQDiagramObject, LFQDiagram::Make(this));
    linked(LFQDiagramObject, {LFQChartObject});

    SetObject(ExploreMeanChart, MeshVarChart::Make(this, QStringLiteral("Explore mean"), MeshVarKind::Explore,
                                                   MeshStatistic::Mean, exploreModel));
    SetObject(ExploreSDChart, MeshVarChart::Make(this, QStringLiteral("Explore SD"), MeshVarKind::Explore,
                                                 MeshStatistic::SD, exploreModel));
    SetObject(ExploreSkewnessChart, MeshVarChart::Make(this, QStringLiteral("Explore skewness"),
                                                       MeshVarKind::Explore, MeshStatistic::Skewness, exploreModel));
    SetObject(ExploreDiagramObject, MxExploreDiagram::Make(this));
    // The skewness chart is left out of the fixed links; LinkSkewnessChart adds it when the
    // function type calls for it.
    linked(ExploreDiagramObject, {ExploreMeanChart, ExploreSDChart});
    LinkSkewnessChart();

    SetObject(CatchProbChartObject, CatchProbChart::Make(this));
    SetObject(CatchProbDiagramObject, CatchProbDiagram::Make(this));
    linked(CatchProbDiagramObject, {CatchProbChartObject});
    SetObject(LFQFittedChartObject, LFQFittedChart::Make(this));
    SetObject(LFQFittedDiagramObject, LFQFittedDiagram::Make(this));
    linked(LFQFittedDiagramObject, {LFQFittedChartObject});
    SetObject(LFQResidualChartObject, LFQResidualChart::Make(this));
    SetObject(LFQResidualDiagramObject, LFQResidualDiagram::Make(this));
    linked(LFQResidualDiagramObject, {LFQResidualChartObject});
    // The result charts share their titles and the explore series with the explore charts above;
    // MeshVarKind::Results is what sets them apart.
    SetObject(ResultMeanChart, MeshVarChart::Make(this, QStringLiteral("Explore mean"), MeshVarKind::Results,
                                                  MeshStatistic::Mean, exploreModel));
    SetObject(ResultSDChart, MeshVarChart::Make(this, QStringLiteral("Explore SD"), MeshVarKind::Results,
                                                MeshStatistic::SD, exploreModel));
    SetObject(ResultMeanSDDiagramObject, ResultMeanSDDiagram::Make(this));
    linked(ResultMeanSDDiagramObject, {ResultMeanChart, ResultSDChart});
    SetObject(CorrectedAllChart, CatchCurveCorrectedChart::Make(this, CatchRangeKind::AllGears));
    SetObject(CorrectedAllDiagram,
              CatchCurveCorrectedDiagram::Make(this, QStringLiteral("Corrected catch (all mesh sizes)")));
    linked(CorrectedAllDiagram, {CorrectedAllChart});
    SetObject(CorrectedRangeChart, CatchCurveCorrectedChart::Make(this, CatchRangeKind::SelectedGears));
    SetObject(CorrectedRangeDiagram,
              CatchCurveCorrectedDiagram::Make(this, QStringLiteral("Corrected catch (selected range)")));
    linked(CorrectedRangeDiagram, {CorrectedRangeChart});
}

MxDiagram* TbDiagrams::LFQDiagramNode() const
{
    return Get<MxDiagram>(LFQDiagramObject);
}

MxDiagram* TbDiagrams::ExploreDiagram() const
{
    return Get<MxDiagram>(ExploreDiagramObject);
}

QList<MxDiagram*> TbDiagrams::ResultDiagrams() const
{
    // The order of this list is the order in which the caller gets the diagrams; one that is
    // absent is skipped, so the list can be shorter than six.
    QList<MxDiagram*> diagrams;
    for (Object index : {CatchProbDiagramObject, LFQFittedDiagramObject, LFQResidualDiagramObject,
                         ResultMeanSDDiagramObject, CorrectedAllDiagram, CorrectedRangeDiagram}) {
        if (auto* diagram = Get<MxDiagram>(index))
            diagrams << diagram;
    }
    return diagrams;
}

AMxTrend* TbDiagrams::ExploreTrend() const
{
    // Null before CreateObjects has run and after the chart is gone, so callers must be ready for
    // no trend.
    AMxMetaSeries* model = m_exploreModelChart ? m_exploreModelChart->GetExploreModelSeries() : nullptr;
    return model ? model->GetTrend() : nullptr;
}

void TbDiagrams::LinkSkewnessChart()
{
    // Brings the link into line with the present function type. The HasLinkTo tests make a
    // repeated call harmless: with the type unchanged it neither links twice nor removes a link
    // that is not there. Having no trend counts as not skewed.
    auto* diagram = Get<MxDiagram>(ExploreDiagramObject);
    auto* skewness = Get<MxChart>(ExploreSkewnessChart);
    if (!diagram || !skewness)
        return;
    const AMxTrend* trend = ExploreTrend();
    const bool skewed = trend && trend->GetFunctionType() == kSkewedNormal;
    if (skewed && !diagram->HasLinkTo(skewness))
        diagram->AddLink(skewness, true);
    else if (!skewed && diagram->HasLinkTo(skewness))
        diagram->RemoveLink(skewness, true);
}

// RefreshExplore appends each gear's chart and then its diagram, so walking backwards meets every
// diagram before its chart. For two gears the list is chart 1, diagram 1, chart 2, diagram 2, and
// they are freed as diagram 2, chart 2, diagram 1, chart 1.
void TbDiagrams::FreeGearObjects()
{
    // Diagrams first: a chart goes while no diagram links it.
    for (auto it = m_gearObjects.rbegin(); it != m_gearObjects.rend(); ++it) {
        // An entry already destroyed elsewhere reads as null and is skipped.
        if (AVisibleNodeComponentImpl* object = it->data())
            FreeChildNode(object);
    }
    m_gearObjects.clear();
}

void TbDiagrams::BeginRefresh()
{
    FreeGearObjects();
    if (auto* lfq = Get<MxChart>(LFQChartObject))
        lfq->UpdateSeries();
}

// Writes everything the fits depend on into one byte array, so that finding a change is a single
// comparison. An input added to the fits must be written here too, or a change in it would leave
// the old fits standing. The chart is used unchecked: UpdateExploreModel tests it first.
QByteArray TbDiagrams::ExploreModelInputs() const
{
    QByteArray inputs;
    QDataStream out(&inputs, QIODevice::WriteOnly);
    // The chart's own settings, its meta-series' and its curve's.
    XmlDocument settings(QStringLiteral("ExploreModel"));
    m_exploreModelChart->Save(*settings.root());
    out << settings.toByteArray();
    if (MxSelPlotApp* data = GetSelPlotApp()) {
        const int classes = data->GetLengthClassCount();
        out << data->FirstGear << data->LastGear << data->ClassWidth << classes;
        for (int c = 1; c <= classes; ++c)
            out << data->LengthClasses.At(c);
        // Only gears inside the range are written, so an edit to a gear outside it does not cause
        // a new fit. A range of 2 to 4 with 30 classes writes 3 labels, 3 intensities and 90
        // catches.
        for (int gear = data->FirstGear; gear <= data->LastGear; ++gear) {
            out << data->GearLabels.GetValue(gear) << data->IntensityFactors1.GetValue(gear);
            for (int c = 1; c <= classes; ++c)
                out << data->Catches.GetValue(c, gear);
        }
    }
    return inputs;
}

void TbDiagrams::UpdateExploreModel()
{
    if (!m_exploreModelChart)
        return;
    // The old fits stay only when keeping is on, a snapshot of an earlier fit exists and the
    // inputs still match it byte for byte.
    if (m_keepExploreFits && !m_exploreModelInputs.isEmpty() && ExploreModelInputs() == m_exploreModelInputs)
        return;
    // Cleared before the fit: should UpdateSeries throw, the snapshot stays empty and the next
    // call fits again rather than keeping a half-finished result.
    m_exploreModelInputs.clear();
    m_exploreModelChart->UpdateSeries();
    // As the chart stands after its fits (its axes take the ranges of what
    // it fitted).
    m_exploreModelInputs = ExploreModelInputs();
    ++m_exploreModelFits;
}

QList<MxDiagram*> TbDiagrams::RefreshExplore()
{
    for (Object chart : {ExploreMeanChart, ExploreSDChart, ExploreSkewnessChart}) {
        if (auto* target = Get<MxChart>(chart))
            target->UpdateSeries();
    }
    // The function type may have been changed in the options since the last refresh.
    LinkSkewnessChart();
    QList<MxDiagram*> diagrams;
    MxSelPlotApp* data = GetSelPlotApp();
    if (!data)
        return diagrams;
    const AMxTrend* trend = ExploreTrend();
    // Expects BeginRefresh to have emptied m_gearObjects, else the new objects would join the old
    // ones. A first gear above the last makes nothing and gives an empty list.
    for (int gear = data->FirstGear; gear <= data->LastGear; ++gear) {
        CatchCurveChart* chart = CatchCurveChart::Make(this, gear, trend);
        // The chart must be appended before its diagram: FreeGearObjects relies on that order.
        m_gearObjects << chart;
        CatchCurveDiagram* diagram =
            CatchCurveDiagram::Make(this, gear, data->GearWord + QLatin1Char(' ') + data->GearLabels.GetValue(gear));
        m_gearObjects << diagram;
        diagram->AddLink(chart, true);
        // Gear diagrams do not pass through SetObject, so they are marked here as shown in a
        // window of their own.
        diagram->SetActiveWindow(true);
        diagrams << diagram;
    }
    return diagrams;
}

// Covers the one result page that RefreshResults leaves alone; both are needed to bring all six up
// to date.
void TbDiagrams::RefreshSelectionCurve()
{
    if (auto* diagram = Get<CatchProbDiagram>(CatchProbDiagramObject))
        diagram->UpdateResults();
    if (auto* chart = Get<CatchProbChart>(CatchProbChartObject)) {
        chart->BuildSeries();
        chart->UpdateSeries();
    }
}

void TbDiagrams::RefreshResults()
{
    if (auto* diagram = Get<GNEstimDiagram>(LFQFittedDiagramObject))
        diagram->UpdateResults();
    if (auto* chart = Get<MxChart>(LFQFittedChartObject))
        chart->UpdateSeries();
    if (auto* diagram = Get<GNEstimDiagram>(LFQResidualDiagramObject))
        diagram->UpdateResults();
    if (auto* chart = Get<LFQResidualChart>(LFQResidualChartObject)) {
        chart->UpdateSeries();
        // The band of residuals within two units, across the whole length
        // axis.
        AMxMetaSeries* residuals = chart->GetResidualSeries();
        // Set after UpdateSeries, so the band takes the axis limits as the update leaves them. The
        // limits are copied as plain numbers, which is why they are set anew at each refresh.
        MxSeriesRegion* region = residuals ? residuals->GetSelectionRegion() : nullptr;
        if (region && chart->GetAxis(0)) {
            region->SetXFrom(chart->GetAxis(0)->GetMin());
            region->SetXTo(chart->GetAxis(0)->GetMax());
            region->SetYFrom(-2);
            region->SetYTo(2);
        }
    }
    // These two are only marked as out of date. Calling UpdateSeries here would set off the
    // explore fits after every run, even when nobody looks at the page.
    for (Object chart : {ResultMeanChart, ResultSDChart}) {
        if (auto* target = Get<MxChart>(chart))
            target->InvalidateSeries();
    }
    if (auto* diagram = Get<GNEstimDiagram>(ResultMeanSDDiagramObject))
        diagram->UpdateResults();
    for (Object chart : {CorrectedAllChart, CorrectedRangeChart}) {
        if (auto* target = Get<MxChart>(chart))
            target->UpdateSeries();
    }
    for (Object diagram : {CorrectedAllDiagram, CorrectedRangeDiagram}) {
        if (auto* target = Get<GNEstimDiagram>(diagram))
            target->UpdateResults();
    }
}

// An object that is absent writes no element; the others keep their table order.
void TbDiagrams::Save(XmlElement& node)
{
    for (int i = 0; i < kConfigurationObjectCount; ++i) {
        if (AVisibleNodeComponentImpl* object = ConfigurationObject(i))
            SaveChildToXml(node, *object, ConfigurationNames()[std::size_t(i)]);
    }
}

// Reads into objects that already exist and makes none, so CreateObjects must have run before it.
void TbDiagrams::Open(const XmlElement& node)
{
    for (int i = 0; i < kConfigurationObjectCount; ++i) {
        if (AVisibleNodeComponentImpl* object = ConfigurationObject(i))
            LoadChildFromXml(node, *object, ConfigurationNames()[std::size_t(i)]);
    }
}

MxSelPlotApp* TbDiagrams::GetSelPlotApp() const
{
    // Null once ClearMainWindow has been called; the refreshes test for it.
    return m_window ? &m_window->GetSelPlotApp() : nullptr;
}

void TbDiagrams::RefreshViews(bool keepResults)
{
    if (m_window)
        m_window->RefreshPhase(keepResults);
}

IMxDiagramTargetView* TbDiagrams::GetDiagramTargetView() const
{
    TView* view = m_window ? m_window->GetCurrentView() : nullptr;
    if (!view)
        return nullptr;
    // The interface is not a base of TView, so the cast asks the view's real type whether it has
    // it. A view that is itself a target wins; otherwise a paged view is asked for its active
    // page, and the answer is null when that page is no target either.
    if (auto* target = dynamic_cast<IMxDiagramTargetView*>(view))
        return target;
    if (auto* paged = dynamic_cast<IPagedView*>(view))
        return dynamic_cast<IMxDiagramTargetView*>(paged->GetActiveView());
    return nullptr;
}
