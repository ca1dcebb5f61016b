// The Data table's rules over 1,000,000 records: a silent walk that sums
// the raised Number (GetRaisedValue with the catch fraction) times the
// standardised effort factor (relative effort and duration), and counts
// the empty catches and the known meshes, as the analyses read them; against
// a hand-written loop over the same file that reads the stored values
// through the store's direct mode and applies the same rules in C++.  Both
// must give the same sum and counts.
#include <cmath>
#include <memory>

#include "bench/DataBenchFile.h"
#include "core/nodes/ModelInterfaces.h"
#include "core/store/StdSchema.h"
#include "project/DBColumn.h"
#include "queries/DataSpooler.h"

namespace {

constexpr int kCatchFraction = 8;
constexpr int kRelativeEffortAndDuration = 2 | 4;

struct TRulesTotals
{
    double Sum = 0;
    qint64 EmptyCatches = 0;
    qint64 KnownMeshes = 0;

    bool operator==(const TRulesTotals&) const = default;
};

TDataBenchProject& RulesProject()
{
    std::unique_ptr<TDataBenchProject>& slot = DataBenchProjectSlot();
    if (!slot)
        slot = std::make_unique<TDataBenchProject>(TDataBenchMarks::RedCodes);
    return *slot;
}

TDataSourceTable& Rules(TDataBenchProject& p)
{
    return *dynamic_cast<TDataSourceTable*>(p.data);
}

// What the analyses read of each record the walk visits; the record cache
// is on while a record is read, as in the data walk.
class TRulesSink : public ITableSpoolerSink
{
public:
    TRulesSink(IMxDBTable& table, TDataSourceTable& rules) : m_table(table), m_rules(rules) {}

    void RecordSpooled(MxTableSpooler&) override
    {
        m_table.SetRecordCache(true);
        Totals.Sum += m_rules.GetRaisedValue(dfNumber, kCatchFraction) *
                      m_rules.EffortFactor(kRelativeEffortAndDuration);
        if (m_rules.IsEmptyCatch())
            ++Totals.EmptyCatches;
        if (m_rules.IsMeshKnown())
            ++Totals.KnownMeshes;
        m_table.SetRecordCache(false);
    }

    TRulesTotals Totals;

private:
    IMxDBTable& m_table;
    TDataSourceTable& m_rules;
};

TRulesTotals WalkTotals(TDataBenchProject& p)
{
    TRulesSink sink(*p.data, Rules(p));
    MxTableWithQuerySpooler& spooler = *p.data->Spooler();
    spooler.SetRecordSink(&sink);
    spooler.SpoolInMode(MxTableWithQuerySpooler::AllMode);
    spooler.SetRecordSink(nullptr);
    return sink.Totals;
}

// One effort value as the raising takes it: NaN (no factor) when it is the
// no-value, 1 for 0.
double HandRaisingValue(double value, double noValue)
{
    if (std::isnan(value) || value == noValue)
        return std::nan("");
    return value == 0.0 ? 1.0 : value;
}

TRulesTotals HandTotals(TDataBenchProject& p)
{
    TDataSourceTable& rules = Rules(p);
    IMxDBColumn* relativeColumn = p.data->GetColumnById(dfRelativeEffort);
    IMxDBColumn* durationColumn = p.data->GetColumnById(dfDuration);
    const int relativeField = relativeColumn->GetField();
    const int durationField = durationColumn->GetField();
    const double relativeConversion = relativeColumn->GetConversion();
    const double durationConversion = durationColumn->GetConversion();
    const double relativeNoValue = rules.GetEffortNoValue(1);
    const double durationNoValue = rules.GetEffortNoValue(2);
    const double relativeStd = rules.GetEffortStdValue(1);
    const double durationStd = rules.GetEffortStdValue(2);
    const QString emptySpecies = p.data->GetColumnById(dfSpecies)->GetDefaultValue();
    const double unknownMesh = p.data->GetColumnById(dfMesh)->GetDefaultValue().toDouble();

    KIVBinaryDataSet& ds = *p.data->GetDataset();
    ds.SetDirectMode(true);
    TRulesTotals totals;
    for (qint64 i = 0; i < kDataBenchRecords; ++i) {
        ds.DirectGoto(i);
        const bool empty = ds.GetEditText(p.species) == emptySpecies;
        if (empty)
            ++totals.EmptyCatches;
        if (ds.GetAsFloat(p.mesh) != unknownMesh)
            ++totals.KnownMeshes;
        if (empty)
            continue;
        // The catch fraction is "1": a factor of 1.
        double factor = 1.0;
        const double relative = HandRaisingValue(ds.GetAsFloat(relativeField) * relativeConversion, relativeNoValue);
        if (!std::isnan(relative))
            factor = relativeStd / relative;
        const double duration = HandRaisingValue(ds.GetAsFloat(durationField) * durationConversion, durationNoValue);
        if (!std::isnan(duration))
            factor = durationStd * factor / duration;
        totals.Sum += ds.GetAsFloat(p.number) * factor;
    }
    ds.SetDirectMode(false);
    return totals;
}

void ReportTotals(benchmark::State& state, const TRulesTotals& totals)
{
    state.counters["sum"] = totals.Sum;
    state.counters["empty"] = static_cast<double>(totals.EmptyCatches);
    state.counters["known mesh"] = static_cast<double>(totals.KnownMeshes);
    state.SetItemsProcessed(state.iterations() * kDataBenchRecords);
}

}  // namespace

static void BM_HandLoop(benchmark::State& state)
{
    TDataBenchProject& p = RulesProject();
    TRulesTotals totals;
    for (auto _ : state)
        totals = HandTotals(p);
    ReportTotals(state, totals);
}
BENCHMARK(BM_HandLoop)->Unit(benchmark::kMillisecond);

static void BM_DataRulesWalk(benchmark::State& state)
{
    TDataBenchProject& p = RulesProject();
    const TRulesTotals expected = HandTotals(p);
    TRulesTotals totals;
    for (auto _ : state)
        totals = WalkTotals(p);
    if (!(totals == expected))
        state.SkipWithError("the walk and the hand loop disagree");
    ReportTotals(state, totals);
}
BENCHMARK(BM_DataRulesWalk)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunDataBenchmarks(argc, argv);
}
