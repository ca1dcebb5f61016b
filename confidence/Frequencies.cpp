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
    ClassWalker(double start, double width, int nClasses)
        : m_start(start), m_width(width), m_last(std::clamp(nClasses, 1, kMaxClasses))
    {
    }

    // The class of x, or 0 when x lies below the start.
    int ClassOf(double x)
    {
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

void StartView(GlobVar& g)
{
    g.NClasses = 30;
    g.FixedInterval = false;
}

}  // namespace

void FrequencyClasses(bool fixedInterval, double& start, double& end, int& nClasses,
                      double& width, double& range, double interval)
{
    if (nClasses <= 0)
        RaiseFloatingPointFault(kFloatDivisionByZero);
    range = end - start;
    width = range / nClasses;
    if (!fixedInterval)
        return;
    width = interval;
    const double whole = std::trunc(width);
    if (whole <= 0)
        RaiseFloatingPointFault(kFloatDivisionByZero);
    // Floor, not truncation: a negative smallest value must lie inside.
    start = std::floor(start / whole) * whole;
    const double lastBound = std::floor(end / whole) * whole;
    end = lastBound == std::floor(end) ? lastBound : lastBound + whole;
    range = end - start;
    while (std::trunc(range / width) > kMaxClasses)
        width *= 2;
    nClasses = static_cast<int>(std::trunc(range / width));
}

void CountFrequencies(GlobVar& g, int slot, int first, int last, bool sumSquares,
                      bool countOnly, const double* rowVariables, const double* values,
                      const double* classBy)
{
    g.ClassCount.fill(0);
    g.ClassSum.fill(0);
    g.ClassSE.fill(0);
    g.Sum.Put(slot, 0);
    FrequencyClasses(g.FixedInterval, g.ClassStart, g.ClassEnd, g.NClasses, g.ClassWidth,
                     g.ClassRange, g.ClassInterval);

    ClassWalker walker(g.ClassStart, g.ClassWidth, g.NClasses);
    for (int i = first - 1; i <= last - 1; ++i) {
        const int c = walker.ClassOf(classBy[i]);
        if (c == 0)
            continue;
        const std::size_t k = static_cast<std::size_t>(c - 1);
        ++g.ClassCount[k];
        if (countOnly) {
            g.ClassSum[k] += 1;
            g.ClassSE[k] = rowVariables[i];
        } else {
            g.ClassSum[k] += values[i];
            if (sumSquares)
                g.ClassSE[k] += values[i] * values[i];
            else
                g.ClassSE[k] = rowVariables[i];
        }
    }
    if (countOnly)
        return;
    double sumOfMeans = 0;
    const int classes = std::clamp(g.NClasses, 0, kMaxClasses);
    for (std::size_t k = 0; k < static_cast<std::size_t>(classes); ++k) {
        const int count = g.ClassCount[k];
        if (sumSquares)
            g.ClassSE[k] = StdErrorFromSums(count, g.ClassSE[k], g.ClassSum[k]);
        if (count > 0)
            g.ClassSum[k] /= count;
        sumOfMeans += g.ClassSum[k];
    }
    g.Sum.Put(slot, sumOfMeans);
}

void CountClassValues(GlobVar& g, int first, int last, const double* source,
                      std::array<double, kMaxClasses>& counts)
{
    counts.fill(0);
    FrequencyClasses(g.FixedInterval, g.ClassStart, g.ClassEnd, g.NClasses, g.ClassWidth,
                     g.ClassRange, g.ClassInterval);
    ClassWalker walker(g.ClassStart, g.ClassWidth, g.NClasses);
    for (int i = first - 1; i <= last - 1; ++i) {
        const int c = walker.ClassOf(source[i]);
        if (c > 0)
            counts[static_cast<std::size_t>(c - 1)] += 1;
    }
}

