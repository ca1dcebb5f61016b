/*
 * Plugs the range delete and print functions into the hooks that MxDBTable::Dialogs() hands out by
 * reference; the print hook passes its result on.
 */
#include "project/ui/RecordOperations.h"

#include "project/DBTable.h"
#include "queries/ui/ExportFrames.h"
#include "queries/ui/RecordsFrame.h"

void InstallRecordOperations()
{
    InstallRecordHandlerDialogs();
    TTableDialogs& dialogs = MxDBTable::Dialogs();
    dialogs.DeleteTableRecords = [](MxDBTable& table) { DeleteTableRecords(table); };
    dialogs.PrintRecords = [](TView& view, MxDBTable& table, QWidget* grid) {
        return PrintTableRecords(&view, table, grid);
    };
}
