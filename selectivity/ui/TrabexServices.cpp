#include "selectivity/ui/TrabexServices.h"

#include "charts/ui/ChartPages.h"
#include "charts/ui/DiagramTargetView.h"
#include "core/files/RecentFiles.h"
#include "core/ui/PropertyDialog.h"
#include "selectivity/ui/SelectivityDialogs.h"

namespace trabex {

TTrabexServices::TTrabexServices()
{
    // Trabex tells the user when its INI file cannot be read or written.
    TRecentFileList::SetDefaultErrors(IniErrors::Raise);
    InstallNodeWidgets();
    InstallChartPages();
    InstallDiagramTargetView();
    InstallCutLevelDialog();
}

}  // namespace trabex
