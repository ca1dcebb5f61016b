/*
 * Gives the diagrams their titles, subtitles and legends from the data set of the collection that
 * owns them, and carries out the two commands of the selection-curve diagram. Create looks the
 * data set up through the owner and applies its settings to a diagram made without an XML node.
 * The default titles and subtitles are put together from the data set on each call, so they follow
 * the gear range, whereas legend lines are handed over by UpdateResults, which has to be called
 * again after a run. The corrected-catch diagram takes its figures from the series of its linked
 * chart, so that chart must hold its new values first.
 */
#include "selectivity/TBDiagram.h"

#include "charts/base/DiagramTargetView.h"
#include "charts/series/MetaSeries.h"
#include "charts/axes/Series.h"
#include "core/base/Error.h"
#include "core/base/LocaleSettings.h"
#include "core/nodes/ActionManager.h"
#include "core/numerics/Round.h"
#include "core/text/FloatText.h"
#include "core/text/StrUtils.h"
#include "selectivity/CatchProbDiagramPlot.h"
#include "selectivity/ISelPlotAppParent.h"
#include "selectivity/SelPlotApp.h"
#include "selectivity/TBChart.h"
#include "selectivity/TrabexCommandIds.h"
#include "core/base/ProcessHooks.h"

namespace {

// Gears count from 1. A gear outside the list gives an empty label, so a range that doesn't fit
// the data leaves a gap in the text instead of reading past the labels.
QString DiagramGearLabel(MxSelPlotApp& app, int gear)
{
    return gear >= 1 && gear <= app.GearCount ? app.GearLabels.GetValue(gear) : QString();
}

// The catch of the first series of the chart's meta-series with Caption on
// axis 0; 0 when the chart has none.
double MetaSeriesTotal(const MxChart* chart, const QString& caption)
{
    // LinkedChart answers null for a diagram without a corrected-catch chart, and its result is
    // passed in here unchecked.
    if (!chart)
        return 0;
    // The caption must match exactly. The first match ends the search, so a matching meta-series
    // without series gives 0 even if a later one has the same caption.
    for (AMxMetaSeries* meta : chart->GetAxis(0)->GetSeriesList()) {
        if (meta->GetCaption() != caption)
            continue;
        const QList<AMxSeries*> series = meta->GetSeriesList();
        auto* first = series.isEmpty() ? nullptr : dynamic_cast<MxSeries*>(series.first());
        return first ? first->GetTotal() : 0;
    }
    return 0;
}

}  // namespace

// --- TBDiagram ----------------------------------------------------------------------

TBDiagram::TBDiagram(bool isNew, bool persistent, bool subtitle2) : MxDiagram(isNew, persistent), m_subtitle2(subtitle2)
{
}

void TBDiagram::Create(const TNodeParams& params)
{
    // Set before the base's Create runs, so that a text override called from there already finds
    // the data set. With another kind of owner m_app stays null, which the text methods test for.
    if (auto* parent = dynamic_cast<ISelPlotAppParent*>(params.Owner))
        m_app = parent->GetSelPlotApp();
    MxDiagram::Create(params);
    // A diagram read from XML keeps the title and subtitle settings it was saved with.
    if (params.Node)
        return;
    SetTitle(params.Caption);
    SetShowTitle(true);
    SetUseDefaultSubtitle1(true);
    SetShowSubtitle1(true);
    SetShowSubtitle2(m_subtitle2);
    if (m_subtitle2)
        SetUseDefaultSubtitle2(true);
}

double TBDiagram::GetTotalCatch() const
{
    if (!m_app)
        return 0;
    double total = 0;
    // Both ends are clamped to the totals that exist: a range of 0 to 3 with two totals adds gears
    // 1 and 2. A range that ends before it starts gives 0.
    for (int gear = std::max(m_app->FirstGear, 1); gear <= m_app->LastGear && gear <= m_app->GearTotals.GetCount();
         ++gear)
        total += m_app->GearTotals.At(gear);
    return total;
}

QString TBDiagram::GetDefaultSubtitle1() const
{
    if (!m_app)
        return QString();
    // A class width of 2 and the unit cm give "<header> (2 cm intervals)".
    return m_app->HeaderText + QStringLiteral(" (") + QString::number(m_app->ClassWidth) + QLatin1Char(' ')
           + m_app->LengthUnit + QStringLiteral(" intervals)");
}

QString TBDiagram::GetDefaultSubtitle2() const
{
    return QStringLiteral("N = ") + FloatToDecimalsStr(0, GetTotalCatch());
}

// --- the diagrams of the phases -------------------------------------------------------

LFQDiagram* LFQDiagram::Make(QObject* collection, const XmlElement* element)
{
    return MakeDiagram<LFQDiagram>(collection, element, QStringLiteral("Gear selectivity"));
}

