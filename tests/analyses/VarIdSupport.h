#pragma once

#include "charts/table/VarId.h"

// A variable key with the fields the analysis tests vary; the rest 0.
inline MxVarId TestVarId(MxVarKind kind, MxStatistic statistic, MxCalcBy calcBy = cbNone,
                         int unit = 0, bool cumulative = false)
{
    MxVarId id;
    MakeVarId(kind, statistic, calcBy, 0, 0, 0, vkNone, cumulative, false, pbTable, unit,
              nullptr, id);
    return id;
}
