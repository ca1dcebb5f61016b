#include "analyses/SelectivityWorkFile.h"

#include <QDir>

#include "analyses/Analysis.h"
#include "analyses/AxisInfo.h"
#include "analyses/ExportSupport.h"
#include "analyses/ISelProbFile.h"
#include "charts/table/GroupTable.h"
#include "core/base/LocaleSettings.h"
#include "core/base/MessageService.h"
#include "core/base/StartProcess.h"
#include "core/nodes/ModelInterfaces.h"
#include "core/store/StdSchema.h"
#include "queries/FieldRanges.h"

namespace {

// The Gear table's column whose text labels a gear.
constexpr int kGearLabelColumnId = 6;

}  // namespace

QString SelectivityWorkFileName()
{
    return QStringLiteral("workfile.tbe");
}

MxVarId SelectivityCatchVarId()
{
    return ExportVarId(vkIndividuals, msSum);
}

std::optional<QString> CheckSelectivityWorkFile(const MxCatchAnalysis& analysis)
{
    // Catches already corrected by a selectivity file would be corrected
    // twice by a new estimate.
    if (const auto* selectivity = dynamic_cast<const ISelProbFile*>(&analysis);
        selectivity && !selectivity->GetSelectivityFile().isEmpty())
        return QStringLiteral("Selectivity file already connected! Estimation not possible.");
    if (std::optional<QString> rows = CheckRowsByFixedLength(analysis))
        return rows;
    const int meshField = analysis.PredefinedFieldNo(dfMesh);
    const MxAxisInfo* columns = analysis.Axis(1);
    if (!columns || columns->GetGroupField() < meshField) {
        TDataSourceTable* source = analysis.GetDataSource();
        return QStringLiteral("Columns must be grouped by") +
               (source ? source->SampleLabel(meshField, false) : QString());
    }
    const MxAxisInfo* pages = analysis.Axis(2);
    if (!pages || !pages->FindVariableByKey(SelectivityCatchVarId()))
        return QStringLiteral("No page variable with 'Number of individuals'.");
    return std::nullopt;
}

QString SelectivityGearLabel(const MxCatchAnalysis& analysis, const QString& columnKey)
{
    AMxProject* project = analysis.GetProject();
    AMxDBManager* database = project ? project->GetDBManager() : nullptr;
    IMxDBTable* gear = database && database->GetTableCount() > 2 ? database->GetTable(2) : nullptr;
    if (IMxDBColumn* labelColumn = gear ? gear->GetColumnById(kGearLabelColumnId) : nullptr) {
        QString text;
        if (gear->Lookup(columnKey, labelColumn, text) > 0)
            return text;
    }
    // A key of gear and mesh ("G1,50") without a Gear record: the mesh, the
    // size the columns are classed by (Trabex takes each gear's size from
    // the number in its label; the gear code would give size 0).
    const qsizetype comma = columnKey.indexOf(QLatin1Char(','));
    return comma < 0 ? columnKey : columnKey.mid(comma + 1);
}

QString SelectivityWorkFileText(const MxCatchAnalysis& analysis, int page,
                                const LocaleSettings& locale)
{
    const MxGroupTable& table = *analysis.GetGroupTable();
    const QChar separator = locale.decimalSeparator;
    const auto decimals = [separator](double value) { return ExportDecimals(value, 3, separator); };
    const QChar tab = QLatin1Char('\t');
    const MxVarId catches = SelectivityCatchVarId();
    AMxFieldRangeEntry* species = SpeciesRange(analysis);
    TDataSourceTable* source = analysis.GetDataSource();
    const MxAxisInfo* rows = analysis.Axis(0);

    QStringList lines;
    lines << (species ? species->GetDisplayText(false) : QString());
    lines << LengthUnitName(analysis);
    lines << QStringLiteral("SEL") << QString();
    lines << (source ? source->SampleLabel(analysis.PredefinedFieldNo(dfMesh), false) : QString());
    lines << (source ? source->GetAbsEffortUnit() : QString());
    const int meshes = table.GroupCount(1);
    const int classes = table.GroupCount(0);
    lines << QString::number(meshes);
    lines << QString::number(rows->GetFixedInterval());
    lines << (species ? species->GetRangeText() : QString());
    lines << decimals(table.CellValue(2, -1, -1, page, catches));

    for (int i = 0; i < meshes; ++i)
        lines << SelectivityGearLabel(analysis, table.Axis(1).Key(i));

    const MxVarId meanLength = ExportVarId(vkLength, msMean, cbIndividuals, vkLength);
    const MxVarId sdLength = ExportVarId(vkLength, msStdDev, cbIndividuals, vkLength);
    const MxVarId effort = ExportVarId(vkAbsoluteEffort, msSum);
    const MxVarId meanWeight = ExportVarId(vkWeight, msMean, cbIndividuals, vkWeight);
    for (int i = 0; i < meshes; ++i) {
        const QStringList fields = {
            decimals(table.CellValue(2, i, -1, page, catches)),
            decimals(table.Value(0, i, -1, page, meanLength)),
            decimals(table.Value(0, i, -1, page, sdLength)),
            decimals(table.Value(0, i, -1, page, effort)),
            // The intensity factor of every gear: the catches are taken
            // as fished with equal effort.
            decimals(1.0),
            decimals(table.Value(0, i, -1, page, meanWeight)),
        };
        lines << fields.join(tab);
    }

    // The class key, not its label: Trabex reads the first token as the
    // length, and labels may be ranges ("20-21") or carry a code.
    for (int r = 0; r < classes; ++r) {
        QString line = table.Axis(0).Key(r);
        for (int i = 0; i < meshes; ++i)
            line += tab + decimals(table.CellValue(2, i, r, page, catches));
        lines << line;
    }
    return JoinCrLfLines(lines);
}

void ExportSelectivityWorkFile(const MxCatchAnalysis& analysis, int page)
{
    if (const std::optional<QString> problem = CheckSelectivityWorkFile(analysis)) {
        ShowError(*problem);
        return;
    }
    const QString text = SelectivityWorkFileText(analysis, page, LocaleSettings::current());
    // The current folder: Trabex is started in it and looks the name up
    // there.
    const QString path = QDir::current().filePath(SelectivityWorkFileName());
    if (!WriteExportFile(path, text.toUtf8()))
        return;
    StartProcess(QStringLiteral("Trabex.exe"), {SelectivityWorkFileName()});
}
