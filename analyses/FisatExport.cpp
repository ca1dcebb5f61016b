/*
 * Turns one page of an analysis' summary table into the text of a length-frequency file and saves
 * it. ExportFiSATFile drives the steps: it checks the table, asks for the options, and fills one
 * TFisatPlan that the later steps share. The length range goes into the plan first, because
 * PlanFisatSamples keeps only cells inside it; a cut of the range must therefore come between the
 * two. FisatFileText then renders the finished plan. The checks and planners return their problem
 * as text, and the command alone shows it.
 */
#include "analyses/FisatExport.h"

#include <cmath>

#include <QDate>
#include <QHash>

#include "analyses/Analysis.h"
#include "analyses/AxisInfo.h"
#include "analyses/ExportSupport.h"
#include "charts/table/GroupTable.h"
#include "core/base/Error.h"
#include "core/base/LocaleSettings.h"
#include "core/base/MessageService.h"
#include "core/files/FileDialog.h"
#include "core/store/BinaryTableFile.h"
#include "core/store/StdSchema.h"
#include "core/text/DateTime.h"
#include "core/text/StrUtils.h"
#include "core/text/Vocabulary.h"
#include "queries/FieldRanges.h"
#include "core/base/ProcessHooks.h"

namespace {

// Returns a reference to the one static hook, so what SetFisatOptionsDialog assigns is what
// ExportFiSATFile later calls.
FisatOptionsDialog& fisatOptionsDialog()
{
    static ProcessHook<FisatOptionsDialog> dialog;
    return *dialog;
}

// FiSAT (version 1) takes at most this many length classes.
constexpr int kFisatMaxLengths = 50;
// The title is cut to this many characters.
constexpr int kFisatTitleLength = 50;

// The columns of the export: the column classes, or the total column.
std::vector<int> fisatColumns(const MxGroupTable& table, bool totalOnly)
{
    // Index -1 selects the total in the table lookups, so the loop over columns needs no special
    // case for it.
    if (totalOnly)
        return {-1};
    std::vector<int> columns;
    for (int c = 0; c < table.GroupCount(1); ++c)
        columns.push_back(c);
    return columns;
}

}  // namespace

// The match is exact. Any other unit, or an empty name, gives an empty word, which the header
// writes as an empty pair of quotes.
QString FiSATUnitWord(const QString& unitName)
{
    if (unitName == QLatin1String("cm"))
        return QStringLiteral("CENTIMETER");
    if (unitName == QLatin1String("mm"))
        return QStringLiteral("MILLIMETER");
    return QString();
}

// CheckFisatVariables and PlanFisatSamples both take the key from here, so the variable that was
// checked is the one the dates are read from.
MxVarId FisatMeanDateVarId()
{
    return ExportVarId(vkDate, msMean, cbRecords, vkDate);
}

// Grouped columns are required even for an export of the total alone, since that option is chosen
// only after this check.
std::optional<QString> CheckFisatRowsAndColumns(const MxCatchAnalysis& analysis)
{
    if (std::optional<QString> rows = CheckRowsByFixedLength(analysis))
        return rows;
    if (analysis.Axis(1)->GetGroupField() < 0)
        return QStringLiteral("Columns must be grouped.");
    return std::nullopt;
}

std::optional<QString> CheckFisatVariables(const MxCatchAnalysis& analysis)
{
    if (analysis.GetGroupTable()->IndexOfVariable(0, FisatMeanDateVarId()) < 0)
        return QStringLiteral("No Row variable with 'Mean date per record'.");
    // Without a pages-axis variable the option page could choose none and
    // there would be nothing to write.
    if (analysis.Axis(2)->GetVariableCount() < 1)
        return QStringLiteral("Z axis must contain at least one variable on export.");
    return std::nullopt;
}

// Expects rows that passed CheckRowsByFixedLength, as the keys are converted to integers. The
// range comes from the total column, so it is the same for all samples. With keys 10, 12, 14, 16
// and positive totals at 12 and 14, First is 12 and Last 14. With no positive total they are 16
// and 10, and no length can then pass the filter in PlanFisatSamples.
TFisatPlan PlanFisatLengths(const MxCatchAnalysis& analysis, int page, const MxVarId& variable)
{
    const MxGroupTable& table = *analysis.GetGroupTable();
    TFisatPlan plan;
    plan.Width = analysis.Axis(0)->GetFixedInterval();
    const int classes = table.GroupCount(0);
    if (classes < 1)
        return plan;
    // First starts from the largest key and Last from the smallest, so a
    // page without any positive total gives First above Last.
    QString smallest = table.Axis(0).Key(0);
    QString largest = smallest;
    for (int r = 1; r < classes; ++r) {
        const QString& key = table.Axis(0).Key(r);
        // Keys are strings, and plain text order would put "100" before "20".
        if (NaturalCompare(key, smallest) < 0)
            smallest = key;
        if (NaturalCompare(key, largest) > 0)
            largest = key;
    }
    QString first = largest;
    QString last = smallest;
    for (int r = 0; r < classes; ++r) {
        // Written as a negated comparison so that NaN is skipped along with zero and negative
        // totals.
        if (!(table.CellValue(2, -1, r, page, variable) > 0))
            continue;
        const QString& key = table.Axis(0).Key(r);
        if (NaturalCompare(key, first) < 0)
            first = key;
        if (NaturalCompare(key, last) > 0)
            last = key;
    }
    plan.First = first.toInt();
    plan.Last = last.toInt();
    return plan;
}

