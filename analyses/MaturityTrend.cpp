#include "analyses/MaturityTrend.h"

#include <cmath>

#include "charts/base/ChartInterfaces.h"
#include "charts/series/MetaSeries.h"
#include "charts/axes/Series.h"
#include "charts/trends/TrendInstance.h"
#include "core/text/FloatText.h"

namespace {

const QString kLowerAscentAttribute = QStringLiteral("lam");
const QString kLowerExclusionAttribute = QStringLiteral("lem");
const QString kUseExclusionAttribute = QStringLiteral("dlem");

// A fit whose sum of squares lies this much above the log-odds start's
// has stopped short; the small absolute part keeps an exact fit (both
// sums 0) from counting as failed through rounding.
constexpr double kStoppedShortFactor = 1.001;
constexpr double kStoppedShortFloor = 1e-9;

}  // namespace

MxOgiveFitCheck CheckOgiveFit(const MxTrendInstance& instance)
{
    MxOgiveFitCheck check;
    const std::vector<double> p = instance.GetParameters().Values();
    for (double v : p)
        if (!std::isfinite(v))
            check.NotFinite = true;
    if (p.empty())
        check.NotFinite = true;
    if (check.NotFinite)
        return check;
    check.NotRising = !(p[0] > 0);

    std::vector<double> reference;
    if (instance.LogOddsStart(reference)) {
        // The points' own scale: sum of N^w y^2.
        auto& points = const_cast<MxTrendInstance&>(instance);
        const std::vector<double>& ys = points.GetYValues().Values();
        const std::vector<double>& ns = points.GetNValues().Values();
        double scale = 0;
        for (size_t i = 0; i < ys.size() && i < ns.size(); ++i)
            scale += std::pow(ns[i], instance.GetWeightPower()) * ys[i] * ys[i];
        const double ssq = instance.SumOfSquaresAt(p);
        const double referenceSSQ = instance.SumOfSquaresAt(reference);
        check.StoppedShort = !(ssq <= kStoppedShortFactor * referenceSSQ + kStoppedShortFloor * scale);
    }
    return check;
}

int OgiveFilterEdge(const std::vector<double>& y, double lowerAscent)
{
    const int count = static_cast<int>(y.size());
    if (count < 3)
        return 0;
    for (int i = 1; i <= count - 2; ++i) {
        if (y[i] >= lowerAscent && y[i + 1] > y[i])
            return i - 1;
    }
    return 0;
}

void MxMaturityTrend::Initialize(const XmlElement* node)
{
    if (!node) {
        m_lowerAscentMature = kNewLowerLimit;
        m_lowerExclusionMature = kNewLowerLimit;
        m_useExclusion = true;
    }
    MxDefaultTrend::Initialize(node);
}

void MxMaturityTrend::Open(const XmlElement& node)
{
    m_lowerAscentMature = XmlReadFloatDef(node, kLowerAscentAttribute, kNewLowerLimit);
    m_lowerExclusionMature = XmlReadFloatDef(node, kLowerExclusionAttribute, kNewLowerLimit);
    m_useExclusion = XmlReadBoolDef(node, kUseExclusionAttribute, true);
    MxDefaultTrend::Open(node);
}

void MxMaturityTrend::Save(XmlElement& node)
{
    node.setAttribute(kLowerAscentAttribute, GeneralFloatText(m_lowerAscentMature));
    node.setAttribute(kLowerExclusionAttribute, GeneralFloatText(m_lowerExclusionMature));
    node.setBoolAttribute(kUseExclusionAttribute, m_useExclusion);
    MxDefaultTrend::Save(node);
}

void MxMaturityTrend::UpdateDefaultFilter()
{
    MxDefaultTrend::UpdateDefaultFilter();
    if (!GetUseTrendFilter() || !GetDefaultTrendFilter())
        return;
    auto* meta = dynamic_cast<AMxMetaSeries*>(GetMetaSeries());
    if (!meta)
        return;
    IMxAxisScale* x = SeriesXAxis(meta);
    IMxAxisScale* y = meta->GetAxis();
    const QList<AMxSeries*> list = meta->GetSeriesList();
    auto* series = list.isEmpty() ? nullptr : dynamic_cast<MxSeries*>(list.first());
    if (!x || !y || !series)
        return;

    std::vector<double> values;
    for (int i = 0; i < series->GetCount(); ++i)
        values.push_back(series->GetValue(i, SeriesValue::Plotted, meta, true));
    const int edge = OgiveFilterEdge(values, m_lowerAscentMature);
    // Where category Index stands on the X axis: its centre on a length
    // axis, its position on a category axis.
    IMxCategorySeries* categories = x->GetCategorySeries();
    auto positionOf = [&](int index) {
        if (!x->IsContinuous())
            return static_cast<double>(index);
        return categories ? categories->GetValue(index, SeriesValue::Plotted) : std::nan("");
    };
    const double edgeX = positionOf(edge);

    // The two regions are made once and refilled at every update, so that
    // refreshes do not pile up regions on the meta-series.
    auto add = [&](int index, double xFrom, double xTo, double yFrom, double yTo) {
        QPointer<MxSeriesRegion>& region = m_defaultRegions[static_cast<size_t>(index)];
        if (!region)
            region = meta->AdoptRegion(MxSeriesRegion::Create(meta));
        region->SetSelectInside(true);
        region->SetXFrom(xFrom);
        region->SetXTo(xTo);
        region->SetYFrom(yFrom);
        region->SetYTo(yTo);
        GetFilterRegions().append(region);
    };
    // The early points above the exclusion limit, then the zeros after the
    // edge: gaps once the ascent has begun.  The edge's own class, the last
    // before the ascent, stays even at 0 % mature: it is the most telling
    // immature class (without it L50 came out 0.4 cm short of the binomial
    // fit's on a sample of known logistic maturity).
    add(0, x->GetMin(), edgeX, m_lowerExclusionMature, y->GetMax());
    if (edge + 1 < static_cast<int>(values.size()))
        add(1, positionOf(edge + 1), x->GetMax(), 0, 0);
}

void MxMaturityTrend::AfterCalculateFit(MxTrendInstance& instance)
{
    if (GetFunctionType() != kTrendLogistic || !instance.HasEnoughPoints())
        return;
    if (!CheckOgiveFit(instance).Failed())
        return;
    std::vector<double> start;
    if (instance.LogOddsStart(start)) {
        RefitFrom(instance, start);
        if (!CheckOgiveFit(instance).Failed())
            return;
    }
    instance.SetNotAvailable(QString());
}

void MxMaturityTrend::RefitFrom(MxTrendInstance& instance, const std::vector<double>& start)
{
    instance.FitFrom(start);
}
