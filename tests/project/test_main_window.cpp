/*
 * Runs the real main window over a fake project session and checks its menus, toolbars, command
 * routing, error boxes, closing, and painting. The MainWindow fixture joins the two: a test sets
 * the fake's flags, triggers an action or command on the form, then compares the fake's log, the
 * recorded exit codes and the texts the message service was asked. Answers to message boxes are
 * queued with Messages().expect before the step that raises the box. Enabled states are read after
 * an explicit update pass, and menus filled on opening after aboutToShow has been emitted by hand.
 * Focus decides the routing, so tests of it show and activate the window first.
 */
#include <memory>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPrinter>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "core/drawing/ExtentMapper.h"
#include "core/base/HelpLauncher.h"
#include "core/base/LocaleSettings.h"
#include "core/files/RecentFiles.h"
#include "core/base/StartProcess.h"
#include "core/base/WalkState.h"
#include "core/nodes/CommandIds.h"
#include "core/nodes/NodeWidgets.h"
#include "core/ui/ActionBinder.h"
#include "core/ui/AppPrinter.h"
#include "core/ui/TargetProviders.h"
#include "project/ProgramIdentity.h"
#include "project/ui/AboutBox.h"
#include "project/ui/MorvexForm.h"
#include "project/ui/Splash.h"
#include "tests/support/FakeTargets.h"
#include "tests/support/MenuDump.h"
#include "tests/support/QtPrinting.h"
#include "tests/support/ScopedDataHome.h"
#include "tests/support/ScriptedMessageService.h"
#include "project/ui/MorvexServices.h"

namespace {

// The open project as a fake: it logs what the window asks of it.
class FakeSession : public IProjectSession
{
public:
    bool IsOpen() const override { return open; }
    // An open project counts as changed here, so setting open is enough to bring up the save
    // question on closing.
    bool HasUnsavedChanges() const override { return open; }
    QString FileName() const override { return open ? path : QString(); }
    TActionTarget* Target() override { return &target; }
    void NewProject() override { log << "new"; }
    void OpenProject() override { log << "open"; }
    bool SaveProject() override
    {
        // Logged before the result is given, so a failed save still leaves its "save" in the log.
        log << "save";
        return saveSucceeds;
    }
    void SaveProjectAs() override { log << "save as"; }
    void LoadProjectFile(const QString& file) override
    {
        // The entry comes before the throw: the log shows that the load was tried even when it
        // fails.
        log << "load " + file;
        if (loadRaises)
            throw MxException("unreadable project");
    }
    void ReleaseProject() override
    {
        // Logs the attempt first and clears open last, so a release that raises leaves the project
        // open. A test using releaseRaises has to reset open itself.
        log << "release";
        if (releaseRaises)
            throw MxException("release trouble");
        open = false;
    }
    void CloseDataSets() noexcept override { log << "close data sets"; }

    // The switches are plain public fields, set by a test between steps. They start as a closed
    // project on which each operation succeeds.
    bool open = false;
    QString path = "/data/Lake.mx2";
    bool saveSucceeds = true;
    bool releaseRaises = false;
    bool loadRaises = false;
    FakeTarget target;
    QStringList log;
};

// A project tree whose selected object is whatever the test puts in node. Null, the initial value,
// stands for nothing selected.
class FakeTree : public QTreeWidget, public ISelectedTargetProvider
{
public:
    TActionTarget* SelectedTarget() override { return node; }
    TActionTarget* node = nullptr;
};

// A child window with a line edit inside, so that a test can give the focus to a real editor. The
// view that takes commands is set through the view field and may be null.
class FakeMdiChild : public QMdiSubWindow, public IMdiChildTarget
{
public:
    // closeLog is kept as a bare pointer, so the list must outlive the child. Without one, closing
    // is not recorded.
    FakeMdiChild(const QString& caption, QStringList* closeLog = nullptr) : closeLog(closeLog)
    {
        setWindowTitle(caption);
        setWidget(new QLineEdit);
    }
    TActionTarget* ViewTarget() override { return view; }
    // WindowCommands looks for this number in the window list, which shows that the image comes
    // from the child.
    int NodeImageIndex() override { return 23; }
    void closeEvent(QCloseEvent* event) override
    {
        // The title is noted before the base class handles the event, so the list gives the order
        // in which the windows were asked to close.
        if (closeLog)
            *closeLog << windowTitle();
        QMdiSubWindow::closeEvent(event);
    }
    TActionTarget* view = nullptr;
    QStringList* closeLog;
};

// The fixture of the tests below. The members' order matters: services is built before form and
// destroyed after it, so the pages it registers are there for the window's whole life.
struct MainWindow
{
    MainWindow()
    {
        auto owned = std::make_unique<FakeSession>();
        // The form takes ownership of the session in the next step; this bare pointer stays to
        // steer and inspect it.
        session = owned.get();
        form.SetProjectSession(std::move(owned));
        // Exit codes are collected in place of ending the test process. The hook captures this, so
        // the fixture must stay where it was built.
        form.SetTerminateHook([this](int code) { terminated << code; });
    }

