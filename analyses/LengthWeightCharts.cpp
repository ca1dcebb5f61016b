/*
 * Draws weight against length and condition against length from the points the length-weight
 * analysis has collected, and turns each chart into a titled page of the analysis window. The
 * charts store no values: the data axis takes its category count from the points, and the data
 * series asks for lengths, sample sizes and the chart's Y value by point index. A power trend is
 * fitted on the weight chart, and the condition chart can read its exponent back, so the condition
 * values may depend on the weight chart's series being built first. Coefficient commands reaching
 * the weight chart or its diagram are handed on to the analysis.
 */
#include "analyses/LengthWeightCharts.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "analyses/LeWeRelAnalysis.h"
#include "charts/base/GraphLayout.h"
#include "charts/diagrams/IPagedView.h"
#include "charts/trends/Trend.h"
#include "charts/trends/TrendInstance.h"
#include "core/base/MissingValue.h"
#include "core/nodes/ActionManager.h"
#include "core/nodes/CommandIds.h"
#include "core/nodes/ModelInterfaces.h"
#include "core/nodes/View.h"
#include "core/numerics/Statistics.h"
#include "core/text/StrUtils.h"

namespace {

// Save and Open of the condition chart share this attribute name; a changed name would make stored
// charts fall back to exponent 3.
const QString kExponentFromBAttr = QStringLiteral("exisb");
const QString kWeightChartTag = QStringLiteral("LeWe");
const QString kConditionChartTag = QStringLiteral("LeCon");
const QString kWeightDiagramTag = QStringLiteral("LeWeDgr");
const QString kConditionDiagramTag = QStringLiteral("LeConDgr");

bool IsCoefficientCommand(int id)
{
    return id == CommandId::TransferCoefficients || id == CommandId::CopyCoefficients;
}

// The weight chart and diagram list the analysis' coefficient commands
// first and leave them to the analysis: true when it took the action.
void AddCoefficientCommands(QList<int>& ids)
{
    // The pair is put in front of whatever the list already holds. Callers run this before the
    // inherited GetActionIds, so the inherited ids are added to a list that already has the pair.
    ids = QList<int>{CommandId::TransferCoefficients, CommandId::CopyCoefficients} + ids;
}

// Tells the caller whether to skip its inherited handling. True means the analysis was asked, even
// if it left handled unset; an action that is already handled, a missing analysis or another
// command gives false and goes the normal way.
bool PassCoefficientCommand(MxLeWeRelAnalysis* analysis, bool execute, MxDataAction& action, bool& handled,
                            bool& toChildren)
{
    if (handled || !analysis || !IsCoefficientCommand(action.Id()))
        return false;
    if (execute)
        analysis->Execute(action, handled, toChildren);
    else
        analysis->Update(action, handled, toChildren);
    return true;
}

// The first trend instance of the weight chart's series: the fit of the
// last run.
MxTrendInstance* WeightFit(const MxLeWeRelAnalysis* analysis)
{
    // Each link of the chain can be absent, for instance before a series or its trend has been
    // built, and then the result is null. The series keeps ownership of the instance, so use the
    // pointer at once and do not store it across a rebuild.
    MxLengthWeightChart* chart = analysis ? analysis->WeightChart() : nullptr;
    AMxMetaSeries* meta = chart ? chart->MainSeries() : nullptr;
    if (!meta || meta->GetSeriesList().isEmpty())
        return nullptr;
    auto* series = dynamic_cast<MxSeries*>(meta->GetSeriesList().first());
    if (!series || series->GetTrendInstances().empty())
        return nullptr;
    return series->GetTrendInstances().front().get();
}

}  // namespace

// --- charts ------------------------------------------------------------------

MxLengthWeightBaseChart::MxLengthWeightBaseChart(bool isNew, bool persistent, const QString& defaultTitle,
                                                 MxLeWeRelAnalysis* analysis)
    : MxChart(isNew, persistent, defaultTitle), m_analysis(analysis)
{
}

// Defaults are set only when there is no node, so they cannot overwrite the settings of a chart
// that is being read.
void MxLengthWeightBaseChart::Initialize(const XmlElement* node)
{
    MxChart::Initialize(node);
    if (!node)
        InitializeNew();
}

