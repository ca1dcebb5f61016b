#include <QCoreApplication>
#include <QDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/HelpLauncher.h"
#include "core/StartProcess.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/QtMessageService.h"
#include "tests/support/QtPrinting.h"
#include "tests/support/ScriptedMessageService.h"

namespace {

TEST(QtMessageService, FiltersBecomeQtNameFilters)
{
    const struct
    {
        const char* filter;
        QStringList expected;
    } cases[] = {
        {"Morvex 2 project (*.mx2)|*.mx2", {"Morvex 2 project (*.mx2)"}},
        {"Text (*.txt)|*.txt|All files (*.*)|*.*", {"Text (*.txt)", "All files (*)"}},
        {"Pictures|*.bmp;*.png", {"Pictures (*.bmp *.png)"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QtNameFilters(QString::fromUtf8(c.filter)), c.expected) << c.filter;
}

TEST(HelpLauncher, MissingFileSaysSoAndTheHookSeesTheContext)
{
    EXPECT_EQ(HelpFileName(), QCoreApplication::applicationDirPath() + "/Morvex2.chm");
    Messages().expect(MsgAnswer::Ok);
    ShowHelpContext("/nowhere/Morvex2.chm", 1000);
    EXPECT_EQ(Messages().askedTexts(),
              QStringList{"The help file '/nowhere/Morvex2.chm' is not available."});

    QString file;
    int context = 0;
    SetHelpLauncher([&](const QString& f, int c) { file = f, context = c; });
    ShowHelpContext(HelpFileName(), 4080);
    SetHelpLauncher({});
    EXPECT_EQ(file, HelpFileName());
    EXPECT_EQ(context, 4080);
}

TEST(StartProcess, SiblingProgramsLiveBesideThisOne)
{
    const QString dir = QCoreApplication::applicationDirPath();
    EXPECT_EQ(ResolveProgram("Pavrel.exe"), dir + "/pavrel");
    EXPECT_EQ(ResolveProgram("TRABEX.EXE"), dir + "/trabex");
    EXPECT_EQ(ResolveProgram("trabex"), dir + "/trabex");
    EXPECT_EQ(ResolveProgram("/usr/bin/env"), "/usr/bin/env");

    QStringList started;
    SetStartProcessHook([&](const QString& p, const QStringList& a) { started << p << a; });
    StartProcess("Pavrel.exe", {"-useclipboard"});
    SetStartProcessHook({});
    EXPECT_EQ(started, (QStringList{dir + "/pavrel", "-useclipboard"}));

    // A real start of a missing program is not checked and raises nothing.
    StartProcess("/nonexistent/program");
}

TEST(ModalDialogs, RunThroughTheScriptedService)
{
    QDialog dialog;
    dialog.setObjectName("Sample");
    Messages().expectDialog([](QDialog& d) {
        d.setWindowTitle("seen");
        return static_cast<int>(QDialog::Accepted);
    });
    EXPECT_EQ(ExecModal(dialog), QDialog::Accepted);
    EXPECT_EQ(dialog.windowTitle(), "seen");
    Messages().expectDialog(QDialog::Rejected);
    EXPECT_FALSE(ExecPrintSetupDialog(nullptr));
    EXPECT_EQ(Messages().dialogsRun(), (QStringList{"Sample", "PrintSetupDialog"}));
}

}  // namespace