LFQDiagram::LFQDiagram(bool isNew, bool persistent) : TBDiagram(isNew, persistent, true) {}

MxExploreDiagram* MxExploreDiagram::Make(QObject* collection, const XmlElement* element)
{
    auto* diagram = MakeDiagram<MxExploreDiagram>(collection, element, QStringLiteral("Explore"));
    // MakeDiagram has set "Explore" as a fixed title. A new diagram switches to the default title,
    // which names the current gear range; one read from XML keeps its own choice.
    if (!element) {
        diagram->SetUseDefaultTitle(true);
        diagram->SetShowTitle(true);
    }
    return diagram;
}

MxExploreDiagram::MxExploreDiagram(bool isNew, bool persistent) : TBDiagram(isNew, persistent, false) {}

QString MxExploreDiagram::GetCaption() const
{
    // The default title is empty without a data set; the caption given at creation then stands in.
    const QString title = GetDefaultTitle();
    return title.isEmpty() ? TBDiagram::GetCaption() : title;
}

QString MxExploreDiagram::GetDefaultTitle() const
{
    MxSelPlotApp* app = GetSelPlotApp();
    if (!app)
        return QString();
    // With the gear word "mesh" and the labels 40 and 60 this reads "Mean, SD and skewness for
    // mesh-size: 40 - 60".
    return QStringLiteral("Mean, SD and skewness for ") + app->GearWord + QStringLiteral("-size") + QStringLiteral(": ")
           + DiagramGearLabel(*app, app->FirstGear) + QStringLiteral(" - ") + DiagramGearLabel(*app, app->LastGear);
}

CatchCurveDiagram* CatchCurveDiagram::Make(QObject* collection, int gear, const QString& caption)
{
    // No element is passed, so this diagram is made new each time and Create applies its settings.
    return MakeDiagram<CatchCurveDiagram>(collection, nullptr, caption, gear);
}

CatchCurveDiagram::CatchCurveDiagram(bool isNew, bool persistent, int gear)
    : TBDiagram(isNew, persistent, false), m_gear(gear)
{
}

QString CatchCurveDiagram::GetDefaultSubtitle2() const
{
    MxSelPlotApp* app = GetSelPlotApp();
    // The total of this diagram's own gear, whatever range is selected; 0 without a data set or
    // for a gear that has no total.
    const double total =
        app && m_gear >= 1 && m_gear <= app->GearTotals.GetCount() ? app->GearTotals.At(m_gear) : 0;
    return GetCaption() + QStringLiteral(": N = ") + FloatToDecimalsStr(0, total);
}

// --- results ------------------------------------------------------------------------

GNEstimDiagram::GNEstimDiagram(bool isNew, bool persistent, bool subtitle2) : TBDiagram(isNew, persistent, subtitle2)
{
}

void GNEstimDiagram::Create(const TNodeParams& params)
{
    TBDiagram::Create(params);
    if (params.Node)
        return;
    SetUseDefaultLegend(true);
    SetShowLegend(true);
    // The result block stands in the room the bottom margin keeps free
    // under the charts, 10 % in from the left: beside the charts it would
    // cover their own legends and run past the right edge.
    SetBottomMargin(0.15);
    // 0.85 is 1 - 0.15, the upper edge of the bottom margin, so the two values have to change
    // together.
    SetLegendPos(QPointF(0.1, 0.85));
}

void GNEstimDiagram::UpdateResults()
{
    // Without a data set the legend keeps the lines it had.
    if (MxSelPlotApp* app = GetSelPlotApp())
        SetDefaultLegendLines(SelectivityResultLines(*app));
}

QStringList SelectivityResultLines(const MxSelPlotApp& app)
{
    const SelectivityEngine& engine = app.Engine;
    const int model = engine.ModelIndex();
    QStringList lines{QStringLiteral("Model: ") + MxSelPlotApp::GetModelName(model)};
    // A refused run has no estimate to show: its page says why.
    if (!app.RunRefusal().isEmpty())
        return lines + app.RunRefusal();
    // A model need not use all five parameter places; those without a name for this model are left
    // out.
    for (int i = 0; i < 5; ++i) {
        const QString name = MxSelPlotApp::GetParameterName(model, i);
        if (!name.isEmpty())
            lines << name + QStringLiteral(" = ") + app.GetParameterText(i);
    }
    Extended deviance = 0;
    Extended pValue = 0;
    int df = 0;
    // Reached after the refusal test above, so the engine isn't asked for the statistics of a
    // refused run.
    engine.DevianceStatistics(deviance, df, pValue);
    // With no degrees of freedom left there is no distribution to test the deviance against, so
    // the p-value is given in words. The deviance itself is still shown.
    lines << QStringLiteral("Deviance = ") + FixedFloatText(double(deviance), 3, false)
          << QStringLiteral("d.f. = ") + FixedFloatText(df, 0, false)
          << QStringLiteral("r\u00B2 = ") + FixedFloatText(app.RSquared, 3, false)
          << QStringLiteral("p-value = ")
                 + (df <= 0 ? QStringLiteral("not available") : FixedFloatText(double(pValue), 6, false));
    return lines;
}

