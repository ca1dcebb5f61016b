// The windows and dialogs of Trabex and Pavrel, and the message boxes all
// three programs show, as a user first sees them: each input and its label
// can be reached and read.

#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/base/LocaleSettings.h"
#include "core/nodes/CommandIds.h"
#include "core/ui/QtMessageService.h"
#include "selectivity/TrabexCommandIds.h"
#include "selectivity/ui/TBMainForm.h"
#include "selectivity/ui/TrabexServices.h"
#include "tests/confidence/PavrelWindowSupport.h"
#include "tests/selectivity/WorkFiles.h"
#include "tests/support/ScriptedMessageService.h"
#include "tests/windows/HiddenInputs.h"
#include "tests/windows/TypedNumbers.h"

namespace {

// Drives the real windows through their phases on a simulated 1366 by 768 screen and gathers every
// complaint in a list that has to be empty at the end of the test. Windows that stay open are
// checked directly after the click or action that changes them. A modal dialog holds up the call
// that opens it, so its handler is handed to Messages() beforehand and does the checking or
// typing, then returns the dialog's result. Because the same form is carried from phase to phase,
// the order of the steps within a test matters.
QString FaultList(const QStringList& faults)
{
    return faults.join(QLatin1Char('\n'));
}

// Gives each test its own temporary directory holding one work file. The form is left for the test
// body to create, so that a test can first set up what must already be in force, such as a locale.
class TrabexWindows : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The current directory belongs to the whole process, so it is remembered here and put
        // back in TearDown; otherwise later tests would start in a deleted directory.
        m_previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
        QFile file(m_dir.filePath(QStringLiteral("d1.tbe")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The QFile closes when SetUp returns, which flushes the content to disk before a test
        // body opens the file by name.
        file.write(kD1WorkFile);
    }
    void TearDown() override
    {
        // The form goes first, while the services, the screen and the work directory still exist.
        // The directory is left afterwards, because Windows does not delete a directory that is a
        // process's current one, and m_dir removes it on destruction.
        form.reset();
        QDir::setCurrent(m_previous);
    }
    // Triggers a menu command by its id, which must be known to the action manager since the
    // result is dereferenced at once. The action is updated against the default target first,
    // because trigger() does nothing on a disabled QAction and the phase may have changed since
    // the last update.
    void Run(int id)
    {
        MxDataAction& action = *form->ActionManager().FindAction(id);
        form->ActionManager().UpdateActionItem(action, &form->DefaultTarget());
        action.trigger();
    }

    // Declared ahead of the form, so it is constructed before it and destroyed after it.
    trabex::TTrabexServices services;
    std::unique_ptr<trabex::TfrmTBMainForm> form;
    ScopedScreen laptop{QSize(1366, 768)};

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

}  // namespace

// The main window in each phase, and every dialog it opens.
TEST_F(TrabexWindows, EveryWindowShowsAllItsInputs)
{
    TProcessHookWatch hooks;
    form = std::make_unique<trabex::TfrmTBMainForm>();
    form->SetTerminateHook([](int) {});
    // The bare file name resolves against the current directory that SetUp switched to.
    form->ProcessCommandLine({QStringLiteral("d1.tbe")});
    QStringList faults;
    faults << CheckShownWindow(*form, QStringLiteral("Trabex (gear range)"), QStringLiteral("trabex_range"));
    form->ExploreButton()->click();
    faults << CheckShownWindow(*form, QStringLiteral("Trabex (explore)"), QStringLiteral("trabex_explore"));
    Messages().expectDialog(CheckDialog(faults, QStringLiteral("Options"), QStringLiteral("trabex_options")));
    Run(TrabexCommandId::Options);
    // The final 1 equals QDialog::Accepted: the parameters have to be accepted for the click below
    // to go on to the estimate phase, which is checked next.
    Messages().expectDialog(
        CheckDialog(faults, QStringLiteral("Parameter estimations"), QStringLiteral("trabex_parameters"), 1));
    form->EstimateButton()->click();
    faults << CheckShownWindow(*form, QStringLiteral("Trabex (estimate)"), QStringLiteral("trabex_estimate"));
    Messages().expectDialog(CheckDialog(faults, QStringLiteral("Set Cut level"), QStringLiteral("trabex_cut_level")));
    Run(TrabexCommandId::SetCutLevel);
    Messages().expectDialog(CheckDialog(faults, QStringLiteral("About"), QStringLiteral("trabex_about")));
    Run(CommandId::HelpAbout);
    EXPECT_TRUE(faults.isEmpty()) << FaultList(faults).toStdString();
}

// Every edit of Trabex typed into key by key on a German desktop: none
// drops a key without a word, and the cut level typed with either decimal
// mark is the cut level used.
TEST_F(TrabexWindows, NumberEditsTakeTheDecimalMarkTyped)
{
    ScopedLocaleSettings german{QStringLiteral("de_DE")};
    form = std::make_unique<trabex::TfrmTBMainForm>();
    form->SetTerminateHook([](int) {});
    form->ProcessCommandLine({QStringLiteral("d1.tbe")});
    form->ExploreButton()->click();
    QStringList faults;
    // Works for the main form and for dialogs alike, as both are QWidgets, and adds its findings
    // to the one list captured by reference.
    const auto sweep = [&](QWidget& window) {
        faults << SilentlyDropped(TypeIntoEveryEdit(window, QStringLiteral("2.5")), QStringLiteral("2.5"));
    };
    sweep(*form);
    Messages().expectDialog([&](QDialog& dialog) {
        sweep(dialog);
        // Rejected, so that the 2.5 typed into the options is not taken over into the later steps.
        return QDialog::Rejected;
    });
    Run(TrabexCommandId::Options);
    Messages().expectDialog(1);
    form->EstimateButton()->click();
    sweep(*form);
    for (const char* typed : {"0.35", "0,35"}) {
        Messages().expectDialog([&](QDialog& dialog) {
            // The sweep leaves its own text behind, so it has to come before the cut level is
            // typed.
            sweep(dialog);
            QLineEdit* edit = dialog.findChild<QLineEdit*>();
            EXPECT_TRUE(TypeInto(*edit, QLatin1String(typed)).isEmpty());
            EXPECT_EQ(edit->text(), "0,35");
            return 1;  // OK
        });
        // Reset in each round: without it the second round would find the 0.35 stored by the first
        // and pass even if "0,35" were ignored.
        form->GetSelPlotApp().CutLevel = 0.1;
        Run(TrabexCommandId::SetCutLevel);
        EXPECT_EQ(form->GetSelPlotApp().CutLevel, 0.35) << typed;
    }
    EXPECT_TRUE(faults.isEmpty()) << FaultList(faults).toStdString();
}

namespace pavrel::test {

class PavrelWindows : public PavrelWindowTest
{
protected:
    ScopedScreen laptop{QSize(1366, 768)};
};

// The main window, the plot window in the group plot and in the views of
// one group, with each of its prompts, and every dialog.
TEST_F(PavrelWindows, EveryWindowShowsAllItsInputs)
{
    TProcessHookWatch hooks;
    TMainForm& f = Start();
    QStringList faults;
    faults << CheckShownWindow(f, QStringLiteral("Pavrel"), QStringLiteral("pavrel_main"));

    TPlotForm& plot = f.PlotForm();
    f.GroupPlotAction->trigger();
    faults << CheckShownWindow(plot, QStringLiteral("Group plot"), QStringLiteral("pavrel_group_plot"));
    // Check boxes are looked up by their full text, including the mnemonic ampersands and, further
    // down, a trailing blank, so a reworded caption must be changed here too.
    plot.Check(QStringLiteral("Sho&w Plot Legend"))->setChecked(true);
    plot.Check(QStringLiteral("&Pennington estimator"))->setChecked(true);
    plot.Check(QStringLiteral("Set c&ut level (Pennington)"))->setChecked(true);
    faults << CheckShownWindow(plot, QStringLiteral("Group plot, common cut"), QStringLiteral("pavrel_common_cut"));

    // Registered before the delta view is requested, since that action asks for the transformation
    // first; accepting it lets the view appear for the next check.
    Messages().expectDialog(CheckDialog(faults, QStringLiteral("Ln transformation"), QStringLiteral("pavrel_log"),
                                        QDialog::Accepted));
    f.DeltaDistributionAction->trigger();
    faults << CheckShownWindow(plot, QStringLiteral("Delta view"), QStringLiteral("pavrel_delta"));
    plot.Check(QStringLiteral("Se&t cut level: ln( X ) "), true)->setChecked(true);
    faults << CheckShownWindow(plot, QStringLiteral("Delta view, cut level"), QStringLiteral("pavrel_delta_cut"));
    f.FrequencyDistributionAction->trigger();
    plot.Check(QStringLiteral("Set X-class &Interval"), true)->setChecked(true);
    faults << CheckShownWindow(plot, QStringLiteral("Frequencies, interval"), QStringLiteral("pavrel_interval"));
    plot.HidePlot();

    Messages().expectDialog(CheckDialog(faults, QStringLiteral("Bootstrap"), QStringLiteral("pavrel_bootstrap")));
    f.BootstrapActionAction->trigger();
    Messages().expectDialog(CheckDialog(faults, QStringLiteral("Limits"), QStringLiteral("pavrel_limits")));
    f.LimitsAction->trigger();
    Messages().expectDialog(CheckDialog(faults, QStringLiteral("Units"), QStringLiteral("pavrel_units")));
    f.UnitsAction->trigger();
    Messages().expectDialog(CheckDialog(faults, QStringLiteral("About"), QStringLiteral("pavrel_about")));
    f.AboutAction->trigger();
    EXPECT_TRUE(faults.isEmpty()) << FaultList(faults).toStdString();
}

// Every edit of Pavrel's windows and dialogs typed into key by key on a
// German desktop: none drops a key without a word (the limits typed so
// are stored as typed: PavrelDialogs).
TEST_F(PavrelWindows, NoEditDropsATypedKeyWithoutAWord)
{
    ScopedLocaleSettings german{QStringLiteral("de_DE")};
    TMainForm& f = Start();
    QStringList faults;
    const auto sweep = [&](QWidget& window) {
        faults << SilentlyDropped(TypeIntoEveryEdit(window, QStringLiteral("2.5")), QStringLiteral("2.5"));
    };
    sweep(f);
    TPlotForm& plot = f.PlotForm();
    f.GroupPlotAction->trigger();
    // Ticked before the sweep, so that the window is typed into with the cut level switched on.
    plot.Check(QStringLiteral("Set c&ut level (Pennington)"))->setChecked(true);
    sweep(plot);
    plot.HidePlot();
    for (QAction* action : {f.BootstrapActionAction, f.LimitsAction, f.UnitsAction}) {
        // Each action opens one dialog and uses up one expectation, hence a new one per round.
        // Rejecting keeps the typed 2.5 out of the dialogs that follow.
        Messages().expectDialog([&](QDialog& dialog) {
            sweep(dialog);
            return QDialog::Rejected;
        });
        action->trigger();
    }
    EXPECT_TRUE(faults.isEmpty()) << FaultList(faults).toStdString();
}

}  // namespace pavrel::test

// A box with a short message shows its title whole, whatever the kind.
TEST(MessageBoxes, ShowTheirTitlesWhole)
{
    struct Case
    {
        MsgKind kind;
        const char* text;
        const char* caption;
    };
    // The texts are kept short so that they cannot widen the box enough to hide a cut title. The
    // last case is the sharpest: a text of 4 characters under a caption of 28.
    const Case cases[] = {
        {MsgKind::Information, "No match found!", ""},
        {MsgKind::Warning, "Stop", ""},
        {MsgKind::Error, "No", ""},
        {MsgKind::Confirmation, "Continue?", ""},
        {MsgKind::Information, "Done", "Copy or link database (.dbs)"},
    };
    const ScopedScreen laptop(QSize(1366, 768));
    QStringList faults;
    for (const Case& c : cases) {
        const std::unique_ptr<QMessageBox> box = MakeMessageBox(c.kind, QString::fromLatin1(c.text), MsgButtons::Ok,
                                                                QString::fromLatin1(c.caption));
        faults << CheckShownWindow(*box, QStringLiteral("Box ") + QString::fromLatin1(c.text),
                                   QStringLiteral("box_") + QString::number(static_cast<int>(c.kind)));
    }
    EXPECT_TRUE(faults.isEmpty()) << FaultList(faults).toStdString();
}
