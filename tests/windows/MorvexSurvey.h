#pragma once

// Morvex2's main window over a saved project with a small survey in its
// Data table and one analysis of every kind the insert list offers, each
// run once (so that its charts exist): what a user has open when he looks
// at the pages and dialogs.

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSet>

#include <QTabWidget>

#include "analyses/AnalysisManager.h"
#include "analyses/ChartCollections.h"
#include "analyses/MaturityChart.h"
#include "charts/diagrams/IPagedView.h"
#include "analyses/ui/AnalysisInstall.h"
#include "core/nodes/CommandIds.h"
#include "core/ui/KIVTreeView.h"
#include "tests/project/TableWindowSupport.h"
#include "tests/windows/HiddenInputs.h"

struct AnalysesInstalled
{
    AnalysesInstalled() { InstallAnalyses(); }
    ~AnalysesInstalled()
    {
        UninstallAnalysisManager();
        MxCatchAnalysis::SetViewFactory({});
    }
};

class MorvexSurvey : public AnalysesInstalled, public TableWindowTest
{
protected:
    MorvexSurvey()
    {
        AMxProjectProperties* properties = Properties();
        properties->SetFirstGonadalStage(1);
        properties->SetGonadalStages(4);
        AppendRecords(*Table(QStringLiteral("Species")), {"Species Id", "Latin name"},
                      {{"5", "Alpha alpha"}, {"7", "Beta beta"}, {"9", "Gamma gamma"}});
        AppendRecords(*Table(QStringLiteral("Gear")), {"Gear Id", "Mesh Id", "Gear name", "Mesh label"},
                      {{"N", "50", "Gillnet", "50 mm"}, {"N", "60", "Gillnet", "60 mm"}});
        QList<QStringList> rows;
        for (int i = 0; i < 36; ++i) {
            const int sample = i / 6;
            rows.append({QStringLiteral("0%1/%2/2007").arg(1 + sample % 3).arg(10 + sample),
                         QString::number(1 + sample % 3), QStringLiteral("N"),
                         sample % 2 == 0 ? QStringLiteral("50") : QStringLiteral("60"), QStringLiteral("100"),
                         QStringLiteral("12"), QStringLiteral("0"), QString::number(i % 3 == 0 ? 5 : i % 3 == 1 ? 7 : 9),
                         QString::number(1 + i % 4), QString::number(14 + i % 11),
                         QString::number(30 + 3 * (i % 11)), i % 2 == 0 ? QStringLiteral("F") : QStringLiteral("M"),
                         QString::number(1 + i % 4), QStringLiteral("0"), QStringLiteral("0")});
        }
        AppendRecords(*Table(QStringLiteral("Data")),
                      {"Date", "Station", "Gear", "Mesh", "Relative effort", "Duration", "Setting type",
                       "Species", "Number", "Length", "Weight", "Sex", "Gonadal stage", "Stratum", "Rank"},
                      rows);
    }

    // A laptop's screen: where dialogs open and how large they may grow.
    ScopedScreen laptop{QSize(1366, 768)};

    MxAnalysisManager* Manager() const
    {
        return dynamic_cast<MxAnalysisManager*>(Project()->GetAnalysisManager());
    }

    // Inserts every kind of the "Insert analysis" list and runs each in its
    // window.
    void InsertAndRunEveryKind()
    {
        MxDataAction& insert = *form.ActionManager().FindAction(CommandId::AnalysisList);
        bool handled = false;
        bool toChildren = true;
        Manager()->Update(insert, handled, toChildren);
        const int count = static_cast<int>(insert.DynamicItems().size());
        // On this small survey the ogive's logistic fit for the males fails
        // and the ogive's first showing after the run warns so: each ogive
        // is shown once after its run, warnings are answered, an error box
        // still fails the test.
        Messages().setLenient(true);
        const int askedBefore = static_cast<int>(Messages().asked().size());
        for (int i = 0; i < count; ++i) {
            Manager()->Update(insert, handled, toChildren);
            if (insert.DynamicItems()[static_cast<size_t>(i)].Caption == QLatin1String("-"))
                continue;
            insert.SetDynamicIndex(i);
            handled = false;
            Manager()->Execute(insert, handled, toChildren);
            QApplication::processEvents();
            if (QMdiSubWindow* window = form.MdiArea()->currentSubWindow())
                window->showMaximized();
            QApplication::processEvents();
            form.ExecuteCommand(CommandId::RunAnalysis);
            QApplication::processEvents();
            ShowEveryOgive();
        }
        Messages().setLenient(false);
        const QList<AskedQuestion>& asked = Messages().asked();
        for (int i = askedBefore; i < asked.size(); ++i)
            EXPECT_EQ(asked[i].kind, MsgKind::Warning) << asked[i].text.toStdString();
    }

    // The tab of every maturity ogive shown, then the tab shown before.
    void ShowEveryOgive()
    {
        for (int i = 0; i < Manager()->GetCount(); ++i) {
            auto* analysis = dynamic_cast<MxCatchAnalysis*>(Manager()->GetItem(i));
            IPagedView* paged = AnalysisPagedView(analysis);
            if (!paged || !paged->GetPageControl())
                continue;
            const int shown = paged->GetPageControl()->currentIndex();
            MxChartManager* charts = analysis->GetChartManager();
            for (int c = 0; charts && c < charts->GetCount(); ++c)
                if (auto* ogive = dynamic_cast<MxMaturityChart*>(charts->GetItem(c))) {
                    paged->SelectView(ogive->GetView());
                    QApplication::processEvents();
                }
            paged->GetPageControl()->setCurrentIndex(shown);
            QApplication::processEvents();
        }
    }

    // The nodes every tree shows: the project's and the chart panes'.
    static QList<AVisibleNodeComponentImpl*> NodesInTrees()
    {
        QList<AVisibleNodeComponentImpl*> nodes;
        QSet<AVisibleNodeComponentImpl*> seen;
        std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
            auto* node = dynamic_cast<AVisibleNodeComponentImpl*>(KIVTreeView::ItemNode(item));
            if (node && !seen.contains(node)) {
                seen.insert(node);
                nodes << node;
            }
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i));
        };
        for (QWidget* top : QApplication::topLevelWidgets()) {
            for (KIVTreeView* tree : top->findChildren<KIVTreeView*>()) {
                for (int i = 0; i < tree->topLevelItemCount(); ++i)
                    walk(tree->topLevelItem(i));
            }
        }
        return nodes;
    }
};
