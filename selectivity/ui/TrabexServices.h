#pragma once

#include "core/base/ProcessHooks.h"

namespace trabex {

// What Trabex's window and diagrams reach through process-wide hooks: the
// property dialog with the chart pages, the view that shows a chart or
// diagram as one picture, the cut-level dialog, and the INI file's errors
// told to the user.  Made once in main, before the main window (and by a
// test fixture); every hook goes back to what it was when it ends.
class TTrabexServices
{
public:
    TTrabexServices();

private:
    ScopedProcessHooks m_hooks;
};

}  // namespace trabex
