/*
 * Works out the text and lists an analysis needs after a run, purely from the values passed in.
 * One part writes the summary as label and value lines framed by rules; the others derive the
 * interval keys between two classes, the charts to make by default and the pages to chart. No
 * state is shared, so the functions can be called in any order.
 */
#include "analyses/AnalysisSummary.h"

#include <algorithm>
#include <cmath>

#include "core/base/LocaleSettings.h"
#include "core/numerics/KivMath.h"
#include "core/numerics/Round.h"
#include "core/text/DateTime.h"
#include "core/text/FloatText.h"
#include "core/text/StrUtils.h"

namespace {

// "0.##": at most two decimals, trailing zeros dropped.
QString ShortNumber(double value)
{
    return FormatFloatSep(LocaleSettings::current().decimalSeparator, -1, 2, value);
}

}  // namespace

// Longer labels get fewer tabs so that the separators roughly line up: up to 8 characters give
// two, 9 to 17 one, 18 or more none. The count goes negative from 27 characters on and is
// therefore held at zero.
QString SummaryLine(const QString& label, const QString& value, QChar separator)
{
    const int tabs = 2 - static_cast<int>(label.size()) / 9;
    return label + QString(std::max(0, tabs), QLatin1Char('\t')) + separator + QLatin1Char(' ') +
           value;
}

QString SummaryRule()
{
    return QString(90, QLatin1Char('-'));
}

QStringList AnalysisSummaryLines(const MxSummaryInput& in)
{
    QStringList lines;
    // Every cell of the table is then empty and every chart without data:
    // the first line says why, where the report window shows it at once.
    if (in.RecordsOffPages > 0)
        lines << SummaryLine(QStringLiteral("No record on a page"),
                             (in.RecordsOffPages == 1 ? QStringLiteral("the one record has not ")
                                                      : QStringLiteral("none of %1 records has ")
                                                            .arg(in.RecordsOffPages)) +
                                 in.PageSelection);
    lines << SummaryRule() << QStringLiteral("Samples and effort:") << SummaryRule();
    lines << SummaryLine(QStringLiteral("# ") + in.PrimaryCaption + QStringLiteral(" samples"),
                         QString::number(in.Samples));
    lines << SummaryLine(QStringLiteral("Absolute effort"),
                         ShortNumber(in.AbsEffort) + QLatin1Char(' ') + in.EffortUnit);
    // The share needs a positive total to divide by, so the line is dropped otherwise. An
    // empty-catch effort of 5 out of 40 shows as 12.5%.
    if (in.AbsEffort > 0)
        lines << SummaryLine(QStringLiteral("Absolute effort with empty catch"),
                             ShortNumber(in.EmptyCatchEffort) + QLatin1Char(' ') + in.EffortUnit +
                                 QStringLiteral(" (") +
                                 ShortNumber(100 * in.EmptyCatchEffort / in.AbsEffort) +
                                 QStringLiteral("%)"));
    if (!in.StandardEffortUnit.isEmpty())
        lines << SummaryLine(QStringLiteral("Standard effort unit"), in.StandardEffortUnit);
    if (in.MaturityPercent)
        lines << SummaryLine(QStringLiteral("% Mature calculated from stage "),
                             QString::number(in.LowestMatureStage));
    if (!in.QueryCaption.isEmpty())
        lines << SummaryLine(QStringLiteral("Query connected"), in.QueryCaption);
    if (!in.SelectivityFile.isEmpty())
        lines << SummaryLine(QStringLiteral("Corrected by gear selectivity"), in.SelectivityFile);
    if (in.BuildRanges) {
        lines << QString() << SummaryRule()
              << SummaryLine(QStringLiteral("Field"), QStringLiteral("Range found"),
                             QLatin1Char(' '))
              << SummaryRule();
        for (const MxSummaryField& field : in.Fields)
            lines << SummaryLine(field.Label, field.Range);
    }
    lines << SummaryRule();
    return lines;
}

// Steps from the lower class towards the upper one in integer units of 10^-IntervalPower, which
// avoids adding up decimal fractions. Interval 5 with power 1 between 1.0 and 2.5 runs from 10 to
// 25 and yields the classes 1.5, 2 and 2.5. The starting class is left out, but the upper one can
// be among the keys, so the caller has to skip classes it already has. An interval below 1 yields
// nothing.
std::vector<QString> MissingIntervalKeys(const MxAxisGrouping& g, bool dateField,
                                         const QString& firstKey, const QString& lastKey)
{
    std::vector<QString> keys;
    if (g.FixedInterval < 1)
        return keys;
    const int p = g.IntervalPower;
    qint64 low = 0, high = 0;
    if (p < 1) {
        low = StrToIntOrZero(firstKey);
        high = StrToIntOrZero(lastKey);
    } else {
        const double scale = std::pow(10.0, p);
        const double a = StrToFloatOrZero(firstKey) * scale;
        // The limit of 9.0e18 lies just under the largest qint64, about 9.22e18, so the rounded
        // values fit.
        const double b = StrToFloatOrZero(lastKey) * scale;
        // Class numbers beyond 64 bits have no keys to fill in.
        if (!std::isfinite(a) || !std::isfinite(b) || std::fabs(a) >= 9.0e18 ||
            std::fabs(b) >= 9.0e18)
            return keys;
        low = Round(a);
        high = Round(b);
    }
    // Keys may arrive in descending order, while the loop only counts upwards.
    if (low > high)
        std::swap(low, high);
    const bool weeks = dateField && g.TimeInterval == tiWeekAndYear;
    const bool months = dateField && g.TimeInterval == tiMonthAndYear;
    while (low < high) {
        qint64 next = low + g.FixedInterval;
        // Months differ in length, so a date cannot advance by a constant; FixedInterval then
        // counts weeks or months instead of units.
        if (weeks)
            next = static_cast<qint64>(StepDateByWeeks(static_cast<double>(low), g.FixedInterval));
        else if (months)
            next = static_cast<qint64>(StepDateByMonths(static_cast<double>(low), g.FixedInterval));
        // A step that does not move forward would repeat forever, so it ends the list.
        if (next <= low)
            break;
        low = next;
        keys.push_back(weeks || months ? QString::number(low) : FixedPointToText(low, p));
    }
    return keys;
}

// Variables on axis 0 are charted along axis 1 and those on axis 1 along axis 0, while a flagged
// variable on axis 2 gets two charts, one along each. The order of the calls fixes the numbering
// by which default charts are later requested.
std::vector<MxDefaultChart> DefaultCharts(const std::vector<bool> (&flagged)[3])
{
    std::vector<MxDefaultChart> charts;
    auto add = [&](int axis, int dimension) {
        for (size_t i = 0; i < flagged[axis].size(); ++i)
            if (flagged[axis][i])
                charts.push_back({axis, static_cast<int>(i), dimension});
    };
    add(0, 1);
    add(1, 0);
    add(2, 0);
    add(2, 1);
    return charts;
}

// Three classes give 0, 1, 2 and -1, the last being the total. A single class would only repeat
// the total, so then, as with none, just -1 is returned.
std::vector<int> ChartedPages(int pageClasses)
{
    std::vector<int> pages;
    if (pageClasses >= 2)
        for (int p = 0; p < pageClasses; ++p)
            pages.push_back(p);
    pages.push_back(-1);
    return pages;
}
