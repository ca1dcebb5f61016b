#pragma once

#include <QHash>
#include <vector>

#include "project/PeriodsAndEffortSummary.h"
#include "queries/DataSpooler.h"

// The walk of the effort summary: the Data walk (samples, the query, the
// effort rules) that, per record, finds the record's period from its group
// fields and adds its effort and catch to its gear code's entry.
//
// The gear codes are the Gear table's records that the query can select:
// its Gear and Mesh ranges as the query text compares them (an empty bound
// no limit, a range marked outside keeps what lies outside), and every
// gear for a text-mode or negated query.  A record whose gear code is not
// listed counts for nothing.
class MxDataSpoolerForPeriodsAndEffort : public MxDataSpooler
{
    Q_OBJECT
public:
    MxDataSpoolerForPeriodsAndEffort(MxPeriodsAndEffortSummary& summary, bool silent);

    void AddRecordToGroups(bool groupBreak, bool sampleBreak, bool inQuery) override;

    // The gear codes of the summary's query (what the walk's start lists).
    static std::vector<MxGearCodeId> ListGearCodes(MxPeriodsAndEffortSummary& summary);

protected:
    void BeginSpool(bool keepPosition) override;
    void EndSpool(bool keepPosition) override;

private:
    // The entry of the record's gear code; -1 when it is not listed.
    int GearIndexOfRecord();
    void StartPeriod();

    MxPeriodsAndEffortSummary& m_summary;
    int m_groupFieldCount = 0;
    std::vector<int> m_groupFields;
    int m_dateField = -1;
    int m_gearField = 0;
    int m_meshField = 0;
    bool m_hasLength = false;
    std::vector<MxPeriodsAndEffortSummaryPeriod::Key> m_keys;
    std::vector<double> m_rawValues;
    bool m_outOfOrder = false;
    QHash<QString, QHash<int, int>> m_gearIndex;
};

// Adds the current record's values to an entry, as the walk does: efforts
// on a sample's first record, the raised catch when the record is in the
// query.
void AddRecordToEntry(TDataSourceTable& source, bool hasLength, bool sampleBreak, bool inQuery,
                      MxGearCodeAccountEntry& entry);