    // The result of the lookup is dereferenced at once, so the id must be one that the action
    // manager holds.
    MxDataAction& action(int id) { return *form.ActionManager().FindAction(id); }
    // Shows and activates the window so the focus is real.
    void activate()
    {
        form.show();
        QApplication::setActiveWindow(&form);
        QApplication::processEvents();
    }
    // Refreshes one action's state against the form's default target, without the pass over the
    // others that UpdateActions makes.
    void update(int id)
    {
        form.ActionManager().UpdateActionItem(action(id), &form.DefaultTarget());
    }
    FakeMdiChild* addChild(const QString& caption, QStringList* closeLog = nullptr)
    {
        auto* child = new FakeMdiChild(caption, closeLog);
        form.MdiArea()->addSubWindow(child);
        child->show();
        // Made active after being shown, so the newest child is the active one when the caller
        // goes on. The MDI area owns it; the returned pointer is for the test's use.
        form.MdiArea()->setActiveSubWindow(child);
        return child;
    }

    TMorvexServices services;
    TMorvexForm form;
    FakeSession* session = nullptr;
    QList<int> terminated;
};

// Finds a menu of the menu bar by its exact caption, ampersand included, as in "&File". Gives null
// when none matches.
QMenu* TopMenu(TMorvexForm& form, const QString& caption)
{
    for (QAction* a : form.menuBar()->actions()) {
        if (a->text() == caption)
            return a->menu();
    }
    return nullptr;
}

QMenu* SubMenu(QMenu* menu, const QString& caption)
{
    // No menu is opened on screen, so the signal that fills its entries is emitted by hand, first
    // for the parent and then for the submenu found. Without it the entries of a list such as the
    // recent files would be missing or out of date.
    emit menu->aboutToShow();
    for (QAction* a : menu->actions()) {
        if (a->menu() && a->text() == caption) {
            emit a->menu()->aboutToShow();
            return a->menu();
        }
    }
    return nullptr;
}

// The entries' texts in order, a separator as "---", so that a menu can be compared as one list.
QStringList Texts(QMenu* menu)
{
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("---") : a->text());
    return texts;
}