// Derived charts call this first and then label their Y axis. CreateMainSeries is virtual, so the
// weight chart gets its own series type from here, and the marker settings below then apply to
// whichever series was made.
void MxLengthWeightBaseChart::InitializeNew()
{
    MxChartAxis* x = GetAxis(ChartAxisIndex::X);
    x->SetDefaultLabel(false);
    x->SetLabelText(QStringLiteral("cm"));
    SetShowSeriesLegend(false);
    SetPlotType(PlotType::ScatterSingleY);
    CreateMainSeries();
    // MainSeries returns the abstract type, and the layout is reached through the concrete one,
    // hence the cast. The series has to exist by now, or the marker settings are silently left
    // out.
    if (auto* meta = dynamic_cast<MxMetaSeries*>(MainSeries())) {
        IGraphLayout* layout = meta->GetLayout();
        layout->SetRadius(kGeMarker, 1);
        layout->SetSymbol(kGeMarker, 7);
        layout->SetFillStyle(kGeMarker, kFillStyleNone);
    }
}

// The plain form, used by the condition chart: a trend is drawn with a legend, but without its
// function type or caption.
void MxLengthWeightBaseChart::CreateMainSeries()
{
    MxMetaSeries* meta = MxMetaSeries::Create(GetAxis(ChartAxisIndex::Y), 0, GetMainSeriesCaption(), nullptr);
    meta->SetShowTrendLegend(true);
    meta->SetShowTrend(true);
    MxTrend* trend = meta->GetTrend();
    trend->SetShowFunctionType(false);
    trend->SetShowCaption(false);
}

AMxMetaSeries* MxLengthWeightBaseChart::MainSeries() const
{
    // Looked up on the axis at each call instead of being remembered, so the answer is right for a
    // new series as well as one read from a node, and null while the axis is missing or empty.
    MxChartAxis* y = GetAxis(ChartAxisIndex::Y);
    const QList<AMxMetaSeries*> list = y ? y->GetSeriesList() : QList<AMxMetaSeries*>();
    return list.isEmpty() ? nullptr : list.first();
}

// The series keeps a reference to this chart and calls its GetYValue, so the chart must outlive
// the series.
std::unique_ptr<MxSeries> MxLengthWeightBaseChart::CreateSeries(QObject* owner, MxChartAxis* categoryAxis,
                                                                AMxMetaSeries* metaSeries, int seriesIndex)
{
    return std::make_unique<MxLengthDataSeries>(owner, categoryAxis, metaSeries, seriesIndex, *this);
}

// X and Y both get the data axis type: on X it supplies the number of points, on Y it picks the
// meta-series type when a chart is read.
MxChartAxis* MxLengthWeightBaseChart::CreateAxis(int index, const XmlElement* node)
{
    return CreateAxisNode<MxLengthDataAxis>(index, node);
}

IDiagramParent* MxLengthWeightBaseChart::GetDiagramParent() const { return m_analysis; }

IStatusDisplay* MxLengthWeightBaseChart::GetChartStatusDisplay() const
{
    return m_analysis ? m_analysis->GetStatusDisplay() : nullptr;
}

// Null without an analysis or without project properties, so callers must allow for having no
// layout.
IGraphLayout* MxLengthWeightBaseChart::GetDefaultChartLayout() const
{
    AMxProjectProperties* properties = m_analysis ? m_analysis->GetProjectProperties() : nullptr;
    return properties ? properties->GetGraphLayout() : nullptr;
}

MxLengthWeightChart* MxLengthWeightChart::Make(MxLeWeRelAnalysis* analysis, const XmlElement* node)
{
    return MxChart::Create<MxLengthWeightChart>(analysis, node, QStringLiteral("Chart"), true, QString(),
                                                kWeightChartTag, analysis);
}

void MxLengthWeightChart::InitializeNew()
{
    MxLengthWeightBaseChart::InitializeNew();
    MxChartAxis* y = GetAxis(ChartAxisIndex::Y);
    y->SetDefaultLabel(false);
    y->SetLabelText(QStringLiteral("Grams"));
}

