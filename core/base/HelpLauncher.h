#pragma once

#include <functional>

#include <QString>

// The help file of the programs: "Morvex2.chm" in the program's folder.
QString HelpFileName();

// Opens the topic with that help context.  There is no viewer for the
// compiled help format: the file is handed to the desktop's default program
// when it exists (the context stays with the caller for a later viewer),
// otherwise an information box says that the help file is not available.
void ShowHelpContext(const QString& helpFile, int context);

// Replaces what ShowHelpContext does (tests); an empty function restores it.
using HelpLauncherFn = std::function<void(const QString& helpFile, int context)>;
void SetHelpLauncher(HelpLauncherFn launcher);