QStringList ReadLines(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // A file ending in a line break splits into one empty string too many: "a\nb\n" gives "a", "b"
    // and "". Dropping the empty tail leaves the 2 real lines.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The window finds the pages, views and walk display its services
// installed; making it installs none.
TEST(MainWindow, TheWindowInstallsNothingItsServicesDoAndTakeBack)
{
    EXPECT_FALSE(IsNodeFrameRegistered(PageKey::General));
    {
        TMorvexForm form;
        EXPECT_FALSE(IsNodeFrameRegistered(PageKey::General));
        EXPECT_FALSE(IsNodeFrameRegistered(PageKey::Database));
    }
    {
        // The registration lasts as long as this object. Leaving the scope must take the pages
        // back, which the two checks after it confirm.
        TMorvexServices services;
        EXPECT_TRUE(IsNodeFrameRegistered(PageKey::General));
        EXPECT_TRUE(IsNodeFrameRegistered(PageKey::Database));
    }
    EXPECT_FALSE(IsNodeFrameRegistered(PageKey::General));
    EXPECT_FALSE(IsNodeFrameRegistered(PageKey::Database));
}

TEST(MainWindow, MenuTreeWithoutProject)
{
    MainWindow w;
    QStringList dump;
    for (QAction* top : w.form.menuBar()->actions()) {
        dump << top->text() + (top->isEnabled() ? "" : " (off)");
        DumpMenu(top->menu(), 1, dump);
    }
    const QStringList golden =
        ReadLines(QStringLiteral(MORVEX_TEST_DATA_DIR "/main_menu_no_project.txt"));
    // Comparing up to the shorter length keeps both indexes in range, and the assertion stops at
    // the first line that differs and names it. Missing or surplus lines at the end are caught by
    // the size check after it.
    for (int i = 0; i < qMin(dump.size(), golden.size()); ++i)
        ASSERT_EQ(dump[i], golden[i]) << "line " << i + 1;
    EXPECT_EQ(dump.size(), golden.size());
    EXPECT_EQ(w.form.menuBar()->objectName(), "Menubar");

    // With a project, updating the File menu's entry enables Save and Close.
    w.session->open = true;
    QMenu* file = TopMenu(w.form, "&File");
    w.form.ActionManager().UpdateMenu(file->menuAction());
    // Skips the first two entries and takes the three at indexes 2 to 4, those that depend on an
    // open project.
    EXPECT_EQ(Texts(file).mid(2, 3), (QStringList{"&Save\tCtrl+S", "Save project &as...", "&Close"}));
    for (QAction* entry : file->actions().mid(2, 3))
        EXPECT_TRUE(entry->isEnabled()) << entry->text().toStdString();
    w.session->open = false;
}

TEST(MainWindow, ToolbarsAndKeys)
{
    MainWindow w;
    QStringList bars;
    for (QToolBar* bar : w.form.ActionBinder().Toolbars()) {
        QStringList entries;
        // Each bar becomes one string of its name and its actions' object names, with "|" for a
        // separator, so order and grouping are checked together.
        for (QAction* a : bar->actions())
            entries << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
        bars << bar->objectName() + ": " + entries.join(", ");
        EXPECT_EQ(bar->height(), 26);
    }
    EXPECT_EQ(bars, (QStringList{
                        "StdToolbar: FileNew, FileOpen, FileSave, Print, Delete, |, Properties, |, "
                        "WindowCascade, WindowTile, WindowMinimizeAll",
                        "TableQueryToolbar: Sort, Goto, |, First, Previous, Next, Last, |, "
                        "InsertRecord, DataAppendRecords, TableInsertColumn, |, "
                        "ViewOptimizeColumnWidth",
                        "AnalysisQueryToolbar: InsertAddVariable, DgrMgrAddChart, "
                        "DgrMgrAddDiagram, ViewRefresh"}));
    // Keys work although no bar shows their action (Edit, F2).
    EXPECT_TRUE(w.form.actions().contains(&w.action(CommandId::Edit)));
    EXPECT_EQ(w.action(CommandId::FileNew).toolTip(), "New");
    EXPECT_EQ(w.action(CommandId::FileNew).statusTip(), "Create a new project");
}

// Properties and Sort belong to the object in focus: the tree's node or the active child's view.
// They do not fall through to the project, while a command such as SampleSeparation reaches it
// from either focus.
TEST(MainWindow, RoutesObjectCommandsToTheFocusedObject)
{
    MainWindow w;
    w.session->open = true;
    w.session->target.handles = {CommandId::SampleSeparation};
    auto* tree = new FakeTree;
    w.form.SetProjectTree(tree);
    FakeTarget node({CommandId::Properties, CommandId::Sort});
    FakeTarget view({CommandId::Properties});
    w.activate();

    // Tree focused on a node: the node gets Properties and Sort.
    tree->node = &node;
    tree->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), tree);
    w.form.ActionManager().UpdateActions();
    EXPECT_TRUE(w.action(CommandId::Properties).Enabled());
    EXPECT_TRUE(w.action(CommandId::Sort).Enabled());
    w.action(CommandId::Properties).trigger();
    EXPECT_EQ(node.executed, QList<int>{CommandId::Properties});

    // The tree without the focus and an MDI child whose view takes
    // Properties.
    FakeMdiChild* child = w.addChild("Data");
    child->view = &view;
    child->widget()->setFocus();
    QApplication::processEvents();
    ASSERT_NE(QApplication::focusWidget(), tree);
    w.form.ActionManager().UpdateActions();
    EXPECT_TRUE(w.action(CommandId::Properties).Enabled());
    // The node, still set in the tree, would take Sort, but the tree has lost the focus and the
    // view does not handle it.
    EXPECT_FALSE(w.action(CommandId::Sort).Enabled());
    w.action(CommandId::Properties).trigger();
    EXPECT_EQ(view.executed, QList<int>{CommandId::Properties});
    // Still the single entry from the first part: the second trigger went to the view alone.
    EXPECT_EQ(node.executed, QList<int>{CommandId::Properties});

    // Neither: disabled, and never offered to the project.
    child->view = nullptr;
    w.form.ActionManager().UpdateActions();
    EXPECT_FALSE(w.action(CommandId::Properties).Enabled());
    EXPECT_FALSE(w.action(CommandId::Sort).Enabled());
    w.action(CommandId::Properties).trigger();
    // The fake notes updates as well as executions, so this proves that the project was not even
    // asked whether it would take the command.
    EXPECT_FALSE(w.session->target.updated.contains(CommandId::Properties));
    EXPECT_FALSE(w.session->target.updated.contains(CommandId::Sort));
    EXPECT_FALSE(w.session->target.executed.contains(CommandId::Properties));

    // Any other command goes down to the project, whatever is focused.
    for (QWidget* focus : {static_cast<QWidget*>(tree), child->widget()}) {
        focus->setFocus();
        QApplication::processEvents();
        w.update(CommandId::SampleSeparation);
        EXPECT_TRUE(w.action(CommandId::SampleSeparation).Enabled());
        w.form.ExecuteCommand(CommandId::SampleSeparation);
    }
    EXPECT_EQ(w.session->target.executed,
              (QList<int>{CommandId::SampleSeparation, CommandId::SampleSeparation}));
}

