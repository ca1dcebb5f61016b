/*
 * Lays the effort summary out as a table in which each period takes a block of equal height. A
 * block has two header rows with the group fields and record range, a gear row, a mesh row, one
 * row per shown sum and a closing row without text. The cell methods split a row number into the
 * period and the offset k in its block, and choose by k. The constructor fixes the gear count, the
 * shown sums and with them the block height, so the provider has to be created after the walk has
 * filled the summary.
 */
#include "project/LayoutTablePeriodsAndEffortProvider.h"

#include <algorithm>
#include <cmath>

#include <QDate>

#include "core/numerics/Round.h"
#include "core/store/StdSchema.h"
#include "core/text/DateTime.h"
#include "core/text/Vocabulary.h"
#include "queries/Query.h"

namespace {

// Columns covered by the header cells: the first six take 1+3+4+5+3+5 = 21, the period number the
// 22nd. Both header rows use the same spans, so their cells line up.
constexpr int kHeaderSpans[] = {1, 3, 4, 5, 3, 5, 1};
constexpr int kGroupRowCells = 6;
constexpr int kPeriodNumberCell = 6;

QString DataColumnCaption(AMxDBManager* database, int code)
{
    // Gives an empty text when there is no Data table or no such column.
    IMxDBTable* data = DataTableOf(database);
    IMxDBColumn* column = data ? data->GetPredefinedColumn(code) : nullptr;
    return column ? column->GetCaption() : QString();
}

}  // namespace

QString EffortSumText(double sum)
{
    // NaN has to be caught before rounding. A sum that rounds to 0, such as 0.3, gives an empty
    // text like no effort at all.
    if (std::isnan(sum))
        return QStringLiteral("?");
    const std::int64_t rounded = Round(sum);
    return rounded > 0 ? QString::number(rounded) : QString();
}

MxLayoutTablePeriodsAndEffortProvider::MxLayoutTablePeriodsAndEffortProvider(
    IMxPeriodsAndEffortSummary& summary)
    : m_summary(summary),
      m_periods(summary.GetPeriods()),
      m_gearCount(static_cast<int>(summary.GetGearCodes().size())),
      m_interval(NormalizedEffortInterval(summary.GetInterval()))
{
    // A sum that is disabled or has no caption gets no row, so m_sums translates from row to sum:
    // with only sums 0 and 3 shown, offset 5 reads Sums[3]. The order is ascending, which puts sum
    // 0, when shown, at offset 4.
    for (int i = 0; i < MxGearCodeAccountEntry::kSumCount; ++i) {
        const QString caption = summary.GetVariableCaption(i);
        if (summary.GetVariableEnabled(i) && !caption.isEmpty()) {
            m_sums << i;
            m_sumCaptions << caption;
        }
    }
    // The five other rows are the two headers, gear, mesh and the closing row. Three sums make
    // blocks of 8 rows, so row 13 is offset 5 of the second period.
    m_blockRows = static_cast<int>(m_sums.size()) + 5;
    IMxDBTable* data = DataTableOf(summary.GetDBManager());
    const int dateField = data ? data->PredefinedFieldNo(dfDate) : -1;
    // The two header rows have room for four group fields; further ones still separate periods but
    // are not shown.
    for (int i = 0; i < std::min(4, summary.GetGroupFieldCount()); ++i) {
        IMxDBColumn* column = summary.GetGroupField(i);
        const bool isDate = column && column->GetField() == dateField;
        m_groupIsDate << isDate;
        if (isDate)
            m_groupLabels << DatePartName(m_interval);
        else
            m_groupLabels << (column ? column->GetCaption() + QLatin1Char(':') : QString());
    }
    m_gearLabel = DataColumnCaption(summary.GetDBManager(), dfGear);
    m_meshLabel = DataColumnCaption(summary.GetDBManager(), dfMesh);
}

bool MxLayoutTablePeriodsAndEffortProvider::HasRow(int row) const
{
    return row >= 0 && row < static_cast<int>(m_periods.size()) * m_blockRows;
}

int MxLayoutTablePeriodsAndEffortProvider::GearCells() const
{
    // One cell for the label, one per gear code and one for the total. With few gear codes, blank
    // cells fill the space before the total, which is always the last cell.
    return std::max(m_gearCount + 2, kMinCells);
}

int MxLayoutTablePeriodsAndEffortProvider::GetCellCount(int row) const
{
    const int k = Offset(row);
    if (k == 0)
        return kGroupRowCells + 1;
    // One cell fewer than the row above, whose period number spans down into this row.
    if (k == 1)
        return kGroupRowCells;
    if (k == m_blockRows - 1)
        return 1;
    return GearCells();
}

