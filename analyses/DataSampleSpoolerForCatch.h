#pragma once

#include <memory>
#include <vector>

#include <QHash>

#include "analyses/AxisKeys.h"
#include "charts/VarId.h"
#include "queries/DataSpooler.h"

class MxCatchAnalysis;
class MxGroupTable;
class TDataRecordAccess;

// The record walk of an analysis over the Data table: every record gets a
// class key on each grouped axis and adds its values to the summary
// table's cells; what belongs to a basic sample or a sample is first summed
// into subtotal cells and added when the basic sample or the sample ends.
// Levels, sample flags and restriction needs of every key are worked out
// once per walk, not per record.
class MxDataSampleSpoolerForCatch : public MxDataSpooler
{
    Q_OBJECT
public:
    explicit MxDataSampleSpoolerForCatch(MxCatchAnalysis* analysis);
    ~MxDataSampleSpoolerForCatch() override;

    double RaisingFactor() const { return m_raisingFactor; }
    bool ZeroEffortWarned() const { return m_zeroEffortWarned; }
    bool StageQuestionAsked() const { return m_stageQuestionAsked; }
    bool HasLength() const { return m_hasLength; }
    const QString& LastKey() const { return m_lastKey; }

    IMxQuery* GetQuery() override;
    qint64 GetSampleMask() override;
    bool GetZeroEffortAsOne() override;
    bool GetReportRanges() override;
    void GroupBreak(int level) override;
    void AddRecordToGroups(bool newBasicSample, bool newSample, bool inQuery) override;

protected:
    void BeginSpool(bool keepPosition) override;
    void EndSpool(bool keepPosition) override;

private:
    struct Address
    {
        int col, row, page;
        bool operator<(const Address& o) const
        {
            return col != o.col ? col < o.col : row != o.row ? row < o.row : page < o.page;
        }
        bool operator==(const Address& o) const
        {
            return col == o.col && row == o.row && page == o.page;
        }
    };
    // A key of a table axis as the walk handles it, worked out at the start.
    struct WalkKey
    {
        MxVarId key;
        int axis = 0;
        MxWalkLevel level = MxWalkLevel::None;
        bool sample = false;
        bool sampleOrCount = false;
        bool skipped = false;      // a Length key without lengths
        bool subtotal = false;     // statistic 0 or 1: cleared at its level's end
        bool baseCheck = false;    // a Sum with a base: 0 where the base is 0
        MxVarId baseKey;
        int subtotalOf = -1;       // level 2/3: index of its subtotal key on the axis
        MxVarId subtotalKey;
        bool hasExclusion = false;
        double exclusionUnknown = 0;
        // The cells a subtotal took in the running basic sample or sample.
        std::vector<Address> touched;
    };
    struct AxisWalk
    {
        MxAxisGrouping grouping;
        MxAxisWalkState state;
        bool recordLevel = false;
        // The current record's: its value is the column's unknown value
        // (ExcludeUnknown), and its class key.
        bool unknown = false;
        QString key;
        // The classes met: key to class index, so that a key met before
        // is found without comparing it with every class.
        QHash<QString, int> groups;
        // Condensed: the running number within each opposite class.
        QHash<QString, int> counters;
    };

    int lookupGroup(int axis, const QString& key, bool search, bool sorted);
    int classKey(int axis, bool newSample, bool inQuery);
    void accumulate(int col, int row, int page, bool inQuery);
    void addSubtotals(const WalkKey& w);
    double recordValueOfType(const MxVarId& key);
    double rawValue(int kind, const MxVarId* key = nullptr);
    double applyStatistic(int statistic, double c, double value);
    bool recordPasses(const MxVarId& key);
    double unknownValueOf(const MxVarId& key) const;
    bool stageInRange(bool mature);
    double fieldNumber(int fieldNo) const;

    MxCatchAnalysis* m_analysis;
    MxGroupTable* m_table = nullptr;
    std::unique_ptr<TDataRecordAccess> m_record;
    std::vector<WalkKey> m_keys[3];
    AxisWalk m_axes[3];
    double m_raisingFactor = 1;
    bool m_zeroEffortWarned = false;
    bool m_stageQuestionAsked = false;
    bool m_hasLength = false;
    bool m_emptyCatch = false;
    QString m_lastKey;
    int m_std = 0;
    int m_firstStage = 0;
    int m_stageCount = 0;
    int m_matureStage = 0;
    // Field numbers of the standard fields the values read (0 none).
    int m_dateField = 0, m_lengthField = 0, m_stageField = 0, m_rankField = 0;
    int m_numberField = 0;
    double m_lengthToCm = 1;
    double m_weightToGram = 1;
};