TEST(MainWindow, HelpTopicsWithNobodyClaimingThem)
{
    MainWindow w;
    QList<int> contexts;
    SetHelpLauncher([&](const QString& file, int context) {
        EXPECT_EQ(file, HelpFileName());
        contexts << context;
    });
    // Clears the image first, so the 77 found below can only have been set by the update.
    w.action(CommandId::HelpTopics).SetImageIndex(-1);
    w.update(CommandId::HelpTopics);
    EXPECT_TRUE(w.action(CommandId::HelpTopics).Enabled());
    EXPECT_EQ(w.action(CommandId::HelpTopics).ImageIndex(), 77);
    w.action(CommandId::HelpTopics).trigger();
    // The launcher's lambda refers to the local contexts, so it is taken out before that list goes
    // out of scope.
    SetHelpLauncher({});
    EXPECT_EQ(contexts, QList<int>{1000});
}

TEST(MainWindow, WindowWideKeysWinWhileEnabled)
{
    MainWindow w;
    FakeTarget view({CommandId::Delete});
    w.activate();
    FakeMdiChild* child = w.addChild("Data");
    child->view = &view;
    child->widget()->setFocus();
    QApplication::processEvents();
    // Qt sends a ShortcutOverride to the focused widget before it runs a shortcut. If the event is
    // accepted, the key goes to the widget as ordinary typing; if not, the shortcut fires. The
    // result therefore tells whether the line edit or the window's Delete action gets the key.
    auto editorTakesDelete = [&] {
        QKeyEvent event(QEvent::ShortcutOverride, Qt::Key_Delete, Qt::NoModifier);
        // An event is created as accepted, so it is cleared here and a true result means that a
        // receiver took it.
        event.setAccepted(false);
        QApplication::sendEvent(child->widget(), &event);
        return event.isAccepted();
    };
    w.form.ActionManager().UpdateActions();
    ASSERT_TRUE(w.action(CommandId::Delete).Enabled());
    EXPECT_FALSE(editorTakesDelete());
    // With no view to take Delete the action is disabled, and the key must go back to deleting
    // text in the editor.
    child->view = nullptr;
    w.form.ActionManager().UpdateActions();
    EXPECT_TRUE(editorTakesDelete());
}

