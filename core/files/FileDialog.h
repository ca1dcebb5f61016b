#pragma once

#include <QString>
#include <QStringList>

// Asks for a file name through the message service's file prompt.  The
// prompt starts in the folder last used (TRecentFileList::GetInitialDir)
// with FileName proposed.  Filter uses the system's form
// "Description (*.ext)|*.ext", several pairs joined by '|'.
//
// A save prompt that chooses an existing file asks (warning, Yes/No/Cancel)
// whether to continue: Yes accepts, No shows the prompt again at the chosen
// file, Cancel or closing the box gives false.  On acceptance FileName is
// the chosen path; an open prompt's folder becomes the initial folder when
// it exists.  A save prompt leaves the initial folder: only a file written
// may set it (RememberFileFolder), so that a save that failed (into a
// device or a folder without rights) never becomes the starting point of
// later prompts.
bool ExecuteFileDialog(QString& fileName, const QString& title, const QString& filter,
                       const QString& defaultExt, bool isOpen);
// The folder of a file just written becomes the initial folder of the next
// prompt (when it exists).
void RememberFileFolder(const QString& path);
// ExecuteFileDialog for opening.
bool OpenFileDialog(QString& fileName, const QString& title, const QString& filter,
                    const QString& defaultExt);

// The extensions (without the dot) Filter's patterns name; a pattern of any
// extension ("*.*") names none.
QStringList FilterExtensions(const QString& filter);
// The path with "." + Ext appended when its file name has no extension, or
// one that none of Filter's patterns names: a file saved holds what its name
// says (what the save dialog does before it checks for an existing file).
QString WithFilterSuffix(const QString& path, const QString& filter, const QString& ext);

