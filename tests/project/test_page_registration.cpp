// The property pages of Morvex2's nodes.  This program links project_ui,
// which links every other ui library that draws pages of Morvex2's nodes
// (queries_ui, charts_ui, core_ui), and analyses_ui, whose pages Morvex2
// installs at start-up; the libraries of Trabex and Pavrel have no nodes.

#include <gtest/gtest.h>

#include "analyses/ui/AnalysisChartPages.h"
#include "analyses/ui/AnalysisInstall.h"
#include "analyses/ui/AnalysisPages.h"
#include "analyses/ui/MaturityFrame.h"
#include "core/base/ProcessHooks.h"
#include "core/nodes/NodeWidgets.h"
#include "core/ui/PropertyDialog.h"
#include "project/ui/MorvexShell.h"
#include "tests/project/QueryTestSupport.h"

// What the program installs at start-up registers every page a node can
// list.
TEST(PageRegistration, EveryPageIsRegistered)
{
    ScopedProcessHooks hooks;
    InstallNodeWidgets();
    InstallProjectPages();
    InstallLengthAnalysisPages();
    InstallAnalysisPages();
    InstallAnalysisChartPages();
    InstallMaturityPages();
    for (int i = 0; i < PageKeyCount; ++i) {
        const auto key = static_cast<PageKey>(i);
        const std::string name = PageKeyName(key).toStdString();
        EXPECT_TRUE(IsNodeFrameRegistered(key)) << name << " is registered by no ui library";
    }
}

TEST(PageRegistration, NodesListTheirPagesInTabOrder)
{
    ProjectFixture f;
    f.NewProject();
    MxQueryManager& queries = QueryManagerOf(f);
    MxValidationQuery* selection = MxValidationQuery::Make(&queries, QueryKind::Selection, nullptr);
    MxValidationQuery* validation = MxValidationQuery::Make(&queries, QueryKind::Validation, nullptr);
    MxDBTable* species = f.Table("Species");
    struct Case
    {
        AVisibleNodeComponentImpl* node;
        QStringList captions;
    };
    const Case cases[] = {
        {f.Project(), {"Default chart layout", "Table Layout", "Expressions", "Definitions", "Summary"}},
        {f.Db(), {"General", "Database"}},
        {species, {"General", "Query", "File Information", "Display"}},
        {f.Table("Data"), {"General", "Query", "File Information", "Display", "Effort mode"}},
        {species->ColumnAt(1), {"General", "Column"}},
        {&queries, {"General"}},
        {selection, {"General", "Select"}},
        {validation, {"General", "Select", "Validate"}},
    };
    for (const Case& c : cases) {
        QStringList captions;
        for (int i = 0; i < c.node->GetFrameCount(); ++i)
            captions << c.node->GetFrameCaption(i);
        EXPECT_EQ(captions, c.captions) << c.node->GetCaption().toStdString();
    }
    validation->Free();
    selection->Free();
}
