// Trabex's main window: the command line, the gear range and the phases,
// the commands of its menus and tool bar, the refusals of the estimate and
// the configuration file.
#include <functional>
#include <map>
#include <memory>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>

#include <gtest/gtest.h>

#include "core/base/HelpLauncher.h"
#include "core/files/Xml.h"
#include "core/nodes/CommandIds.h"
#include "core/nodes/View.h"
#include "core/ui/ActionBinder.h"
#include "selectivity/TrabexCommandIds.h"
#include "selectivity/ui/TBMainForm.h"
#include "tests/selectivity/WorkFiles.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ScriptedMessageService.h"

using namespace trabex;

namespace {

QByteArray ReadFileBytes(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

void WriteFileBytes(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(data);
}

// A temporary folder as the current folder, where Morvex2 leaves the work
// file; the previous current folder comes back afterwards.
class TrabexMainWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
        WriteFileBytes(m_dir.filePath("d1.tbe"), kD1WorkFile);
        WriteFileBytes(m_dir.filePath("d2.tbe"), kD2WorkFile);
    }
    void TearDown() override
    {
        form.reset();
        QDir::setCurrent(m_previous);
    }

    TfrmTBMainForm& Start(const QStringList& arguments = {})
    {
        form = std::make_unique<TfrmTBMainForm>();
        form->SetTerminateHook([this](int code) { terminated << code; });
        form->ProcessCommandLine(arguments);
        return *form;
    }
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    MxDataAction& Action(int id) { return *form->ActionManager().FindAction(id); }
    // Chooses a command as its menu entry or button would.
    void Run(int id)
    {
        form->ActionManager().UpdateActionItem(Action(id), &form->DefaultTarget());
        Action(id).trigger();
    }
    bool Enabled(int id)
    {
        form->ActionManager().UpdateActionItem(Action(id), &form->DefaultTarget());
        return Action(id).Enabled();
    }
    QStringList Items(QComboBox* box) const
    {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }

