// Trabex's main window: the command line, the gear range and the phases,
// the commands of its menus and tool bar, the refusals of the estimate and
// the configuration file.
#include <functional>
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
#include "core/ui/ActionBinder.h"
#include "selectivity/TrabexCommandIds.h"
#include "selectivity/ui/TBMainForm.h"
#include "tests/selectivity/WorkFiles.h"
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
    void UpdateAll() { form->ActionManager().UpdateActions(); }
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

}  // namespace
