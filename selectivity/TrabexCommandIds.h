#pragma once

// Trabex's own commands, by name: the actions of its set-up
// (resources/named/TrabexResSetup.xml).  The commands it shares with
// Morvex2 (open, print, properties, exit, help) are CommandId's
// (core/nodes/CommandIds.h).  Each row is (constant, Id, the action's Name
// in the set-up); a test holds the rows against the set-up.

// clang-format off
#define TRABEX_COMMAND_IDS(X)                                                        \
    X(FilePopup,                  1000, "FilePopup")                                 \
    X(ViewPopup,                  3000, "ViewPopup")                                 \
    X(HelpPopup,                  8000, "HelpPopup")                                 \
    X(SaveProbabilities,         50000, "SaveProbabilities")                         \
    X(SaveConfiguration,         50010, "SaveConfiguration")                         \
    X(LoadConfiguration,         50020, "LoadConfiguration")                         \
    X(ViewFile,                  50030, "ViewFile")                                  \
    X(SetCutLevel,               50040, "SetCutLevel") \
    X(IncludeDescendingLeg,      50050, "IncludeDescendingLeg")                             \
    X(Options,                   50070, "Options")                                   \
    X(OptionsPopup,              50080, "OptionsPopup")
// clang-format on

#define TRABEX_COMMAND_ENUMERATOR(constant, id, setupName) constant = id,
#define TRABEX_COMMAND_ENTRY(constant, id, setupName) {id, #constant, setupName},

namespace TrabexCommandId {
enum : int { TRABEX_COMMAND_IDS(TRABEX_COMMAND_ENUMERATOR) };
}

struct TrabexCommandIdEntry
{
    int id;
    const char* constant;
    const char* setupName;
};

inline constexpr TrabexCommandIdEntry kTrabexCommandIds[] = {TRABEX_COMMAND_IDS(TRABEX_COMMAND_ENTRY)};

#undef TRABEX_COMMAND_ENUMERATOR
#undef TRABEX_COMMAND_ENTRY
