#pragma once

#include <QString>

namespace pavrel {

class PavrelEngine;
struct PlotState;

// What the plot window's input line asks for.
enum class InputKind {
    None = 0,
    Confidence = 1,   // bootstrap view: the confidence percent
    LnCut = 2,        // delta view: ln of the cut level, or R1 / R2
    ClassWidth = 3,   // 1 or more fixes the class width, below frees it
    Classes = 4,      // number of classes, 1 to 200
    CommonCut = 5,    // group plot: one cut for every shown group, or a rule
    HighestY = 6      // group plot: the axis top
};

// Applies an entry of the input line to the view prepared for
// state.ViewSlot.  Answers false (the caller beeps) for an entry that is
// no number or is out of range; nothing changes then.
bool ApplyPlotInput(PavrelEngine& engine, PlotState& state, InputKind kind, const QString& entry);

// The delta view's cut at lnCut (log units): the Pennington sums over the
// group's positive logarithms and the estimate, Cut in data units.
void SetDeltaCut(PavrelEngine& engine, int slot, double lnCut);

// The common cut level (a number, 0 meaning 1E-10) or a rule of thumb for
// every shown group with values.
void ApplyCommonCut(PavrelEngine& engine, int first, int last, bool rule, bool rule2,
                    double cut);

}  // namespace pavrel
