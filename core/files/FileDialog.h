#pragma once

#include <QString>

// Asks for a file name through the message service's file prompt.  The
// prompt starts in the folder last used (TRecentFileList::GetInitialDir)
// with FileName proposed.  Filter uses the system's form
// "Description (*.ext)|*.ext", several pairs joined by '|'.
//
// A save prompt that chooses an existing file asks (warning, Yes/No/Cancel)
// whether to continue: Yes accepts, No shows the prompt again at the chosen
// file, Cancel or closing the box gives false.  On acceptance FileName is
// the chosen path and the initial folder becomes its folder when that
// folder exists; otherwise both stay as they were.
bool ExecuteFileDialog(QString& fileName, const QString& title, const QString& filter,
                       const QString& defaultExt, bool isOpen);
// ExecuteFileDialog for opening.
bool OpenFileDialog(QString& fileName, const QString& title, const QString& filter,
                    const QString& defaultExt);

// The path with "." + defaultExt appended when its file name has no
// extension (what the save dialog does before it checks for an existing file).
QString WithDefaultSuffix(const QString& path, const QString& defaultExt);

