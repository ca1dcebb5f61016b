#pragma once

// Registers the record operations of tables and queries: the range delete
// and print dialogs of a table, and the dialogs of the query manager's
// select, delete, replace and export.
void InstallRecordOperations();
