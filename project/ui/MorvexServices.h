#pragma once

#include <functional>

#include "core/base/ProcessHooks.h"

// What Morvex2's windows and project objects reach through process-wide
// hooks: the property dialog and every page, the table, effort-summary,
// chart and diagram views, the record walk's status bar, the dialogs the
// project's objects open.  Made once in main, before the main window (and
// by a test fixture); every hook goes back to what it was when it ends.
//
//     TMorvexServices services(InstallAnalyses);   // the analyses plug in too
//     TMorvexForm form;
//     InstallProjectSession(form);
class TMorvexServices
{
public:
    // alsoInstall sets the hooks of libraries above the project's (the
    // analyses), within the same scope.
    explicit TMorvexServices(const std::function<void()>& alsoInstall = {});

private:
    ScopedProcessHooks m_hooks;
};