// Replaces the base version without calling it, so the legend and trend switches are set again
// here. The meta-series must be the weight type, since that one offers the outlier marker in its
// layout.
void MxLengthWeightChart::CreateMainSeries()
{
    auto* meta = MxMetaSeries::Create<MxLengthWeightMetaSeries>(GetAxis(ChartAxisIndex::Y), 0,
                                                                 GetMainSeriesCaption(), nullptr);
    MxTrend* trend = meta->GetTrend();
    // A power curve, weight = a * length^b. The condition chart takes this trend's parameter 1 as
    // b, so another function type here would change what its exponent means.
    trend->SetFunctionType(kTrendPower);
    trend->SetDefaultLegendPos(false);
    trend->SetLegendLeft(true);
    trend->SetShowOutlierCount(true);
    trend->SetShowFunctionType(false);
    trend->SetShowCaption(false);
    // Outliers are judged on length.
    trend->SetOutlierDirection(false);
    trend->SetShowCoefficients(true);
    trend->SetShowPValue(false);
    meta->SetShowTrendLegend(true);
    meta->SetShowTrend(true);
    meta->SetShowOutliers(true);
}

// An index outside the collected points, or a chart without an analysis, gives NaN and not 0,
// which would pass for a real weight.
double MxLengthWeightChart::GetYValue(int index) const
{
    const MxLengthWeightPoints* points = Analysis() ? &Analysis()->Points() : nullptr;
    if (!points || index < 0 || static_cast<std::size_t>(index) >= points->Count())
        return kNaN;
    return points->Weights[static_cast<std::size_t>(index)];
}

void MxLengthWeightChart::GetActionIds(QList<int>& ids)
{
    AddCoefficientCommands(ids);
    MxLengthWeightBaseChart::GetActionIds(ids);
}

// The inherited Update runs only when the analysis did not take the action, so the state the
// analysis gives a coefficient command is not overwritten.
void MxLengthWeightChart::Update(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (!PassCoefficientCommand(Analysis(), false, action, Handled, ToChildren))
        MxLengthWeightBaseChart::Update(action, Handled, ToChildren);
}

void MxLengthWeightChart::Execute(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (!PassCoefficientCommand(Analysis(), true, action, Handled, ToChildren))
        MxLengthWeightBaseChart::Execute(action, Handled, ToChildren);
}

MxLengthConditionChart* MxLengthConditionChart::Make(MxLeWeRelAnalysis* analysis, const XmlElement* node)
{
    return MxChart::Create<MxLengthConditionChart>(analysis, node, QStringLiteral("Chart"), true, QString(),
                                                   kConditionChartTag, analysis);
}

void MxLengthConditionChart::InitializeNew()
{
    // Reset before the base creates the series, so that a value asked for meanwhile uses the
    // exponent 3.
    m_exponentFromB = false;
    MxLengthWeightBaseChart::InitializeNew();
    MxChartAxis* y = GetAxis(ChartAxisIndex::Y);
    y->SetDefaultLabel(false);
    y->SetLabelText(QStringLiteral("Condition"));
}

// With the option on, the exponent is fetched from the weight chart's current fit at each call and
// so follows a new run. Without a fit it is NaN, not 3, so the chart does not pass off the
// standard factor as the fitted one.
double MxLengthConditionChart::Exponent() const
{
    if (!m_exponentFromB)
        return 3;
    MxTrendInstance* fit = WeightFit(Analysis());
    return fit ? fit->GetParameter(1) : kNaN;
}

// The exponent is worked out anew for each point. With exponent 3, a fish of length 20 and weight
// 80 gets 100 * 80 / 8000 = 1; with a fitted b of 3.2 the same fish gets about 0.55.
double MxLengthConditionChart::GetYValue(int index) const
{
    const MxLengthWeightPoints* points = Analysis() ? &Analysis()->Points() : nullptr;
    if (!points || index < 0 || static_cast<std::size_t>(index) >= points->Count())
        return kNaN;
    const auto i = static_cast<std::size_t>(index);
    return ConditionFactor(points->Lengths[i], points->Weights[i], Exponent());
}

// Extends the inherited set; GetOption and SetOption below answer for the added option.
MxChartOptionSet MxLengthConditionChart::GetAvailableOptions() const
{
    MxChartOptionSet set = MxLengthWeightBaseChart::GetAvailableOptions();
    set.include(coUseBAsExponent);
    return set;
}

bool MxLengthConditionChart::GetOption(int option) const
{
    return option == coUseBAsExponent ? m_exponentFromB : MxLengthWeightBaseChart::GetOption(option);
}