// Last is the key of the last class, not its upper end. From 10 to 110 by 2 there are 51 classes,
// and 101 / 2 = 50.5 exceeds the limit, where integer division would give 50 and let it pass.
bool FisatHasTooManyLengths(const TFisatPlan& plan)
{
    // Real division: 20 to 140 by 2 is 60.5 classes.
    return plan.Width > 0 &&
           double(plan.Last - plan.First + 1) / double(plan.Width) > double(kFisatMaxLengths);
}

// Fifty classes span 49 steps between their keys: from 20 by 2 the last key kept is 118. The
// minimum leaves a shorter range as it is.
void CutFisatLengths(TFisatPlan& plan)
{
    plan.Last = std::min(plan.Last, plan.First + (kFisatMaxLengths - 1) * plan.Width);
}

// Returns the first problem found, in which case the samples are incomplete and must not be
// written. No problem with an empty list means there is nothing to export.
std::optional<QString> PlanFisatSamples(const MxCatchAnalysis& analysis, int page,
                                        const MxVarId& variable, bool totalOnly, TFisatPlan& plan)
{
    const MxGroupTable& table = *analysis.GetGroupTable();
    const MxAxisInfo& columnsAxis = *analysis.Axis(1);
    plan.Samples.clear();
    // The frequency loop below steps by Width and would never end with zero.
    if (plan.Width < 1)
        return std::nullopt;
    QHash<QString, int> rowOfLength;
    for (int r = 0; r < table.GroupCount(0); ++r)
        rowOfLength.insert(table.Axis(0).Key(r), r);

    for (const int column : fisatColumns(table, totalOnly)) {
        // A sample is a column with a positive catch of the variable and a
        // positive cell within the exported lengths: what S counts is what
        // is written.
        if (!(table.CellValue(2, column, -1, page, variable) > 0))
            continue;
        // The flag lets the first positive cell set both ends of the sample. Taking the minimum
        // and maximum makes the result independent of the row order.
        bool found = false;
        TFisatSample sample;
        sample.Column = column;
        for (int r = 0; r < table.GroupCount(0); ++r) {
            const int length = table.Axis(0).Key(r).toInt();
            if (length < plan.First || length > plan.Last ||
                !(table.CellValue(2, column, r, page, variable) > 0))
                continue;
            if (!found || length < sample.Start)
                sample.Start = length;
            if (!found || length > sample.End)
                sample.End = length;
            found = true;
        }
        if (!found)
            continue;

        // The date is the mean over the column's whole length range, including classes outside
        // First and Last.
        const double dayNumber = table.Value(0, column, -1, page, FisatMeanDateVarId());
        const QDate date = std::isfinite(dayNumber) ? DateOfValue(DayNumberToDate(dayNumber)) : QDate();
        // One undated sample refuses the whole export. Columns without a sample were skipped
        // above, so their dates don't matter.
        if (!date.isValid()) {
            const QString label =
                column < 0 ? QStringLiteral("Total") : columnsAxis.GroupLabel(table.Axis(1).Key(column));
            return QStringLiteral("No mean date of observation found for column '") + label +
                   QStringLiteral("'.");
        }
        sample.Month = date.month();
        sample.Day = date.day();
        sample.Year = date.year();

        // The file gives only a sample's first length and its number of classes, so gaps must be
        // filled. With Start 12, End 18, width 2 and no row for 16, four frequencies are stored
        // and the third is 0.
        for (int length = sample.Start; length <= sample.End; length += plan.Width) {
            const auto row = rowOfLength.constFind(QString::number(length));
            sample.Frequencies.push_back(row == rowOfLength.constEnd()
                                             ? 0.0
                                             : table.CellValue(2, column, *row, page, variable));
        }
        plan.Samples.push_back(std::move(sample));
    }
    return std::nullopt;
}

