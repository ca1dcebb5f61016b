#pragma once

#include <functional>

#include <QString>
#include <QStringList>

// The path of a program to start.  "Pavrel.exe" and "Trabex.exe" (any
// letter case, with or without ".exe") are the sibling programs "pavrel" and
// "trabex" in this program's own folder; any other name is kept.
QString ResolveProgram(const QString& program);

// Starts a program detached, without a shell and without waiting; the
// outcome is not checked.
void StartProcess(const QString& program, const QStringList& arguments = {});

// Replaces the actual start (tests); receives the resolved program.  An
// empty function restores it.
using StartProcessFn = std::function<void(const QString& program, const QStringList& arguments)>;
void SetStartProcessHook(StartProcessFn hook);
