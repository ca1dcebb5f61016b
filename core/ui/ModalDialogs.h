#pragma once

class QDialog;
class QWidget;

// Every modal dialog of the system runs through here (About box, property
// dialogs, wizards, print dialogs), so tests can accept or cancel it: the
// installed MessageService runs it.  Answers the dialog's result code
// (QDialog::Accepted or QDialog::Rejected).  A dialog too narrow for its
// title in a window manager's title bar is widened first.
int ExecModal(QDialog& dialog);

// The print set-up dialog over the application's printer; true when it
// ended with OK.
bool ExecPrintSetupDialog(QWidget* parent);
// The print dialog over the application's printer; true when printing
// should go on.
bool ExecPrintDialog(QWidget* parent);