// --- the selection curves -------------------------------------------------------------

namespace {
// One hook serves all diagrams of this class. As a local static it is built on first use, so it
// doesn't depend on the order in which static objects are initialised.
CatchProbDiagram::CutLevelDialog& CutLevelDialogHook()
{
    static ProcessHook<CatchProbDiagram::CutLevelDialog> dialog;
    return *dialog;
}
}  // namespace

CatchProbDiagram* CatchProbDiagram::Make(QObject* collection, const XmlElement* element)
{
    return MakeDiagram<CatchProbDiagram>(collection, element, QStringLiteral("Estimated selectivity curves"));
}

CatchProbDiagram::CatchProbDiagram(bool isNew, bool persistent) : GNEstimDiagram(isNew, persistent, false) {}

// Replaces the dialog set before. An empty function is allowed and makes the command act as if
// Cancel had been chosen.
void CatchProbDiagram::SetCutLevelDialog(CutLevelDialog dialog)
{
    CutLevelDialogHook() = std::move(dialog);
}

void CatchProbDiagram::GetActionIds(QList<int>& ids)
{
    ids << TrabexCommandId::SetCutLevel << TrabexCommandId::IncludeDescendingLeg;
    GNEstimDiagram::GetActionIds(ids);
}

void CatchProbDiagram::Update(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    // The two commands of this class are answered here and marked handled; the base class decides
    // on the rest.
    switch (action.Id()) {
    case TrabexCommandId::SetCutLevel:
        action.SetEnabled(true);
        Handled = true;
        return;
    case TrabexCommandId::IncludeDescendingLeg:
        action.SetEnabled(true);
        // The check mark mirrors the data set's flag, and Execute relies on this when it switches
        // the flag.
        action.SetChecked(GetSelPlotApp() && GetSelPlotApp()->IncludeDescendingLeg);
        Handled = true;
        return;
    default:
        GNEstimDiagram::Update(action, Handled, ToChildren);
    }
}

void CatchProbDiagram::Execute(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    MxSelPlotApp* app = GetSelPlotApp();
    const int id = action.Id();
    // A command that is already handled, belongs to the base or finds no data set goes to the base
    // class unchanged.
    if (Handled || !app || (id != TrabexCommandId::SetCutLevel && id != TrabexCommandId::IncludeDescendingLeg)) {
        GNEstimDiagram::Execute(action, Handled, ToChildren);
        return;
    }
    if (id == TrabexCommandId::SetCutLevel) {
        const CutLevelDialog& dialog = CutLevelDialogHook();
        // Cancel and a missing dialog both give no text: the cut level stays, but the command
        // still counts as handled and the views are refreshed below.
        if (const std::optional<QString> text = dialog ? dialog(app->CutLevel) : std::nullopt) {
            double value = 0;
            // The number is read with the user's decimal separator, so "0,5" is valid where that
            // is a comma. The exception leaves before the assignment, so a bad entry changes
            // nothing.
            if (!TryStrToFloatSep(text->trimmed(), value, LocaleSettings::current().decimalSeparator))
                throw EConvertError(QStringLiteral("'%1' is not a valid number").arg(*text));
            app->CutLevel = value;
            // The diagram may have no target view at the moment; the new value is then simply
            // stored.
            if (IMxDiagramTargetView* view = DiagramTargetViewOf(this))
                view->Refresh();
        }
    } else {
        // Update put the current setting into the check mark, so its opposite is the new setting:
        // a checked item turns the descending leg off.
        app->IncludeDescendingLeg = !action.Checked();
        if (IMxDiagramTargetView* view = DiagramTargetViewOf(this))
            view->Refresh();
    }
    Handled = true;
    // The cut level also appears in the legend of the corrected catch, so refreshing this
    // diagram's own view isn't enough; the owning collection is asked to refresh its views as
    // well.
    if (auto* parent = dynamic_cast<ISelPlotAppParent*>(this->parent()))
        parent->RefreshViews(true);
}

std::unique_ptr<MxDiagramTargetPlot> CatchProbDiagram::CreatePlot(QObject*)
{
    // The caller owns the plot, which works on this diagram; the owner argument isn't used.
    return std::make_unique<CatchProbDiagramPlot>(this);
}

LFQFittedDiagram* LFQFittedDiagram::Make(QObject* collection, const XmlElement* element)
{
    return MakeDiagram<LFQFittedDiagram>(collection, element, QStringLiteral("Estimated fitted catch curves"));
}

