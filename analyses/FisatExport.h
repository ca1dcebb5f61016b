#pragma once

// The length-frequency file of the outside stock-assessment program FiSAT
// (its DOS format, ".lfq"): one page of one pages-axis variable of a
// length analysis, one sample per column class (or the total column alone)
// with its mean date of observation and its frequencies per length class.
//
//   "title" "Imported from Morvex 2" "unit word" S
//   W First+W/2 Last+W/2
//   per sample: n Start+W/2 month day year-mod-100, then n frequencies
//
// Fields are separated by one blank, lines end CR LF, decimals two with
// the locale's separator; the file is single-byte (Latin-1, '?' for other
// characters), so the 50-character title is 50 bytes.

#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "charts/table/VarId.h"

struct LocaleSettings;
class MxAxisInfo;
class MxCatchAnalysis;

// The options of one export, chosen on the option page.
struct TFisatInfo
{
    // Only the total column instead of the column classes.
    bool TotalOnly = false;
    // The file format; only FiSAT (DOS), false, is offered.
    bool Format = false;
    // Node id of the pages-axis variable to export.
    int VariableId = 1;
};

// One sample of the file: a column class, or the total column (-1).
struct TFisatSample
{
    int Column = -1;
    // The first and last length written.
    int Start = 0;
    int End = 0;
    int Month = 0;
    int Day = 0;
    int Year = 0;
    // One per length Start, Start + W, ... up to End.
    std::vector<double> Frequencies;
};

// What the file holds, computed before anything is asked or written.
struct TFisatPlan
{
    int Width = 0;
    int First = 0;
    int Last = 0;
    std::vector<TFisatSample> Samples;
};

// "CENTIMETER" for exactly "cm", "MILLIMETER" for "mm", else empty.
QString FiSATUnitWord(const QString& unitName);

// The variable of the rows holding each column's mean date of observation.
MxVarId FisatMeanDateVarId();

// The checks before the option page, each with its error box text; the
// question about columns that are not date intervals lies between the
// columns check and the mean-date check and is asked by the command.
std::optional<QString> CheckFisatRowsAndColumns(const MxCatchAnalysis& analysis);
std::optional<QString> CheckFisatVariables(const MxCatchAnalysis& analysis);

// The first and last lengths whose page-total cell of the variable is above
// 0 (the largest and the smallest key when there is none), and the class
// width.  Samples stay empty.
TFisatPlan PlanFisatLengths(const MxCatchAnalysis& analysis, int page, const MxVarId& variable);
// More length classes than FiSAT takes: (Last - First + 1) / W > 50.
bool FisatHasTooManyLengths(const TFisatPlan& plan);
// Keeps the first 50 length classes.
void CutFisatLengths(TFisatPlan& plan);
// The samples of the plan's lengths: each column (or the total column)
// whose cell of the variable is above 0 and that has a positive cell from
// First to Last.  A sample without a mean date refuses the export: the
// answer is the message naming its column.
std::optional<QString> PlanFisatSamples(const MxCatchAnalysis& analysis, int page, const MxVarId& variable,
                      bool totalOnly, TFisatPlan& plan);

// The file's text for the plan.
QString FisatFileText(const MxCatchAnalysis& analysis, const TFisatPlan& plan,
                      const LocaleSettings& locale);

// The option page (the ui installs it): shows TfrmfiSAT over the pages
// axis and answers whether it ended with OK, the options then stored.
using FisatOptionsDialog = std::function<bool(MxCatchAnalysis& analysis, TFisatInfo& info,
                                              MxAxisInfo& pagesAxis)>;
void SetFisatOptionsDialog(FisatOptionsDialog dialog);

// "Export to FiSAT" for page: the checks and questions, the option page,
// the save dialog, then the file.
void ExportFiSATFile(MxCatchAnalysis& analysis, int page);