TEST(MainWindow, CommandErrors)
{
    MainWindow w;
    auto* tree = new FakeTree;
    w.form.SetProjectTree(tree);
    FakeTarget node({CommandId::Properties, CommandId::Delete});
    node.throwOnUpdate = {CommandId::Properties};
    node.throwOnExecute = {CommandId::Delete};
    tree->node = &node;
    // The first failing update (here already when the focus moves) warns;
    // later passes do not.
    Messages().expect(MsgAnswer::Ok);
    w.activate();
    tree->setFocus();
    QApplication::processEvents();
    // Only one answer was queued and one text is expected after three more passes: a warning
    // repeated on each pass would show up in the list.
    for (int pass = 0; pass < 3; ++pass)
        w.form.ActionManager().UpdateActions();
    EXPECT_FALSE(w.action(CommandId::Properties).Enabled());
    EXPECT_EQ(Messages().askedTexts(), QStringList{"Update failed in action 100"});

    // Forgets the update warning, so that index 0 below is the box raised by the failing
    // execution.
    Messages().clearAsked();
    Messages().expect(MsgAnswer::Ok);
    w.action(CommandId::Delete).trigger();
    EXPECT_EQ(Messages().askedTexts(), QStringList{"bad"});
    EXPECT_EQ(Messages().asked()[0].kind, MsgKind::Error);

    // The window goes on working.
    QString caption;
    // The About box is modal, so its caption is read from inside this callback, which also closes
    // it by giving the result.
    Messages().expectDialog([&](QDialog& d) {
        caption = d.windowTitle();
        return static_cast<int>(QDialog::Accepted);
    });
    w.action(CommandId::HelpAbout).trigger();
    EXPECT_EQ(caption, "About Morvex II clx");
}

TEST(MainWindow, RecentFilesAndTools)
{
    MainWindow w;
    // One path holds a space, to show that it passes through the menu and the load in one piece.
    const QStringList paths{"/d/a.mx2", "/d/My Data/b.mx2", "/d/c.mx2"};
    w.form.SetRecentFileSource([&] { return paths; });
    QMenu* recent = SubMenu(TopMenu(w.form, "&File"), "&Recent files");
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(Texts(recent),
              (QStringList{"&1 /d/a.mx2", "&2 /d/My Data/b.mx2", "&3 /d/c.mx2"}));
    for (const TDynamicItem& item : w.action(CommandId::RecentFileList).DynamicItems())
        EXPECT_EQ(item.ImageIndex, 73);
    for (QAction* entry : recent->actions())
        EXPECT_TRUE(entry->isEnabled());
    recent->actions()[1]->trigger();
    // The index counts from 0 while the captions count from 1: the entry "&2" has index 1.
    EXPECT_EQ(w.action(CommandId::RecentFileList).DynamicIndex(), 1);
    EXPECT_EQ(w.session->log, QStringList{"load /d/My Data/b.mx2"});

    QList<QStringList> started;
    // Records the program and its arguments as one list in place of starting anything. The
    // expected lists have one element each, so the tools are started without arguments.
    SetStartProcessHook(
        [&](const QString& p, const QStringList& a) { started << (QStringList(p) << a); });
    QMenu* tools = TopMenu(w.form, "&Tools");
    emit tools->aboutToShow();
    ASSERT_EQ(tools->actions().size(), 2);
    tools->actions()[0]->trigger();
    tools->actions()[1]->trigger();
    // Removed as soon as the tools have run, since the hook refers to the local list.
    SetStartProcessHook({});
    const QString dir = QCoreApplication::applicationDirPath();
    EXPECT_EQ(started, (QList<QStringList>{{dir + "/pavrel"}, {dir + "/trabex"}}));
    EXPECT_EQ(w.action(CommandId::ToolsList).DynamicItems()[0].ImageIndex, 75);
    EXPECT_EQ(w.action(CommandId::ToolsList).DynamicItems()[1].ImageIndex, 74);
}

