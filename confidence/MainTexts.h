#pragma once

#include <QString>

namespace pavrel {

class PavrelEngine;
struct SampleStore;

// The main window's caption: "Morvex confidence limits " alone, with
// "[file]" or, for a table without a file but with groups, "[Pasted from
// clipboard]".
QString MainCaption(const SampleStore& sample);
// The run actions act while there are groups.
bool RunActionsEnabled(const SampleStore& sample);
// A first row variable named "dummy" (any case) has no limits.
bool HasRowLimits(const SampleStore& sample);
// The first column's caption of the group list.
QString GroupColumnCaption(const SampleStore& sample);
// The group the built captions name: the selected group, or "Observations"
// when the table has no group label.
QString SelectedGroupText(PavrelEngine& engine);

// The captions built from the row variables and the selected group.
struct DistributionCaptions
{
    QString ByDepth;           // view kind 4
    QString DepthByStations;   // view kind 5
    QString MenuByStations;    // the main menu's entry of view kind 6
};
DistributionCaptions BuildDistributionCaptions(PavrelEngine& engine);

// The status panels: the selected group, then the two ranges of the sample
// units inside the limits (empty without row limits).
struct StatusTexts
{
    QString Group, Range1, Range2;
};
StatusTexts BuildStatusTexts(PavrelEngine& engine);
// A status panel is 9 pixels wide per character.
inline int StatusPanelWidth(const QString& text) { return 9 * static_cast<int>(text.size()); }

}  // namespace pavrel
