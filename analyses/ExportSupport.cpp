#include "analyses/ExportSupport.h"

#include <cmath>

#include "analyses/Analysis.h"
#include "analyses/AxisInfo.h"
#include "core/base/MessageService.h"
#include "core/files/AtomicWrite.h"
#include "core/nodes/ModelInterfaces.h"
#include "core/store/StdSchema.h"
#include "core/text/FloatText.h"
#include "queries/FieldRanges.h"

MxVarId ExportVarId(MxVarKind kind, MxStatistic statistic, MxCalcBy calcBy, MxVarKind excludeKind)
{
    MxVarId key;
    MakeVarId(kind, statistic, calcBy, 0, 0, 0, excludeKind, false, false, pbPage, 0, nullptr, key);
    return key;
}

std::optional<QString> CheckRowsByFixedLength(const MxCatchAnalysis& analysis)
{
    const MxAxisInfo* rows = analysis.Axis(0);
    const int lengthField = analysis.PredefinedFieldNo(dfLength);
    if (!rows || lengthField < 1 || rows->GetGroupField() != lengthField)
        return QStringLiteral("Rows must be grouped by length.");
    // Other groupings give class width 0 (a division by zero in the FiSAT
    // file, half a class off in the selectivity fit), tenths of a
    // centimetre with a power, or logarithms with ln bins: none of them is
    // what the files' width and integer lengths say.
    if (rows->GetIntervalKind() != MxIntervalKind::Fixed || rows->GetFixedInterval() < 1 ||
        rows->GetIntervalPower() != 0 || rows->GetLnBins())
        return QStringLiteral("Rows must be grouped by fixed length intervals.");
    return std::nullopt;
}

AMxFieldRangeEntry* SpeciesRange(const MxCatchAnalysis& analysis)
{
    AMxFieldRanges* ranges = analysis.GetFieldRanges();
    return ranges ? ranges->GetEntry(analysis.PredefinedFieldNo(dfSpecies) - 1) : nullptr;
}

QString LengthUnitName(const MxCatchAnalysis& analysis)
{
    IMxDBTable* data = analysis.GetDataTable();
    IMxDBColumn* length = data ? data->GetColumnByFieldNo(analysis.PredefinedFieldNo(dfLength)) : nullptr;
    return length ? length->GetUnitName() : QString();
}

QString ExportDecimals(double value, int decimals, QChar separator)
{
    return FormatFloatWidthSep(separator, 0, decimals, std::isfinite(value) ? value : 0.0);
}

QString JoinCrLfLines(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QLatin1String("\r\n");
    return text;
}

bool WriteExportFile(const QString& path, const QByteArray& bytes)
{
    if (const std::optional<QString> reason = WriteFileAtomically(path, bytes)) {
        ShowError(path + QStringLiteral(": ") + *reason);
        return false;
    }
    return true;
}
