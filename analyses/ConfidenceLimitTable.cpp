/*
 * Reads one variable's cells out of an analysis's group table and lays them out as tab-separated
 * lines for the clipboard. CopyConfidenceLimitTable is the entry: it runs the check, shows the
 * first problem and stops there, or else builds the text and hands it over. The builder does not
 * repeat the grouping checks, so a direct caller must run them first. Within the builder, row
 * classes run along table dimension 0 and column classes along dimension 1, and the same column
 * count drives the header and every data line, which keeps the fields aligned.
 */
#include "analyses/ConfidenceLimitTable.h"

#include <cmath>

#include "analyses/Analysis.h"
#include "analyses/AxisInfo.h"
#include "analyses/DataRecord.h"
#include "analyses/ExportSupport.h"
#include "analyses/ReportVariable.h"
#include "charts/table/GroupTable.h"
#include "core/base/Error.h"
#include "core/base/LocaleSettings.h"
#include "core/base/MessageService.h"
#include "core/base/PlainTextClipboard.h"
#include "core/nodes/ModelInterfaces.h"
#include "core/text/NumberPattern.h"

namespace {

// A value of the table: empty when it is no number (a mean over nothing,
// a missing cell), the form Pavrel reads as a missing value.
QString SampleTableNumber(const QString& pattern, double value, QChar separator)
{
    // Infinities become empty fields too, not just NaN.
    return std::isfinite(value) ? FormatFloatPattern(pattern, value, separator) : QString();
}

// The rows give sample units by their keys when they group by sample or by
// a field whose values are numbers, dates or times.
bool RowsHaveKeyLabels(const MxCatchAnalysis& analysis)
{
    // Field 0 is grouping by sample and needs no look at the table. A negative field fails the
    // range test below and gives false.
    const int field = analysis.Axis(0)->GetGroupField();
    if (field == 0)
        return true;
    const TDataRecordAccess fields(analysis.GetDataTable());
    return field > 0 && field <= fields.FieldCount() &&
           fields.FieldKind(field) != MxAxisFieldKind::Text;
}

}  // namespace

std::optional<QString> CheckConfidenceLimitTable(const MxCatchAnalysis& analysis)
{
    if (analysis.Axis(1)->GetGroupField() == -1)
        return QStringLiteral("Columns must be grouped on export.");
    if (analysis.Axis(0)->GetGroupField() == -1)
        return QStringLiteral("Rows must be grouped on export.");
    if (analysis.Axis(2)->GetVariableCount() < 1)
        return QStringLiteral("Z axis must contain at least one variable on export.");
    return std::nullopt;
}

QString ConfidenceLimitTableText(const MxCatchAnalysis& analysis, int page, int variableIndex,
                                 const LocaleSettings& locale)
{
    const MxGroupTable& table = *analysis.GetGroupTable();
    const MxAxisInfo& rows = *analysis.Axis(0);
    const MxAxisInfo& columns = *analysis.Axis(1);
    // The index counts from 0 but the message counts from 1: a missing index 2 is reported as
    // number 3.
    const MxReportVariable* variable = analysis.Axis(2)->Variable(variableIndex);
    if (!variable)
        throw MxException(QStringLiteral("The pages axis has no variable number %1.").arg(variableIndex + 1));
    const MxVarId key = variable->GetVarId();
    const QChar separator = locale.decimalSeparator;
    const QChar tab = QLatin1Char('\t');
    TDataSourceTable* source = analysis.GetDataSource();

    const bool keyLabels = RowsHaveKeyLabels(analysis);
    const MxReportVariable* weightVariable = columns.GetVariableCount() > 0 ? columns.Variable(0) : nullptr;
    const int groups = table.GroupCount(1);
    const int units = table.GroupCount(0);

    QStringList lines;
    lines << QString();
    lines << (source ? source->SampleLabel(columns.GetGroupField(), false) : QString()) + tab +
                 variable->GetCaption();
    QString header = (keyLabels ? rows.GetGroupCaption() : QStringLiteral("dummy")) + tab +
                     (weightVariable ? weightVariable->GetCaption() : QStringLiteral("Obs"));
    for (int c = 0; c < groups; ++c)
        header += tab + columns.GroupLabel(table.Axis(1).Key(c));
    lines << header;

    int written = 0;
    for (int r = 0; r < units; ++r) {
        QString cells;
        bool anyAvailable = false;
        for (int c = 0; c < groups; ++c) {
            // The tab goes in before the availability test, so a missing cell still holds its
            // place: values 4, none, 7 give TAB 4 TAB TAB 7.
            cells += tab;
            if (!table.IsAvailable(2, c, r, page, key))
                continue;
            anyAvailable = true;
            cells += SampleTableNumber(QStringLiteral("0.##########"),
                                       analysis.ConvertToVariableUnit(table.CellValue(2, c, r, page, key), key),
                                       separator);
        }
        // A unit without any observation is no sample: it is left out and
        // takes no running number.
        if (!anyAvailable)
            continue;
        // Counts written lines, not row classes: if the second of three classes has no available
        // cell, the first and third are numbered 1 and 2.
        ++written;
        const QString number = QString::number(written);
        const QString label = keyLabels ? table.Axis(0).Key(r) : number;
        // The weight is read from the columns axis' own cells, which do not run along the columns,
        // hence the column index -1.
        const QString weight =
            weightVariable ? SampleTableNumber(QStringLiteral("0.###########"),
                                               table.CellValue(1, -1, r, page, weightVariable->GetVarId()),
                                               separator)
                           : number;
        lines << label + tab + weight + cells;
    }
    return JoinCrLfLines(lines);
}

bool CopyConfidenceLimitTable(const MxCatchAnalysis& analysis, int page, int variableIndex)
{
    if (const std::optional<QString> problem = CheckConfidenceLimitTable(analysis)) {
        ShowError(*problem);
        return false;
    }
    // The text is built in full before the clipboard is touched, so an exception over a bad
    // variableIndex leaves the old contents in place.
    SetClipboardText(ConfidenceLimitTableText(analysis, page, variableIndex, LocaleSettings::current()));
    return true;
}