TEST(MainWindow, OwnsItsRecentFileListAndExtentMapper)
{
    // Must come before the window, which has to find this data home and its ini file in place.
    // Being declared first, it also outlives the window.
    ScopedDataHome home;
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(QDir().mkpath(home.path() + "/test_project"));
    QFile ini(home.path() + "/test_project/test_project.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The second path holds a comma and a space. It has to come back as one file name, not be
    // split into a list at the comma.
    ini.write("[Recent file list]\nF0=/d/a.mx2\nF1=/d/My Data/b, c.mx2\nF2=/d/c.mx2\n");
    ini.close();

    MainWindow w;
    QMenu* recent = SubMenu(TopMenu(w.form, "&File"), "&Recent files");
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(Texts(recent), (QStringList{"&1 /d/a.mx2", "&2 /d/My Data/b, c.mx2", "&3 /d/c.mx2"}));
    // The menu reads the file anew each time it opens.
    w.form.RecentFileList().AddFile("/d/c.mx2");
    recent = SubMenu(TopMenu(w.form, "&File"), "&Recent files");
    EXPECT_EQ(Texts(recent), (QStringList{"&1 /d/c.mx2", "&2 /d/a.mx2", "&3 /d/My Data/b, c.mx2"}));

    const TExtentMapper& mapper = w.form.ExtentMapper();
    EXPECT_EQ(mapper.ScreenDpiX(), w.form.logicalDpiX());
    EXPECT_EQ(mapper.PrinterDpiX(), ApplicationPrinter().resolution());
    EXPECT_EQ(mapper.parent(), &w.form);
}

TEST(MainWindow, CommandLine)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(QDir(tmp.path()).mkpath("My Data"));
    for (const char* name : {"My Data/x.MX2", "notes.txt"}) {
        QFile file(tmp.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    MainWindow w;
    // An unquoted path with a space arrives as two arguments. "My" and "Data/x.MX2" are joined
    // again with a space, and the extension is accepted in capitals.
    w.form.ProcessCommandLine({tmp.path() + "/My", "Data/x.MX2"});
    EXPECT_EQ(w.session->log, QStringList{"load " + tmp.path() + "/My Data/x.MX2"});

    w.session->log.clear();
    Messages().expect(MsgAnswer::Ok);
    Messages().expect(MsgAnswer::Ok);
    w.form.ProcessCommandLine({tmp.filePath("notes.txt")});
    // This name has the right extension but no such file exists. It gets the same message as the
    // wrong file type, with the bare file name and no folder.
    w.form.ProcessCommandLine({tmp.filePath("gone.mx2")});
    EXPECT_EQ(Messages().askedTexts(),
              (QStringList{"The file 'notes.txt' is not a valid Morvex project file.",
                           "The file 'gone.mx2' is not a valid Morvex project file."}));
    EXPECT_TRUE(w.session->log.isEmpty());
    w.form.ProcessCommandLine({});

    // A project that fails to load: its message in a box, the program goes on.
    w.session->loadRaises = true;
    Messages().clearAsked();
    Messages().expect(MsgAnswer::Ok);
    w.form.ProcessCommandLine({tmp.path() + "/My Data/x.MX2"});
    EXPECT_EQ(Messages().askedTexts(), QStringList{"unreadable project"});
    EXPECT_EQ(Messages().asked()[0].kind, MsgKind::Error);
}

TEST(MainWindow, CloseAndExit)
{
    // One row per answer to the save question: the answer, whether saving works, and then what is
    // expected of the project, the log and the exit codes. Cancel and a dismissed box change
    // nothing, No releases without saving, and Yes saves first. In the last row the save fails, so
    // the project stays open and the program does not exit.
    const struct
    {
        MsgAnswer answer;
        bool saveSucceeds;
        bool stillOpen;
        QStringList log;
        QList<int> terminated;
    } cases[] = {
        {MsgAnswer::Cancel, true, true, {}, {}},
        {MsgAnswer::Dismissed, true, true, {}, {}},
        {MsgAnswer::No, true, false, {"release"}, {0}},
        {MsgAnswer::Yes, true, false, {"save", "release"}, {0}},
        {MsgAnswer::Yes, false, true, {"save"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        // A new window for each row, so that the log and the exit codes start empty.
        MainWindow w;
        w.session->open = true;
        w.session->saveSucceeds = c.saveSucceeds;
        Messages().clearAsked();
        Messages().expect(c.answer);
        w.form.ExecuteCommand(CommandId::FileExit);
        EXPECT_EQ(w.session->open, c.stillOpen);
        EXPECT_EQ(w.session->log, c.log);
        EXPECT_EQ(w.terminated, c.terminated);
        // Exactly one question per exit: a second would mean that closing the project and leaving
        // the program both asked.
        ASSERT_EQ(Messages().asked().size(), 1);
        EXPECT_EQ(Messages().asked()[0].text, "Do you want to save \r\n/data/Lake.mx2");
        EXPECT_EQ(Messages().asked()[0].kind, MsgKind::Confirmation);
        EXPECT_EQ(Messages().asked()[0].buttons, MsgButtons::YesNoCancel);
        w.session->open = false;
    }
}

TEST(MainWindow, CloseBoxAndFailedRelease)
{
    MainWindow w;
    w.activate();
    w.session->open = true;
    {
        // While a record walk runs the window stays open without asking.
        TWalkInProgress walk;
        EXPECT_FALSE(w.form.close());
        EXPECT_TRUE(Messages().asked().isEmpty());
        EXPECT_EQ(w.session->log, QStringList());
    }
    // The walk has ended with the scope above, so closing now asks, and Cancel keeps both window
    // and project.
    Messages().expect(MsgAnswer::Cancel);
    EXPECT_FALSE(w.form.close());
    EXPECT_TRUE(w.form.isVisible());
    EXPECT_TRUE(w.session->open);

    w.session->releaseRaises = true;
    // Two boxes follow in this order: No to the save question, then Ok to the message that the
    // release failed.
    Messages().expect(MsgAnswer::No);
    Messages().expect(MsgAnswer::Ok);
    w.form.ExecuteCommand(CommandId::FileClose);
    EXPECT_EQ(Messages().askedTexts().last(),
              "A closing exception occured - the program will shut down");
    // After the failed release the data sets are still closed, and the program ends with code 1,
    // where a normal exit gives 0.
    EXPECT_EQ(w.session->log, (QStringList{"release", "close data sets"}));
    EXPECT_EQ(w.terminated, QList<int>{1});
    // The fake's release threw before it could clear the flag.
    w.session->open = false;
}

TEST(MainWindow, WindowCommands)
{
    // Declared before the window because the children write to it through a pointer when they
    // close.
    QStringList closed;
    MainWindow w;
    w.activate();
    const QList<int> windowIds{CommandId::WindowCascade, CommandId::WindowTile,
                               CommandId::WindowMinimizeAll, CommandId::WindowClose,
                               CommandId::WindowCloseAll};
    for (int id : windowIds) {
        w.update(id);
        EXPECT_FALSE(w.action(id).Enabled()) << id;
    }
    for (const char* caption : {"A", "B", "C"})
        w.addChild(caption, &closed);
    for (int id : windowIds) {
        w.update(id);
        EXPECT_TRUE(w.action(id).Enabled()) << id;
    }

    w.form.ExecuteCommand(CommandId::WindowCascade);
    // The child area starts below the toolbars and beside the tree, so its corner is expressed in
    // the form's coordinates before the remaining space is worked out.
    const QPoint workspace = w.form.MdiArea()->viewport()->mapTo(&w.form, QPoint(0, 0));
    // A cascaded child takes 0.6 of the space from that corner to the form's edge. With a width of
    // 1000 and a corner at x = 180 that is 0.6 * 820 = 492.
    const QSize size(qRound(0.6 * (w.form.width() - workspace.x())),
                     qRound(0.6 * (w.form.height() - workspace.y())));
    const QList<QMdiSubWindow*> children = w.form.MdiChildren();
    for (int i = 0; i < children.size(); ++i)
        EXPECT_EQ(children[i]->geometry(), QRect(QPoint(15 * i, 30 * i), size)) << i;

    QMenu* list = SubMenu(TopMenu(w.form, "&Window"), "Wi&ndows");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Texts(list), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(w.action(CommandId::WindowList).DynamicItems()[0].ImageIndex, 23);
    list->actions()[0]->trigger();
    EXPECT_EQ(w.form.MdiArea()->currentSubWindow()->windowTitle(), "A");

    w.form.ExecuteCommand(CommandId::WindowCloseAll);
    // The children close from the last added to the first, although A was the active one just
    // before.
    EXPECT_EQ(closed, (QStringList{"C", "B", "A"}));
}

// The status bar strip and the splitter handle are painted in the window's
// own colours, so a status text reads as it does in any other window.
TEST(MainWindow, StatusBarAndSplitterInThePlatformColours)
{
    MainWindow w;
    w.activate();
    w.form.SetStatusText("Reading records of table Data");
    // RGB32 gives each pixel full opacity, as QColor::rgb() does for the palette's colours, so the
    // two can be compared for equality.
    const QImage image = w.form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPalette palette = w.form.StatusBar()->palette();
    const QRgb background = palette.color(QPalette::Window).rgb();
    const QRgb text = palette.color(QPalette::WindowText).rgb();
    // With equal colours the counts below would prove nothing.
    ASSERT_NE(background, text);
    auto countIn = [&](const QRect& rect, QRgb colour) {
        int n = 0;
        // QRect's bottom and right are the last row and column inside it, hence <= in both loops.
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                n += image.pixel(x, y) == colour ? 1 : 0;
        return n;
    };

    // The strip is mostly background; the text's own pixels are there.
    const QRect bar = w.form.StatusBar()->geometry();
    ASSERT_TRUE(image.rect().contains(bar));
    const int area = bar.width() * bar.height();
    // More than nine tenths of the strip: for a bar of 800 by 20 pixels, over 14400 of the 16000.
    EXPECT_GT(countIn(bar, background), area * 9 / 10);
    // A low bound on purpose: smoothed glyph edges are blended with the background, so only part
    // of the text has the exact colour.
    EXPECT_GT(countIn(bar, text), 20);

    // The handle between tree and workspace: no black strip.
    auto* splitter = w.form.findChild<QSplitter*>();
    // Handle 0 of a QSplitter is always hidden; handle 1 is the one between the first two widgets.
    // Its position is mapped to the form because the image was grabbed from there.
    const QRect handle(splitter->handle(1)->mapTo(&w.form, QPoint(0, 0)), splitter->handle(1)->size());
    EXPECT_EQ(countIn(handle, qRgb(0, 0, 0)), 0);
    EXPECT_GT(countIn(handle, background), handle.width() * handle.height() / 2);
}

TEST(MainWindow, IdentityLayoutAndSplash)
{
    // The same date is written in the current locale's form: month first here, and day first with
    // dots under de_DE in the scope below. The pin ends with that scope, so the later checks
    // expect the month first again.
    EXPECT_EQ(ProgramBuildDate(), "Build date: 3/16/2020");
    {
        ScopedLocaleSettings german(QStringLiteral("de_DE"));
        EXPECT_EQ(ProgramBuildDate(), "Build date: 16.03.2020");
    }
    EXPECT_EQ(ProgramTitle(), "Morvex II clx");
    EXPECT_EQ(ProgramVersion(), "Version 2.13");

    MainWindow w;
    w.activate();
    EXPECT_EQ(w.form.windowTitle(), "Morvex II clx");
    EXPECT_TRUE(w.form.isMaximized());
    EXPECT_EQ(w.form.ProjectTree()->width(), 175);
    EXPECT_EQ(w.form.findChild<QSplitter*>()->handleWidth(), 6);
    w.form.SetStatusText("Reading records");
    EXPECT_EQ(w.form.StatusBar()->currentMessage(), "Reading records");
    w.form.SetStatusText("");
    EXPECT_TRUE(w.form.StatusBar()->currentMessage().isEmpty());

    TAboutBox about;
    EXPECT_EQ(about.windowTitle(), "About Morvex II clx");
    EXPECT_EQ(about.size(), QSize(369, 204));
    // The window system gets the buttons named here and no others.
    EXPECT_TRUE(about.windowFlags().testFlag(Qt::CustomizeWindowHint));
    EXPECT_TRUE(about.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(about.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(about.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(about.lblBuildDate->text(), "Build date: 3/16/2020");

    // A QPointer turns null when its object is deleted, which lets the last check see that the
    // splash has removed itself.
    QPointer<TfrmSplash> splash = new TfrmSplash;
    EXPECT_EQ(splash->size(), QSize(426, 296));
    EXPECT_EQ(splash->FadeOutTimer->interval(), 8000);
    // A stay-on-top splash, centred like the boxes, would hide a box asked
    // during start-up while its timer has not started yet.
    EXPECT_FALSE(splash->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(splash->lblVersionAndBuild->text(), "Version 2.13 (Build date: 3/16/2020)");
    splash->StartFadeOut();
    EXPECT_TRUE(splash->FadeOutTimer->isActive());
    // Fires the timer's signal directly, which saves waiting the 8 seconds.
    QMetaObject::invokeMethod(splash->FadeOutTimer, "timeout");
    // A deletion asked for with deleteLater waits for the event loop, which does not run here, so
    // the pending deletions are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(splash.isNull());
}

}  // namespace
