#pragma once

#include <QString>

#include "charts/table/VarId.h"

// The default caption of a variable key: name, unit and statistic prefix,
// and for means and spreads the count they are calculated by ("SD Weight
// (g)/NO", "% No", "CUM% No", "# set").  What it needs of the analysis and
// its Data table comes through a small interface, so the rules are tested
// on a fake.
class IMxCaptionSource
{
public:
    virtual ~IMxCaptionSource() = default;
    // Whether the Data field a key needs is still there (Length for kinds 15
    // and 26, Gonadal stage for 20, 33 and 34, Duration for 24).
    virtual bool VariableFieldPresent(const MxVarId& key) const = 0;
    // The name of unit index of the standard Data column of the kind; empty
    // outside its list.
    virtual QString UnitName(int kind, int unitIndex) const = 0;
    // The caption of the Data column of a standard field; "NA" without it.
    virtual QString StandardColumnCaption(int fieldCode) const = 0;
    // The display label of a standard Data field.
    virtual QString FieldLabel(int fieldCode) const = 0;
    virtual QString AbsEffortUnit() const = 0;
    virtual QString RelativeEffortName() const = 0;
    virtual QString DurationName() const = 0;
    // The file name (no folder, cut at the first dot) of the external data
    // set a kind-35 key is linked to.
    virtual QString ExternalDataName(const MxVarId& key) const = 0;
    // The caption of the Data column with that node id (kind 36).
    virtual QString ColumnCaptionById(int id) const = 0;
};

QString VariableCaption(const MxVarId& key, const IMxCaptionSource& source);