QString FisatFileText(const MxCatchAnalysis& analysis, const TFisatPlan& plan,
                      const LocaleSettings& locale)
{
    const QChar separator = locale.decimalSeparator;
    const auto decimals = [separator](double value) { return ExportDecimals(value, 2, separator); };
    const QChar blank = QLatin1Char(' ');
    const QChar quote = QLatin1Char('"');
    // Moves a class key to the middle of its class: key 12 with width 2 is written as 13.00, with
    // the locale's decimal separator.
    const double halfWidth = plan.Width * 0.5;

    AMxFieldRangeEntry* species = SpeciesRange(analysis);
    // Trimming comes before the cut, so leading blanks don't use up title characters. Without a
    // species range the title is empty.
    const QString title =
        (species ? species->GetDisplayText(false) : QString()).trimmed().left(kFisatTitleLength);

    QStringList lines;
    lines << quote + title + quote + blank + QStringLiteral("\"Imported from Morvex 2\"") + blank +
                 quote + FiSATUnitWord(LengthUnitName(analysis)) + quote + blank +
                 QString::number(plan.Samples.size());
    lines << QString::number(plan.Width) + blank + decimals(plan.First + halfWidth) + blank +
                 decimals(plan.Last + halfWidth);
    for (const TFisatSample& sample : plan.Samples) {
        // The year is written without a leading zero: 1998 becomes 98 and 2005 becomes 5.
        lines << QString::number(sample.Frequencies.size()) + blank +
                     decimals(sample.Start + halfWidth) + blank + QString::number(sample.Month) +
                     blank + QString::number(sample.Day) + blank + QString::number(sample.Year % 100);
        for (const double frequency : sample.Frequencies)
            lines << decimals(frequency);
    }
    return JoinCrLfLines(lines);
}

// Must run before the first export, which throws while the hook is empty. A later call replaces
// the dialog.
void SetFisatOptionsDialog(FisatOptionsDialog dialog)
{
    fisatOptionsDialog() = std::move(dialog);
}

void ExportFiSATFile(MxCatchAnalysis& analysis, int page)
{
    if (const std::optional<QString> problem = CheckFisatRowsAndColumns(analysis)) {
        ShowError(*problem);
        return;
    }
    if (analysis.Axis(1)->GetGroupField() != analysis.PredefinedFieldNo(dfDate) &&
        AskQuestion(MsgKind::Information,
                    QStringLiteral("Columns are not grouped by date intervals. A mean date of "
                                   "observation will be assigned to each column group if found. "
                                   "Press [Yes] if you want to continue."),
                    MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    if (const std::optional<QString> problem = CheckFisatVariables(analysis)) {
        ShowError(*problem);
        return;
    }

    TFisatInfo info;
    MxAxisInfo& pagesAxis = *analysis.Axis(2);
    if (!fisatOptionsDialog())
        throw MxException(QStringLiteral("The FiSAT export page is not available."));
    // A false result ends the command without a message.
    if (!fisatOptionsDialog()(analysis, info, pagesAxis))
        return;
    MxVarId variable;
    // The options carry only a variable id, while the table lookups need the full key.
    if (!pagesAxis.VarIdOfVariable(info.VariableId, variable))
        throw MxException(QStringLiteral("The chosen page variable no longer exists."));

    TFisatPlan plan = PlanFisatLengths(analysis, page, variable);
    if (FisatHasTooManyLengths(plan)) {
        if (AskQuestion(MsgKind::Information,
                        QStringLiteral("The number of length groups is bigger than 50 (The FiSAT I "
                                       "limit). Press [Yes] if you want to use the first 50 length "
                                       "groups only ?"),
                        MsgButtons::YesNo) != MsgAnswer::Yes)
            return;
        CutFisatLengths(plan);
    }
    // Every sample is known before the file is named, so a refusal leaves
    // no file behind.
    if (const std::optional<QString> problem =
            PlanFisatSamples(analysis, page, variable, info.TotalOnly, plan)) {
        ShowError(*problem);
        return;
    }
    if (plan.Samples.empty()) {
        ShowInformation(
            QStringLiteral("Nothing to export: no column has a positive value of the page variable."));
        return;
    }

    QString fileName = QStringLiteral("FiSAT1.lfq");
    if (!ExecuteFileDialog(fileName, QStringLiteral("Save as FiSAT file"), FiSATFileFilter(),
                           QStringLiteral("lfq"), false))
        return;
    // WriteExportFile reports a failure in its own error box, so none is shown here.
    WriteExportFile(fileName, ToSingleByte(FisatFileText(analysis, plan, LocaleSettings::current())));
    RememberFileFolder(fileName);
}
