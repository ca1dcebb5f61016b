#pragma once

// The commands of Trabex's own set-up ("TrabexResSetup"); the shared ones
// (open, print, properties, exit, help) are CommandId's.
namespace TrabexCommandId {
enum : int {
    SaveProbabilities = 50000,
    SaveConfiguration = 50010,
    LoadConfiguration = 50020,
    ViewFile = 50030,
    SetCutLevel = 50040,
    IncludeDescendingLeg = 50050,
    Options = 50070,
};
}
