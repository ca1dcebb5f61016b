#include "charts/table/DatasetSpooler.h"

#include <limits>

#include "core/base/Error.h"
#include "core/base/LocaleSettings.h"
#include "core/base/StatusDisplay.h"
#include "core/numerics/Round.h"
#include "core/text/DateTime.h"
#include "core/text/FloatText.h"

namespace {

constexpr int kRowsAxis = 0;
constexpr int kColumnsAxis = 1;
constexpr int kPagesAxis = 2;
// Every value reaches the row, column and page totals.
constexpr int kAllTotals = 7;
// The standard Data field that dates group by, and the time interval of
// monthly groups (their keys are month numbers).
constexpr int kStandardDateField = 2;
constexpr int kMonthlyInterval = 5;

MxVarId DateSumId(MxVarKind kind, MxStatistic statistic, MxCalcBy calcBy)
{
    MxVarId v;
    v.Kind = kind;
    v.Statistic = statistic;
    v.CalcBy = calcBy;
    v.PercentBase = pbPage;
    return v;
}

// A key read as a whole number; 0 when it is none.
qint64 KeyNumber(const QString& key)
{
    bool ok = false;
    const qint64 value = key.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

// The date of a day number; invalid for 0 and for numbers that name no
// date.
QDate DateOfKey(qint64 dayNumber)
{
    if (dayNumber == 0)
        return QDate();
    return DateOfValue(DayNumberToDate(static_cast<double>(dayNumber)));
}

}  // namespace

MxDatasetSpooler::MxDatasetSpooler(MxGroupTable& table, IMxReportVariable& variable,
                                   bool addDateSums)
    : MxTextSpooler(QByteArray("\t"), false, variable.GetLabel(), QString()),
      m_table(table),
      m_variable(variable),
      m_varId(variable.GetVarId()),
      m_addDateSums(addDateSums)
{
    if (IMxAxisInfo* axis = variable.GetAxis()) {
        m_axis = axis->GetAxisIndex();
        m_analysis = axis->GetAnalysis();
    }
    if (!m_analysis)
        m_analysis = table.GetAnalysis();
}

bool MxDatasetSpooler::HandleToken()
{
    const int col = Col();
    const int row = Row();
    const QString field = Text;

    // Key fields: the first field of every line after the first names the
    // line's group; on the pages axis the first line names the columns.
    if (m_axis == kPagesAxis) {
        if (row == 0) {
            if (col >= 1)
                StoreKey(m_columnKeys, col, ConvertKey(field, kColumnsAxis));
            return true;
        }
        if (col == 0) {
            StoreKey(m_rowKeys, row, ConvertKey(field, kRowsAxis));
            return true;
        }
    } else if (m_axis == kRowsAxis || m_axis == kColumnsAxis) {
        if (row == 0)
            return true;
        if (col == 0) {
            if (m_axis == kRowsAxis)
                StoreKey(m_columnKeys, row, ConvertKey(field, kColumnsAxis));
            else
                StoreKey(m_rowKeys, row, ConvertKey(field, kRowsAxis));
            return true;
        }
    } else {
        return true;
    }

    QString columnKey;
    QString rowKey;
    if (m_axis != kColumnsAxis)
        columnKey = KeyAt(m_columnKeys, m_axis == kRowsAxis ? row : col);
    if (m_axis != kRowsAxis)
        rowKey = KeyAt(m_rowKeys, row);
    const int c = m_axis == kColumnsAxis ? -1 : GroupOf(kColumnsAxis, columnKey);
    const int r = m_axis == kRowsAxis ? -1 : GroupOf(kRowsAxis, rowKey);

    double value = 0;
    if (TryStrToFloatSep(field.trimmed(), value, LocaleSettings::current().decimalSeparator)) {
        // The cell takes the last value of its key, the totals the sum of
        // all of them.
        m_table.SetCellValue(m_axis, c, r, 0, m_varId, 0);
        m_table.AddValue(m_axis, c, r, 0, m_varId, value, kAllTotals);
        if (m_addDateSums)
            AddDateSums(c, r, columnKey, rowKey);
    } else if (m_axis != kPagesAxis || field.isEmpty()) {
        m_table.SetCellValue(m_axis, c, r, 0, m_varId, std::numeric_limits<double>::quiet_NaN());
    } else {
        throw MxException(QStringLiteral("Invalid format: ") + field + QStringLiteral("\r\n") +
                          QStringLiteral("Check format settings"));
    }
    return true;
}

bool MxDatasetSpooler::GroupsByDate(int analysisAxis) const
{
    const IMxAxisInfo* info = m_analysis ? m_analysis->GetAxis(analysisAxis) : nullptr;
    return info && info->GetGroupField() == info->PredefinedFieldNo(kStandardDateField);
}

bool MxDatasetSpooler::IsAccepted(int analysisAxis, int group) const
{
    const IMxAxisInfo* info = m_analysis ? m_analysis->GetAxis(analysisAxis) : nullptr;
    if (!info || group < 0 || group >= m_table.NumberOfGroups(analysisAxis))
        return true;
    return info->IsGroupAccepted(m_table.Axis(analysisAxis).Info(group));
}

QString MxDatasetSpooler::ConvertKey(const QString& key, int analysisAxis) const
{
    if (!GroupsByDate(analysisAxis))
        return key;
    if (m_analysis->GetAxis(analysisAxis)->GetTimeInterval() == kMonthlyInterval) {
        const int month = MonthFromShortName(key);
        return month > 0 ? QString::number(month) : key;
    }
    DateTimeValue date = 0;
    if (TryParseDate(key, date))
        return QString::number(Round(DateToDayNumber(date)));
    return key;
}

int MxDatasetSpooler::GroupOf(int tableAxis, const QString& key)
{
    if (key.isEmpty())
        return -1;
    int group = m_table.FindGroup(tableAxis, key, 0, false);
    if (group < 0)
        group = m_table.FindGroup(tableAxis, key, 0, true);
    if (group < 0) {
        // New columns take their place in key order, new rows come last.
        m_table.GroupIndex(tableAxis, key, true, false, tableAxis == kColumnsAxis);
        group = m_table.FindGroup(tableAxis, key, 0, false);
    }
    return group;
}

void MxDatasetSpooler::StoreKey(QStringList& keys, int index, const QString& key)
{
    while (keys.size() <= index)
        keys.append(QString());
    keys[index] = key;
}

QString MxDatasetSpooler::KeyAt(const QStringList& keys, int index) const
{
    return index >= 0 && index < keys.size() ? keys.at(index) : QString();
}

void MxDatasetSpooler::AddDateSums(int col, int row, const QString& columnKey,
                                   const QString& rowKey)
{
    qint64 key = 0;
    QDate date;
    int targetAxis = kRowsAxis;  // the axis whose variables take the sums
    int baseAxis = kColumnsAxis;  // the analysis axis that gives the base
    bool add = false;

    switch (m_axis) {
    case kRowsAxis:
        key = KeyNumber(columnKey);
        date = DateOfKey(key);
        // The rows axis, though the key is a column's: the rule as it stands.
        add = GroupsByDate(kRowsAxis) && date.isValid() && !IsAccepted(kColumnsAxis, col);
        targetAxis = kRowsAxis;
        baseAxis = kColumnsAxis;
        break;
    case kColumnsAxis:
        key = KeyNumber(rowKey);
        date = DateOfKey(key);
        add = GroupsByDate(kRowsAxis) && date.isValid() && !IsAccepted(kRowsAxis, row);
        targetAxis = kColumnsAxis;
        baseAxis = kRowsAxis;
        break;
    default: {
        key = KeyNumber(rowKey);
        date = DateOfKey(key);
        if (date.isValid()) {
            targetAxis = kColumnsAxis;
            baseAxis = kColumnsAxis;
        } else {
            key = KeyNumber(columnKey);
            date = DateOfKey(key);
            targetAxis = kRowsAxis;
            baseAxis = kRowsAxis;
        }
        add = (date.isValid() && (GroupsByDate(kRowsAxis) || GroupsByDate(kColumnsAxis)))
              || !IsAccepted(kRowsAxis, row) || !IsAccepted(kColumnsAxis, col);
        break;
    }
    }
    if (!add)
        return;

    const IMxAxisInfo* base = m_analysis ? m_analysis->GetAxis(baseAxis) : nullptr;
    const MxCalcBy calcBy = base ? base->DateSumCalcBy() : cbSamples;
    const double dayOfYear = date.isValid() ? date.dayOfYear() : 0;
    const double year = date.isValid() ? date.year() : 0;
    const int c = targetAxis == kRowsAxis ? col : -1;
    const int r = targetAxis == kColumnsAxis ? row : -1;
    auto add7 = [&](const MxVarId& v, double value) {
        m_table.AddValue(targetAxis, c, r, 0, v, value, kAllTotals);
    };
    add7(DateSumId(vkDayOfYear, msSum, calcBy), dayOfYear);
    add7(DateSumId(CalcByVarKind(calcBy), msSum, cbNone), 1);
    add7(DateSumId(vkYear, msMin, calcBy), year);
    add7(DateSumId(vkYear, msMax, calcBy), year);
}

void MxExternalDataSet::LoadExternalData(MxGroupTable& table)
{
    IMxAxisInfo* axis = m_variable.GetAxis();
    IMxCatchAnalysis* analysis = axis ? axis->GetAnalysis() : table.GetAnalysis();
    IStatusDisplay* status = analysis ? analysis->GetStatusDisplay() : nullptr;
    if (status)
        status->SetStatusText(QStringLiteral(" Loading external data..."));

    // The table recalculates more than once per fill (sorting does, and so
    // does every property change); the values are set again each time, but
    // the date sums accumulate in cells no recalculation clears.
    MxDatasetSpooler spooler(table, m_variable, m_dateSumsFill != table.FillNumber());
    m_dateSumsFill = table.FillNumber();
    spooler.Spool(-1, -1);

    if (status)
        status->SetStatusText(QStringLiteral(" Calculating variables..."));
}
