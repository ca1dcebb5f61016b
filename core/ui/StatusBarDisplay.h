#pragma once

#include "core/base/StatusDisplay.h"

class QStatusBar;

// The status display of a main window as the widget layer sees it: the
// status text of IStatusDisplay plus the status bar itself, for a widget
// that must sit in it while an operation runs (a walk's Cancel button).
// The main window implements this; model code holds it as IStatusDisplay
// only, and a ui class that was handed that display asks StatusBarOf for
// the bar.
class IStatusBarDisplay : public IStatusDisplay
{
public:
    virtual QStatusBar* StatusBar() = 0;
};

// The status bar behind a display; nullptr when it has none (or there is
// no display).
inline QStatusBar* StatusBarOf(IStatusDisplay* display)
{
    auto* bar = dynamic_cast<IStatusBarDisplay*>(display);
    return bar ? bar->StatusBar() : nullptr;
}
