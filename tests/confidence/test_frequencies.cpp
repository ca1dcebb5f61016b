// Log views, class layouts and class counts.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "confidence/Frequencies.h"
#include "confidence/PavrelEngine.h"
#include "tests/confidence/PavrelTestSupport.h"

using namespace pavrel;
using pavrel::test::TraceRecorder;

TEST(PavrelFrequencies, LogViews)
{
    PavrelEngine engine;
    TraceRecorder trace(engine);
    test::LoadGroups(engine, {{5, 0, 2, 0}, {7}});
    test::RecordingView view;
    engine.SetView(&view);

    // Delta view of 0, 0, 2, 5: the logs of 2 and 5 enter (python:
    // mean(log(c(2,5))) = 1.151293, sd(log(c(2,5)))/sqrt(2) = 0.458145).
    LogFrequencies(engine, 1, engine.Statistics().N.Get(1), true);
    EXPECT_EQ(engine.Histogram().FirstPositive, 3);
    EXPECT_NEAR(engine.Histogram().LogValuesMean, 1.151293, 1e-6);
    EXPECT_NEAR(engine.Histogram().LogValuesSE, 0.458145, 1e-6);
    EXPECT_NEAR(engine.Histogram().ClassStart, std::log(2.0), 1e-12);
    EXPECT_NEAR(engine.Histogram().ClassEnd, std::log(5.0), 1e-12);
    EXPECT_EQ(engine.Work().Work1.Get(0), 0.0);  // zeros stay 0
    EXPECT_EQ(engine.Histogram().HistogramTitle,
              QStringLiteral("LOG-TRANSFORMED Kg/hour FREQUENCIES (G1)  X = ln(X), (if X>0) "));
    ASSERT_EQ(view.drawn.size(), 1u);
    EXPECT_EQ(view.drawn[0], std::make_pair(2, 1));

    // ln(x + 1) of every value: FirstPositive 1, the mean of ln 1, ln 1,
    // ln 3, ln 6 (hand-worked).
    LogFrequencies(engine, 1, engine.Statistics().N.Get(1), false);
    EXPECT_EQ(engine.Histogram().FirstPositive, 1);
    EXPECT_NEAR(engine.Histogram().LogValuesMean, (std::log(3.0) + std::log(6.0)) / 4, 1e-12);
    EXPECT_EQ(engine.Histogram().TransformText, QStringLiteral(" X = ln(X+1) "));

    // One value: the view gives up with the count of the values less one.
    trace.lines.clear();
    LogFrequencies(engine, 2, engine.Statistics().N.Get(2), false);
    EXPECT_EQ(trace.lines.last(), QStringLiteral(" PROCEDURE ABORTED - NUMBER OF OBSERVATIONS = 0"));
    EXPECT_EQ(view.drawn.size(), 2u);
}

TEST(PavrelFrequencies, ClassLayouts)
{
    struct Case
    {
        bool fixed;
        double min, max, interval;
        int classesIn;
        double start, end, width;
        int classes;
    };
    const Case cases[] = {
        // Fixed width 50 over depths 12..180.
        {true, 12, 180, 50, 30, 0, 200, 50, 4},
        // 1000 classes of width 1: the width doubles to 8, 125 classes.
        {true, 0, 1000, 1, 30, 0, 1000, 8, 125},
        // A negative smallest value lies inside the first class (floor,
        // not truncation towards zero, which would start at -5).
        {true, -7.5, 12, 5, 30, -10, 15, 5, 5},
        // A largest value on a bound ends there.
        {true, 0, 250, 50, 30, 0, 250, 50, 5},
        // Free width: the range in the given number of classes.
        {false, 2, 12, 0, 4, 2, 12, 2.5, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.min);
        const ClassLayout layout =
            FrequencyClasses(c.fixed, c.min, c.max, c.classesIn, c.interval);
        EXPECT_EQ(layout.Start, c.start);
        EXPECT_EQ(layout.End, c.end);
        EXPECT_EQ(layout.Width, c.width);
        EXPECT_EQ(layout.NClasses, c.classes);
        EXPECT_EQ(layout.Range, c.end - c.start);
    }
}

