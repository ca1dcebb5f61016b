/*
 * Carries the project session's requests to the main window and its MDI children, and registers
 * the pages and views of the project's objects. InstallProjectSession builds a shell over the
 * form, wraps it in a session and hands that session to the form. The shell keeps only a reference
 * to the form, so the form has to outlive it.
 */
#include "project/ui/MorvexShell.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>

#include "charts/ui/ChartPages.h"
#include "charts/ui/DiagramTargetView.h"
#include "charts/ui/GraphLayoutFrame.h"
#include "core/files/RecentFiles.h"
#include "core/nodes/NodeWidgets.h"
#include "core/nodes/View.h"
#include "core/ui/PropertyDialog.h"
#include "project/Project.h"
#include "project/ui/ColumnFrames.h"
#include "project/ui/DatabaseFrames.h"
#include "project/ui/EffortFrame.h"
#include "project/ui/EntryDialogs.h"
#include "project/ui/ImportFrames.h"
#include "project/ui/PeriodsAndEffortSummaryView.h"
#include "project/ui/ProjectFrames.h"
#include "project/ui/TableFrames.h"
#include "project/ui/MorvexForm.h"
#include "project/ui/RecordOperations.h"
#include "project/ui/SaveAsFrame.h"
#include "project/ui/TableView.h"
#include "project/DBTable.h"
#include "queries/ui/ExpressionBuilderFrame.h"
#include "queries/ui/ExpressionPages.h"
#include "queries/ui/QueryConnectionFrame.h"
#include "queries/ui/QueryPropPage.h"
#include "queries/ui/ValidationFrame.h"

QObject* TMorvexShell::ProjectOwner()
{
    return &m_form;
}

bool TMorvexShell::CloseProject()
{
    return m_form.CloseProject();
}

void TMorvexShell::AddRecentFile(const QString& path)
{
    m_form.RecentFileList().AddFile(path);
}

void TMorvexShell::ProjectCreated()
{
    // The cast gives null when there is no tree or another kind of widget took its place; then, as
    // with an empty tree, nothing is expanded.
    if (auto* tree = qobject_cast<QTreeWidget*>(m_form.ProjectTree())) {
        if (QTreeWidgetItem* top = tree->topLevelItem(0))
            top->setExpanded(true);
    }
}

bool TMorvexShell::AskSaveAsOptions(bool& copy)
{
    // The page works on this local, so when ShowProperties returns false the caller's copy keeps
    // its value.
    TSaveAsOptions options;
    options.Copy = copy;
    if (!ShowProperties(&m_form, true, new TfrmSaveAs(nullptr, options),
                        QStringLiteral("Copy or link database (.dbs)"), true, false))
        return false;
    copy = options.Copy;
    return true;
}

void TMorvexShell::SetActiveWindowState(int state)
{
    QMdiSubWindow* sub = m_form.MdiArea()->currentSubWindow();
    if (!sub)
        return;
    // 1 minimises and 2 maximises; any other value, such as 0 or 7, shows the child at its normal
    // size.
    switch (state) {
    case 1: sub->showMinimized(); break;
    case 2: sub->showMaximized(); break;
    default: sub->showNormal(); break;
    }
}

void TMorvexShell::SetGridFont(const QFont& font)
{
    for (QMdiSubWindow* sub : m_form.MdiChildren()) {
        // The sub-window is asked first and its inner widget only if that fails, so one child
        // never gets the font twice. A sub-window without a widget is skipped, since dynamic_cast
        // of null gives null.
        if (auto* aware = dynamic_cast<IFontAware*>(sub))
            aware->SetFont(font);
        else if (auto* inner = dynamic_cast<IFontAware*>(sub->widget()))
            inner->SetFont(font);
    }
}

namespace {

constexpr int kProjectLayoutHelpContext = 4060;

}  // namespace

void InstallProjectPages()
{
    InstallDatabasePages();
    InstallQueryConnectionPage();
    InstallRecordOperations();
    InstallValidationPage();
    InstallQueryPage();
    InstallExpressionLibraryPage();
    // The query page's builder button and the table pages' (columns,
    // effort) open the one expression builder.
    InstallExpressionBuilder();
    MxDBTable::Dialogs().ExpressionBuilder = ShowExpressionBuilder;
    InstallEffortPage();
    InstallColumnPages();
    InstallTablePages();
    InstallProjectSettingsPages();
    InstallTableViews();
    InstallEffortSummaryViews();
    InstallEntryDialogs();
    InstallImportPages();
    InstallChartPages();
    InstallDiagramTargetView();
    // The project's default chart layout, owned by its settings; the
    // project's help tells about it under its own topic.
    RegisterNodeFrame(PageKey::GraphLayout, [](QWidget* parent, AVisibleNodeComponentImpl& node) {
        // The cast is unchecked: this page key may only be used with an MxProject node.
        auto& project = static_cast<MxProject&>(node);
        auto* page = new TfrmGraphLayout(parent, project.GetProperties()->GetGraphLayout(), &project);
        SetFrameHelpContext(page, kProjectLayoutHelpContext);
        return page;
    });
}

TMorvexSession& InstallProjectSession(TMorvexForm& form)
{
    auto session = std::make_unique<TMorvexSession>(std::make_unique<TMorvexShell>(form));
    // Taken before the move, because session is null afterwards. The object itself stays at its
    // address, so the reference holds as long as the form keeps this session.
    TMorvexSession& result = *session;
    form.SetProjectSession(std::move(session));
    return result;
}