    std::unique_ptr<TfrmTBMainForm> form;
    QList<int> terminated;

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

TEST_F(TrabexMainWindowTest, StartsWithTheWorkFileOfTheCommandLine)
{
    TfrmTBMainForm& w = Start({QStringLiteral("d1.tbe")});
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Gear selectivity [d1.tbe]"));
    EXPECT_EQ(w.GearRangeButton()->text(), QStringLiteral("&Mesh range:"));
    EXPECT_EQ(Items(w.FromGearBox()), (QStringList{"1: 5", "2: 6"}));
    EXPECT_EQ(Items(w.ToGearBox()), (QStringList{"1: 5", "2: 6"}));
    EXPECT_EQ(w.FromGearBox()->currentIndex(), 0);
    EXPECT_EQ(w.ToGearBox()->currentIndex(), 1);
    EXPECT_EQ(w.GetSelPlotApp().FirstGear, 1);
    EXPECT_EQ(w.GetSelPlotApp().LastGear, 2);
    EXPECT_TRUE(w.PhasePanel()->isEnabled());
    EXPECT_EQ(w.CurrentPhase(), TfrmTBMainForm::Phase::GearRange);
    EXPECT_EQ(w.FileText().size(), 21);

    // The phase panel as the form lays it out.
    EXPECT_EQ(w.FromGearBox()->maxVisibleItems(), 16);
    EXPECT_EQ(w.ToGearBox()->toolTip(), QStringLiteral("To gear  size...."));
    EXPECT_EQ(Items(w.ModelBox()),
              (QStringList{"Normal location", "Normal scale", "Log-normal", "Gamma", "Bi-modal"}));
    EXPECT_EQ(w.ModelBox()->currentIndex(), 1);
    EXPECT_EQ(w.GetSelPlotApp().Engine.ModelIndex(), 1);
    EXPECT_EQ(w.ExploreButton()->text(), QStringLiteral("&Explore mean length, SD and skewness"));
    EXPECT_EQ(w.EstimateButton()->text(), QStringLiteral("Estimate selectivity by model:"));
}

TEST_F(TrabexMainWindowTest, CommandLineCases)
{
    // Only the name counts, looked up in the current folder; the arguments
    // are one name joined by single blanks.
    WriteFileBytes(Path("my file.tbe"), kD2WorkFile);
    struct Case
    {
        QStringList arguments;
        QString opened;
    };
    const Case cases[] = {
        {{"C:\\data\\d1.tbe"}, "d1.tbe"},
        {{"/elsewhere/d1.tbe"}, "d1.tbe"},
        {{"my", "file.tbe"}, "my file.tbe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join('|').toStdString());
        TfrmTBMainForm& w = Start(c.arguments);
        EXPECT_EQ(w.FileName(), c.opened);
        EXPECT_TRUE(w.PhasePanel()->isEnabled());
    }

    Messages().expect(MsgAnswer::Ok);
    TfrmTBMainForm& missing = Start({QStringLiteral("none.tbe")});
    ASSERT_EQ(Messages().asked().size(), 1);
    EXPECT_EQ(Messages().asked()[0].text, QStringLiteral("none.tbe' is not a valid MX Selelectivity file"));
    EXPECT_EQ(Messages().asked()[0].buttons, MsgButtons::Ok);
    EXPECT_TRUE(missing.FileName().isEmpty());
    EXPECT_FALSE(missing.PhasePanel()->isEnabled());
    EXPECT_EQ(missing.windowTitle(), QStringLiteral("Gear selectivity"));

    // One gear: the file does not count as open.
    Messages().clearAsked();
    WriteFileBytes(Path("one.tbe"), OneGearWorkFile());
    Messages().expect(MsgAnswer::Ok);
    TfrmTBMainForm& one = Start({QStringLiteral("one.tbe")});
    EXPECT_EQ(Messages().askedTexts(),
              QStringList{"The number of mesh is 1. Running selectivity module is not possible."});
    EXPECT_TRUE(one.FileName().isEmpty());
    EXPECT_FALSE(one.PhasePanel()->isEnabled());
}

// The refusals of the estimate: each ends the refresh with its warning
// before anything runs.
TEST_F(TrabexMainWindowTest, EstimateRefusesRangesItCannotFit)
{
    struct Case
    {
        const char* name;
        QByteArray file;
        QString warning;
    };
    QByteArray labelled = kD1WorkFile;
    labelled.replace("\r\n5\r\n6\r\n", "\r\nG5\r\nG6\r\n");
    QByteArray empty = kD1WorkFile.left(kD1WorkFile.indexOf("15\t"));
    const Case cases[] = {
        {"labels that are no sizes", labelled,
         "Gear size 'G5' is not a positive number. Running selectivity module is not possible."},
        {"no catch rows", empty,
         "There are no catches in the selected range. Running selectivity module is not possible."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(Path("refused.tbe"), c.file);
        TfrmTBMainForm& w = Start({QStringLiteral("refused.tbe")});
        ASSERT_EQ(w.FileName(), QStringLiteral("refused.tbe"));
        Messages().clearAsked();
        Messages().expect(MsgAnswer::Ok);
        w.EstimateButton()->click();
        EXPECT_EQ(Messages().askedTexts(), QStringList{c.warning});
        EXPECT_EQ(w.GetSelPlotApp().RunStatus, MxSelPlotApp::kNoRun);
        EXPECT_EQ(w.GetCurrentView() ? w.GetCurrentView()->Window() : nullptr, nullptr);
    }
    // Labels that are no sizes keep their catches all the same.
    WriteFileBytes(Path("refused.tbe"), labelled);
    Start({QStringLiteral("refused.tbe")});
    EXPECT_EQ(form->GetSelPlotApp().Catches.GetValue(4, 2), 22);
}

TEST_F(TrabexMainWindowTest, GearBoxesKeepTheRangeInOrder)
{
    TfrmTBMainForm& w = Start({QStringLiteral("d2.tbe")});
    MxSelPlotApp& data = w.GetSelPlotApp();
    ASSERT_EQ(w.ToGearBox()->currentIndex(), 2);

    w.ToGearBox()->setCurrentIndex(1);  // to gear 2
    EXPECT_EQ(w.FromGearBox()->currentIndex(), 0);
    EXPECT_EQ(data.LastGear, 2);
    w.FromGearBox()->setCurrentIndex(2);  // from gear 3 pulls the to-gear along
    EXPECT_EQ(w.ToGearBox()->currentIndex(), 2);
    EXPECT_EQ(data.FirstGear, 3);
    EXPECT_EQ(data.LastGear, 3);
    w.ToGearBox()->setCurrentIndex(0);  // to gear 1 pulls the from-gear back
    EXPECT_EQ(w.FromGearBox()->currentIndex(), 0);
    EXPECT_EQ(data.FirstGear, 1);
    EXPECT_EQ(data.LastGear, 1);

    // One gear in the estimate phase: the warning, no run.
    Messages().expect(MsgAnswer::Ok);
    w.EstimateButton()->click();
    EXPECT_EQ(Messages().askedTexts(),
              QStringList{"At least 2 Mesh sizes are required to run selectivity."});
    EXPECT_EQ(data.RunStatus, MxSelPlotApp::kNoRun);

    // The model box sets the engine's model.
    Messages().expect(MsgAnswer::Ok);
    w.ModelBox()->setCurrentIndex(4);
    EXPECT_EQ(data.Engine.ModelIndex(), 4);
}

TEST_F(TrabexMainWindowTest, AFileNotReadToTheEndLeavesNoFileOpen)
{
    TfrmTBMainForm& w = Start({QStringLiteral("d1.tbe")});
    ASSERT_TRUE(w.PhasePanel()->isEnabled());

    // Line 3 is no "SEL": nothing of this file nor of D1 is kept.
    QByteArray notSel = kD1WorkFile;
    notSel.replace("SEL", "XYZ");
    WriteFileBytes(Path("xyz.tbe"), notSel);
    Messages().expect(MsgAnswer::Ok);
    w.OpenFile(QStringLiteral("xyz.tbe"));
    EXPECT_EQ(Messages().askedTexts(),
              QStringList{"The number of mesh is 0. Running selectivity module is not possible."});
    EXPECT_EQ(w.GetSelPlotApp().GearCount, 0);
    EXPECT_TRUE(w.FromGearBox()->count() == 0);
    EXPECT_FALSE(w.PhasePanel()->isEnabled());
    EXPECT_TRUE(w.FileName().isEmpty());

    // A read error: its message, and the window as with no file.
    w.OpenFile(QStringLiteral("d1.tbe"));
    QByteArray badWidth = kD1WorkFile;
    badWidth.replace("set\r\n2\r\n2\r\n", "set\r\n2\r\nwide\r\n");
    WriteFileBytes(Path("bad.tbe"), badWidth);
    Messages().clearAsked();
    Messages().expect(MsgAnswer::Ok);
    w.ProcessCommandLine({QStringLiteral("bad.tbe")});
    ASSERT_EQ(Messages().asked().size(), 1);
    EXPECT_EQ(Messages().asked()[0].kind, MsgKind::Error);
    EXPECT_TRUE(w.FileName().isEmpty());
    EXPECT_FALSE(w.PhasePanel()->isEnabled());
    EXPECT_EQ(w.FromGearBox()->count(), 0);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Gear selectivity"));
    EXPECT_EQ(w.ClientPanel()->findChildren<QWidget*>().size(), 0);

    // Catch rows without a class are passed over with one warning.
    QByteArray gaps = kD1WorkFile;
    gaps.replace("17\t10.000\t3.000\r\n", "17\t10.000\t3.000\r\n\r\nx\t1\t2\r\n");
    WriteFileBytes(Path("gaps.tbe"), gaps + "\r\n");
    Messages().clearAsked();
    Messages().expect(MsgAnswer::Ok);
    w.OpenFile(QStringLiteral("gaps.tbe"));
    EXPECT_EQ(Messages().askedTexts(), QStringList{"1 catch rows without a length class were not read."});
    EXPECT_EQ(w.GetSelPlotApp().GetLengthClassCount(), 7);
    EXPECT_EQ(w.GetSelPlotApp().Catches.GetValue(3, 1), 25);
}

TEST_F(TrabexMainWindowTest, SaveFileAsWritesTheKeptLines)
{
    TfrmTBMainForm& w = Start({QStringLiteral("d1.tbe")});
    Messages().expectSaveFile(Path("copy.tbe"));
    Run(CommandId::FileSaveAs);
    EXPECT_EQ(ReadFileBytes(Path("copy.tbe")), kD1WorkFile);  // byte for byte
    EXPECT_EQ(w.FileName(), Path("copy.tbe"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Gear selectivity [") + Path("copy.tbe") + "]");
    ASSERT_EQ(Messages().prompts().size(), 1);
    EXPECT_EQ(Messages().prompts()[0].title, QStringLiteral("Save file as"));
    EXPECT_EQ(Messages().prompts()[0].defaultExt, QStringLiteral("tbe"));

    // A disk that cannot take the file: the reason, the old file as it was.
    WriteFileBytes(Path("old.tbe"), "old");
    Messages().expectSaveFile(Path("old.tbe"));
    Messages().expect(MsgAnswer::Yes);  // replace the existing file
    Messages().expect(MsgAnswer::Ok);
    {
        ScopedFileSizeLimit full(100);
        Run(CommandId::FileSaveAs);
    }
    EXPECT_EQ(ReadFileBytes(Path("old.tbe")), QByteArray("old"));
    EXPECT_EQ(Messages().asked().last().kind, MsgKind::Error);
    EXPECT_EQ(w.FileName(), Path("copy.tbe"));
}

TEST_F(TrabexMainWindowTest, ExitHelpAboutAndTheFileView)
{
    Start({QStringLiteral("d1.tbe")});
    Messages().expect(MsgAnswer::No);
    Run(CommandId::FileExit);
    EXPECT_TRUE(terminated.isEmpty());
    Messages().expect(MsgAnswer::Yes);
    Run(CommandId::FileExit);
    EXPECT_EQ(terminated, QList<int>{0});
    EXPECT_EQ(Messages().asked().last().text, QStringLiteral("Are you sure you want to exit?"));
    EXPECT_EQ(Messages().asked().last().buttons, MsgButtons::YesNo);

    QList<int> contexts;
    SetHelpLauncher([&](const QString&, int context) { contexts << context; });
    Run(CommandId::HelpTopics);
    SetHelpLauncher({});
    EXPECT_EQ(contexts, QList<int>{11000});

    Messages().expectDialog(0);
    Run(CommandId::HelpAbout);
    EXPECT_EQ(Messages().dialogsRun(), QStringList{"frmAbout"});

    // "View file": the work file goes to the desktop's program for it.
    QStringList opened;
    bool accepts = true;
    SetDesktopHandler([&](const QString& path) {
        opened << path;
        return accepts;
    });
    Run(TrabexCommandId::ViewFile);
    EXPECT_EQ(opened, QStringList{Path("d1.tbe")});
    accepts = false;
    Messages().expect(MsgAnswer::Ok);
    Run(TrabexCommandId::ViewFile);
    SetDesktopHandler({});
    EXPECT_EQ(Messages().asked().last().kind, MsgKind::Error);
}

// Trabex's command ids against its set-up: each row names the action with
// that Id, and every action of the set-up not shared with Morvex2 has its
// row.
TEST(TrabexCommandIds, MatchTheSetup)
{
    TActionManager setup(nullptr, nullptr, nullptr);
    setup.LoadSetup(QStringLiteral("TrabexResSetup"));
    std::map<QString, int> idOfAction;
    for (const auto& action : setup.Actions())
        idOfAction.emplace(action->Name(), action->Id());
    EXPECT_EQ(idOfAction.size(), std::size(kTrabexCommandIds));
    for (const TrabexCommandIdEntry& row : kTrabexCommandIds) {
        SCOPED_TRACE(row.constant);
        const auto action = idOfAction.find(QString::fromLatin1(row.setupName));
        ASSERT_NE(action, idOfAction.end());
        EXPECT_EQ(action->second, row.id);
    }
    ASSERT_EQ(setup.Bars().size(), 2u);
    EXPECT_EQ(setup.Bars()[0].Id, CommandBarId::MenuBar);
    EXPECT_EQ(setup.Bars()[1].Id, CommandBarId::StandardToolbar);
}

}  // namespace