void MxLengthConditionChart::SetOption(int option, bool value)
{
    if (option != coUseBAsExponent) {
        MxLengthWeightBaseChart::SetOption(option, value);
        return;
    }
    // Compared before the field is overwritten. The new value must be in place before
    // UpdateSeries, because the rebuilt values read it through Exponent; setting the same value
    // again costs no rebuild.
    const bool changed = value != m_exponentFromB;
    m_exponentFromB = value;
    MxLengthWeightBaseChart::SetOption(option, value);
    if (changed)
        UpdateSeries();
}

void MxLengthConditionChart::Open(const XmlElement& node)
{
    MxLengthWeightBaseChart::Open(node);
    // Assigned directly and not through SetOption, so reading does not set off a series update.
    // Charts stored without the attribute get exponent 3.
    m_exponentFromB = XmlReadBoolDef(node, kExponentFromBAttr, false);
}

void MxLengthConditionChart::Save(XmlElement& node)
{
    MxLengthWeightBaseChart::Save(node);
    node.setBoolAttribute(kExponentFromBAttr, m_exponentFromB);
}

// --- axis, series, meta-series -----------------------------------------------

MxLengthDataAxis::MxLengthDataAxis(IChart* chart, int axisIndex) : MxChartAxis(chart, axisIndex) {}

// Must agree with the range GetDataValue accepts: category i stands for point i. An axis whose
// chart has no analysis has no categories.
int MxLengthDataAxis::GetCategoryCount() const
{
    auto* chart = dynamic_cast<MxLengthWeightBaseChart*>(GetOwnerChart());
    MxLeWeRelAnalysis* analysis = chart ? chart->Analysis() : nullptr;
    return analysis ? static_cast<int>(analysis->Points().Count()) : 0;
}

AVisibleNodeComponentImpl* MxLengthDataAxis::CreateChild(const XmlElement& element)
{
    // Gives a weight chart read from a node the same meta-series type that CreateMainSeries gives
    // a new one. Without this branch a reopened chart would not offer the outlier marker in its
    // layout. Other elements, and the condition chart's series, take the inherited way.
    if (element.tag() == QLatin1String("series") && GetAxisIndex() == ChartAxisIndex::Y &&
        dynamic_cast<MxLengthWeightChart*>(GetOwnerChart()))
        return MxMetaSeries::Create<MxLengthWeightMetaSeries>(this, -1, QString(), &element);
    return MxChartAxis::CreateChild(element);
}

MxLengthDataSeries::MxLengthDataSeries(QObject* owner, MxChartAxis* axis, AMxMetaSeries* metaSeries,
                                       int seriesIndex, const MxLengthWeightBaseChart& chart)
    : MxSeries(owner, axis, metaSeries, seriesIndex), m_chart(chart)
{
}

double MxLengthDataSeries::GetDataValue(int index, int kind, AMxMetaSeries* meta) const
{
    // The index counts from the series' first index: with a first index of 10, index 2 is point
    // 12. The range test below is made on the shifted number.
    const int i = index + GetFirstIndex();
    MxLeWeRelAnalysis* analysis = m_chart.Analysis();
    const bool inRange = analysis && i >= 0 && static_cast<std::size_t>(i) < analysis->Points().Count();
    if (IsCategorySeries()) {
        // A scatter category: it starts at the length and has no width.
        if (kind == SeriesValue::Base)
            return inRange ? analysis->Points().Lengths[static_cast<std::size_t>(i)] : kNaN;
        if (kind == SeriesValue::Raw)
            return 0;
        return MxSeries::GetDataValue(index, kind, meta);
    }
    // On the value axis the number comes from the chart's virtual GetYValue, so one series class
    // serves both weight and condition. Kinds not dealt with here are left to the base series.
    if (kind == SeriesValue::Raw)
        return inRange ? m_chart.GetYValue(i) : kNaN;
    if (kind == SeriesValue::Count)
        return inRange ? analysis->Points().Numbers[static_cast<std::size_t>(i)] : kNaN;
    return MxSeries::GetDataValue(index, kind, meta);
}

GraphElementSet MxLengthWeightMetaSeries::GetLayoutElements() const
{
    GraphElementSet set = MxMetaSeries::GetLayoutElements();
    set.Insert(kGeMarkerOutlier);
    return set;
}

// --- diagrams ----------------------------------------------------------------

MxLengthWeightBaseDiagram::MxLengthWeightBaseDiagram(bool isNew, bool persistent, MxLeWeRelAnalysis* analysis)
    : MxDiagram(isNew, persistent), m_analysis(analysis)
{
}

