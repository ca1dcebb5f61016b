#pragma once

#include <vector>

#include <QString>

#include "charts/table/AnalysisServices.h"
#include "charts/table/AxisGroupInfo.h"

class MxGroupTable;

// An axis of the table: its groups (keys with their info) and variables.
class MxAxis
{
public:
    int Index() const { return m_index; }
    // The number of groups, used or not.
    int Count() const { return static_cast<int>(m_groups.size()); }
    const QString& Key(int i) const { return m_groups[static_cast<size_t>(i)].key; }
    const AMxAxisGroupInfo& Info(int i) const { return MxAxisGroupInfo::Of(m_groups[static_cast<size_t>(i)].fromData); }
    const MxVarIdList& Variables() const { return m_variables; }

private:
    friend class MxGroupTable;
    struct Group
    {
        QString key;
        bool fromData = false;
    };

    int m_index = 0;
    std::vector<Group> m_groups;
    MxVarIdList m_variables;
};
