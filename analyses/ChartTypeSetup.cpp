/*
 * Holds the decisions behind choosing a chart type and its series, apart from any dialog: which
 * axes and texts a type offers, how one series choice spreads over several classes, how legend
 * positions are read, and which series survive a change. The functions share no state and hand
 * their results back to the caller. Axis numbers mean the same throughout: 0 for the first value
 * axis and 2 for the second one or Z.
 */
#include "analyses/ChartTypeSetup.h"

#include "charts/diagrams/Chart.h"
#include "charts/series/SeriesId.h"
#include "core/base/Error.h"
#include "core/base/LocaleSettings.h"
#include "core/text/FloatText.h"

// Series of a single Y chart lie on axis 0, which the double Y chart also has. The way back gives
// false, as series may lie on axis 2, and so do two equal types.
bool ChartTypeChangeKeepsSeries(int newType, int storedType)
{
    return newType == PlotType::CategoryDoubleY && storedType == PlotType::CategorySingleY;
}

MxPlotAxisChoice ChartTypePlotAxes(int plotType, bool yDimensionChosen, bool yAxisOrdered)
{
    MxPlotAxisChoice choice;
    switch (plotType) {
    case PlotType::CategoryMultipleY:
    case PlotType::ScatterMultipleY:
        if (yDimensionChosen && yAxisOrdered)
            choice.Items.append({QStringLiteral("Y"), 0});
        choice.Items.append({QStringLiteral("Z"), 2});
        // Z is preselected: index 1 when Y is listed before it, otherwise 0.
        choice.Selected = static_cast<int>(choice.Items.size()) - 1;
        break;
    case PlotType::CategoryDoubleY:
    case PlotType::ScatterDoubleY:
        choice.Items = {{QStringLiteral("Y1"), 0}, {QStringLiteral("Y2"), 2}};
        break;
    default:
        choice.Items = {{QStringLiteral("Y"), 0}};
        break;
    }
    return choice;
}

MxScatterTexts ChartTypeScatterTexts(int plotType)
{
    switch (plotType) {
    case PlotType::ScatterSingleY:
    case PlotType::ScatterDoubleY:
        return {QStringLiteral("X values"), QStringLiteral("Y values"), true};
    case PlotType::ScatterMultipleY:
        return {QStringLiteral("Y values"), QStringLiteral("&Series"), true};
    default:
        return {QStringLiteral("Scatter series"), QStringLiteral("&Series"), false};
    }
}

// The X dimension itself does not count. Counts of 5, 0, 3 with X as dimension 0 give true because
// of the 3; counts of 5, 0, 0 give false.
bool CategoryCaptionsUpdatable(int xDim, const std::array<int, 3>& groupCounts)
{
    for (int dim = 0; dim < 3; ++dim)
        if (dim != xDim && groupCounts[static_cast<size_t>(dim)] > 0)
            return true;
    return false;
}

std::vector<std::unique_ptr<MxSeriesId>> ExpandAllClassesSeries(IMxCatchAnalysis* analysis,
                                                                std::unique_ptr<MxSeriesId> id,
                                                                const std::array<int, 3>& groupCounts)
{
    std::vector<std::unique_ptr<MxSeriesId>> result;
    QList<int> spread;
    for (int dim = 0; dim < 3; ++dim)
        if (id->GetGroupIndex(dim) == SeriesGroup::AllExceptTotal)
            spread << dim;
    // Nothing to spread: the id itself is handed on, not a copy.
    if (spread.isEmpty()) {
        result.push_back(std::move(id));
        return result;
    }
    auto copyWith = [&](int outer, int inner) {
        auto copy = MxSeriesId::CreateCopy(analysis, *id);
        copy->SetGroupIndex(spread[0], outer);
        if (spread.size() > 1)
            copy->SetGroupIndex(spread[1], inner);
        result.push_back(std::move(copy));
    };
    // The later dimension runs fastest. With counts of 2 and 3 the result has six ids: 0/0, 0/1,
    // 0/2, 1/0, 1/1, 1/2. A count of 0 gives an empty result.
    const int outerCount = groupCounts[static_cast<size_t>(spread[0])];
    for (int outer = 0; outer < outerCount; ++outer) {
        if (spread.size() > 1) {
            const int innerCount = groupCounts[static_cast<size_t>(spread[1])];
            for (int inner = 0; inner < innerCount; ++inner)
                copyWith(outer, inner);
        } else {
            copyWith(outer, 0);
        }
    }
    return result;
}

// Uses the decimal separator of the current locale. The text 25 gives 0.25; on failure the
// fraction keeps its old value.
bool ReadLegendPercent(const QString& text, double& fraction)
{
    double value = 0;
    if (!TryStrToFloatSep(text.trimmed(), value, LocaleSettings::current().decimalSeparator))
        return false;
    fraction = value / 100;
    return true;
}

QPointF ReadLegendPosition(const QString& left, const QString& top)
{
    double x = 0;
    double y = 0;
    // Left is read before top, so if both are wrong the error names the left text.
    for (auto [text, value] : {std::pair{&left, &x}, std::pair{&top, &y}})
        if (!ReadLegendPercent(*text, *value))
            throw EConvertError(QStringLiteral("'%1' is not a valid number").arg(*text));
    return QPointF(x, y);
}

MxChartSeriesPlan PlanChartSeriesApply(const std::array<QList<const void*>, 2>& existing,
                                       const QList<MxChartSeriesItem>& items)
{
    MxChartSeriesPlan plan;
    std::vector<bool> used(static_cast<size_t>(items.size()), false);
    int kept = 0;
    const int axes[2] = {0, 2};
    for (int a = 0; a < 2; ++a) {
        const QList<const void*>& list = existing[static_cast<size_t>(a)];
        // Runs from the last series to the first, so that a caller who removes series in the order
        // of the plan does not shift the indexes still to come.
        for (int index = static_cast<int>(list.size()) - 1; index >= 0; --index) {
            int match = -1;
            for (int i = 0; i < items.size(); ++i)
                if (!used[static_cast<size_t>(i)] && items[i].Source == list[index] && items[i].Axis == axes[a]) {
                    match = i;
                    break;
                }
            if (match >= 0) {
                // An item can be claimed once, so the same source listed twice on an axis needs
                // two items to keep both series.
                used[static_cast<size_t>(match)] = true;
                ++kept;
            }
            // A match of -1 marks a series that no item asks for. With A and B on axis 0 and the
            // items B and C there, B matches item 0, A gets -1, and C is new.
            plan.Existing.push_back({axes[a], index, match});
        }
    }
    // New series are numbered after the kept ones. An item whose source sits on the other axis
    // finds no match and counts as new.
    plan.FirstNumber = kept;
    for (int i = 0; i < items.size(); ++i)
        if (!used[static_cast<size_t>(i)])
            plan.NewItems.push_back(i);
    return plan;
}
