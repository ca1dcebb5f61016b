#pragma once

// What the three hand-overs of an analysis share: the work file of the
// gear-selectivity program, the sample table of the confidence-limits
// program and the FiSAT length-frequency file.  Each format has a check (the
// first reason it cannot be written), a writer that only reads the summary
// table, and a thin command that shows boxes and writes files.

#include <optional>

#include <QString>
#include <QStringList>

#include "charts/table/VarId.h"

class AMxFieldRangeEntry;
class MxCatchAnalysis;

// A key of the exports: the kind, statistic, count and the kind whose field
// must be known, percentage base 1 (the page), everything else 0.
MxVarId ExportVarId(MxVarKind kind, MxStatistic statistic, MxCalcBy calcBy = cbNone,
                    MxVarKind excludeKind = vkNone);

// The rows must be length classes of one fixed integer width: the class
// width is written into both length files and their class keys are read as
// lengths.  "Rows must be grouped by length." or "Rows must be grouped by
// fixed length intervals."; none when they are.
std::optional<QString> CheckRowsByFixedLength(const MxCatchAnalysis& analysis);

// The observed range of the Data table's Species field; nullptr before a
// run or without ranges.
AMxFieldRangeEntry* SpeciesRange(const MxCatchAnalysis& analysis);

// The unit name of the Data table's Length column; empty without one.
QString LengthUnitName(const MxCatchAnalysis& analysis);

// Fixed-point text with the decimals and the separator; NaN and
// infinities as 0 (a missing catch or statistic is no catch).
QString ExportDecimals(double value, int decimals, QChar separator);

// The lines, each ended by CR LF (the programs that read these files and
// the clipboard table split lines at CR LF whatever system writes them).
QString JoinCrLfLines(const QStringList& lines);

// Writes the bytes through a temporary file renamed over the target; on
// failure an error box names the file and the system's reason and the old
// file stays as it was.  True when written.
bool WriteExportFile(const QString& path, const QByteArray& bytes);
