/*
 * Answers what the series dialog may offer by scanning one constant table and joining what its
 * matching rows allow. Hits are gathered as bits of an int, bit n standing for axis or dimension
 * n, and AxesOf turns that set into an ascending list without duplicates, so the order of the
 * table rows has no effect on a result. No state is kept between calls.
 */
#include "charts/series/SeriesDialogRules.h"

#include <algorithm>

#include "charts/series/SeriesId.h"

namespace {

constexpr int N = kNoDimension;
// These values are 1 << axis, the encoding AxesOf decodes.
constexpr int kRows = 1;
constexpr int kColumns = 2;
constexpr int kPages = 4;

struct DimensionRow
{
    int plotType;
    int xDim;
    int yDim;
    int plotAxis;
    int varAxis;
    int indexAxes;  // a set of kRows, kColumns, kPages
};

// Copied as it stands; duplicate rows do no harm to the unions.
constexpr DimensionRow kDimensionTable[] = {
    {0, 1, N, 0, 0, kPages},           {0, 1, N, 0, 2, kRows | kPages},    {0, 0, N, 0, 1, kPages},
    {0, 0, N, 0, 2, kColumns | kPages}, {0, 2, N, 0, 1, kRows},            {0, 2, N, 0, 0, kColumns},
    {0, 2, N, 0, 2, kRows | kColumns}, {2, 1, 0, 2, 2, kPages},            {2, 0, 1, 0, 2, kPages},
    {2, 2, 1, 2, 2, kRows},            {2, 2, 1, 2, 0, 0},                 {2, 2, 0, 2, 2, kColumns},
    {2, 2, 0, 2, 1, 0},                {3, 0, N, 1, 1, kPages},            {3, 2, N, 1, 1, kRows},
    {3, 0, N, 1, 1, kPages},           {3, 2, N, 1, 1, kRows},             {3, 1, N, 1, 0, kPages},
    {3, 2, N, 1, 0, kColumns},         {3, 1, N, 1, 0, kPages},            {3, 2, N, 1, 0, kColumns},
    {3, 0, N, 1, 2, kColumns | kPages}, {3, 1, N, 1, 2, kRows | kPages},   {3, 2, N, 1, 2, kRows | kColumns},
    {3, 0, N, 0, 1, kPages},           {3, 2, N, 0, 1, kRows},             {3, 0, N, 0, 2, kColumns | kPages},
    {3, 2, N, 0, 2, kRows | kColumns}, {3, 1, N, 0, 0, kPages},            {3, 2, N, 0, 0, kColumns},
    {3, 1, N, 0, 2, kRows | kPages},   {3, 2, N, 0, 2, kRows | kColumns},  {3, 0, N, 0, 2, kColumns | kPages},
    {3, 1, N, 0, 2, kRows | kPages},   {3, 2, N, 0, 2, kRows | kColumns},  {5, 1, 0, 0, 2, kPages},
    {5, 0, 1, 0, 2, kPages},           {5, 2, 0, 0, 1, 0},                 {5, 2, 0, 0, 1, 0},
    {5, 2, 1, 0, 0, 0},                {5, 2, 1, 0, 0, 0},                 {5, 2, 1, 0, 2, kRows},
    {5, 2, 0, 0, 2, kColumns},         {5, 1, 0, 2, 2, kPages},            {5, 0, 1, 2, 2, kPages},
    {5, 2, 0, 2, 1, 0},                {5, 2, 0, 2, 2, kColumns},          {5, 2, 1, 2, 0, 0},
    {5, 2, 1, 2, 2, kRows},            {5, 2, 1, 2, 2, kRows},             {5, 2, 0, 2, 2, kColumns},
};
static_assert(std::size(kDimensionTable) == 51, "the dimension table has 51 rows");

bool Matches(const DimensionRow& row, int plotType, int xDim, int yDim, int plotAxis)
{
    // The table has no rows for types 1 and 4, so the caller's type is folded first: 4 matches the
    // rows of 3. The row's own type is not folded, so a row entered under 1 or 4 would never
    // match.
    return row.plotType == BasePlotType(plotType) && row.xDim == xDim && row.yDim == yDim && row.plotAxis == plotAxis;
}

QList<int> AxesOf(int set)
{
    QList<int> axes;
    // Reads the bits from low to high: kRows | kPages is 5 and gives {0, 2}, while 0 gives an
    // empty list.
    for (int axis = 0; axis < 3; ++axis)
        if (set & (1 << axis))
            axes << axis;
    return axes;
}

}  // namespace

QList<int> DimensionTableXDims(int plotType)
{
    // The loop keeps kNoDimension out of the shift, since shifting an int by 255 is undefined.
    int set = 0;
    for (const DimensionRow& row : kDimensionTable)
        if (row.plotType == BasePlotType(plotType) && row.xDim != N)
            set |= 1 << row.xDim;
    return AxesOf(set);
}

QList<int> DimensionTableYDims(int plotType, int xDim)
{
    // Type 2 with X dimension 2 has rows with Y dimensions 1 and 0, so the set becomes 3 and the
    // list {0, 1}.
    int set = 0;
    for (const DimensionRow& row : kDimensionTable)
        if (row.plotType == BasePlotType(plotType) && row.xDim == xDim && row.yDim != N)
            set |= 1 << row.yDim;
    return AxesOf(set);
}

QList<int> SeriesVariableAxes(int plotType, int xDim, int yDim, int plotAxis)
{
    int set = 0;
    for (const DimensionRow& row : kDimensionTable)
        if (Matches(row, plotType, xDim, yDim, plotAxis))
            set |= 1 << row.varAxis;
    if (set == 0 && yDim != kNoDimension)
        set = kPages;
    return AxesOf(set);
}

QList<int> SeriesIndexAxes(int plotType, int xDim, int yDim, int plotAxis, int varAxis)
{
    int set = 0;
    for (const DimensionRow& row : kDimensionTable)
        if (Matches(row, plotType, xDim, yDim, plotAxis) && row.varAxis == varAxis)
            set |= row.indexAxes;
    // A set of 0 can also come from a matching row whose indexAxes is 0. Those rows all have X
    // dimension 2, so the xDim test keeps their answer empty instead of turning it into the pages
    // axis.
    if (set == 0 && yDim != kNoDimension && xDim != 2)
        set = kPages;
    return AxesOf(set);
}

MxSeriesDialogChoice AdjustSeriesDialogChoice(int plotType, int yDim, int plotAxis)
{
    if (plotAxis == 0 && (plotType == 2 || plotType == 5))
        return {plotType == 2 ? 0 : 3, kNoDimension, plotAxis};
    // The type may stay 1 or 4 because Matches folds it. The plot axis has to change, as no row of
    // types 0 and 3 has plot axis 2.
    if (plotAxis == 2 && (plotType == 1 || plotType == 4))
        return {plotType, yDim, 0};
    return {plotType, yDim, plotAxis};
}
