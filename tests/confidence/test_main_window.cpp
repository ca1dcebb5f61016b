// Pavrel's main window, offscreen: loading from the clipboard and files, the
// group list and the estimators of the selected group, captions, status
// panels, the file watch and the commands.
//
// Reference values (R 4.x): Cod x = c(0,0,0,1.5,3.0,2.2,0.4,7.9,0,5.1):
// mean 2.01, sd 2.672265, sd/sqrt(10) 0.845044; limits mean -/+ 2.26f x SE
// = 0.100200 and 3.919800 (t from the program's single-precision table).
// Haddock c(2.5, 3): mean 2.75, sd 0.353553, SE 0.25, t 12.71f: -0.4275 and
// 5.9275.  Pennington (Cod): m 6, mean of logs 0.845391, var 1.094167,
// c = 2.147334, SE 1.044188 (the engine's tests hold these against an
// independent computation); for m = n = 2, Gm(2, t) = cosh(sqrt(t)) makes
// Pennington's estimate the arithmetic mean.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "confidence/Bootstrap.h"
#include "confidence/ui/PavrelDialogs.h"
#include "core/base/HelpLauncher.h"
#include "tests/confidence/PavrelWindowSupport.h"
#include "tests/support/QtPrinting.h"
#include "tests/support/ScriptedMessageService.h"

using namespace pavrel;
using namespace pavrel::test;

namespace {

QStringList RowTexts(QTreeWidget* list, int row)
{
    QStringList texts;
    QTreeWidgetItem* item = list->topLevelItem(row);
    for (int c = 1; c < list->columnCount(); ++c)
        texts << item->text(c);
    return texts;
}

}  // namespace

class PavrelMainWindow : public PavrelWindowTest
{
};

TEST_F(PavrelMainWindow, ClipboardTableListsEveryGroupAndSelectsTheFirst)
{
    TMainForm& f = Start();
    EXPECT_EQ(f.windowTitle(), "Morvex confidence limits [Pasted from clipboard]");
    EXPECT_EQ(f.Groups()->headerItem()->text(0), "Species (Kg/hour)");
    ASSERT_EQ(f.Groups()->topLevelItemCount(), 2);  // no "Total": Haddock has empty cells
    EXPECT_EQ(f.Groups()->topLevelItem(0)->text(0), "Cod");
    EXPECT_EQ(RowTexts(f.Groups(), 0),
              (QStringList{"2.01", "2.67", "0.85", "10", "0.10", "3.92", "0.00", "7.90", ""}));
    EXPECT_EQ(RowTexts(f.Groups(), 1),
              (QStringList{"2.75", "0.35", "0.25", "2", "-0.43", "5.93", "2.50", "3.00", ""}));
    // A group is selected after the load.
    EXPECT_EQ(engine.Settings().SelectedGroup, 1);
    EXPECT_EQ(f.Groups()->currentItem(), f.Groups()->topLevelItem(0));
    EXPECT_EQ(f.StatusPanel(0)->text(), "Cod");
    EXPECT_EQ(f.StatusPanel(1)->text(), "Station: 1 - 10");
    EXPECT_EQ(f.StatusPanel(2)->text(), "Depth: 50.00 - 130.00");
    EXPECT_EQ(f.StatusPanel(2)->width(), 9 * 21);
    EXPECT_EQ(RowTexts(f.GroupInfo(), 0), (QStringList{"2.15", "1.04", "-0.21", "4.51", "6", "0.00"}));
    EXPECT_EQ(RowTexts(f.GroupInfo(), 1), (QStringList{"-", "-", "-", "-", "-", "-"}));
    for (QAction* action : f.RunActions())
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
    EXPECT_FALSE(f.ViewFileAction->isEnabled());

    // Captions built from the row variables and the selected group.
    EXPECT_EQ(f.DepthobservationsAction->text(), "&Depth distribution of Cod...");
    EXPECT_EQ(f.DepthByStationsAction->text(), "Depth distribution of &Station...");
    EXPECT_EQ(f.MenuByStationsEntry()->text(), "Distribution of &Cod by Station...");
    EXPECT_EQ(f.ObservationsByStationsAction->text(), "Distribution of &Observations by Stations...");
    EXPECT_TRUE(f.Popup()->actions().contains(f.ObservationsByStationsAction)
                || f.Popup()->findChildren<QMenu*>().front()->actions().contains(
                    f.ObservationsByStationsAction));
    EXPECT_EQ(f.Popup()->actions().last(), f.GroupPlotAction);
    EXPECT_EQ(f.Popup()->defaultAction(), f.GroupPlotAction);
    EXPECT_EQ(f.RunMenu()->defaultAction(), f.GroupPlotAction);
    f.SelectGroup(1);
    EXPECT_EQ(f.StatusPanel(0)->text(), "Haddock");
    EXPECT_EQ(f.MenuByStationsEntry()->text(), "Distribution of &Haddock by Station...");
    EXPECT_EQ(RowTexts(f.GroupInfo(), 0), (QStringList{"2.75", "0.25", "-0.43", "5.93", "2", "0.00"}));

    // Without a group label the captions name the observations.
    engine.Sample().GroupLabel.clear();
    f.SelectGroup(0);
    EXPECT_EQ(f.DepthobservationsAction->text(), "&Depth distribution of Observations...");
}

