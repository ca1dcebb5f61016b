/*
 * Maps option numbers to captions and turns an option set into a count, a list or a single member.
 * The walks over a set test the numbers from 0 upward, which gives the ascending order.
 * NthChartOption(n) therefore agrees with entry n of ChartOptionMembers as long as n is below the
 * count.
 */
#include "charts/base/ChartOptions.h"

namespace {

// Indexed directly by option number, so the order must match MxChartOption. An entry left out in
// the middle would shift the later captions down by one and leave a null pointer at the end.
const char* const kCaptions[ChartOptionCount] = {
    "Show axis", "Continuous", "Axis line", "Major grid", "Interval grid", "Axis label",
    "Tick text", "Rotate tick text", "Minor ticks", "Major ticks",
    // Options 10 to 19
    "Split series", "Stack series", "Reverse Stack order", "Log transformation",
    "Log scaled axis", "10^x ticks", "Percentage display", "Time intervals",
    "Show z scale legend", "Zero line",
    // Options 20 to 29
    "Show series", "Show legend", "Standard error interval", "Standard deviation interval",
    "95% confidence interval", "95% confidence band", "Interval cross bars", "Upper limit only",
    "Show sample size", "Show X,Y values",
    // Options 30 to 39
    "Show Y deviation", "Vertical text", "Bar plot", "Smoothed area bars",
    "Interpolate area bars", "Line plot", "Interpolate lines", "Scatter plot", "Bubble plot",
    "Trend curve",
    // Options 40 to 49
    "Extrapolate trend", "Show trend legend", "Fixed trend legend position",
    "Trend confidence interval", "Show excluded data points",
    "Line between excluded data points", "Show excluded regions", "Show outliers",
    "Show totals", "ELEFAN restructure",
    // Options 50 to 59
    "Plot VBGF", "All pages", "Show chart title", "Show series legend",
    "Default series legend position", "Show x categories legend", "Category as object text",
    "Vertical object text", "Show mean legend", "Default mean legend position",
    // Options 60 to 69
    "Z-axis centered in X-group", "Convert to age", "Show title", "Show subtitle 1",
    "Show subtitle 2", "Show diagram legend", "Use b as exponent", "Show 50% percentile",
    "Show 25 and 75% percentiles", "Show horizontal percentile line",
    // Options 70 to 72 (unused)
    "", "", ""};

}  // namespace

QString ChartOptionCaption(int option)
{
    if (option < 0 || option >= ChartOptionCount)
        return QString();
    return QString::fromLatin1(kCaptions[option]);
}

int CountChartOptions(const MxChartOptionSet& set)
{
    return set.count();
}

int NthChartOption(int n, const MxChartOptionSet& set)
{
    // 255 lies outside 0..72, so it cannot be mistaken for an option.
    if (n < 0)
        return 255;
    for (int o = 0; o < ChartOptionCount; ++o) {
        // n drops only when o is a member, because && skips the decrement otherwise. With the set
        // {3, 7, 12} and n = 1, option 3 lowers n to 0 and option 7 is returned.
        if (set.contains(static_cast<MxChartOption>(o)) && n-- == 0)
            return o;
    }
    return 255;
}

QList<int> ChartOptionMembers(const MxChartOptionSet& set)
{
    QList<int> list;
    for (int o = 0; o < ChartOptionCount; ++o)
        if (set.contains(static_cast<MxChartOption>(o)))
            list << o;
    return list;
}
