#pragma once

// The work file of the gear-selectivity program: one page of a length
// analysis whose rows are length classes and whose columns are meshes,
// handed to Trabex, which fits selection curves to it.  Trabex reads the
// file under its fixed name from its own current folder.
//
//   line 1   species range (display text)     2  Length unit name
//   line 3   "SEL"                            4  empty
//   line 5   caption of the Mesh column       6  absolute-effort unit
//   line 7   N, the number of meshes          8  class width
//   line 9   species range (range text)      10  total catch of the page
//   then N gear labels, N values lines (catch, mean length, SD of length,
//   absolute effort, 1, mean weight) and one line per length class: the
//   class key and the N catches.  Fields are TAB-separated, decimals three
//   with the locale's separator, every line ends CR LF; UTF-8 without a
//   byte-order mark.

#include <optional>

#include <QString>

#include "charts/table/VarId.h"

struct LocaleSettings;
class MxCatchAnalysis;

// "workfile.tbe".
QString SelectivityWorkFileName();

// The pages-axis variable of the catches: the number of individuals.
MxVarId SelectivityCatchVarId();

// The first reason the analysis cannot be handed over, in the order the
// user meets them (a connected selectivity file hides every other reason);
// none when it can.
std::optional<QString> CheckSelectivityWorkFile(const MxCatchAnalysis& analysis);

// The text of the file for page (-1 the total).  Expects the checks passed.
QString SelectivityWorkFileText(const MxCatchAnalysis& analysis, int page,
                                const LocaleSettings& locale);

// The label Trabex reads a gear's size from: the Gear table's text for the
// column key, else the mesh part of a gear-and-mesh key ("G1,50" gives
// "50"), else the key.
QString SelectivityGearLabel(const MxCatchAnalysis& analysis, const QString& columnKey);

// "Estimate gear selectivity" for page: checks (an error box and nothing
// else on failure), writes the work file into the current folder and, once
// it is complete, starts the gear-selectivity program on it.
void ExportSelectivityWorkFile(const MxCatchAnalysis& analysis, int page);
