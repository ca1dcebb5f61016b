// The check itself: each kind of fault a user meets is found and named by
// the control's name, and a window laid out by its layouts passes.

#include <functional>
#include <memory>

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "core/base/StartProcess.h"
#include "tests/windows/HiddenInputs.h"

namespace {

struct FaultCase
{
    const char* what;
    std::function<void(QDialog&)> build;
    // Matched as a substring, so it can stop before measured sizes that depend on the font or
    // style.
    const char* expected;  // a line of the report holds this
};

}  // namespace

TEST(HiddenInputsCheck, FindsAndNamesEachKindOfFault)
{
    const FaultCase cases[] = {
        {"an edit beyond the window's edge",
         [](QDialog& w) {
             // Spans x 250 to 350 in a window 300 wide, so its right half is cut off.
             auto* edit = new QLineEdit(&w);
             edit->setObjectName(QStringLiteral("ebOutside"));
             edit->setGeometry(250, 10, 100, 22);
         },
         "ebOutside: cut by"},
        {"a label narrower than its text",
         [](QDialog& w) {
             auto* label = new QLabel(QStringLiteral("Conversion from stored value:"), &w);
             label->setObjectName(QStringLiteral("lbShort"));
             label->setGeometry(10, 10, 40, 20);
         },
         "lbShort \"Conversion from stored value:\": text"},
        {"an input in a scroll area that cannot scroll",
         [](QDialog& w) {
             // The area shows 100 of the page's 400 pixels and its vertical bar is off, so the
             // edit at y 350 stays out of reach. The page fits in width, which leaves height as
             // the only cause.
             auto* area = new QScrollArea(&w);
             area->setObjectName(QStringLiteral("sbArea"));
             area->setGeometry(0, 0, 200, 100);
             area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
             auto* page = new QWidget;
             page->resize(180, 400);
             auto* edit = new QLineEdit(page);
             edit->setObjectName(QStringLiteral("ebDeep"));
             edit->setGeometry(10, 350, 100, 22);
             area->setWidget(page);
         },
         "ebDeep: lies in sbArea, which cannot scroll to it"},
        {"a button under another",
         [](QDialog& w) {
             // The buttons share x 40 to 90 and y 20 to 40. The later sibling is stacked on top,
             // so the report names the covered one first.
             auto* first = new QPushButton(QStringLiteral("One"), &w);
             first->setObjectName(QStringLiteral("btnOne"));
             first->setGeometry(10, 10, 80, 30);
             auto* second = new QPushButton(QStringLiteral("Two"), &w);
             second->setObjectName(QStringLiteral("btnTwo"));
             second->setGeometry(40, 20, 80, 30);
         },
         "btnOne \"One\": overlaps btnTwo"},
        {"a check box cut on a tab that is not current",
         [](QDialog& w) {
             // The first tab stays current, so the check has to look into pages that are not
             // showing. The expected path has the tab's caption without its mnemonic mark.
             auto* tabs = new QTabWidget(&w);
             tabs->setGeometry(0, 0, 300, 200);
             tabs->addTab(new QWidget, QStringLiteral("First"));
             auto* second = new QWidget;
             auto* check = new QCheckBox(QStringLiteral("Show values of the additional series"), second);
             check->setObjectName(QStringLiteral("cbValues"));
             check->setGeometry(10, 10, 60, 20);
             tabs->addTab(second, QStringLiteral("&Second"));
         },
         "Second / cbValues"},
        {"an edit scrolled to the end of its value",
         [](QDialog& w) {
             // A line edit given its text at construction has its cursor at the end, so one too
             // narrow for these 18 characters scrolls to the last digits and hides the leading
             // "0.03".
             auto* edit = new QLineEdit(QStringLiteral("0.0393700787401575"), &w);
             edit->setObjectName(QStringLiteral("ebConversion"));
             edit->setGeometry(10, 10, 60, 22);
         },
         "ebConversion: shows the end of its value \"0.0393700787401575\""},
        {"a word of a wrapped list's item wider than the list",
         [](QDialog& w) {
             // Wrapping helps an item only as far as its longest word fits the line; with the
             // horizontal bar off, the rest of a longer word cannot be scrolled to.
             auto* list = new QListWidget(&w);
             list->setObjectName(QStringLiteral("lbWrapped"));
             list->setWordWrap(true);
             list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
             list->addItems({QStringLiteral("Show series legend"), QStringLiteral("Oreochromis niloticus")});
             list->setGeometry(10, 10, 70, 100);
         },
         "lbWrapped: item \"Oreochromis niloticus\" needs"},
        {"a window hanging off the screen's foot",
         [](QDialog& w) { w.move(100, 600); },
         ": lies off the 1366 x 768 screen"},
        {"a page that scrolls in a dialog the screen has room to enlarge",
         [](QDialog& w) {
             // The page's minimum of 500 x 400 exceeds the 300 x 200 dialog but fits the screen
             // easily, so scrolling here is a fault although every part can be reached.
             auto* layout = new QVBoxLayout(&w);
             auto* area = new QScrollArea(&w);
             area->setWidgetResizable(true);
             auto* page = new QWidget;
             page->setObjectName(QStringLiteral("TfrmVariable"));
             page->setMinimumSize(500, 400);
             area->setWidget(page);
             layout->addWidget(area);
         },
         "TfrmVariable: scrolls (needs 500 x 400"},
        {"a title wider than the window's title bar",
         [](QDialog& w) {
             // The maximum width outlasts the later resize to 300, so the window stays 120 wide.
             w.setMaximumWidth(120);
             w.setWindowTitle(QStringLiteral("Parameter estimations"));
         },
         "title \"Parameter estimations\": needs"},
    };
    // Must outlive the loop: the off-screen case expects this size in its report.
    const ScopedScreen laptop(QSize(1366, 768));
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        QDialog window;
        // Set before the build so that a case can replace it, as the title case does.
        window.setWindowTitle(QStringLiteral("T"));
        c.build(window);
        // Gives the cases their common size. The window moved to y 600 thus ends at 800, 32 below
        // the screen's foot at 768.
        window.resize(300, 200);
        window.show();
        const QString report = CheckShownWindow(window, QStringLiteral("T")).join(QLatin1Char('\n'));
        // Other lines in the report do not fail a case; only the expected one must be there.
        EXPECT_TRUE(report.contains(QLatin1String(c.expected))) << report.toStdString();
    }
}

