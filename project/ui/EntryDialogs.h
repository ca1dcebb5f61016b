#pragma once

// Registers the table dialogs of data entry in the table seam
// (MxDBTable::Dialogs()): the data-entry form (6010), go to record (2009),
// find, find and delete, find and replace (2110, 2120, 2130) and insert
// record (4010).  The main window calls it with the other project pages;
// so do tests that run these commands.
void InstallEntryDialogs();
