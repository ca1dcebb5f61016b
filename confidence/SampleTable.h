#pragma once

#include <QString>

#include "core/base/GrowContainers.h"
#include "core/text/TextSpooler.h"

namespace pavrel {

class PavrelEngine;
struct SampleStore;

// At most this many groups (the appended "Total" included) can be read:
// two row variables and the groups fill the 255 input columns the program
// addresses.
inline constexpr int kMaxGroups = 253;

// Reads a sample table into the engine: from clipboardText when
// fromClipboard, else from the file Sample().FileName.  Three header rows
// (general header; group label and unit; captions) are followed by one row
// per sample unit: the first row variable, the second row variable and one
// observation per group.  A text that contains a TAB is split at TABs only
// (and a cell such as "1,5" in it reads as 1.5); any other text is split at
// TABs and commas.  loadedText receives the cells re-joined with TAB and
// CR LF, also when reading fails (which is why it is no return value).  On
// failure the sample store is left empty and the error is raised.
void LoadSampleTable(PavrelEngine& engine, QString& loadedText, bool fromClipboard,
                     const QString& clipboardText = QString());

// Empties the sample store, the group statistics, the work arrays and the
// bootstrap estimates, and resets the limits.
void ClearSampleData(PavrelEngine& engine);

// Takes the four limits of the row variables, selects the sample units
// inside them and computes every group again over those units; resets each
// group's cut level and bootstrap flags.
void ApplyRowLimits(PavrelEngine& engine, int from1, int through1, float from2, float through2);

// True when the sample unit lies inside the current limits.  A unit without
// a second row variable is inside while the depth limits are still those set
// by reading, or wider.
bool UnitInsideLimits(SampleStore& sample, int unit);

// What LoadInsideValues collects for every value of a slot inside the limits.
enum class InsideItem { Value, RowVar1, RowVar2 };

// Empties dest and appends, for every value of slot whose sample unit is
// inside the limits (in value order), the value itself or its unit's first
// or second row variable (NaN for a unit without one).  Returns the count.
int LoadInsideValues(SampleStore& sample, int slot, InsideItem item, FloatGrowArray& dest);

// The work-array loader of the views: for a slot above 0 without
// rowVariable, the slot's values inside the limits; otherwise one entry per
// value of the selected group inside the limits: with rowVariable the first
// row variable of its sample unit, without it (slot 0) the second.
void LoadTempArray(PavrelEngine& engine, int slot, FloatGrowArray& dest, bool rowVariable);

// The sample unit of the value at valueIndex of slot.
int GetRowOfValue(SampleStore& sample, int slot, int valueIndex);

// Computes Sum, Mean, SE and the Pennington sums and estimate of a slot
// over the first n values of Work().Work1, with the slot's cut level.
void ComputeGroupStatistics(PavrelEngine& engine, int slot, int n);

// The reader of a sample table over the tokenizer: every cell of the text
// goes through HandleToken (which always goes on).  Finish ends the load.
class MxSourceSpooler : public MxTextSpooler
{
public:
    // tabSeparated: the text contains a TAB, so TAB is the only delimiter
    // and "1,5" reads as 1.5.
    MxSourceSpooler(PavrelEngine& engine, const QByteArray& text, bool tabSeparated);

    bool HandleToken() override;
    // The steps after the last cell: group counts, the "Total" group, the
    // statistics and the group list.  Raises (leaving the sample data
    // empty) when the table has too many groups.
    void Finish();

    const QString& LoadedText() const { return m_loadedText; }

private:
    void HandleCell(int col, int row, const QString& token);
    bool ToNumber(const QString& text, double& value) const;

    PavrelEngine& m_engine;
    bool m_tabSeparated;
    QString m_loadedText;
    int m_lastRow = 0;     // row of the last cell, to place the line breaks
    int m_captions = 0;    // captions counted in the third row
    bool m_unitValid = false;
};

}  // namespace pavrel
