#pragma once

#include <optional>

#include <QString>

#include "core/files/Xml.h"

class MxProject;

// The project file: root "Morvex" (EVer "MX2", LVer the format date) with
// one "Project" element.

// Reads the file and applies the version gates: no "Morvex" root gives
// nothing without a message; another EVer, or an LVer from a later version,
// gives its information box and nothing.  LoadedEVer and LoadedLVer are
// set from the file.  Raises MxException for a file that cannot be read or
// parsed, and for a later LVer that is no date.
std::optional<XmlDocument> ReadProjectFile(const QString& path);

// The whole document of a project: root, version, "Project" with WST and
// AMC (the active window's state and node caption) then the project.
XmlDocument ProjectDocument(MxProject& project, int windowState, const QString& activeCaption);

// Writes the document beside the file (ReplaceFile) and puts it in the
// file's place only when it is complete.  On failure the old file is
// untouched, the scratch file is removed and MxException says why.
void WriteProjectFile(const XmlDocument& document, const QString& path);
