#pragma once

#include <vector>

#include <QString>
#include <QStringList>

#include "analyses/AxisKeys.h"

// What an analysis reports besides its table: the summary lines above it,
// the classes fixed intervals leave empty, and which default charts a run
// makes.  Plain rules over plain inputs; the analysis gathers the inputs.

// Label, 2 - len div 9 tabs (none when not positive), the separator, a
// blank and the value: the columns line up at tab stops of 8.
QString SummaryLine(const QString& label, const QString& value, QChar separator = QLatin1Char(':'));
// 90 "-".
QString SummaryRule();

// One field of the range list: its column caption and the range found.
struct MxSummaryField
{
    QString Label;
    QString Range;
};

// What the summary lines tell of the last walk.
struct MxSummaryInput
{
    QString PrimaryCaption = QStringLiteral("Primary");
    int Samples = 0;
    double AbsEffort = 0;
    double EmptyCatchEffort = 0;
    QString EffortUnit;
    // Empty without standardisation.
    QString StandardEffortUnit;
    bool MaturityPercent = false;
    int LowestMatureStage = 0;
    // Empty without a connected query, or without a selectivity file.
    QString QueryCaption;
    QString SelectivityFile;
    // When the grouped pages took none of the records the query let
    // through: how many there were, and what the pages let in
    // (AxisSelectionText).
    int RecordsOffPages = 0;
    QString PageSelection;
    bool BuildRanges = false;
    std::vector<MxSummaryField> Fields;
};

QStringList AnalysisSummaryLines(const MxSummaryInput& input);

// The keys of the classes from the smaller of the first and the last class
// of an axis on, in steps of FixedInterval, up to the first step that
// reaches the larger: numbers (IntervalPower P >= 1 works on the numbers
// times 10^P), or the weeks or months of date groupings 7 and 8 of a date
// field.  The axis adds those it lacks.  None when the interval is below 1.
std::vector<QString> MissingIntervalKeys(const MxAxisGrouping& grouping, bool dateField,
                                         const QString& firstKey, const QString& lastKey);

// One default chart: the report variable (its axis and index there) and
// the table dimension the chart runs over (0 rows, 1 columns).
struct MxDefaultChart
{
    int Axis = 0;
    int Variable = 0;
    int Dimension = 0;
};

// The default charts of variables flagged for charts, numbered in the
// order of the list: rows variables (over the columns), columns variables
// (over the rows), pages variables over the rows, pages variables again
// over the columns.  Flags: per axis, per variable.
std::vector<MxDefaultChart> DefaultCharts(const std::vector<bool> (&flagged)[3]);

// The pages a run charts: the total (-1) alone with fewer than two page
// classes, else every page and then the total.
std::vector<int> ChartedPages(int pageClasses);