void LogFrequencies(GlobVar& g, int slot, int n, bool delta)
{
    StartView(g);
    g.Trace(QStringLiteral("Loading temp-array: ") + g.GroupNames.Get(slot));
    const int loaded = LoadInsideValues(g, slot, InsideItem::Value, g.Work1);
    LoadInsideValues(g, slot, InsideItem::RowVar1, g.Work3);
    n = std::clamp(n, 0, loaded);
    SortObservations(g, n, g.Work1, g.Work2, false, g.Work3);
    g.FirstPositive = 1;
    g.LogViewActive = true;

    double* x = g.Work1.GetSpan(n);
    if (!delta) {
        for (int i = 0; i < n; ++i)
            x[i] = CheckedLn(x[i] + 1);
        g.TransformText = QStringLiteral(" X = ln(X+1) ");
        g.LogCutControls = false;
    } else {
        // The sorted values are positive from FirstPositive on; when none
        // is, FirstPositive stays n and the view gives up below.
        g.FirstPositive = n;
        for (int i = 0; i < n; ++i) {
            if (x[i] > 0) {
                g.FirstPositive = i + 1;
                break;
            }
        }
        for (int i = 0; i < n; ++i) {
            if (x[i] > 0)
                x[i] = std::log(x[i]);
        }
        g.TransformText = QStringLiteral(" X = ln(X), (if X>0) ");
        g.LogCutControls = true;
    }

    const int k = n - g.FirstPositive + 1;
    if (k <= 1) {
        g.Trace(QStringLiteral(" PROCEDURE ABORTED - NUMBER OF OBSERVATIONS = %1").arg(k - 1));
        return;
    }
    double sum = 0;
    for (int i = g.FirstPositive - 1; i < n; ++i)
        sum += x[i];
    g.LogValuesMean = sum / k;
    double squares = 0;
    for (int i = g.FirstPositive - 1; i < n; ++i)
        squares += (x[i] - g.LogValuesMean) * (x[i] - g.LogValuesMean);
    g.LogValuesSE = std::sqrt(squares / (k - 1)) / std::sqrt(static_cast<double>(k));

    double max = 0;
    double min = 0;
    ObservationRange(g, g.FirstPositive, n, g.Work1, max, min);
    g.HistogramTitle = QStringLiteral("LOG-TRANSFORMED ") + YLabelText(g, g.PendingYLabelCode)
                       + QStringLiteral(" FREQUENCIES (") + g.GroupNames.Get(slot)
                       + QStringLiteral(") ") + g.TransformText;
    if (g.DrawHistogram)
        g.DrawHistogram(2, slot);
}

void PhysicalDistribution(GlobVar& g, int kind, int slot)
{
    StartView(g);
    if (kind == 4 || kind == 5) {
        g.FixedInterval = true;
        g.ClassInterval = 50;
        g.XAxisLabel = g.XLabel2;
    }
    if (kind == 5)
        slot = 0;

    g.Trace(QStringLiteral("Loading temp-array: ") + g.GroupNames.Get(slot));
    const InsideItem classing = kind == 6 ? InsideItem::RowVar1 : InsideItem::RowVar2;
    int n = LoadInsideValues(g, slot, kind == 5 ? InsideItem::Value : classing, g.Work1);
    LoadInsideValues(g, slot, InsideItem::Value, g.Work2);
    LoadInsideValues(g, slot, InsideItem::RowVar1, g.Work3);
    if (kind == 4) {
        // Values whose sample unit has no second row variable cannot be
        // classed by it.
        double* c = g.Work1.GetSpan(n);
        double* v = g.Work2.GetSpan(n);
        double* r = g.Work3.GetSpan(n);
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
        g.Work1.SetLength(n);
        g.Work2.SetLength(n);
        g.Work3.SetLength(n);
    }
    SortObservations(g, n, g.Work1, g.Work2, false, g.Work3);

    double max = 0;
    double min = 0;
    ObservationRange(g, 1, n, g.Work1, max, min);
    if (kind == 6)
        g.NClasses = static_cast<int>(std::clamp(std::trunc(max - min) + 1, 1.0,
                                                 static_cast<double>(kMaxClasses)));
    if (n > 0 && max > min && g.DrawHistogram)
        g.DrawHistogram(kind, slot);
}

}  // namespace pavrel
