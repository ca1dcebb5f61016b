#pragma once

// The diagram of the maturity ogive: its legend lists the lengths at
// maturity of every shown series (L25, L50, L75 as the linked chart's
// flags ask), its first subtitle names the lowest mature stage.

#include "analyses/ChartCollections.h"

class MxMaturityDiagram : public MxAnalysisDiagram
{
    Q_OBJECT
public:
    static constexpr const char* kXmlTag = "MatDgr";
    // The caption a run gives the diagram.
    static constexpr const char* kCaption = "Maturity ogive diagram";

    // A new temporary diagram in Owner (the analysis' diagram collection),
    // or one read from Element (kept).
    static MxMaturityDiagram* Make(MxDiagramTargetManager* owner);
    static MxMaturityDiagram* Read(MxDiagramTargetManager* owner, const XmlElement& element);

    using MxAnalysisDiagram::MxAnalysisDiagram;

    // "% Mature calculated from stage " and the lowest mature stage.
    QString GetDefaultSubtitle1() const override;
    // One line per shown series and percentage of the linked ogive:
    // "Females: L50% = 20.11", "min - max" over several fits, "not
    // available (logistic fit failed)" when there is no length.
    QStringList GetDefaultLegendLines() const override;
    // The lengths at maturity read as one block under the chart.
    bool KeepsLegendInOneColumn() const override { return true; }

protected:
    void Create(const TNodeParams& params) override;
};
