#pragma once

// What a user cannot reach or read in a window as it is shown.  Every
// visible, enabled input (edit, combo box, check box, radio button, spin
// box, slider, grid or list, button) and every label must
//   - lie inside the window, fully, or inside a scroll area that can scroll
//     to it;
//   - be covered by no other control;
//   - be no smaller than it needs to show itself;
// no caption (label, button, group box title, column title) may be wider
// than the control that shows it unless it wraps; and the window must be
// wide enough to show its title beside a window manager's buttons.
// Every tab of every tab widget is looked at in turn.
//
//     window.show();
//     EXPECT_EQ(HiddenInputs(window), QStringList());
//
// Each fault is one line: "<tab> / <control>: <what>", the tab part only
// for a control on a tab page.

#include <functional>
#include <memory>

#include <QSize>
#include <QString>
#include <QStringList>

#include "core/base/ProcessHooks.h"

class ProcessHooksSnapshot;
class QDialog;
class QWidget;

QStringList HiddenInputs(QWidget& window);

// The room a 1366 × 768 laptop screen leaves a window's inside: its panel
// and the window's frame and title bar taken off.
QSize LaptopRoom();

// A screen of Size stands in for the system's while it lives: windows may
// take it less a panel of 32 px at its foot.
class ScopedScreen
{
public:
    explicit ScopedScreen(QSize size);

private:
    ScopedProcessHooks m_hooks;
};

// Empty when the top-level window, with the frame the window system gives
// it, lies wholly on the screen, else where it lies.
QString OffScreen(const QWidget& window);

// The window as the user first sees it: shown at its own size, checked;
// then, when it is larger than a laptop screen leaves room for, made as
// small as that room (or its minimum) and checked again.  Where it opens it
// lies wholly on the screen.  A window whose
// minimum does not fit the room is a fault of its own.  Each fault is
// prefixed with Name.  The window stays shown.  With a Picture name the
// window's pictures are kept as "<Picture>.png" (and "<Picture>_laptop.png").
QStringList CheckShownWindow(QWidget& window, const QString& name, const QString& picture = QString());

// An answer for ScriptedMessageService::expectDialog: the dialog checked
// as CheckShownWindow checks it (its faults added to Faults, its pictures
// kept), then hidden and ended with Result.
std::function<int(QDialog&)> CheckDialog(QStringList& faults, const QString& name, const QString& picture,
                                         int result = 0);

// No constructor sets a process-wide hook (a program's services object
// does): while a watch lives, CheckShownWindow and CheckDialog also name a
// window during whose making or showing a hook was set since the watch
// began or the window checked before.  A test makes one before it builds
// the windows it checks.
class TProcessHookWatch
{
public:
    TProcessHookWatch();
    ~TProcessHookWatch();
    TProcessHookWatch(const TProcessHookWatch&) = delete;
    TProcessHookWatch& operator=(const TProcessHookWatch&) = delete;

    // "<Name>: ..." when a hook changed since the last look; looks anew.
    QStringList Check(const QString& name);
    // The innermost watch alive; none outside one.
    static TProcessHookWatch* Current();

private:
    std::unique_ptr<ProcessHooksSnapshot> m_snapshot;
    TProcessHookWatch* m_outer = nullptr;
};
