#pragma once

#include <QList>
#include <QString>

#include "charts/table/VarId.h"

class MxAxisInfo;

// The rules of the "Definition and layout" page of a report variable,
// without its widgets: which kinds the list offers and how they are named,
// the calculate-by, percentage-base and unit choices, what a choice
// enables, disables and checks, and the variable key the controls make.

// The statistic codes of the page's radio buttons, in their order: Sum
// (or Count or None), Percent, Mean, Min, Max, SD, SE, CV, lower and upper
// 95 % limits.
inline constexpr int kStatisticRadios[] = {msSum, msPercent, msMean, msMin, msMax, msStdDev,
                                           msStdError, msVariationCoef, msLower95, msUpper95};

// The statistic the page stores: an auxiliary statistic 2..5 when the label
// holds one of its four codes, else the checked radio's; with no radio
// checked the key's own statistic stays (there is no statistic 17).
int SelectedStatistic(const QString& label, int checkedStatistic, int keyStatistic);
// The code that selects auxiliary statistic 2..5 (for tests); empty
// otherwise.
QString AuxiliaryStatisticCode(int statistic);

// The category filter: 0 "All", else the VarKindCategory the kind must
// have.
bool IsKindOffered(int kind, int category, const MxAxisInfo& axis);
QString KindName(int kind, const MxAxisInfo& axis);
QString KindHelp(int kind, const MxAxisInfo& axis);

// One entry of a choice box: caption and value.
struct MxPageChoice
{
    QString Caption;
    int Value = 0;
};

struct MxChoiceList
{
    QList<MxPageChoice> Items;
    bool Enabled = false;
    int Selected = -1;  // the item chosen (-1 none)
};

// The calculate-by bases of a statistic; Previous is the base chosen
// before (-1 none).
MxChoiceList CalcByChoices(int kind, int statistic, int previous, const MxAxisInfo& axis);
// The percentage bases of a statistic; Current the key's base.
MxChoiceList PercentBaseChoices(int statistic, int current, int axisIndex);

// The unit box: its label, the link edit instead of it (kind 35), and the
// units or columns it lists.  Previous is the index chosen before.
struct MxUnitChoices
{
    QString LabelCaption;
    bool LinkShown = false;
    bool Shown = true;  // the box (hidden for kind 35)
    MxChoiceList List;
};
MxUnitChoices UnitChoices(int kind, int statistic, int previousIndex, const MxAxisInfo& axis);

// What the page's choices do to its controls.
struct MxVariableRefreshInput
{
    int Kind = 0;
    int AxisIndex = 0;
    int Checked = -1;  // the checked statistic radio (-1 none)
    bool Cumulative = false;
    bool SumTotals = false;
    bool CalcByEnabled = false;
    bool GonadalAvailable = true;
    bool SampleVariable = false;  // the analysis counts the key once per sample
};
struct MxVariableRefresh
{
    int Checked = -1;
    bool StatisticsEnabled = true;  // gbStatistics
    bool MeanEnabled = true;        // Mean .. 95 % limits and the calculate-by label
    QString NoneCaption;            // rbStaNone
    bool NoneEnabled = true;
    bool PercentEnabled = true;
    bool CumulativeEnabled = true;
    bool Cumulative = false;
    bool SumTotalsEnabled = false;
    bool SumTotals = false;
    QString ExcludeCaption;
    bool RestrictionsEnabled = true;
    bool GonadalEnabled = true;  // "Within gonadal range" and "Within mature range"
};
MxVariableRefresh VariableRefresh(const MxVariableRefreshInput& in);

// The page's controls as the key is built from them.
struct MxVariablePageValues
{
    int Kind = 0;
    int Statistic = msSum;
    int CalcBy = 0;
    int Unit = -1;
    int PercentBase = 1;
    bool SumTotals = false;
    bool Cumulative = false;
    bool ExcludeZero = false;
    int RankLevel = 0;
    int RankTest = 0;
    bool Rank = false;
    bool NumberIsOne = false;
    bool Mature = false;
    bool Gonadal = false;
};
MxVarId BuildVarId(const MxVariablePageValues& values);

// The default label of an external data set: the file name without folder
// and extension.
QString ExternalDataLabel(const QString& path);
