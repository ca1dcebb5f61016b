#pragma once

#include "charts/table/AnalysisServices.h"

class MxAxisGroupInfo final : public AMxAxisGroupInfo
{
public:
    explicit MxAxisGroupInfo(bool fromData) : m_fromData(fromData) {}
    bool IsFromData() const override { return m_fromData; }
    // The info of every group from the data, or of every group put in
    // empty: an info holds no more than that, so that the groups share two
    // instead of a walk allocating one for each sample it meets.
    static const MxAxisGroupInfo& Of(bool fromData)
    {
        static const MxAxisGroupInfo fromTheData(true), empty(false);
        return fromData ? fromTheData : empty;
    }

private:
    bool m_fromData;
};