TEST_F(PavrelMainWindow, CommandLineTakesOnlyTheExactClipboardSwitch)
{
    Messages().expect(MsgAnswer::Ok);
    TMainForm& f = Start({QStringLiteral("-USECLIPBOARD")});
    EXPECT_EQ(Messages().askedTexts(),
              QStringList{"-USECLIPBOARD' is not a valid MX Pavrel file"});
    EXPECT_EQ(Messages().asked().front().kind, MsgKind::Confirmation);
    EXPECT_EQ(f.Groups()->topLevelItemCount(), 0);
    EXPECT_EQ(f.windowTitle(), "Morvex confidence limits ");
    EXPECT_FALSE(f.GroupPlotAction->isEnabled());

    // An empty clipboard reads nothing.
    Start({QStringLiteral("-useclipboard")}, QString());
    EXPECT_EQ(form->windowTitle(), "Morvex confidence limits ");
}

TEST_F(PavrelMainWindow, TheWatchAsksOncePerChangeAndFollowsPaste)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("table.txt");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(SurveyTableText().toUtf8());
    }
    TMainForm& f = Start({path});
    EXPECT_EQ(f.windowTitle(), "Morvex confidence limits [" + path + "]");
    EXPECT_TRUE(f.ViewFileAction->isEnabled());
    f.ViewFileAction->trigger();
    EXPECT_EQ(opened, QStringList{QFileInfo(path).absoluteFilePath()});

    auto touch = [&](int seconds) {
        QFile file(path);
        file.open(QIODevice::ReadWrite);
        file.setFileTime(QFileInfo(path).lastModified().addSecs(seconds),
                         QFileDevice::FileModificationTime);
    };
    f.CheckFileAgeTimerTimer();  // unchanged: no question
    touch(10);
    Messages().expect(MsgAnswer::Cancel);
    f.CheckFileAgeTimerTimer();
    f.CheckFileAgeTimerTimer();  // the same stamp: not asked again
    EXPECT_EQ(Messages().asked().size(), 1);

    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QString(SurveyTableText()).replace("Cod", "Ling").toUtf8());
    }
    touch(20);
    Messages().expect(MsgAnswer::Ok);
    f.CheckFileAgeTimerTimer();
    EXPECT_EQ(f.Groups()->topLevelItem(0)->text(0), "Ling");

    QFile::remove(path);
    f.CheckFileAgeTimerTimer();  // gone: no question
    EXPECT_EQ(Messages().asked().size(), 2);

    f.PasteAction->trigger();
    EXPECT_EQ(f.windowTitle(), "Morvex confidence limits [Pasted from clipboard]");
    EXPECT_FALSE(f.ViewFileAction->isEnabled());
}

TEST_F(PavrelMainWindow, BootstrapMarkersLimitsAndTablesWithoutGroups)
{
    TMainForm& f = Start();
    engine.Settings().BootRuns = 200;
    BootstrapGroup(engine, 1, true, false);
    f.UpdateEstimatorLists();
    EXPECT_EQ(f.Groups()->topLevelItem(0)->text(9), "AB");
    EXPECT_EQ(f.Groups()->topLevelItem(1)->text(9), "");
    BootstrapGroup(engine, 1, true, true);
    f.UpdateEstimatorLists();
    EXPECT_EQ(f.Groups()->topLevelItem(0)->text(9), "AB/PB");

    // A first row variable called dummy has no limits.
    Start({QStringLiteral("-useclipboard")},
          QString(SurveyTableText()).replace("Station\tDepth", "DUMMY\tDepth"));
    EXPECT_FALSE(form->LimitsAction->isEnabled());
    EXPECT_EQ(form->StatusPanel(1)->text(), "");
    EXPECT_EQ(form->StatusPanel(2)->text(), "");

    // A table without group columns after one with groups: nothing to run.
    QApplication::clipboard()->setText("H\r\nSpecies\tKg\r\nStation\tDepth\r\n1\t50\r\n");
    form->PasteAction->trigger();
    EXPECT_EQ(form->Groups()->topLevelItemCount(), 0);
    for (QAction* action : form->RunActions())
        EXPECT_FALSE(action->isEnabled());
}

TEST_F(PavrelMainWindow, HelpAboutAndExit)
{
    TMainForm& f = Start();
    int context = 0;
    SetHelpLauncher([&](const QString&, int c) { context = c; });
    f.HelpTopicsAction->trigger();
    SetHelpLauncher({});
    EXPECT_EQ(context, 10000);
    EXPECT_EQ(f.HelpTopicsAction->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(f.GroupPlotAction->shortcut(), QKeySequence("Ctrl+M"));

    Messages().expectDialog(QDialog::Accepted);
    f.AboutAction->trigger();
    EXPECT_EQ(Messages().dialogsRun(), QStringList{"frmAbout"});
    EXPECT_EQ(f.AboutForm().windowTitle(), "Morvex confidence intervals");
    EXPECT_TRUE(f.AboutForm().Text().contains(
        "Post-processing of summary tables with sample-aggregated data"));

    f.ExitAction->trigger();
    EXPECT_EQ(exitCode, 0);
}
