#pragma once

#include <QList>
#include <QPoint>
#include <QStringList>

#include "core/nodes/LayoutTableProvider.h"
#include "project/PeriodsAndEffortSummary.h"

// The grid of the effort summary: one block of rows per period.
//   k = 0      the group fields 0 and 1 (label, value), the period's "#n"
//              two rows high at the right
//   k = 1      "Record range:", the first and last record; group fields 2, 3
//   k = 2, 3   the gear ids and meshes, one cell each, "Total" last
//   k = 4 ..   one row per shown sum: caption, the gears' sums, the total
//   last       an empty separator over 22 columns
// Row 4's gear cells carry the period and gear, every other cell its
// period, as a QPoint(period, gear) with gear -1.
//
// The provider reads the summary as it is when made: make a new one after
// the summary changed.
class MxLayoutTablePeriodsAndEffortProvider : public MxLayoutTableProviderBase
{
public:
    // The colours of the summary's cells (BGR).
    static constexpr TColor kHeaderColor = 0xEEEEEE;
    static constexpr TColor kLabelColor = 0xC4FFFF;
    static constexpr TColor kIrregularColor = 255;
    static constexpr TColor kShadedColor = 0xFF00FF;
    static constexpr int kMinCells = 22;

    explicit MxLayoutTablePeriodsAndEffortProvider(IMxPeriodsAndEffortSummary& summary);

    int GetCellCount(int row) const override;
    int GetAlignment(int cell, int row) const override;
    TColor GetColor(int cell, int row) const override;
    QString GetText(int cell, int row) const override;
    int GetColSpan(int cell, int row) const override;
    int GetRowSpan(int cell, int row) const override;
    bool HasRow(int row) const override;
    int GetBorders(int cell, int row) const override;
    QVariant GetData(int cell, int row) const override;

    // The rows of one period's block.
    int BlockRows() const { return m_blockRows; }
    // (period, gear) of a cell; gear -1 for the period alone.
    QPoint CellData(int cell, int row) const;
    // The first sum cell after grid cell (Col, Row) whose entry is shaded or
    // irregular, the rest of that row first; false when none.
    bool FindNextIrregular(int col, int row, int& foundCol, int& foundRow) const;

private:
    const MxPeriodsAndEffortSummaryPeriod& PeriodOf(int row) const;
    int Offset(int row) const { return row % m_blockRows; }
    bool IsSumRow(int k) const { return k >= 4 && k < m_blockRows - 1; }
    int GearCells() const;
    QString GroupLabel(int index) const;
    QString GroupValue(const MxPeriodsAndEffortSummaryPeriod& period, int index) const;

    IMxPeriodsAndEffortSummary& m_summary;
    const TEffortPeriods& m_periods;
    int m_gearCount = 0;
    QList<int> m_sums;
    QStringList m_sumCaptions;
    int m_blockRows = 5;
    int m_interval = 0;
    // Up to four group fields: their labels, and whether each is the Date
    // field.
    QStringList m_groupLabels;
    QList<bool> m_groupIsDate;
    QString m_gearLabel;
    QString m_meshLabel;
};

// The text of a sum in the grid: rounded, empty when 0 or less, "?" when
// missing.
QString EffortSumText(double sum);
