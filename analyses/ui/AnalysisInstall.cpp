/*
 * Registers the kinds, pages and views of analyses through one call, InstallAnalyses, which runs
 * the separate install functions in turn. The page factories here serve several analysis classes,
 * so they cast the node to the interface the page edits at run time. A node without that interface
 * ends in an MxException with a readable message, and no page is made.
 */
#include "analyses/ui/AnalysisInstall.h"

#include "analyses/Analysis.h"
#include "analyses/AnalysisManager.h"
#include "analyses/CPUEAnalysis.h"
#include "analyses/IRIAnalysis.h"
#include "analyses/ISelProbFile.h"
#include "analyses/LengthByGroupAnalysis.h"
#include "analyses/LeWeRelAnalysis.h"
#include "analyses/LengthProb.h"
#include "analyses/MaturityAnalyses.h"
#include "analyses/VBGFPar.h"
#include "analyses/ui/AnalysisChartPages.h"
#include "analyses/ui/AnalysisPages.h"
#include "analyses/ui/GearByLengthMiscFrame.h"
#include "analyses/ui/LengthWeightFrame.h"
#include "analyses/ui/MaturityFrame.h"
#include "analyses/ui/ReportWindow.h"
#include "analyses/ui/VBGFParametersFrame.h"
#include "core/base/Error.h"
#include "core/nodes/NodeWidgets.h"
#include "core/ui/PropertyDialog.h"

void InstallLengthWeightPage()
{
    // The page needs only the ILeWeAnalysis side of the node. The pointer is tested before it is
    // dereferenced, because the page takes a reference.
    RegisterNodeFrame(PageKey::LengthWeight, [](QWidget* parent, AVisibleNodeComponentImpl& node) -> QWidget* {
        auto* analysis = dynamic_cast<ILeWeAnalysis*>(&node);
        if (!analysis)
            throw MxException(QStringLiteral("This analysis has no length-weight settings."));
        return new TfrmLengthWeight(parent, *analysis);
    });
}

void InstallLengthAnalysisPages()
{
    RegisterNodeFrame(PageKey::Selectivity, [](QWidget* parent, AVisibleNodeComponentImpl& node) -> QWidget* {
        // Both pointers view the same node: the page needs it as a catch analysis and as the
        // holder of the file, so one failed cast is enough to refuse.
        auto* analysis = qobject_cast<MxCatchAnalysis*>(&node);
        auto* file = dynamic_cast<ISelProbFile*>(&node);
        if (!analysis || !file)
            throw MxException(QStringLiteral("This analysis has no selectivity file."));
        return new TfrmGearByLengthMisc(parent, *analysis, *file);
    });
    RegisterNodeFrame(PageKey::GrowthParameters,
                      [](QWidget* parent, AVisibleNodeComponentImpl& node) -> QWidget* {
                          auto* analysis = qobject_cast<MxCatchAnalysis*>(&node);
                          auto* owner = dynamic_cast<IGrowthParametersOwner*>(&node);
                          if (!analysis || !owner)
                              throw MxException(QStringLiteral("This analysis has no growth parameters."));
                          // The unit name is worked out once, when the page is made.
                          return new TrfmVBGFParameters(parent, AnalysisLengthUnitName(*analysis),
                                                        owner->GrowthParameters());
                      });
    InstallLengthWeightPage();
}

void InstallAnalyses()
{
    InstallAnalysisManager();
    RegisterCatchCompositionKinds();
    RegisterCatchRateKinds();
    RegisterMaturityKinds();
    RegisterLengthByGroupKinds();
    InstallLengthWeightAnalysis();
    // This brings in the length-weight page too, so InstallLengthWeightPage has no call of its own
    // here.
    InstallLengthAnalysisPages();
    InstallAnalysisPages();
    InstallAnalysisChartPages();
    InstallMaturityPages();
    InstallAnalysisViews();
}
