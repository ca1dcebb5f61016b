/*
 * Sorts observations into histogram classes and prepares the log and physical views. A view loads
 * one slot of the sample into the work arrays, sorts them in parallel, takes their range and asks
 * the engine to draw. The counting functions start from ClassStart and ClassEnd in the shared
 * HistogramClasses: they lay out the classes first, then walk the values through them. That walk
 * moves upwards only, so the values must be ascending.
 */
#include "confidence/Frequencies.h"

#include <algorithm>
#include <cmath>

#include "confidence/Bootstrap.h"
#include "confidence/Estimators.h"
#include "confidence/Functions.h"
#include "confidence/SampleTable.h"

namespace pavrel {

namespace {

// The class (1-based) of each sorted value, walked upwards: a value on a
// bound goes to the upper class, the last class takes everything above its
// lower bound.
class ClassWalker
{
public:
    // The count is held to 1..kMaxClasses, so a class number from the walker less one is a valid
    // index into the class arrays.
    ClassWalker(double start, double width, int nClasses)
        : m_start(start), m_width(width), m_last(std::clamp(nClasses, 1, kMaxClasses))
    {
    }

    // The class of x, or 0 when x lies below the start.
    int ClassOf(double x)
    {
        // m_class is kept between calls and only grows. With start 0, width 10 and 3 classes, 5
        // gives 1, 10 gives 2 and 35 gives 3, since the walk stops at the last class.
        while (x >= m_start + m_class * m_width && m_class <= m_last - 1)
            ++m_class;
        return x >= m_start ? m_class : 0;
    }

private:
    double m_start;
    double m_width;
    int m_last;
    int m_class = 1;
};

void StartView(HistogramClasses& h)
{
    h.NClasses = 30;
    h.FixedInterval = false;
}

// Lays out the histogram's classes over its ClassStart and ClassEnd.
void LayOutClasses(HistogramClasses& h)
{
    const ClassLayout layout =
        FrequencyClasses(h.FixedInterval, h.ClassStart, h.ClassEnd, h.NClasses, h.ClassInterval);
    h.ClassStart = layout.Start;
    h.ClassEnd = layout.End;
    h.NClasses = layout.NClasses;
    h.ClassWidth = layout.Width;
    h.ClassRange = layout.Range;
}

}  // namespace

ClassLayout FrequencyClasses(bool fixedInterval, double start, double end, int nClasses,
                             double interval)
{
    // Tested first and in both modes, because a double division by 0 would give infinity or NaN
    // without an error.
    if (nClasses <= 0)
        RaiseFloatingPointFault(kFloatDivisionByZero);
    double range = end - start;
    double width = range / nClasses;
    if (!fixedInterval)
        return {start, end, nClasses, width, range};
    width = interval;
    const double whole = std::trunc(width);
    if (whole <= 0)
        RaiseFloatingPointFault(kFloatDivisionByZero);
    // Floor, not truncation: a negative smallest value must lie inside.
    start = std::floor(start / whole) * whole;
    // From -20 to 130 with interval 50: start becomes -50, lastBound 100 is not 130, so end
    // becomes 150 and the range 200 holds 4 classes. An end of exactly 100 stays 100.
    const double lastBound = std::floor(end / whole) * whole;
    end = lastBound == std::floor(end) ? lastBound : lastBound + whole;
    range = end - start;
    // A range of 10250 at width 50 would need 205 classes; the width becomes 100 and the 102.5
    // classes are cut to 102. The walker puts what lies beyond them into the last class.
    while (std::trunc(range / width) > kMaxClasses)
        width *= 2;
    nClasses = static_cast<int>(std::trunc(range / width));
    return {start, end, nClasses, width, range};
}

// Works in two passes: the first counts and sums, the second needs the class means of the first.
// The three arrays run in parallel by row; values is not read with countOnly, nor rowVariables
// with sumSquares alone.
void CountFrequencies(PavrelEngine& engine, int slot, int first, int last, bool sumSquares,
                      bool countOnly, const double* rowVariables, const double* values,
                      const double* classBy)
{
    HistogramClasses& h = engine.Histogram();
    FloatGrowArray& sums = engine.Statistics().Sum;
    h.ClassCount.fill(0);
    h.ClassSum.fill(0);
    h.ClassSE.fill(0);
    sums.Put(slot, 0);
    LayOutClasses(h);

    // Visit(i, k) for every row i from First to Last that falls in class k.
    const auto eachRowInItsClass = [&](auto&& visit) {
        ClassWalker walker(h.ClassStart, h.ClassWidth, h.NClasses);
        for (int i = first - 1; i <= last - 1; ++i) {
            const int c = walker.ClassOf(classBy[i]);
            if (c != 0)
                visit(i, static_cast<std::size_t>(c - 1));
        }
    };
    eachRowInItsClass([&](int i, std::size_t k) {
        ++h.ClassCount[k];
        if (countOnly) {
            h.ClassSum[k] += 1;
            h.ClassSE[k] = rowVariables[i];
        } else {
            h.ClassSum[k] += values[i];
            if (!sumSquares)
                h.ClassSE[k] = rowVariables[i];
        }
    });
    if (countOnly)
        return;
    double sumOfMeans = 0;
    const int classes = std::clamp(h.NClasses, 0, kMaxClasses);
    for (std::size_t k = 0; k < static_cast<std::size_t>(classes); ++k) {
        const int count = h.ClassCount[k];
        // An empty class keeps mean 0 rather than 0 / 0, and so adds nothing to the sum of the
        // means.
        if (count > 0)
            h.ClassSum[k] /= count;
        sumOfMeans += h.ClassSum[k];
    }
    sums.Put(slot, sumOfMeans);
    if (!sumSquares)
        return;
    // The squares about each class mean, from the values themselves: the
    // sum of squares less the squared sum loses the spread of values far
    // from 0 (1e8, 1e8 + 1 and 1e8 + 2 gave an SE of 0).
    eachRowInItsClass([&](int i, std::size_t k) {
        // ClassSum must already be the mean here: 2, 4 and 6 in one class have mean 4 and give 4 +
        // 0 + 4 = 8.
        const double d = values[i] - h.ClassSum[k];
        h.ClassSE[k] += d * d;
    });
    for (std::size_t k = 0; k < static_cast<std::size_t>(classes); ++k)
        h.ClassSE[k] = StdErrorOfMean(h.ClassCount[k], h.ClassSE[k]);
}

std::array<double, kMaxClasses> CountClassValues(HistogramClasses& h, int first, int last,
                                                 const double* source)
{
    std::array<double, kMaxClasses> counts{};
    LayOutClasses(h);
    ClassWalker walker(h.ClassStart, h.ClassWidth, h.NClasses);
    for (int i = first - 1; i <= last - 1; ++i) {
        const int c = walker.ClassOf(source[i]);
        if (c > 0)
            counts[static_cast<std::size_t>(c - 1)] += 1;
    }
    return counts;
}

void LogFrequencies(PavrelEngine& engine, int slot, int n, bool delta)
{
    SampleStore& s = engine.Sample();
    HistogramClasses& h = engine.Histogram();
    WorkArrays& w = engine.Work();
    StartView(h);
    engine.Trace(QStringLiteral("Loading temp-array: ") + s.GroupNames.Get(slot));
    const int loaded = LoadInsideValues(s, slot, InsideItem::Value, w.Work1);
    LoadInsideValues(s, slot, InsideItem::RowVar1, w.Work3);
    n = std::clamp(n, 0, loaded);
    // Sorted before the transform: the logarithm keeps the order, and the search for the first
    // positive value below needs it.
    SortObservations(engine, n, w.Work1, w.Work2, false, w.Work3);
    h.FirstPositive = 1;
    h.LogViewActive = true;

    double* x = w.Work1.GetSpan(n);
    if (!delta) {
        for (int i = 0; i < n; ++i)
            x[i] = CheckedLn(x[i] + 1);
        h.TransformText = QStringLiteral(" X = ln(X+1) ");
        h.LogCutControls = false;
    } else {
        // The sorted values are positive from FirstPositive on; when none
        // is, FirstPositive stays n and the view gives up below.
        h.FirstPositive = n;
        for (int i = 0; i < n; ++i) {
            if (x[i] > 0) {
                h.FirstPositive = i + 1;
                break;
            }
        }
        for (int i = 0; i < n; ++i) {
            if (x[i] > 0)
                x[i] = std::log(x[i]);
        }
        h.TransformText = QStringLiteral(" X = ln(X), (if X>0) ");
        h.LogCutControls = true;
    }

    // Sorted values 0, 0, 1, 3, 9 give FirstPositive 3 and k = 3 with delta. With k of 1 the SD
    // below would divide by k - 1 = 0, hence the return.
    const int k = n - h.FirstPositive + 1;
    if (k <= 1) {
        engine.Trace(
            QStringLiteral(" PROCEDURE ABORTED - NUMBER OF OBSERVATIONS = %1").arg(k - 1));
        return;
    }
    double sum = 0;
    for (int i = h.FirstPositive - 1; i < n; ++i)
        sum += x[i];
    h.LogValuesMean = sum / k;
    double squares = 0;
    for (int i = h.FirstPositive - 1; i < n; ++i)
        squares += (x[i] - h.LogValuesMean) * (x[i] - h.LogValuesMean);
    h.LogValuesSE = std::sqrt(squares / (k - 1)) / std::sqrt(static_cast<double>(k));

    ObservationRange(engine, h.FirstPositive, n, w.Work1);
    h.HistogramTitle = QStringLiteral("LOG-TRANSFORMED ")
                       + YLabelText(s, engine.Settings().PendingYLabelCode)
                       + QStringLiteral(" FREQUENCIES (") + s.GroupNames.Get(slot)
                       + QStringLiteral(") ") + h.TransformText;
    engine.DrawHistogram(2, slot);
}

void PhysicalDistribution(PavrelEngine& engine, int kind, int slot)
{
    SampleStore& s = engine.Sample();
    HistogramClasses& h = engine.Histogram();
    WorkArrays& w = engine.Work();
    StartView(h);
    if (kind == 4 || kind == 5) {
        h.FixedInterval = true;
        h.ClassInterval = 50;
        h.XAxisLabel = s.XLabel2;
    }
    if (kind == 5)
        slot = 0;

    engine.Trace(QStringLiteral("Loading temp-array: ") + s.GroupNames.Get(slot));
    const InsideItem classing = kind == 6 ? InsideItem::RowVar1 : InsideItem::RowVar2;
    int n = LoadInsideValues(s, slot, kind == 5 ? InsideItem::Value : classing, w.Work1);
    LoadInsideValues(s, slot, InsideItem::Value, w.Work2);
    LoadInsideValues(s, slot, InsideItem::RowVar1, w.Work3);
    if (kind == 4) {
        // Values whose sample unit has no second row variable cannot be
        // classed by it.
        double* c = w.Work1.GetSpan(n);
        double* v = w.Work2.GetSpan(n);
        double* r = w.Work3.GetSpan(n);
        // Packing in place works because kept never passes i. NaN has to go before the sort, as it
        // has no place in an ordering, and the three arrays must drop the same rows to stay
        // parallel.
        int kept = 0;
        for (int i = 0; i < n; ++i) {
            if (std::isnan(c[i]))
                continue;
            c[kept] = c[i];
            v[kept] = v[i];
            r[kept] = r[i];
            ++kept;
        }
        n = kept;
        w.Work1.SetLength(n);
        w.Work2.SetLength(n);
        w.Work3.SetLength(n);
    }
    SortObservations(engine, n, w.Work1, w.Work2, false, w.Work3);

    const ValueRange range = ObservationRange(engine, 1, n, w.Work1);
    // A span from 3 to 12 gives 10 classes. The clamp runs on the double, so a huge span is cut to
    // 200 before the cast to int could overflow.
    if (kind == 6)
        h.NClasses = static_cast<int>(std::clamp(std::trunc(range.Max - range.Min) + 1, 1.0,
                                                 static_cast<double>(kMaxClasses)));
    // With a single distinct value the equal classes would have width 0, so nothing is drawn.
    if (n > 0 && range.Max > range.Min)
        engine.DrawHistogram(kind, slot);
}

}  // namespace pavrel
