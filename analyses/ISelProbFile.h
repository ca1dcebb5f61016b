#pragma once

#include <QString>

// The connection of a length analysis to a length-probability file (".sel",
// written by the gear-selectivity program).  The length-by-group analyses
// implement it; the "Selectivity" page and the exports reach the connected
// file through it.
class ISelProbFile
{
public:
    virtual ~ISelProbFile() = default;
    // The path of the connected file (empty when none is connected).
    virtual QString GetSelectivityFile() const = 0;
    // Connects the file at Path and reads it; an empty path disconnects.
    virtual void SetSelectivityFile(const QString& path) = 0;
};
