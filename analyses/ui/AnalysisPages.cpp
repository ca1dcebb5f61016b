/*
 * Ties the page keys of an analysis, a report axis and a report variable to factories for their
 * pages. The node arrives as the common base class and is cast statically, without a check, so
 * each key must stay paired with its own node class.
 */
#include "analyses/ui/AnalysisPages.h"

#include "analyses/Analysis.h"
#include "analyses/AxisInfo.h"
#include "analyses/ReportVariable.h"
#include "analyses/ui/AxisFrame.h"
#include "analyses/ui/CatchAnalysisFrame.h"
#include "analyses/ui/VariableFrame.h"
#include "core/nodes/NodeWidgets.h"

void InstallAnalysisPages()
{
    RegisterNodeFrame(PageKey::CatchAnalysis, [](QWidget* parent, AVisibleNodeComponentImpl& node) -> QWidget* {
        return new TfrmCatchAnalysis(parent, static_cast<MxCatchAnalysis&>(node));
    });
    RegisterNodeFrame(PageKey::AnalysisAxis, [](QWidget* parent, AVisibleNodeComponentImpl& node) -> QWidget* {
        return new TfrmAxis(parent, static_cast<MxAxisInfo&>(node));
    });
    RegisterNodeFrame(PageKey::ReportVariable, [](QWidget* parent, AVisibleNodeComponentImpl& node) -> QWidget* {
        return new TfrmVariable(parent, static_cast<MxReportVariable&>(node));
    });
}
