#pragma once

// The correction of a length analysis' numbers for gear selectivity: after
// a run the numbers of each length class are divided by the retention
// probability of the class, as the connected length-probability file gives
// it.  The checks come first, each with its warning; a check that fails
// leaves the table as the walk filled it.

#include <QString>

class LengthProbMap;
class MxCatchAnalysis;
class MxGroupTable;
class MxLengthProb;
struct MxVarId;

// The species range text of the analysis' last run: the lowest and the
// highest species code joined by "_", the form the gear-selectivity
// program stores the species in.  Empty without range information or
// before a run met a species.
QString RunSpeciesRangeText(const MxCatchAnalysis& analysis);

// Divides the pages variable Key of every row (a length class) by the
// class's probability (SelectivityProbability of the row's key) in every
// column of every page and of the page total: each cell gets v/p - v
// added, with its row, column and grand totals.  Classes with a
// probability of 1 stay as they are.  Where the rows or columns axis holds
// the same key (the counts their percentages and rates come from), its
// cells grow by the same amounts, so that what the recalculation derives
// agrees with the corrected numbers.
void DivideBySelectivity(MxGroupTable& table, const LengthProbMap& map, const MxVarId& key);

// The whole correction after a run, before the recalculation: nothing
// without a connected file; the file, species, class width and unit checks
// with their warnings; nothing without rows or pages variables; the
// question when the first pages variable does not count individuals.
void CorrectForSelectivity(MxCatchAnalysis& analysis, const MxLengthProb& file);