// Turns on the default title, whose text comes from GetDefaultTitle and so follows the species of
// the run.
void MxLengthWeightBaseDiagram::Create(const TNodeParams& params)
{
    MxDiagram::Create(params);
    SetShowTitle(true);
    SetUseDefaultTitle(true);
}

// Takes the diagram's page out of the analysis window before the inherited teardown, while GetView
// can still name the page. An analysis that is itself torn down is not asked for its view, and a
// view that is not among the pages is left alone.
void MxLengthWeightBaseDiagram::Teardown()
{
    IPagedView* paged = m_analysis && !m_analysis->IsTornDown() ? dynamic_cast<IPagedView*>(m_analysis->GetView())
                                                                 : nullptr;
    if (paged && GetView()) {
        const int index = paged->IndexOfView(GetView());
        if (index >= 0)
            paged->RemoveView(index);
    }
    MxDiagram::Teardown();
}

QString MxLengthWeightBaseDiagram::GetDefaultTitle() const
{
    return m_analysis ? m_analysis->GetSpeciesText() : QString();
}

IGraphLayout* MxLengthWeightBaseDiagram::GetParentLayout() const
{
    AMxProjectProperties* properties = m_analysis ? m_analysis->GetProjectProperties() : nullptr;
    return properties ? properties->GetGraphLayout() : nullptr;
}

IDiagramParent* MxLengthWeightBaseDiagram::GetDiagramParent() const { return m_analysis; }

MxLengthWeightDiagram* MxLengthWeightDiagram::Make(MxLeWeRelAnalysis* analysis)
{
    return MxDiagram::Create<MxLengthWeightDiagram>(analysis, nullptr, QStringLiteral("Length Weight"), true,
                                                    kWeightDiagramTag, analysis);
}

// Subtitle 2 stands below and is left on its default text, which makes it the key of the outlier
// markers; KeyMarkerLayout tests the same default setting before a marker is drawn.
void MxLengthWeightDiagram::Create(const TNodeParams& params)
{
    MxLengthWeightBaseDiagram::Create(params);
    SetDefaultSubtitle1(QStringLiteral("Length-Weight relationship"));
    SetShowSubtitle1(true);
    SetUseDefaultSubtitle1(true);
    SetUseDefaultSubtitle2(true);
    SetShowSubtitle2(true);
    SetSubtitle2Pos(SubtitlePos::Down);
}

// The text opens with " = " because the plot draws the marker in front of it. Empty until a chart
// is linked and its series has a trend; the percentage is read from that trend at each call, so it
// follows a changed setting.
QString MxLengthWeightDiagram::GetDefaultSubtitle2() const
{
    if (GetLinkCount() == 0)
        return QString();
    auto* chart = dynamic_cast<MxLengthWeightBaseChart*>(GetLink(0));
    AMxMetaSeries* meta = chart ? chart->MainSeries() : nullptr;
    if (!meta || !meta->GetTrend())
        return QString();
    return QStringLiteral(" = possible outliers (>") + FloatToDecimalsStr(1, meta->GetTrend()->GetOutlierDeviation()) +
           QStringLiteral("% deviation between expected and observed length)");
}

// A title typed by the user is never treated as a species name, nor is the text for all species or
// an empty title.
bool MxLengthWeightDiagram::IsLatinSpeciesTitle()
{
    const QString title = GetTitle();
    return GetUseDefaultTitle() && !title.isEmpty() && title != MxCatchAnalysis::AllSpeciesText();
}

std::unique_ptr<MxDiagramTargetPlot> MxLengthWeightDiagram::CreatePlot(QObject*)
{
    return std::make_unique<TLengthWeightDiagramPlot>(this);
}

void MxLengthWeightDiagram::GetActionIds(QList<int>& ids)
{
    AddCoefficientCommands(ids);
    MxLengthWeightBaseDiagram::GetActionIds(ids);
}

void MxLengthWeightDiagram::Update(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (!PassCoefficientCommand(Analysis(), false, action, Handled, ToChildren))
        MxLengthWeightBaseDiagram::Update(action, Handled, ToChildren);
}

void MxLengthWeightDiagram::Execute(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (!PassCoefficientCommand(Analysis(), true, action, Handled, ToChildren))
        MxLengthWeightBaseDiagram::Execute(action, Handled, ToChildren);
}

