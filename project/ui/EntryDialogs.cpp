#include "project/ui/EntryDialogs.h"

#include "project/DBTable.h"
#include "project/ui/DataSourceEntryFrame.h"

void InstallEntryDialogs()
{
    TTableDialogs& dialogs = MxDBTable::Dialogs();
    dialogs.DataEntry = [](MxDBTable& table) { ShowDataSourceEntry(table); };
}