// A window during whose making a process-wide hook is set is named, as a
// constructor that set one would be; the window checked next, made
// without one, is not.
TEST(HiddenInputsCheck, NamesAWindowWhoseMakingSetsAProcessHook)
{
    // Has to exist before the hook is set, since the check reports hooks set after the watch
    // began.
    TProcessHookWatch watch;
    auto hookLines = [](const QStringList& faults) { return faults.filter(QStringLiteral("hook")); };
    QDialog setter;
    setter.setWindowTitle(QStringLiteral("Setter"));
    SetStartProcessHook([](const QString&, const QStringList&) {});
    // Filtering leaves other faults of these bare dialogs out of the comparison, while a missing
    // or second hook line still fails.
    EXPECT_EQ(hookLines(CheckShownWindow(setter, QStringLiteral("Setter"))),
              QStringList{"Setter: a process-wide hook was set while the window was made or shown"});
    // Nothing here takes the first hook away, so this passes only if a hook already reported is
    // not charged to the next window.
    QDialog plain;
    plain.setWindowTitle(QStringLiteral("Plain"));
    EXPECT_EQ(hookLines(CheckShownWindow(plain, QStringLiteral("Plain"))), QStringList());
}

TEST(HiddenInputsCheck, AWindowOfLayoutsPasses)
{
    QDialog window;
    window.setWindowTitle(QStringLiteral("Unit"));
    // No sizes are set by hand: the layout gives each control its room and the dialog its size.
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel(QStringLiteral("&Unit name:"), &window);
    auto* edit = new QLineEdit(&window);
    // With a buddy the label takes "&U" as a mnemonic; without one it would show the ampersand as
    // text.
    label->setBuddy(edit);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(new QCheckBox(QStringLiteral("Use to scale axis categories"), &window));
    layout->addWidget(new QPushButton(QStringLiteral("&Close"), &window));
    window.show();
    EXPECT_EQ(HiddenInputs(window), QStringList());
}
