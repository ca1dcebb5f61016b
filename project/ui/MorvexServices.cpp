/*
 * Runs the three installers in the constructor body, once m_hooks exists, then alsoInstall if it
 * is non-empty.
 */
#include "project/ui/MorvexServices.h"

#include "core/ui/PropertyDialog.h"
#include "project/ui/MorvexShell.h"
#include "queries/ui/StatusBarWalkUi.h"

TMorvexServices::TMorvexServices(const std::function<void()>& alsoInstall)
{
    InstallNodeWidgets();
    InstallWalkUi();
    InstallProjectPages();
    if (alsoInstall)
        alsoInstall();
}
