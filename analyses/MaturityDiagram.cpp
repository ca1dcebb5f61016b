/*
 * Sets up the diagram of the maturity ogive and composes its subtitle and legend text. Make and
 * Read both go through MxDiagram::Create; the Create override tells them apart by the node and
 * gives the margin and legend settings only to a diagram without one. The legend is composed at
 * each call and not stored here: GetDefaultLegendLines has the linked chart build its series
 * first, then reads each length through OgiveLengthAtPercent.
 */
#include "analyses/MaturityDiagram.h"

#include <algorithm>
#include <cmath>

#include "analyses/MaturityChart.h"
#include "charts/axes/Series.h"
#include "charts/trends/TrendInstance.h"
#include "core/text/FloatText.h"
#include "core/text/StrUtils.h"

namespace {

// The lengths at maturity stand in the room the bottom margin keeps free
// under the chart, 10 % in from the left: at the top right they would
// cover the chart's series and trend legends and run past the edge.
constexpr double kOgiveDiagramBottomMargin = 0.15;
// The legend starts at 0.85 = 1 - 0.15, the upper edge of the bottom margin, so a change to one
// constant calls for a change to the other.
const QPointF kOgiveDiagramLegendPos(0.1, 0.85);

// The text of a length at maturity: 2 decimals in the locale.
QString OgiveLengthText(double length)
{
    return FloatToDecimalsStr(2, length);
}

QString NotAvailableText(OgiveLengthGap gap)
{
    switch (gap) {
    case OgiveLengthGap::FitFailed: return QStringLiteral("not available (logistic fit failed)");
    case OgiveLengthGap::OutsideData: return QStringLiteral("not available (outside the lengths observed)");
    default: return QStringLiteral("not available (too few points)");
    }
}

// The legend line of one series and percentage.
QString OgiveLegendLine(const QString& caption, const MxTrend& trend, int instances, double percent)
{
    QString line = caption + QStringLiteral(": L") + GeneralFloatText(percent) + QStringLiteral("% = ");
    const MxOgiveLength a = OgiveLengthAtPercent(trend, 0, percent);
    MxOgiveLength b = a;
    // Only the first and the last fit are read; with fewer than two, b stays a copy of a. A gap in
    // either replaces the whole range, and the first fit's reason goes before the last's.
    if (instances >= 2)
        b = OgiveLengthAtPercent(trend, instances - 1, percent);
    if (a.Gap != OgiveLengthGap::None)
        return line + NotAvailableText(a.Gap);
    if (b.Gap != OgiveLengthGap::None)
        return line + NotAvailableText(b.Gap);
    if (instances < 2)
        return line + OgiveLengthText(a.Length);
    // The fits may come in either order: 21.3 and 20.1 read "20.10 - 21.30" where the locale has a
    // decimal point.
    return line + OgiveLengthText(std::min(a.Length, b.Length)) + QStringLiteral(" - ")
           + OgiveLengthText(std::max(a.Length, b.Length));
}

}  // namespace

MxMaturityDiagram* MxMaturityDiagram::Make(MxDiagramTargetManager* owner)
{
    return MxDiagram::Create<MxMaturityDiagram>(owner, nullptr, QString::fromLatin1(kCaption), false,
                                                QString::fromLatin1(kXmlTag));
}

MxMaturityDiagram* MxMaturityDiagram::Read(MxDiagramTargetManager* owner, const XmlElement& element)
{
    return MxDiagram::Create<MxMaturityDiagram>(owner, &element, QString(), true, QString::fromLatin1(kXmlTag));
}

void MxMaturityDiagram::Create(const TNodeParams& params)
{
    MxAnalysisDiagram::Create(params);
    // A diagram read from a node keeps what it was saved with; the settings below would overwrite
    // it.
    if (params.Node)
        return;
    SetUseDefaultSubtitle1(true);
    SetUseDefaultLegend(true);
    SetShowLegend(true);
    SetBottomMargin(kOgiveDiagramBottomMargin);
    SetLegendPos(kOgiveDiagramLegendPos);
}

QString MxMaturityDiagram::GetDefaultSubtitle1() const
{
    MxCatchAnalysis* analysis = Analysis();
    return QStringLiteral("% Mature calculated from stage ")
           + QString::number(analysis ? analysis->GetLowestMatureStage() : 0);
}

QStringList MxMaturityDiagram::GetDefaultLegendLines() const
{
    QStringList lines;
    auto* chart = GetLinkCount() > 0 ? dynamic_cast<MxMaturityChart*>(GetLink(0)) : nullptr;
    AMxChartAxis* y = chart ? chart->GetAxis(ChartAxisIndex::Y) : nullptr;
    if (!y)
        return lines;
    // The lengths are read from the fits, which a run leaves to the first
    // reading.
    chart->EnsureSeries();
    for (AMxMetaSeries* meta : y->GetSeriesList()) {
        if (!meta->GetShowSeries())
            continue;
        MxTrend* trend = meta->GetTrend();
        if (!trend)
            continue;
        const QList<AMxSeries*> list = meta->GetSeriesList();
        auto* series = list.isEmpty() ? nullptr : dynamic_cast<MxSeries*>(list.first());
        // Without a series or a fit the count is 0, and the line is still written, with the reason
        // in place of a length.
        const int instances = series ? static_cast<int>(series->GetTrendInstances().size()) : 0;
        const QString caption = meta->GetCaption();
        // L25 and L75 share one flag, which is tested twice so that the lines run 25, 50, 75.
        if (chart->GetShow2575())
            lines << OgiveLegendLine(caption, *trend, instances, 25);
        if (chart->GetShow50())
            lines << OgiveLegendLine(caption, *trend, instances, 50);
        if (chart->GetShow2575())
            lines << OgiveLegendLine(caption, *trend, instances, 75);
    }
    return lines;
}
