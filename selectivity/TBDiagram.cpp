#include "selectivity/TBDiagram.h"

#include "selectivity/CatchProbDiagramPlot.h"
#include "selectivity/ISelPlotAppParent.h"
#include "selectivity/SelPlotApp.h"
#include "selectivity/TrabexCommandIds.h"

TBDiagram::TBDiagram(bool isNew, bool persistent, bool subtitle2) : MxDiagram(isNew, persistent), m_subtitle2(subtitle2)
{
}

void TBDiagram::Create(const TNodeParams& params)
{
    if (auto* parent = dynamic_cast<ISelPlotAppParent*>(params.Owner))
        m_app = parent->GetSelPlotApp();
    MxDiagram::Create(params);
}

double TBDiagram::GetTotalCatch() const
{
    return 0;
}

QString TBDiagram::GetDefaultSubtitle1() const
{
    return QString();
}

QString TBDiagram::GetDefaultSubtitle2() const
{
    return QString();
}

LFQDiagram* LFQDiagram::Make(QObject* collection, const XmlElement* element)
{
    return MakeDiagram<LFQDiagram>(collection, element, QStringLiteral("Gear selectivity"));
}

LFQDiagram::LFQDiagram(bool isNew, bool persistent) : TBDiagram(isNew, persistent, true) {}

MxExploreDiagram* MxExploreDiagram::Make(QObject* collection, const XmlElement* element)
{
    return MakeDiagram<MxExploreDiagram>(collection, element, QStringLiteral("Explore"));
}

MxExploreDiagram::MxExploreDiagram(bool isNew, bool persistent) : TBDiagram(isNew, persistent, false) {}

QString MxExploreDiagram::GetCaption() const
{
    return TBDiagram::GetCaption();
}

QString MxExploreDiagram::GetDefaultTitle() const
{
    return QString();
}

CatchCurveDiagram* CatchCurveDiagram::Make(QObject* collection, int gear, const QString& caption)
{
    return MakeDiagram<CatchCurveDiagram>(collection, nullptr, caption, gear);
}

CatchCurveDiagram::CatchCurveDiagram(bool isNew, bool persistent, int gear)
    : TBDiagram(isNew, persistent, false), m_gear(gear)
{
}

QString CatchCurveDiagram::GetDefaultSubtitle2() const
{
    return QString();
}

GNEstimDiagram::GNEstimDiagram(bool isNew, bool persistent, bool subtitle2) : TBDiagram(isNew, persistent, subtitle2)
{
}

void GNEstimDiagram::Create(const TNodeParams& params)
{
    TBDiagram::Create(params);
}

void GNEstimDiagram::UpdateResults() {}

QStringList SelectivityResultLines(const MxSelPlotApp&)
{
    return {};
}

namespace {
CatchProbDiagram::CutLevelDialog& CutLevelDialogHook()
{
    static CatchProbDiagram::CutLevelDialog dialog;
    return dialog;
}
}  // namespace

CatchProbDiagram* CatchProbDiagram::Make(QObject* collection, const XmlElement* element)
{
    return MakeDiagram<CatchProbDiagram>(collection, element, QStringLiteral("Estimated selectivity curves"));
}

CatchProbDiagram::CatchProbDiagram(bool isNew, bool persistent) : GNEstimDiagram(isNew, persistent, false) {}

void CatchProbDiagram::SetCutLevelDialog(CutLevelDialog dialog)
{
    CutLevelDialogHook() = std::move(dialog);
}

void CatchProbDiagram::GetActionIds(QList<int>& ids)
{
    GNEstimDiagram::GetActionIds(ids);
}

void CatchProbDiagram::Update(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    GNEstimDiagram::Update(action, Handled, ToChildren);
}

void CatchProbDiagram::Execute(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    GNEstimDiagram::Execute(action, Handled, ToChildren);
}

std::unique_ptr<MxDiagramTargetPlot> CatchProbDiagram::CreatePlot(QObject*)
{
    return std::make_unique<CatchProbDiagramPlot>(this);
}

LFQFittedDiagram* LFQFittedDiagram::Make(QObject* collection, const XmlElement* element)
{
    return MakeDiagram<LFQFittedDiagram>(collection, element, QStringLiteral("Estimated fitted catch curves"));
}

LFQFittedDiagram::LFQFittedDiagram(bool isNew, bool persistent) : GNEstimDiagram(isNew, persistent, true) {}

LFQResidualDiagram* LFQResidualDiagram::Make(QObject* collection, const XmlElement* element)
{
    return MakeDiagram<LFQResidualDiagram>(collection, element, QStringLiteral("Estimated residuals"));
}

LFQResidualDiagram::LFQResidualDiagram(bool isNew, bool persistent) : GNEstimDiagram(isNew, persistent, true) {}

ResultMeanSDDiagram* ResultMeanSDDiagram::Make(QObject* collection, const XmlElement* element)
{
    return MakeDiagram<ResultMeanSDDiagram>(collection, element, QStringLiteral("Mean and SD"));
}

ResultMeanSDDiagram::ResultMeanSDDiagram(bool isNew, bool persistent) : GNEstimDiagram(isNew, persistent, false) {}

CatchCurveCorrectedDiagram* CatchCurveCorrectedDiagram::Make(QObject* collection, const QString& caption,
                                                             const XmlElement* element)
{
    return MakeDiagram<CatchCurveCorrectedDiagram>(collection, element, caption);
}

CatchCurveCorrectedDiagram::CatchCurveCorrectedDiagram(bool isNew, bool persistent)
    : GNEstimDiagram(isNew, persistent, true)
{
}

QString CatchCurveCorrectedDiagram::GetDefaultSubtitle2() const
{
    return GNEstimDiagram::GetDefaultSubtitle2();
}

void CatchCurveCorrectedDiagram::UpdateResults() {}
