#pragma once

// The sample table of the confidence-limits program: one pages-axis
// variable of one page, the row classes as sample units and the column
// classes as groups, put on the clipboard as plain text for Pavrel.
//
//   line 1   empty (the text begins with CR LF)
//   line 2   caption of the columns' field, TAB, caption of the variable
//   line 3   row header, TAB, weight header, TAB, the column labels
//   then one line per row class with at least one available cell: the row
//   label, TAB, the weight, TAB, the cells (empty when not available).
//
// The row header is the rows' group caption when they group by sample or
// by a numeric, date or time field (the row label then the class key),
// else "dummy" (the row label then the running number of the written
// lines).  The weight header is "Obs" with the running number as weight
// when the columns have no variable, else the first columns variable's
// caption and its value for the row.  Numbers have no digit grouping and
// the locale's separator; a value that is not a number is an empty field.

#include <optional>

#include <QString>

struct LocaleSettings;
class MxCatchAnalysis;

// The first reason the table cannot be made; none when it can.
std::optional<QString> CheckConfidenceLimitTable(const MxCatchAnalysis& analysis);

// The text for page (-1 the total) and the pages-axis variable at
// variableIndex.  Expects the checks passed.
QString ConfidenceLimitTableText(const MxCatchAnalysis& analysis, int page, int variableIndex,
                                 const LocaleSettings& locale);

// "Morvex confidence intervals": checks (an error box, false and the
// clipboard untouched on failure), then the text replaces the clipboard's
// plain text and the answer is true (the analysis then starts Pavrel).
bool CopyConfidenceLimitTable(const MxCatchAnalysis& analysis, int page, int variableIndex);
