#include <functional>
#include <memory>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include "core/base/Guard.h"
#include "core/base/HelpLauncher.h"
#include "core/base/StartProcess.h"
#include "core/text/Vocabulary.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/QtMessageService.h"
#include "tests/support/QtPrinting.h"
#include "tests/support/ScriptedMessageService.h"

namespace {

// Hands the file dialog to Act as soon as it runs modally.  The dialog
// is closed whatever happens, so that the test cannot hang: a different
// modal window after a few seconds, and the file dialog (and any box it
// opened) when it is still open a few seconds after Act.
void actOnFileDialogWhenShown(std::function<void(QFileDialog&)> act)
{
    struct Watch
    {
        int ticks = 0;
        bool acted = false;
        QPointer<QFileDialog> dialog;
    };
    auto* timer = new QTimer;
    timer->setInterval(10);
    auto watch = std::make_shared<Watch>();
    QObject::connect(timer, &QTimer::timeout, [timer, act, watch] {
        auto stop = [timer] {
            timer->stop();
            timer->deleteLater();
        };
        if (watch->acted) {
            if (!watch->dialog || !watch->dialog->isVisible()) {
                stop();
            } else if (++watch->ticks > 300) {
                // A box the dialog opened on top goes first.
                if (watch->ticks == 301)
                    ADD_FAILURE() << "the file dialog stayed open after the test answered it";
                QWidget* modal = QApplication::activeModalWidget();
                if (modal && modal != watch->dialog)
                    modal->close();
                else
                    watch->dialog->reject();
            }
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog && dialog->isVisible()) {
            watch->acted = true;
            watch->ticks = 0;
            watch->dialog = dialog;
            act(*dialog);
        } else if (++watch->ticks > 500) {
            stop();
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
        // Typed into the name edit, as a user does: selectFile leaves an
        // edit that has the focus alone, and a shown dialog gives it the
        // focus as soon as its events run.
        auto* name = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("survey"));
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

// A value read from a file and quoted in a refusal may hold a NUL: the
// error box shows the whole message, the NUL as "\0", never the part
// before it.
TEST(ErrorBox, ANulInTheMessageIsShownAndEndsNothing)
{
    const QString text = QStringLiteral("The text 'RO") + QChar(0) + QStringLiteral("ACH' is refused");
    const QString shown = QStringLiteral("The text 'RO\\0ACH' is refused");
    const std::function<void()> raises[] = {
        [&] { throw MxException(text); },
        [&] { throw MxException(text.toUtf8().toStdString()); },
    };
    for (const auto& raise : raises) {
        Messages().clearAsked();
        Messages().expect(MsgAnswer::Ok);
        EXPECT_FALSE(Guarded(raise));
        EXPECT_EQ(Messages().askedTexts(), QStringList{shown});
    }
}
