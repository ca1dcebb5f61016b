#pragma once

// Registers the table dialogs of data entry in the table seam
// (MxDBTable::Dialogs()): the data-entry form (6010), go to record (2009),
// find, find and delete, find and replace (2110, 2120, 2130), insert
// record (4010), and the Data table's length weight check and estimate
// weight (2150, 2160).  The main window calls it with the other project pages;
// so do tests that run these commands.
void InstallEntryDialogs();
