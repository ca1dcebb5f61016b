#pragma once

#include <QString>

// The identity texts of Morvex2 (splash, about box, window caption, project
// file messages).
QString ProgramTitle();    // "Morvex II clx"
QString ProgramVersion();  // "Version 2.13"
// "Build date: " + the build date in the user's short date format.
QString ProgramBuildDate();
