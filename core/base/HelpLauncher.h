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

// Opens a file with the desktop's default program for its type; answers
// whether the desktop took it.  Every "view this file" command goes through
// here, so tests see the path without starting anything.
bool OpenWithDesktopHandler(const QString& path);

// Replaces what OpenWithDesktopHandler does (tests); it receives the
// absolute path and answers as the desktop would.  An empty function
// restores it.
using DesktopHandlerFn = std::function<bool(const QString& absolutePath)>;
void SetDesktopHandler(DesktopHandlerFn handler);
