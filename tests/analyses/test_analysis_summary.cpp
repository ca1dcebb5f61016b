#include <gtest/gtest.h>

#include "analyses/AnalysisSummary.h"
#include "core/base/LocaleSettings.h"
#include "core/text/DateTime.h"

// The summary lines, empty classes and default-chart numbering of an
// analysis over plain inputs.  Expected texts are worked by hand from the
// line rule (Label, 2 - len div 9 tabs, separator, blank, value).

namespace {

TEST(AnalysisSummary, LinesOfTheFixtureWalk)
{
    ScopedLocaleSettings english(QStringLiteral("en_US"));
    MxSummaryInput in;
    in.Samples = 5;
    in.AbsEffort = 5;
    in.EmptyCatchEffort = 1;
    in.EffortUnit = QStringLiteral("set");
    in.QueryCaption = QStringLiteral("Small fish");
    in.BuildRanges = true;
    in.Fields = {{QStringLiteral("Rec No"), QStringLiteral("1 to 9")},
                 {QStringLiteral("Station"), QStringLiteral("1 to 2")},
                 {QStringLiteral("Setting type"), QString()},
                 {QStringLiteral("Length"), QStringLiteral("118 to 320 (restricted in query)")}};
    const QString rule(90, QLatin1Char('-'));
    const QStringList expected = {
        rule,
        QStringLiteral("Samples and effort:"),
        rule,
        QStringLiteral("# Primary samples\t: 5"),  // 17 characters: one tab
        QStringLiteral("Absolute effort\t: 5 set"),
        QStringLiteral("Absolute effort with empty catch: 1 set (20%)"),  // 32: none
        QStringLiteral("Query connected\t: Small fish"),
        QString(),
        rule,
        QStringLiteral("Field\t\t  Range found"),
        rule,
        QStringLiteral("Rec No\t\t: 1 to 9"),
        QStringLiteral("Station\t\t: 1 to 2"),
        QStringLiteral("Setting type\t: "),
        QStringLiteral("Length\t\t: 118 to 320 (restricted in query)"),
        rule,
    };
    EXPECT_EQ(AnalysisSummaryLines(in), expected);

    // Standardised, without effort, without ranges: the effort unit line,
    // no empty-catch line, and a rule right after the query line.
    in.AbsEffort = 0;
    in.EmptyCatchEffort = 0;
    in.StandardEffortUnit = QStringLiteral("100 m set");
    in.BuildRanges = false;
    in.MaturityPercent = true;
    in.LowestMatureStage = 3;
    const QStringList lines = AnalysisSummaryLines(in);
    const QStringList tail = {
        QStringLiteral("Absolute effort\t: 0 set"),
        QStringLiteral("Standard effort unit: 100 m set"),  // 20 characters: none
        QStringLiteral("% Mature calculated from stage : 3"),
        QStringLiteral("Query connected\t: Small fish"),
        rule,
    };
    EXPECT_EQ(lines.mid(4), tail);
}

TEST(AnalysisSummary, EffortNumbersUseTwoDecimalsAtMostInTheLocale)
{
    ScopedLocaleSettings german(QStringLiteral("de_DE"));
    MxSummaryInput in;
    in.AbsEffort = 3;
    in.EmptyCatchEffort = 1;
    in.EffortUnit = QStringLiteral("h");
    EXPECT_EQ(AnalysisSummaryLines(in).at(5),
              QStringLiteral("Absolute effort with empty catch: 1 h (33,33%)"));
}

TEST(AnalysisSummary, MissingIntervalKeys)
{
    ScopedLocaleSettings english(QStringLiteral("en_US"));
    auto keys = [](int fi, int power, const char* first, const char* last, int dateGrouping = -1) {
        MxAxisGrouping g;
        g.IntervalKind = MxIntervalKind::Fixed;
        g.FixedInterval = fi;
        g.IntervalPower = power;
        if (dateGrouping >= 0)
            g.TimeInterval = dateGrouping;
        QStringList out;
        for (const QString& k : MissingIntervalKeys(g, dateGrouping >= 0,
                                                    QString::fromLatin1(first),
                                                    QString::fromLatin1(last)))
            out << k;
        return out.join(QLatin1Char(' ')).toStdString();
    };
    // Classes 10, 20, 50: 30 and 40 are new; the axis skips 20 and 50.
    EXPECT_EQ(keys(10, 0, "10", "50"), "20 30 40 50");
    EXPECT_EQ(keys(10, 0, "50", "10"), "20 30 40 50");  // first and last in either order
    EXPECT_EQ(keys(5, 1, "1.5", "2.5"), "2 2.5");        // with IntervalPower 1
    EXPECT_EQ(keys(5, 0, "-10", "5"), "-5 0 5");
    // A stored interval below 1 fills nothing instead of never ending.
    EXPECT_EQ(keys(0, 0, "10", "50"), "");
    EXPECT_EQ(keys(-5, 0, "10", "50"), "");
    // Months and weeks of a date grouping step by the calendar:
    // 38047 is 1 March 2004, 38139 1 June 2004; 38061 Monday 15 March 2004.
    const QString march = QString::number(EncodeDate(2004, 3, 1));
    const QString july = QString::number(EncodeDate(2004, 7, 1));
    EXPECT_EQ(keys(1, 0, march.toLatin1().constData(), july.toLatin1().constData(),
                   tiMonthAndYear),
              "38078 38108 38139 38169");  // April, May, June, July
    EXPECT_EQ(keys(2, 0, "38061", "38089", tiWeekAndYear), "38075 38089");
}

TEST(AnalysisSummary, DefaultChartsAndChartedPages)
{
    // Rows: a flagged and an unflagged variable; columns: one flagged;
    // pages: two flagged.
    const std::vector<bool> flagged[3] = {{true, false}, {true}, {true, true}};
    const std::vector<MxDefaultChart> charts = DefaultCharts(flagged);
    struct Expected { int axis, variable, dimension; };
    const Expected expected[] = {{0, 0, 1}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 0, 1}, {2, 1, 1}};
    ASSERT_EQ(charts.size(), std::size(expected));
    for (size_t i = 0; i < charts.size(); ++i) {
        EXPECT_EQ(charts[i].Axis, expected[i].axis) << i;
        EXPECT_EQ(charts[i].Variable, expected[i].variable) << i;
        EXPECT_EQ(charts[i].Dimension, expected[i].dimension) << i;
    }

    EXPECT_EQ(ChartedPages(0), std::vector<int>{-1});
    EXPECT_EQ(ChartedPages(1), std::vector<int>{-1});
    EXPECT_EQ(ChartedPages(3), (std::vector<int>{0, 1, 2, -1}));
}

}  // namespace