MxLengthConditionDiagram* MxLengthConditionDiagram::Make(MxLeWeRelAnalysis* analysis)
{
    return MxDiagram::Create<MxLengthConditionDiagram>(analysis, nullptr, QStringLiteral("Fulton"), true,
                                                       kConditionDiagramTag, analysis);
}

// Sets no subtitle 2, as this diagram has no outlier key to explain.
void MxLengthConditionDiagram::Create(const TNodeParams& params)
{
    MxLengthWeightBaseDiagram::Create(params);
    SetDefaultSubtitle1(QStringLiteral("Condition factor - length relationship"));
    SetUseDefaultSubtitle1(true);
    SetShowSubtitle1(true);
}

// --- drawing -----------------------------------------------------------------

TLengthWeightDiagramPlot::TLengthWeightDiagramPlot(MxLengthWeightDiagram* diagram)
    : MxDiagramPlot(diagram), m_weightDiagram(diagram)
{
}

// A null result switches the key off as a whole: the size and the lead become 0 and DrawSubtitle2
// falls back to plain text.
IGraphLayout* TLengthWeightDiagramPlot::KeyMarkerLayout() const
{
    MxMetaSeries* meta = nullptr;
    if (m_weightDiagram->GetUseDefaultSubtitle2() && m_weightDiagram->GetLinkCount() > 0) {
        auto* chart = dynamic_cast<MxLengthWeightBaseChart*>(m_weightDiagram->GetLink(0));
        meta = chart ? dynamic_cast<MxMetaSeries*>(chart->MainSeries()) : nullptr;
    }
    return meta ? meta->GetLayout() : nullptr;
}

// The radius is capped at 5 before scaling, so large chart markers do not swamp the subtitle:
// radius 8 at scale 2 gives 10, radius 3 gives 6.
double TLengthWeightDiagramPlot::KeyMarkerSize() const
{
    IGraphLayout* markerLayout = KeyMarkerLayout();
    return markerLayout ? std::min(5, markerLayout->GetRadius(kGeMarkerOutlier)) * Scale() : 0;
}

// Four sizes reach from the marker's outer edge to the start of the text: the marker's centre lies
// three sizes before the text and its radius is one. Keep this in step with the offsets in
// DrawSubtitle2.
double TLengthWeightDiagramPlot::SubtitleLead(QPainter&, int subtitle)
{
    // The marker and its gap: the key is centred as a whole.
    return subtitle == 2 ? 4 * KeyMarkerSize() : 0;
}

void TLengthWeightDiagramPlot::DrawSubtitle2(QPainter& canvas, bool rotated, double x, double y)
{
    IGraphLayout* markerLayout = KeyMarkerLayout();
    const QStringList& lines = Subtitle2Lines();
    if (!markerLayout || lines.isEmpty()) {
        MxDiagramPlot::DrawSubtitle2(canvas, rotated, x, y);
        return;
    }
    // The subtitle is the key of the outlier markers: the marker stands on
    // its first line two marker sizes before the text, and the two are
    // centred together where the text alone would be.
    const double size = KeyMarkerSize();
    // The marker is placed from the first line's own width, since a wider later line would
    // otherwise push it away from the text it belongs to.
    const QSize extent = MeasureText(canvas, kGeSubTitle, lines.first());
    const double widest = WidestLine(canvas, kGeSubTitle, lines);
    const double half = extent.width() / 2.0;
    QPointF marker;
    if (rotated) {
        PlaceLines(canvas, kGeSubTitle, true, lines, x, y - 2 * size);
        // The first line's middle across; its start lies at the bottom.
        const double firstX = x - 0.5 * (lines.size() - 1) * extent.height();
        marker = QPointF(firstX, y - 2 * size + widest / 2.0 + half + 3 * size);
    } else {
        PlaceLines(canvas, kGeSubTitle, false, lines, x + 2 * size, y);
        marker = QPointF(x + 2 * size - half - 3 * size, y + extent.height() / 2.0);
    }
    // DrawSymbol is given no layout, so the plot's own is swapped for the series' one to draw the
    // key like the chart's outliers. It must be put back afterwards, or later drawing would use
    // the series' settings.
    IGraphLayout* own = Layout();
    SetLayout(markerLayout);
    DrawSymbol(canvas, kGeMarkerOutlier, marker, size, markerLayout->GetSymbol(kGeMarkerOutlier));
    SetLayout(own);
}
