#pragma once

// Analysis charts in a stand-in for the analysis' chart collection, over
// the survey of AnalysisFixture.h.  Diagrams that link the charts live in
// a second collection and resolve their links in both, as the analysis'
// own diagrams do.
//
// Layout of the analysis: rows Species (12, 45; not ordered), columns
// Mesh (50, 60), pages Station (1, 2); the columns axis holds
// "# Individuals" and "Weight".

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>

#include "analyses/AnalysisChart.h"
#include "analyses/AnalysisChartAxis.h"
#include "charts/diagrams/DiagramNode.h"
#include "charts/drawing/DiagramTargetPlot.h"
#include "tests/analyses/AnalysisFixture.h"
#include "tests/core/NodeTestSupport.h"

// The chart collection as an analysis chart sees it.
class FakeChartCollection : public MxDynamicCollectionImpl, public IMxAnalysisChartCollection
{
public:
    explicit FakeChartCollection(MxCatchAnalysis* analysis) : analysis(analysis) {}

    MxCatchAnalysis* GetCollectionAnalysis() const override { return analysis; }
    QString GetCollectionCaption() const override { return GetCaption(); }
    AMxDynamicCollection* GetChartCollection() const override { return const_cast<FakeChartCollection*>(this); }
    AMxDynamicCollection* GetDiagramCollection() const override { return diagrams; }
    QList<IDiagram*> GetLinkingDiagrams(const IDiagramTarget* target) const override
    {
        QList<IDiagram*> out;
        for (int i = 0; diagrams && i < diagrams->GetCount(); ++i)
            if (auto* diagram = dynamic_cast<MxDiagram*>(diagrams->GetItem(i)); diagram && diagram->HasLinkTo(target))
                out << diagram;
        return out;
    }

    MxCatchAnalysis* analysis;
    AMxDynamicCollection* diagrams = nullptr;
};

// A diagram whose links resolve among the charts and the diagrams.
class LinkingDiagram : public MxDiagram
{
public:
    LinkingDiagram(bool isNew, bool persistent, FakeChartCollection* charts)
        : MxDiagram(isNew, persistent), m_charts(charts)
    {
    }
    int GetIdScopeCount() const override { return 2; }
    AMxDynamicCollection* GetIdScope(int index) const override
    {
        return index == 0 ? static_cast<AMxDynamicCollection*>(m_charts) : m_charts->diagrams;
    }

private:
    FakeChartCollection* m_charts;
};

// The picture a chart or diagram draws into a window of 400 x 250.
inline QImage DrawnPicture(IDiagramTarget& target)
{
    QImage picture(400, 250, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    target.CreatePlot(nullptr)->Draw(painter, QRectF(0, 0, 397, 247), 1.0);
    return picture;
}

// An analysis chart that counts what the tests ask about.
class CountingChart : public MxAnalysisChart
{
public:
    using MxAnalysisChart::MxAnalysisChart;
    void UpdateSeries() override
    {
        ++updates;
        MxAnalysisChart::UpdateSeries();
    }
    void Refresh() override
    {
        ++refreshes;
        MxAnalysisChart::Refresh();
    }
    void PropertiesChanged() override
    {
        ++propertiesChanged;
        MxAnalysisChart::PropertiesChanged();
    }
    int updates = 0;
    int refreshes = 0;
    int propertiesChanged = 0;
};

// What the analysis run asks of its chart collection: here only the
// charts, so that a run collects the keys they need.
class ChartsOfRun : public IMxAnalysisChartCollections
{
public:
    explicit ChartsOfRun(FakeChartCollection* charts) : charts(charts) {}
    int Count(Collection which) const override { return which == Charts ? charts->GetCount() : 0; }
    IDiagramTarget* Item(Collection, int index) const override
    {
        return dynamic_cast<IDiagramTarget*>(charts->GetItem(index));
    }
    void Free(Collection, int) override {}
    IDiagramTarget* CreateDefaultAnalysisChart(int, int, const MxReportVariable*, bool, const QString&) override
    {
        return nullptr;
    }
    IDiagramTarget* CreateDiagram(const QString&) override { return nullptr; }
    void LinkIntoDiagram(IDiagramTarget*, IDiagramTarget*) override {}
    void ShowChartTitle(IDiagramTarget*) override {}
    void InvalidateSeries(IDiagramTarget* chart) override
    {
        if (auto* c = dynamic_cast<MxChart*>(chart))
            c->InvalidateSeries();
    }
    void Open(Collection, const XmlElement&) override {}
    void Save(Collection, XmlElement&) override {}

    FakeChartCollection* charts;
};

class ChartFixture : public SurveyFixture
{
public:
    ChartFixture()
    {
        NewAnalysis();
        analysis->SetMakeDefaultCharts(false);
        analysis->Axis(0)->SetGroupField(Field("Species"));
        analysis->Axis(1)->SetGroupField(Field("Mesh"));
        analysis->Axis(2)->SetGroupField(Field("Station"));
        individuals = analysis->Axis(1)->AddVariable(Key(vkIndividuals, msSum), QStringLiteral("# Individuals"), false);
        weight = analysis->Axis(1)->AddVariable(Key(vkWeight, msSum), QStringLiteral("Weight"), false);
        charts = CreateNode<FakeChartCollection>({.Owner = &nodeOwner, .Caption = "Charts"}, analysis);
        diagrams = CreateNode<TestCollection>({.Owner = &nodeOwner, .Caption = "Diagrams"});
        charts->diagrams = diagrams;
    }
    ~ChartFixture()
    {
        if (analysis)
            analysis->SetChartCollections(nullptr);
        diagrams->Free();
        charts->Free();
        FlushDeferred();
    }

    CountingChart* NewChart(const QString& caption, bool kept)
    {
        return MxChart::Create<CountingChart>(charts, nullptr, caption, kept, QString(), QString(),
                                              static_cast<IMxAnalysisChartCollection*>(charts));
    }
    LinkingDiagram* NewDiagram(const QString& caption, bool kept)
    {
        return MxDiagram::Create<LinkingDiagram>(diagrams, nullptr, caption, kept, QString(), charts);
    }
    // Lets the analysis' run see the charts.
    void ConnectRun()
    {
        run = std::make_unique<ChartsOfRun>(charts);
        analysis->SetChartCollections(run.get());
    }
    static void FlushDeferred() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    FakeNodeOwner nodeOwner;
    FakeChartCollection* charts = nullptr;
    TestCollection* diagrams = nullptr;
    std::unique_ptr<ChartsOfRun> run;
    MxReportVariable* individuals = nullptr;
    MxReportVariable* weight = nullptr;
};
