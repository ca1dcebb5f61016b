#include "selectivity/TbDiagrams.h"

#include "charts/DiagramTargetView.h"
#include "charts/IPagedView.h"
#include "core/nodes/View.h"

const std::array<QString, TbDiagrams::kConfigurationObjectCount>& TbDiagrams::ConfigurationNames()
{
    // The capital I of the two corrected-catch diagrams is the file's.
    static const std::array<QString, kConfigurationObjectCount> names = {
        QStringLiteral("LFQChart"),           QStringLiteral("LFQDiagram"),
        QStringLiteral("ExploreMeanChart"),   QStringLiteral("ExploreSDChart"),
        QStringLiteral("ExploreSkewnessChart"), QStringLiteral("ExploreDiagram"),
        QStringLiteral("CatchProbChart"),     QStringLiteral("CatchProbDiagram"),
        QStringLiteral("LFQFittedChart"),     QStringLiteral("LFQFittedDiagram"),
        QStringLiteral("LFQResidualChart"),   QStringLiteral("LFQResidualDiagram"),
        QStringLiteral("ResultMeanChart"),    QStringLiteral("ResultSDChart"),
        QStringLiteral("ResultMeanSDDiagram"), QStringLiteral("CorrectedAllChart"),
        QStringLiteral("CorrectedAllDIagram"), QStringLiteral("CorrectedRangeChart"),
        QStringLiteral("CorrectedRangeDIagram"),
    };
    return names;
}

TbDiagrams::TbDiagrams(ITbMainWindow* window) : m_window(window)
{
}

AVisibleNodeComponentImpl* TbDiagrams::ConfigurationObject(int index) const
{
    if (index < 0 || index >= kConfigurationObjectCount)
        return nullptr;
    return m_objects[std::size_t(index)].data();
}

void TbDiagrams::SetConfigurationObject(int index, AVisibleNodeComponentImpl* object)
{
    if (index >= 0 && index < kConfigurationObjectCount)
        m_objects[std::size_t(index)] = object;
}

void TbDiagrams::Save(XmlElement& node)
{
    for (int i = 0; i < kConfigurationObjectCount; ++i) {
        if (AVisibleNodeComponentImpl* object = ConfigurationObject(i))
            SaveChildToXml(node, *object, ConfigurationNames()[std::size_t(i)]);
    }
}

void TbDiagrams::Open(const XmlElement& node)
{
    for (int i = 0; i < kConfigurationObjectCount; ++i) {
        if (AVisibleNodeComponentImpl* object = ConfigurationObject(i))
            LoadChildFromXml(node, *object, ConfigurationNames()[std::size_t(i)]);
    }
}

IMxDiagramTargetView* TbDiagrams::GetDiagramTargetView() const
{
    TView* view = m_window ? m_window->GetCurrentView() : nullptr;
    if (!view)
        return nullptr;
    if (auto* target = dynamic_cast<IMxDiagramTargetView*>(view))
        return target;
    if (auto* paged = dynamic_cast<IPagedView*>(view))
        return dynamic_cast<IMxDiagramTargetView*>(paged->GetActiveView());
    return nullptr;
}

void TbDiagrams::CreateObjects()
{
}

QList<AVisibleNodeComponentImpl*> TbDiagrams::ResultDiagrams() const
{
    QList<AVisibleNodeComponentImpl*> diagrams;
    for (int index : {7, 9, 11, 14, 16, 18}) {
        if (AVisibleNodeComponentImpl* diagram = ConfigurationObject(index))
            diagrams << diagram;
    }
    return diagrams;
}

AMxTrend* TbDiagrams::ExploreTrend() const
{
    return nullptr;
}

void TbDiagrams::BeginRefresh()
{
}

QList<AVisibleNodeComponentImpl*> TbDiagrams::RefreshExplore()
{
    return {};
}

void TbDiagrams::RefreshSelectionCurve()
{
}

void TbDiagrams::RefreshResults()
{
}