int MxLayoutTablePeriodsAndEffortProvider::GetColSpan(int cell, int row) const
{
    const int k = Offset(row);
    if (k <= 1)
        return cell >= 0 && cell <= kPeriodNumberCell ? kHeaderSpans[cell] : 1;
    if (k == m_blockRows - 1)
        return kMinCells;
    return 1;
}

int MxLayoutTablePeriodsAndEffortProvider::GetRowSpan(int cell, int row) const
{
    return Offset(row) == 0 && cell == kPeriodNumberCell ? 2 : 1;
}

int MxLayoutTablePeriodsAndEffortProvider::GetAlignment(int cell, int row) const
{
    const int k = Offset(row);
    if (k <= 1)
        return cell == kPeriodNumberCell ? 1 : 0;
    return cell == 0 ? 0 : 1;
}

const MxPeriodsAndEffortSummaryPeriod& MxLayoutTablePeriodsAndEffortProvider::PeriodOf(int row) const
{
    // Indexes without a check, so the row must satisfy HasRow.
    return *m_periods[static_cast<size_t>(row / m_blockRows)];
}

TColor MxLayoutTablePeriodsAndEffortProvider::GetColor(int cell, int row) const
{
    const int k = Offset(row);
    if (k == m_blockRows - 1)
        return clWindow;
    if (cell == 0)
        return kLabelColor;
    // Cell 1 holds the value of the first group field. OutOfOrder compares that field's raw
    // values, which means going back in time only when it is a date.
    if (k == 0) {
        if (cell == 1 && !m_groupIsDate.isEmpty() && m_groupIsDate.first() && PeriodOf(row).OutOfOrder)
            return kIrregularColor;
        return kHeaderColor;
    }
    // Marks colour only the row of sum 0, and only gear cells. Cell 0 has already returned above,
    // so cell - 1 cannot be negative.
    if (IsSumRow(k) && m_sums.at(k - 4) == 0 && cell <= m_gearCount) {
        const int mark = PeriodOf(row).Entries[static_cast<size_t>(cell - 1)].Mark;
        if (mark == MxGearCodeAccountEntry::Irregular)
            return kIrregularColor;
        if (mark == MxGearCodeAccountEntry::Shaded)
            return kShadedColor;
    }
    return clWindow;
}

int MxLayoutTablePeriodsAndEffortProvider::GetBorders(int cell, int row) const
{
    const int k = Offset(row);
    if (k == m_blockRows - 1)
        return LayoutBorder::Top | LayoutBorder::Bottom;
    int borders = 0;
    if (k == 0)
        borders |= LayoutBorder::Top;
    // The line under the mesh row divides the gear codes from the sums.
    if (k == 3)
        borders |= LayoutBorder::Bottom;
    if (cell == 0 || cell == GetCellCount(row) - 1)
        borders |= LayoutBorder::Right;
    return borders;
}

QPoint MxLayoutTablePeriodsAndEffortProvider::CellData(int cell, int row) const
{
    const int period = row / m_blockRows;
    const int k = Offset(row);
    // Only gear cells at offset 4 carry a gear index; elsewhere it is -1. With blocks of 8 rows,
    // cell 2 of row 12 gives (1, 1), both counted from 0.
    if (k == 4 && IsSumRow(k) && cell >= 1 && cell <= m_gearCount)
        return QPoint(period, cell - 1);
    return QPoint(period, -1);
}

QVariant MxLayoutTablePeriodsAndEffortProvider::GetData(int cell, int row) const
{
    return QVariant(CellData(cell, row));
}

QString MxLayoutTablePeriodsAndEffortProvider::GroupLabel(int index) const
{
    return index < m_groupLabels.size() ? m_groupLabels.at(index) : QString();
}

QString MxLayoutTablePeriodsAndEffortProvider::GroupValue(const MxPeriodsAndEffortSummaryPeriod& period,
                                                         int index) const
{
    // The labels stop at four while a period may have more keys, so both lengths are checked.
    if (index >= m_groupLabels.size() || index >= static_cast<int>(period.Keys.size()))
        return QString();
    const MxPeriodsAndEffortSummaryPeriod::Key& key = period.Keys[static_cast<size_t>(index)];
    if (!m_groupIsDate.at(index))
        return key.Text;
    // A key without a valid date shows as blank. Otherwise the text is only as fine as the
    // interval that cut the key, since the exact day of a month or year period would mean nothing.
    const QDate date = DateOfValue(key.Value);
    if (!date.isValid())
        return QString();
    switch (m_interval) {
    case EffortInterval::Week:
        return QString::number(CalendarWeekOf(key.Value)) + QLatin1Char('-') + QString::number(date.year());
    case EffortInterval::Month:
        return MonthShortName(date.month()) + QLatin1Char(' ') + QString::number(date.year());
    case EffortInterval::Year:
        return QString::number(date.year());
    default:
        return ShortDateText(key.Value);
    }
}

