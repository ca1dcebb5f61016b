/*
 * Connects the table commands to their dialogs: each hook in the shared TTableDialogs becomes a
 * small lambda that passes the table, and any option, on to the matching Show function.
 */
#include "project/ui/EntryDialogs.h"

#include "project/DBTable.h"
#include "project/ui/DataSourceEntryFrame.h"
#include "project/ui/FindFrame.h"
#include "project/ui/GotoFrame.h"
#include "project/ui/InsertRecordFrame.h"
#include "project/ui/LengthWeightCheckFrame.h"

void InstallEntryDialogs()
{
    // Taken by reference, so the assignments change the shared hooks themselves.
    TTableDialogs& dialogs = MxDBTable::Dialogs();
    dialogs.DataEntry = [](MxDBTable& table) { ShowDataSourceEntry(table); };
    dialogs.GotoRecord = [](MxDBTable& table) { ShowGotoRecord(table); };
    dialogs.InsertRecord = [](MxDBTable& table) { ShowInsertRecord(table); };
    dialogs.FindRecords = [](MxDBTable& table, TFindOperation operation) { ShowFindRecords(table, operation); };
    dialogs.LengthWeightCheck = [](MxDBTable& table, bool estimate) { ShowLengthWeightCheck(table, estimate); };
}