LFQFittedDiagram::LFQFittedDiagram(bool isNew, bool persistent) : GNEstimDiagram(isNew, persistent, true) {}

LFQResidualDiagram* LFQResidualDiagram::Make(QObject* collection, const XmlElement* element)
{
    return MakeDiagram<LFQResidualDiagram>(collection, element, QStringLiteral("Estimated residuals"));
}

LFQResidualDiagram::LFQResidualDiagram(bool isNew, bool persistent) : GNEstimDiagram(isNew, persistent, true) {}

ResultMeanSDDiagram* ResultMeanSDDiagram::Make(QObject* collection, const XmlElement* element)
{
    return MakeDiagram<ResultMeanSDDiagram>(collection, element, QStringLiteral("Mean and SD"));
}

ResultMeanSDDiagram::ResultMeanSDDiagram(bool isNew, bool persistent) : GNEstimDiagram(isNew, persistent, false) {}

// --- corrected catch ------------------------------------------------------------------

CatchCurveCorrectedDiagram* CatchCurveCorrectedDiagram::Make(QObject* collection, const QString& caption,
                                                             const XmlElement* element)
{
    return MakeDiagram<CatchCurveCorrectedDiagram>(collection, element, caption);
}

// The true makes Create show subtitle 2, which this class fills with the source of the observed
// catch instead of the "N = " text.
CatchCurveCorrectedDiagram::CatchCurveCorrectedDiagram(bool isNew, bool persistent)
    : GNEstimDiagram(isNew, persistent, true)
{
}

CatchCurveCorrectedChart* CatchCurveCorrectedDiagram::LinkedChart() const
{
    // The first linked chart of this type counts; members of other types are passed over.
    for (const auto& [index, target] : ResolvedMembers())
        if (auto* chart = dynamic_cast<CatchCurveCorrectedChart*>(target))
            return chart;
    return nullptr;
}

QString CatchCurveCorrectedDiagram::GetDefaultSubtitle2() const
{
    MxSelPlotApp* app = GetSelPlotApp();
    const CatchCurveCorrectedChart* chart = LinkedChart();
    if (!app || !chart)
        return GNEstimDiagram::GetDefaultSubtitle2();
    // The linked chart, not the diagram, knows which gears it covers, so one diagram class serves
    // both range kinds.
    if (chart->GetRangeKind() == CatchRangeKind::AllGears)
        return QStringLiteral("Observed catch from all ") + app->GearWord;
    return QStringLiteral("Observed catch from ") + app->GearWord + QLatin1Char(' ')
           + DiagramGearLabel(*app, app->FirstGear) + QStringLiteral(" to ") + DiagramGearLabel(*app, app->LastGear)
           + QLatin1Char('.');
}

QStringList CatchCurveCorrectedDiagram::GetDefaultLegendLines() const
{
    MxSelPlotApp* app = GetSelPlotApp();
    const CatchCurveCorrectedChart* chart = LinkedChart();
    if (!app)
        return {};
    // The two captions are search keys and must be spelt as in the chart's meta-series. A caption
    // that isn't found, or no linked chart, gives 0.
    const double added = MetaSeriesTotal(chart, QStringLiteral("Corrected catch"));
    const double observed = MetaSeriesTotal(chart, QStringLiteral("Observed catch"));
    // A refused run corrects nothing: its page says why beside the catch.
    if (!app->RunRefusal().isEmpty())
        return app->RunRefusal() + QStringList{QStringLiteral("Observed catch = ")
                                               + FloatToDecimalsStr(0, double(Round(observed)))};
    const double all = added + observed;
    // Without any catch both shares are nought, not a division by zero.
    auto share = [all](double part) { return FloatToDecimalsStr(1, all > 0 ? 100 * part / all : 0.0); };
    // An added catch of 250 on 750 observed makes 1000 in all, with shares of 25.0 % and 75.0 %.
    // The shares come from the unrounded totals, so they can differ slightly from what the whole
    // numbers shown would give.
    return {QStringLiteral("Corrected catch = ") + FloatToDecimalsStr(0, double(Round(added))) + QStringLiteral(" (= ")
                + share(added) + QStringLiteral(" %)"),
            QStringLiteral("Observed catch = ") + FloatToDecimalsStr(0, double(Round(observed))) + QStringLiteral(" (= ")
                + share(observed) + QStringLiteral(" %)"),
            QStringLiteral("Cut level = ") + FloatToDecimalsStr(2, app->CutLevel)};
}

void CatchCurveCorrectedDiagram::UpdateResults()
{
    // Takes the place of the base's model and parameter block. The text is fixed at this call, so
    // the chart's series have to be updated before it.
    SetDefaultLegendLines(GetDefaultLegendLines());
}