QString MxLayoutTablePeriodsAndEffortProvider::GetText(int cell, int row) const
{
    const MxPeriodsAndEffortSummaryPeriod& period = PeriodOf(row);
    const int k = Offset(row);
    if (k == 0 || k == 1) {
        if (k == 0 && cell == kPeriodNumberCell)
            return QLatin1Char('#') + QString::number(row / m_blockRows + 1);
        if (k == 1 && cell == 0)
            return QStringLiteral("Record range:");
        if (k == 1 && cell == 1)
            return QString::number(period.FirstRecNo) + QStringLiteral(" - ") +
                   QString::number(period.LastRecNo);
        // Row 0 shows group fields 0 and 1, row 1 fields 2 and 3 after the
        // record range.
        if (k == 0 && cell >= 4)
            return QString();
        // Even cells hold labels and odd cells values. In row 0, cells 2 and 3 give group 1; in
        // row 1, cells 2 and 3 give group 2 and cells 4 and 5 group 3.
        const int group = k == 0 ? cell / 2 : cell / 2 + 1;
        return cell % 2 == 0 ? GroupLabel(group) : GroupValue(period, group);
    }
    if (k == m_blockRows - 1)
        return QString();
    const int last = GearCells() - 1;
    if (k == 2) {
        if (cell == 0)
            return m_gearLabel;
        return cell <= m_gearCount ? m_summary.GetGearCodes()[static_cast<size_t>(cell - 1)].GearId
                                   : QString();
    }
    if (k == 3) {
        if (cell == 0)
            return m_meshLabel;
        // Tested before the blank cells, because the last cell also lies beyond m_gearCount.
        if (cell == last)
            return QStringLiteral("Total");
        if (cell > m_gearCount)
            return QString();
        // Mesh 0, which is also how an unknown mesh is listed, leaves the cell blank.
        const int mesh = m_summary.GetGearCodes()[static_cast<size_t>(cell - 1)].MeshId;
        return mesh > 0 ? QString::number(mesh) : QString();
    }
    const int sum = m_sums.at(k - 4);
    if (cell == 0)
        return m_sumCaptions.at(k - 4);
    if (cell == last) {
        // Adds the unrounded sums of all entries, those shown as "?" for their mark included.
        // Three gears with 0.4 each show blank cells but a total of 1; a single NaN makes the
        // total "?".
        double total = 0;
        for (const MxGearCodeAccountEntry& entry : period.Entries)
            total += entry.Sums[static_cast<size_t>(sum)];
        return EffortSumText(total);
    }
    if (cell > m_gearCount)
        return QString();
    const MxGearCodeAccountEntry& entry = period.Entries[static_cast<size_t>(cell - 1)];
    // An irregular effort hides its number here, while a shaded one keeps it and differs only in
    // colour.
    if (sum == 0 && entry.Mark == MxGearCodeAccountEntry::Irregular)
        return QStringLiteral("?");
    return EffortSumText(entry.Sums[static_cast<size_t>(sum)]);
}

bool MxLayoutTablePeriodsAndEffortProvider::FindNextIrregular(int col, int row, int& foundCol,
                                                              int& foundRow) const
{
    // Without any shown sum there is no row at offset 4 to point to.
    if (!IsSumRow(4))
        return false;
    const int periods = static_cast<int>(m_periods.size());
    for (int p = std::max(0, row / m_blockRows); p < periods; ++p) {
        const int sumRow = p * m_blockRows + 4;
        // Starting below the sum row of its own period, the search goes on with the next one: with
        // blocks of 8 rows, row 6 leads to row 12.
        if (sumRow < row)
            continue;
        const auto& entries = m_periods[static_cast<size_t>(p)]->Entries;
        for (int g = 0; g < static_cast<int>(entries.size()); ++g) {
            // In the starting row, cells up to and including col are passed over, so calling again
            // with the last hit moves on. From cell 2 of row 4 the next one tested is cell 3.
            if (sumRow == row && g + 1 <= col)
                continue;
            const int mark = entries[static_cast<size_t>(g)].Mark;
            if (mark == MxGearCodeAccountEntry::Shaded || mark == MxGearCodeAccountEntry::Irregular) {
                foundCol = g + 1;
                foundRow = sumRow;
                return true;
            }
        }
    }
    // The search does not wrap round to the first period, and foundCol and foundRow are left
    // untouched.
    return false;
}
