#include <functional>
#include <memory>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include "core/base/HelpLauncher.h"
#include "core/base/StartProcess.h"
#include "core/text/Vocabulary.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/QtMessageService.h"
#include "tests/support/QtPrinting.h"
#include "tests/support/ScriptedMessageService.h"

namespace {

// Hands the file dialog to Act as soon as it runs modally; a different
// modal window is closed after a few seconds so the test cannot hang.
void actOnFileDialogWhenShown(std::function<void(QFileDialog&)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    auto attempts = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, attempts] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog && dialog->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(*dialog);
        } else if (++*attempts > 500) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no file dialog appeared";
            if (modal)
                modal->close();
        }
    });
    timer->start();
}

TEST(QtMessageService, FilePromptsRunTheProgramsFileDialogs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QtMessageService service;
    const FilePrompt prompt{"Open project", ProjectFileFilter(), "mx2", dir.path(), QString()};

    QString kind;
    QStringList filters;
    QString folder;
    actOnFileDialogWhenShown([&](QFileDialog& d) {
        kind = QString::fromLatin1(d.metaObject()->className());
        filters = d.nameFilters();
        folder = d.directory().absolutePath();
        d.reject();
    });
    EXPECT_EQ(service.openFile(prompt), std::nullopt);
    EXPECT_EQ(kind, "KIVOpenDialog");
    EXPECT_EQ(filters, QStringList{"Morvex 2 project (*.mx2)"});
    EXPECT_EQ(folder, QDir(dir.path()).absolutePath());

    actOnFileDialogWhenShown([&](QFileDialog& d) {
        kind = QString::fromLatin1(d.metaObject()->className());
        d.selectFile(dir.path() + "/survey");
        static_cast<QDialog&>(d).accept();  // as the Save button does
    });
    EXPECT_EQ(service.saveFile(prompt), std::optional<QString>(dir.path() + "/survey.mx2"));
    EXPECT_EQ(kind, "KIVSaveDialog");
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

TEST(HelpLauncher, DesktopHandlerGetsTheAbsolutePath)
{
    QStringList opened;
    SetDesktopHandler([&](const QString& path) {
        opened << path;
        return path.endsWith("ok.txt");
    });
    EXPECT_TRUE(OpenWithDesktopHandler(QDir::current().filePath("ok.txt")));
    EXPECT_FALSE(OpenWithDesktopHandler("relative/refused.txt"));
    SetDesktopHandler({});
    EXPECT_EQ(opened, (QStringList{QDir::current().absoluteFilePath("ok.txt"),
                                   QDir::current().absoluteFilePath("relative/refused.txt")}));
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