TEST(PavrelFrequencies, CountsSumsAndMeansByClass)
{
    PavrelEngine engine;
    HistogramClasses& classes = engine.Histogram();
    classes.FixedInterval = true;
    classes.ClassInterval = 50;

    // A value on a bound goes to the upper class, the last class takes
    // everything above its lower bound; count-only keeps the last station.
    {
        const double by[] = {0, 50, 99.9, 100, 250};
        const double rows[] = {11, 12, 13, 14, 15};
        classes.ClassStart = 0;
        classes.ClassEnd = 250;
        CountFrequencies(engine, 1, 1, 5, false, true, rows, by, by);
        const std::vector<int> counts(classes.ClassCount.begin(), classes.ClassCount.begin() + 5);
        EXPECT_EQ(counts, (std::vector<int>{1, 2, 1, 0, 1}));
        EXPECT_EQ(classes.ClassSE[1], 13.0);
        EXPECT_EQ(classes.ClassSum[1], 2.0);
        EXPECT_EQ(engine.Statistics().Sum.Get(1), 0.0);
    }
    {
        classes.ClassInterval = 5;
        const double by[] = {-7.5, -3, 2, 12};
        classes.ClassStart = -7.5;
        classes.ClassEnd = 12;
        CountFrequencies(engine, 1, 1, 4, false, true, by, by, by);
        const std::vector<int> counts(classes.ClassCount.begin(), classes.ClassCount.begin() + 5);
        EXPECT_EQ(counts, (std::vector<int>{1, 1, 1, 0, 1}));
    }
    {
        // Means and SEs by class (hand-worked): classes [0, 50) with 2 and
        // 4 (mean 3, SE sd(c(2,4))/sqrt(2) = 1) and [50, 100) with 9.
        classes.ClassInterval = 50;
        const double by[] = {10, 20, 60};
        const double values[] = {2, 4, 9};
        classes.ClassStart = 10;
        classes.ClassEnd = 60;
        CountFrequencies(engine, 1, 1, 3, true, false, by, values, by);
        EXPECT_EQ(classes.NClasses, 2);
        EXPECT_EQ(classes.ClassSum[0], 3.0);
        EXPECT_DOUBLE_EQ(classes.ClassSE[0], 1.0);
        EXPECT_EQ(classes.ClassSum[1], 9.0);
        EXPECT_EQ(classes.ClassSE[1], 0.0);
        EXPECT_EQ(engine.Statistics().Sum.Get(1), 12.0);
    }
    {
        // Values far from 0 keep their spread: R sd(1e8 + 0:2) / sqrt(3) =
        // 0.5773503 (the sum of squares less the squared sum gave 0).
        const double by[] = {10, 20, 30};
        const double values[] = {1e8, 1e8 + 1, 1e8 + 2};
        classes.ClassStart = 10;
        classes.ClassEnd = 30;
        CountFrequencies(engine, 1, 1, 3, true, false, by, values, by);
        ASSERT_EQ(classes.NClasses, 1);
        EXPECT_EQ(classes.ClassSum[0], 1e8 + 1);
        EXPECT_NEAR(classes.ClassSE[0], 1 / std::sqrt(3.0), 1e-9);
    }
    {
        // Estimates 0..9 in 5 free classes of 1.8: two in each.
        classes.FixedInterval = false;
        classes.NClasses = 5;
        std::vector<double> estimates{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        classes.ClassStart = 0;
        classes.ClassEnd = 9;
        const std::array<double, kMaxClasses> counts =
            CountClassValues(classes, 1, 10, estimates.data());
        EXPECT_EQ(std::vector<double>(counts.begin(), counts.begin() + 6),
                  (std::vector<double>{2, 2, 2, 2, 2, 0}));
    }
}

TEST(PavrelFrequencies, DistributionsByRowVariables)
{
    PavrelEngine engine;
    // Stations 1..4 with depths 10..40.
    test::LoadGroups(engine, {{1, 2, 3, 4}, {5, 5, 5, 5}});
    engine.Settings().SelectedGroup = 1;
    test::RecordingView view;
    engine.SetView(&view);

    engine.Histogram().NClasses = 7;
    PhysicalDistribution(engine, 6, 1);  // one class per station
    EXPECT_FALSE(engine.Histogram().FixedInterval);
    EXPECT_EQ(engine.Histogram().NClasses, 4);
    PhysicalDistribution(engine, 5, 1);  // the depths themselves, slot 0
    EXPECT_TRUE(engine.Histogram().FixedInterval);
    EXPECT_EQ(engine.Histogram().ClassInterval, 50.0);
    EXPECT_EQ(engine.Work().Work2.Get(3), 40.0);
    EXPECT_EQ(engine.Settings().SelectedGroup, 1);
    PhysicalDistribution(engine, 4, 1);
    EXPECT_EQ(engine.Histogram().NClasses, 30);
    EXPECT_EQ(view.drawn, (std::vector<std::pair<int, int>>{{6, 1}, {5, 0}, {4, 1}}));
}
