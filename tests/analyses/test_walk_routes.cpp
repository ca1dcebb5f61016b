// The analysis run's fast routes held to its plain one: on generated
// surveys (seeded) every layout below runs twice, once by the plain route
// (every class from its key text, every value added through the table's
// own adds) and once as the user's run goes, and every cell, value and
// flag, and every class must be the same bit for bit.  Numbers are whole
// and lengths and weights quarters, raised by 1/2, 1, 2 or 4, so that sums
// in any order are exact.
//
// The surveys reach every route: grouping texts of 1 to 32 bytes (one
// width per seed) whose classes differ only after byte 8 or byte 16,
// classes met out of key order within a sample, gear and mesh pairs,
// classes of a text and a number, some numbers with a leading nought,
// stored numbers in fixed classes, classes that do not follow from a
// stored number (log lengths), lengths of the unknown value left out of
// fixed classes by their number, dates, blank
// lengths and weights, empty catches, records of unknown mesh amid a sample's, samples without a
// relative effort, an absolute effort of 1 or read from each record,
// minima and maxima, per-effort means, keys that share a record
// test (restrictions, ranks, unknown values left out) and keys that test
// apart, pages with classes and a query that selects part of the records,
// and a sample-separator text column "Haul" of the same width whose values
// share their first 8 or 16 bytes, consecutive samples told apart by it
// alone.  Two seeds of each block have classes of numbers whose texts order
// otherwise than their values, one on an English desktop, the other on a
// German one with a class that is no number among them, so that the walk
// leaves the numbers' route midway (counted too).  The field ranges the run builds are held to their plain route
// likewise, and so is what the user reads of the table: the report's
// texts, the confidence-limit table and each variable's chart (every
// fourth seed), read as they are without laying out the cells of a
// variable worked out when read, and the report of a table column's
// variable once its page stored it again without the run's link.
//
// Subtotals of odd seeds lay their values aside from the start, of even
// seeds once their tables grow past a few hundred cells, as a table by
// sample does past tens of thousands.
//
// Each route is switched off alone in a seed's runs, the runs of odd
// seeds go plain route first and of even seeds fast route first (so that
// the fast route meets a table's first fill as well as a refill), and the
// test build counts every route taken: after each block of seeds (see
// kSeedBlocks), each route must have been taken.  A run that differs is
// run again with one route at a time, and the failure names the route that
// alone gives other cells.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analyses/ConfidenceLimitTable.h"
#include "analyses/DataSampleSpoolerForCatch.h"
#include "analyses/ReportGrid.h"
#include "analyses/ReportSource.h"
#include "charts/axes/Series.h"
#include "charts/series/MetaSeries.h"
#include "core/base/FastRoutes.h"
#include "core/base/LocaleSettings.h"
#include "project/DBColumn.h"
#include "project/DataSourceTable.h"
#include "queries/FieldRanges.h"
#include "tests/analyses/AnalysisChartFakes.h"
#include "tests/analyses/AnalysisFixture.h"

namespace {

constexpr int kSeeds = 32;

// The survey of AnalysisFixture.h (its records without a code) and after
// it samples of 1 to 16 records, the text column "Code" of Width bytes
// holding classes of a pool drawn for the seed.
class GeneratedSurvey : public SurveyFixture
{
public:
    GeneratedSurvey(unsigned seed, int width)
        : m_random(seed), m_numberCodes(NumberCodes(seed)), m_pairCodes(seed % 16 == 7)
    {
        // Half of the number seeds are a German desktop's: their decimals
        // have a comma, and a class that is no number comes among them.
        if (m_numberCodes && seed > 16) {
            m_german.emplace(QStringLiteral("de_DE"));
            m_otherClass = width >= 5 ? QStringLiteral("G1,10") : QStringLiteral("G1");
        }
        AddStoredColumn(*data, QStringLiteral("Code"), ftString, width);
        MxDBColumn* haul = AddStoredColumn(*data, QStringLiteral("Haul"), ftString, width);
        haul->SetSampleLevel(2);
        haul->SetSampleSeparator(true);
        data->RebuildColumnMasks();
        const std::vector<QString> codes = codePool(width);
        const std::vector<QString> hauls = haulPool(width);
        KIVBinaryDataSet& ds = *data->GetDataset();
        const int samples = 12 + draw(12);
        double date = 0;
        QString station, mesh, effort;
        for (int s = 0; s < samples; ++s) {
            // A third of the samples are another haul of the sample before:
            // the same day, station, mesh and effort, told apart by the
            // haul alone.
            if (s == 0 || draw(3) != 0) {
                date = EncodeDate(2004, 3 + draw(3), 1 + draw(28));
                station = QString::number(1 + draw(4));
                mesh = QString::number(draw(2) == 0 ? 50 : 60);
                static const char* const efforts[] = {"100", "50", "200", "25"};
                effort = QString::fromLatin1(efforts[draw(4)]);
            }
            const QString& haulCode = hauls[static_cast<size_t>(s) % hauls.size()];
            const bool empty = draw(8) == 0;
            const int records = empty ? 1 : 1 + draw(16);
            // A run of records of unknown mesh within the sample, which the
            // walk leaves out, the sample's other records around it.
            const int unknownFrom = draw(4) == 0 ? draw(records) : records;
            const int unknownTo = unknownFrom + 1 + draw(3);
            // Some samples without a relative effort: raised by nothing.
            const bool withEffort = draw(6) != 0;
            const QString duration = QString::number(1 + draw(3));
            for (int r = 0; r < records; ++r) {
                ds.Append();
                ds.SetAsFloat(Field("Date"), date);
                set("Station", station);
                set("Gear", QStringLiteral("GN"));
                set("Mesh", r >= unknownFrom && r < unknownTo ? QStringLiteral("-99") : mesh);
                set("Relative effort", withEffort ? effort : QString());
                set("Duration", duration);
                set("Setting type", QStringLiteral("0"));
                set("Gonadal stage", QStringLiteral("-1"));
                set("Stratum", QStringLiteral("0"));
                set("Rank", QString::number(draw(4)));
                set("Sex", QString::fromLatin1(&"FMX"[draw(3)], 1));
                // Classes come in any order, also within a sample.
                set("Code", codes[static_cast<size_t>(draw(static_cast<int>(codes.size())))]);
                set("Haul", haulCode);
                if (empty) {
                    set("Species", QStringLiteral("0"));
                    set("Number", QStringLiteral("0"));
                    set("Length", QStringLiteral("0"));
                    set("Weight", QStringLiteral("0"));
                } else {
                    static const char* const species[] = {"12", "45", "7", "1234567"};
                    set("Species", QString::fromLatin1(species[draw(4)]));
                    set("Number", QString::number(1 + draw(6)));
                    set("Length", draw(12) == 0 ? QString() : decimal(5 + draw(1600) / 4.0));
                    set("Weight", draw(10) == 0 ? QString() : decimal(draw(4000) / 4.0));
                }
                ds.Post();
            }
        }
    }
    // A new analysis in place of the one before.
    MxCatchAnalysis* Renew()
    {
        if (analysis)
            analysis->Free();
        analysis = nullptr;
        return NewAnalysis();
    }

    // Two seeds of every block have classes of numbers: the blocks' seeds
    // 3, 8, 9 and 14 of every 16.
    static bool NumberCodes(unsigned seed)
    {
        const unsigned at = (seed - 1) % 16;
        return at == 2 || at == 7 || at == 8 || at == 13;
    }

private:
    int draw(int n) { return static_cast<int>(m_random() % static_cast<unsigned>(n)); }
    // A number as the desktop writes it.
    static QString decimal(double value)
    {
        return QString::number(value).replace(QLatin1Char('.'), LocaleSettings::current().decimalSeparator);
    }
    void set(const char* caption, const QString& text) { data->GetDataset()->SetFieldText(Field(caption), text); }
    // Up to 24 classes of at most Width characters: many share their first
    // 8 or 16 bytes and differ only after them.
    std::vector<QString> codePool(int width)
    {
        if (m_numberCodes)
            return numberPool(width);
        if (m_pairCodes)
            return pairPool(width > 16);
        const QString common = QStringLiteral("Transect north bay station west");
        const QString tail = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ0123456789");
        std::set<QString> pool;
        const int wanted = 3 + draw(22);
        for (int tries = 0; tries < 400 && static_cast<int>(pool.size()) < wanted; ++tries) {
            static const int shared[] = {0, 8, 16, 24};
            const int prefix = std::min(shared[draw(4)], width - 1);
            QString code = common.left(prefix);
            const int rest = 1 + draw(width - prefix);
            for (int i = 0; i < rest; ++i)
                code += tail[draw(static_cast<int>(tail.size()))];
            pool.insert(code);
        }
        return {pool.begin(), pool.end()};
    }
    // Haul codes of Width characters, each unlike the one before: past
    // 8 bytes they share their first 8 or 16 ("HAUL-2004-01", "-02", ...).
    std::vector<QString> haulPool(int width)
    {
        const QString common = QStringLiteral("HAUL-2004-net-north-bay-station-");
        const int shared = width > 16 && draw(2) == 0 ? 16 : width > 8 ? 8 : 0;
        std::vector<QString> pool;
        for (int i = 0; i < 24; ++i) {
            QString code = common.left(shared);
            const QString number = QString::number(i + 1).rightJustified(width - shared, QLatin1Char('0'));
            pool.push_back(code + number.right(width - shared));
        }
        return pool;
    }

    // Some seeds' classes are numbers whose texts order them otherwise than
    // their values: whole numbers ("9" before "10"), some with a leading
    // nought ("7" and "07" are one class), a sign ("-0" is "0", "+3" is
    // "3") or an exponent ("1e1" is "10"), and decimals of one to three
    // places, as many as the Code column's width holds.  On a German
    // desktop a class that is no number joins them, so that the walk
    // leaves the numbers' route midway.
    std::vector<QString> numberPool(int width)
    {
        std::set<QString> pool;
        const int wanted = 3 + draw(22);
        while (static_cast<int>(pool.size()) < wanted) {
            QString number = QString::number(1 + draw(40));
            switch (draw(8)) {
            case 0: number.prepend(QLatin1Char('0')); break;
            case 1: number.prepend(draw(2) == 0 ? QLatin1Char('-') : QLatin1Char('+')); break;
            case 2: number = decimal(draw(160) / 8.0 - 5); break;
            case 3: number = QStringLiteral("1e1"); break;
            case 4: number = draw(2) == 0 ? QStringLiteral("0") : QStringLiteral("-0"); break;
            default: break;
            }
            if (number.size() <= width)
                pool.insert(number);
        }
        // With the class that is no number come two texts of one number,
        // the second of which the walk may meet after that class.
        if (!m_otherClass.isEmpty())
            pool.insert({m_otherClass, QStringLiteral("10"), QStringLiteral("1e1")});
        return {pool.begin(), pool.end()};
    }

    // Some seeds' classes are a text and a number ("GN,12", as a gear
    // and its mesh), a few numbers also written with a leading nought
    // beside the plain one ("GN,07" is the class "GN,7"); the texts of
    // some have a number of their own ("G2,12" before "G10,12", "G02" is
    // "G2").
    std::vector<QString> pairPool(bool numbered)
    {
        std::set<QString> pool;
        const int wanted = 3 + draw(22);
        static const char* const plainTexts[] = {"GN", "LL", "TR"};
        static const char* const numberedTexts[] = {"G2", "G10", "G02", "TR1"};
        while (static_cast<int>(pool.size()) < wanted) {
            const char* const gear = numbered ? numberedTexts[draw(4)] : plainTexts[draw(3)];
            const QString text = QString::fromLatin1(gear) + QLatin1Char(',');
            const QString number = QString::number(1 + draw(40));
            pool.insert(text + number);
            if (draw(3) == 0)
                pool.insert(text + QLatin1Char('0') + number);
        }
        return {pool.begin(), pool.end()};
    }

    std::mt19937 m_random;
    bool m_numberCodes;
    bool m_pairCodes;
    std::optional<ScopedLocaleSettings> m_german;
    QString m_otherClass;
};

// Every class of every axis and every cell, value bits and flag, of every
// variable the table keeps.
struct RunResult
{
    std::vector<QString> classes;
    std::vector<std::uint64_t> bits;
    std::vector<unsigned char> flags;
    struct Place
    {
        int axis, variable, col, row, page;
    };
    std::vector<Place> places;  // of each value

    // The value's place and the value, as a failure names them.
    std::string Describe(size_t i) const
    {
        double value = 0;
        std::memcpy(&value, &bits[i], sizeof value);
        const Place& at = places[i];
        return "axis " + std::to_string(at.axis) + " variable " + std::to_string(at.variable) + " cell (" +
               std::to_string(at.col) + ", " + std::to_string(at.row) + ", " + std::to_string(at.page) + ") (" +
               std::to_string(value) + ")";
    }
    qint64 samples = 0;
    std::vector<QString> ranges;  // each field's, as Min_Max
    // What the user reads of the table: the report's texts, the
    // confidence-limit table of each pages-axis variable and the values of
    // each variable's chart of the total page.
    std::vector<QString> texts;
    std::vector<std::uint64_t> chartBits;
};

// The report, the export and the charts of a run, as RunResult keeps
// them.
void ReadAsTheUserDoes(MxCatchAnalysis& a, RunResult& r)
{
    const MxReportGrid grid = BuildReportGrid(TAnalysisReportSource(a));
    for (const MxReportBlock& b : grid.Blocks)
        r.texts.push_back(b.Text);
    if (!CheckConfidenceLimitTable(a)) {
        for (int v = 0; v < a.Axis(2)->GetVariableCount(); ++v)
            r.texts.push_back(ConfidenceLimitTableText(a, -1, v, LocaleSettings::current()));
    }
    FakeNodeOwner owner;
    auto* collection = CreateNode<FakeChartCollection>({.Owner = &owner, .Caption = "Charts"}, &a);
    for (int axis = 0; axis < 3; ++axis) {
        for (int v = 0; v < a.Axis(axis)->GetVariableCount(); ++v) {
            MxAnalysisChart* chart = CreateDefaultAnalysisChart(collection, -1, axis == 1 ? 0 : 1,
                                                                *a.Axis(axis)->Variable(v), false, "V");
            chart->UpdateSeries();
            for (AMxMetaSeries* meta : chart->GetAxis(ChartAxisIndex::Y)->GetSeriesList()) {
                for (AMxSeries* series : meta->GetSeriesList()) {
                    auto* values = dynamic_cast<MxSeries*>(series);
                    for (int i = 0; values && i < values->GetCount(); ++i) {
                        for (const int kind : {SeriesValue::Raw, SeriesValue::SDHigh}) {
                            const double value = values->GetValue(i, kind, meta, false);
                            std::uint64_t bits = 0;
                            std::memcpy(&bits, &value, sizeof bits);
                            r.chartBits.push_back(bits);
                        }
                    }
                }
            }
            chart->Free();
        }
    }
    collection->Free();
    ChartFixture::FlushDeferred();
}

// What the report shows of a table column's variable once its page stored
// the variable again: the page's key names the column by its id alone,
// without the link the run gave it, until the next run; the table is
// worked out again with the cells of the run and read by that key.
void ReadAfterTheVariablePage(MxCatchAnalysis& a, RunResult& r)
{
    bool stored = false;
    for (int axis = 0; axis < 3; ++axis) {
        for (int v = 0; v < a.Axis(axis)->GetVariableCount(); ++v) {
            MxReportVariable& variable = *a.Axis(axis)->Variable(v);
            if (variable.VarId().Kind != vkTableColumn)
                continue;
            MxVarId key = variable.VarId();
            key.Link = nullptr;
            variable.SetVarId(key);
            stored = true;
        }
    }
    if (!stored)
        return;
    a.RecalculateAnalysis();
    for (const MxReportBlock& b : BuildReportGrid(TAnalysisReportSource(a)).Blocks)
        r.texts.push_back(b.Text);
}

RunResult RunByRoute(MxCatchAnalysis& a, FastRoutesOff off, bool asTheUser)
{
    a.GetSpooler()->SetRoutesOff(off);
    a.RunAnalysis();
    a.GetSpooler()->SetRoutesOff(kNoRouteOff);
    RunResult r;
    r.samples = a.GetSampleCount();
    if (AMxFieldRanges* ranges = a.GetFieldRanges()) {
        for (int i = 0; i < ranges->GetEntryCount(); ++i) {
            const AMxFieldRangeEntry* e = ranges->GetEntry(i);
            r.ranges.push_back(QString::number(i + 1) + ':' + (e ? e->GetMin() + '_' + e->GetMax() : QString()));
        }
    }
    MxGroupTable& t = *a.GetGroupTable();
    for (int axis = 0; axis < 3; ++axis) {
        for (int i = 0; i < t.NumberOfGroups(axis); ++i)
            r.classes.push_back(QString::number(axis) + ':' + t.Axis(axis).Key(i));
    }
    // Every cell as the table's reads reach it: a sample variable's
    // indexes on record-level axes go to the total, whatever room its
    // cells keep along them, and a variable worked out when read is read
    // so, without laying its cells out.
    bool recordLevels[3];
    for (int dim = 0; dim < 3; ++dim)
        recordLevels[dim] = a.Axis(dim)->IsRecordLevelAxis();
    for (int axis = 0; axis < 3; ++axis) {
        const MxVarIdList& variables = t.Axis(axis).Variables();
        for (int var = 0; var < static_cast<int>(variables.size()); ++var) {
            const bool sample = a.IsSampleVariable(variables[static_cast<size_t>(var)].VarId);
            int last[3];
            for (int dim = 0; dim < 3; ++dim) {
                const bool ignored = dim == axis && dim != 2;
                last[dim] = ignored || (sample && recordLevels[dim]) ? -1 : t.NumberOfGroups(dim) - 1;
            }
            for (int page = -1; page <= last[2]; ++page) {
                for (int row = -1; row <= last[0]; ++row) {
                    for (int col = -1; col <= last[1]; ++col) {
                        const MxCellRead cell = t.ReadCell(axis, var, col, row, page);
                        std::uint64_t bits = 0;
                        if (cell.exists)
                            std::memcpy(&bits, &cell.value, sizeof bits);
                        r.bits.push_back(bits);
                        r.flags.push_back(cell.exists ? (cell.available ? 1 : 0) : 2);
                        r.places.push_back({axis, var, col, row, page});
                    }
                }
            }
        }
    }
    if (asTheUser)
        ReadAsTheUserDoes(a, r);
    ReadAfterTheVariablePage(a, r);
    return r;
}

// Whether two runs gave the same samples, ranges, classes, cells and flags.
bool SameRuns(const RunResult& plain, const RunResult& fast)
{
    return plain.samples == fast.samples && plain.ranges == fast.ranges && plain.classes == fast.classes &&
           plain.bits == fast.bits && plain.flags == fast.flags && plain.texts == fast.texts &&
           plain.chartBits == fast.chartBits;
}

void ExpectSameRuns(const RunResult& plain, const RunResult& fast)
{
    EXPECT_EQ(plain.samples, fast.samples);
    EXPECT_EQ(plain.ranges, fast.ranges);
    EXPECT_EQ(plain.texts, fast.texts);
    EXPECT_EQ(plain.chartBits, fast.chartBits);
    ASSERT_EQ(plain.classes, fast.classes);
    ASSERT_EQ(plain.bits.size(), fast.bits.size());
    int reported = 0;
    for (size_t i = 0; i < plain.bits.size() && reported < 5; ++i) {
        if (plain.bits[i] != fast.bits[i] || plain.flags[i] != fast.flags[i]) {
            ADD_FAILURE() << "plain " << plain.Describe(i) << " flag " << int(plain.flags[i]) << ", fast "
                          << fast.Describe(i) << " flag " << int(fast.flags[i]);
            ++reported;
        }
    }
}

MxVarId Restricted(int kind, int statistic, qint32 restrictions)
{
    MxVarId v;
    MakeVarId(static_cast<MxVarKind>(kind), static_cast<MxStatistic>(statistic), cbNone, restrictions, 0, 0, vkNone,
              false, false, pbPage, 0, nullptr, v);
    return v;
}

// A key with record tests: restrictions, a rank test and the kind whose
// unknown value leaves the record out.
MxVarId Tested(int kind, int statistic, int calcBy, qint32 restrictions, int rankTest, int rankLevel, int excluded)
{
    MxVarId v;
    MakeVarId(static_cast<MxVarKind>(kind), static_cast<MxStatistic>(statistic), static_cast<MxCalcBy>(calcBy),
              restrictions, rankTest, rankLevel, static_cast<MxVarKind>(excluded), false, false, pbPage, 0, nullptr, v);
    return v;
}

// A layout: the fields grouping rows, columns and pages (nullptr none),
// the axis holding the variables and the variables.
struct Layout
{
    const char* name;
    const char* rows;
    const char* cols;
    const char* pages;
    int varAxis;
    std::vector<MxVarId> vars;
    bool query;
    int std;
    // The rows' sort: by key, or by the first variable of the columns axis.
    MxRowSort sort = MxRowSort::None;
    // The width of a Length class.
    int lengthClass = 10;
    // Length classes of the logarithm times ten, and lengths of the
    // column's default (blank or 0) left out.
    bool lengthLogTenths = false;
    bool unknownLengthsOut = false;
};

void Arrange(GeneratedSurvey& s, MxCatchAnalysis& a, const Layout& l)
{
    const char* fields[3] = {l.rows, l.cols, l.pages};
    for (int axis = 0; axis < 3; ++axis) {
        if (!fields[axis])
            continue;
        MxAxisInfo* info = a.Axis(axis);
        // "Sample" groups by the sample, as the sample's own field.
        info->SetGroupField(std::strcmp(fields[axis], "Sample") == 0 ? 0 : s.Field(fields[axis]));
        if (std::strcmp(fields[axis], "Length") == 0 || std::strcmp(fields[axis], "Weight") == 0) {
            info->SetIntervalKind(MxIntervalKind::Fixed);
            info->SetFixedInterval(std::strcmp(fields[axis], "Length") == 0 ? l.lengthClass : 250);
            if (std::strcmp(fields[axis], "Length") == 0) {
                info->SetLnBins(l.lengthLogTenths);
                info->SetIntervalPower(l.lengthLogTenths ? 1 : 0);
                info->SetExcludeUnknown(l.unknownLengthsOut);
            }
        } else if (std::strcmp(fields[axis], "Date") == 0) {
            info->SetTimeInterval(axis == 0 ? tiDate : tiMonth);
        }
    }
    for (MxVarId v : l.vars) {
        // A table column's key names its column by the column's node id.
        if (v.Kind == vkTableColumn)
            v.Unit = s.data->GetColumnIdAt(s.Field("Duration") - 1);
        a.Axis(l.varAxis)->AddVariable(v, QString(), false);
    }
    a.SetSortLoc(l.sort);
    a.SetSortAsc(l.sort != MxRowSort::ByColumnVariable);
    if (l.sort == MxRowSort::ByColumnVariable)
        a.SetSortPar(a.Axis(1)->Variable(0)->GetNodeId());
    if (l.query)
        a.SetQuery(s.smallFish);
    a.SetStd(l.std);
    a.SetBuildRangeInfo(true);
}

const std::vector<Layout>& Layouts()
{
    const MxVarId no = Key(vkIndividuals, msSum), weight = Key(vkWeight, msSum), length = Key(vkLength, msSum);
    // Variables the table works out after the walk, each from others: a
    // table the sort leaves as it was is worked out once.
    MxVarId cumulative = Key(vkIndividuals, msPercent);
    cumulative.Cumulative = true;
    // A mean whose cells do not stand alone: each is summed with the rows
    // before it, so it is not worked out when read.
    MxVarId cumulativeMean = Key(vkWeight, msMean, cbIndividuals);
    cumulativeMean.Cumulative = true;
    const std::vector<MxVarId> derived = {
        no, Key(vkWeight, msMean, cbEffort), Key(vkWeight, msStdError, cbIndividuals),
        Key(vkWeight, msVariationCoef, cbIndividuals), Key(vkWeight, msUpper95, cbSamples),
        Key(vkIndividuals, msPercent), cumulative, Key(vkBiomass, msSum), Key(vkRelativeBiomass, msSum),
        Key(vkSpeciesCount, msSum), Key(vkShannon, msSum), Key(vkEvenness, msSum), cumulativeMean};
    static const std::vector<Layout> layouts = {
        {"own cells", "Code", "Length", nullptr, 2, {no, weight}, true, 0},
        {"minima and maxima", "Species", "Code", nullptr, 2,
         {no, weight, Key(vkLength, msMin), Key(vkWeight, msMax)}, false, 0},
        {"counts, means and per effort", "Code", "Mesh", nullptr, 2,
         {no, Key(vkSamples, msSum), Key(vkFrequency, msSum), Key(vkBasicSamples, msSum),
          Key(vkWeight, msMean, cbIndividuals), Key(vkIndividuals, msMean, cbEffort)},
         true, MxCatchAnalysis::StdRelativeEffort},
        {"pages with classes", "Station", "Date", "Code", 0, {no, weight, Key(vkLength, msMax)}, true, 0},
        {"keys out of order, restricted", "Code", "Sex", nullptr, 2,
         {length, weight, no, Restricted(vkIndividuals, msSum, vrSingleIndividual),
          Key(vkWeight, msSumOfSquares)},
         false, MxCatchAnalysis::StdRelativeEffort},
        {"by day and weight class", "Date", "Code", "Weight", 0, {no, Key(vkLength, msMin), weight}, true, 0},
        {"spreads about the walk's shifts", "Code", "Mesh", nullptr, 2,
         {no, weight, Key(vkWeight, msSumOfSquares, cbRecords), Key(vkWeight, msSumOfSquares, cbIndividuals),
          Key(vkIndividuals, msSumOfSquares, cbRecords), Key(vkLength, msSumOfSquares, cbIndividuals)},
         true, 0},
        {"classes put in between along columns and pages", "Length", "Code", "Weight", 2, {no, weight}, true, 0},
        {"spreads per sample about each cell's shift", "Code", "Length", "Mesh", 2,
         {no, Key(vkWeight, msStdDev, cbEffort), Key(vkIndividuals, msStdDev, cbSamples)}, true,
         MxCatchAnalysis::StdRelativeEffort},
        // A sample's sums reach the totals of its rows' or columns' cells
        // in each page and in the page total.
        {"per-effort sums of a row's cells in pages", "Code", "Station", "Mesh", 0,
         {Key(vkIndividuals, msMean, cbEffort), Key(vkWeight, msStdDev, cbEffort), Key(vkWeight, msUpper95, cbSamples)},
         true, MxCatchAnalysis::StdRelativeEffort},
        {"derived cells of samples in key order", "Sample", "Species", nullptr, 2, derived, true,
         MxCatchAnalysis::StdRelativeEffort, MxRowSort::ByKey},
        {"derived cells, unsorted", "Code", "Species", "Mesh", 2, derived, false, MxCatchAnalysis::StdRelativeEffort},
        // A sample that is one row spreads over the pages of its records.
        {"spreads per sample of a row over pages", "Sample", "Species", "Sex", 2,
         {no, Key(vkWeight, msStdDev, cbEffort), Key(vkIndividuals, msStdDev, cbSamples)}, true,
         MxCatchAnalysis::StdRelativeEffort},
        // A sample that is one row ends on a few of its hundreds of columns
        // (classes of 1 cm), or on many of them.
        {"samples' rows among many columns", "Sample", "Length", nullptr, 2,
         {weight, Key(vkWeight, msMean, cbEffort), Key(vkWeight, msStdDev, cbEffort)}, true,
         MxCatchAnalysis::StdRelativeEffort, MxRowSort::ByKey, 1},
        // Classes that do not follow from a length's whole number: the
        // stored number's class is not theirs.
        {"classes of log lengths", "Code", "Length", nullptr, 2, {no, weight}, true, 0, MxRowSort::None, 1, true},
        // Lengths of 0, the column's unknown value, in no class: a class
        // of 0 to 10 holds only the others.
        {"unknown lengths left out", "Length", "Mesh", nullptr, 2, {no, weight, Key(vkLength, msMin)}, true, 0,
         MxRowSort::None, 10, false, true},
        {"derived by row, sorted by a column variable", "Code", "Mesh", nullptr, 1, derived, true,
         MxCatchAnalysis::StdRelativeEffort, MxRowSort::ByColumnVariable},
        // Counts of the species along the columns, among them the unknown
        // species of the empty catches, which is no used group.
        {"derived by column, species unknown among them", "Code", "Species", nullptr, 0, derived, true,
         MxCatchAnalysis::StdRelativeEffort},
        // Rows sorted by a variable the calculation works out, which it
        // does before the sort as well as after it.
        {"rows sorted by a mean", "Code", "Mesh", nullptr, 1, {Key(vkWeight, msMean, cbEffort), no, weight}, true,
         MxCatchAnalysis::StdRelativeEffort, MxRowSort::ByColumnVariable},
        // One Length class: a sort by a column variable has nothing to
        // move, and the calculation it read holds.
        {"one row, sorted by a column variable", "Length", "Mesh", nullptr, 1, {no, weight}, true, 0,
         MxRowSort::ByColumnVariable, 100000},
        // Length classes met out of key order, which the sort moves
        // before the one calculation.
        {"derived cells of length classes, sorted by key", "Length", "Code", "Mesh", 2, derived, true,
         MxCatchAnalysis::StdRelativeEffort, MxRowSort::ByKey, 1},
        // Keys that test a record alike share the test; others differ in
        // the kind left out when unknown, or in the rank tested.
        {"record tests shared by keys", "Code", "Mesh", nullptr, 2,
         {Tested(vkLength, msMean, cbIndividuals, 0, 0, 0, vkLength),
          Tested(vkWeight, msMean, cbIndividuals, 0, 0, 0, vkWeight),
          Tested(vkLength, msSum, cbNone, 0, 0, 0, vkWeight),
          Tested(vkIndividuals, msSum, cbNone, vrRankTest, 0, 1, vkNone),
          Tested(vkWeight, msSum, cbNone, vrRankTest, 0, 2, vkNone),
          Tested(vkBioRecords, msSum, cbNone, vrRankTest, 1, 2, vkNone),
          Tested(vkIndividuals, msSumOfSquares, cbNone, vrRankTest, 1, 2, vkNone),
          Tested(vkLength, msMax, cbNone, vrRankTest, 0, 1, vkWeight),
          Tested(vkWeight, msSum, cbNone, vrSingleIndividual, 0, 0, vkLength)},
         true, 0},
        // The Duration column as a variable: a table column of the sample's
        // level, whose cells the reads find by the level of its link, and
        // by the record's once its page stored it without the link.
        {"a table column of the sample", "Code", "Length", "Mesh", 2,
         {no, Key(vkTableColumn, msSum), Key(vkTableColumn, msMean, cbSamples)}, true, 0},
    };
    return layouts;
}

// The seeds run in four blocks, each a case of its own: a block of two
// seeds of every eight, odd and even, of short and long keys, one of the
// pair reading what the user reads in two blocks of the four.
constexpr int kSeedBlocks = 4;

int BlockOf(unsigned seed)
{
    return static_cast<int>((seed - 1) % 8 / 2);
}

// The route a seed's third run leaves out.  The first seed of each block
// leaves out the working out of cells when read, which else takes the
// place of the related places' route, so that each block reaches every
// route; the other seeds of the blocks leave out each other route in turn.
FastRoute AloneRoute(unsigned seed)
{
    constexpr auto shadowing = FastRoute::WorkedOutWhenRead;
    int inBlock = 0;
    for (unsigned s = 1; s < seed; ++s)
        inBlock += BlockOf(s) == BlockOf(seed);
    if (inBlock == 0)
        return shadowing;
    constexpr int othersPerBlock = kSeeds / kSeedBlocks - 1;
    static_assert(kSeedBlocks * othersPerBlock >= kRunRouteCount - 1, "every route left out alone once");
    int other = (BlockOf(seed) * othersPerBlock + inBlock - 1) % (kRunRouteCount - 1);
    if (other >= static_cast<int>(shadowing))
        ++other;
    return static_cast<FastRoute>(other);
}

class WalkRoutes : public testing::TestWithParam<int>
{
};

// The routes whose data the surveys of every block take outside the
// route's condition as well, where the plain way takes over with the route
// on: a class of numbers met among classes that are not, or a class that is
// no number among numbers; a class of a gear and a mesh among classes met
// out of order.
constexpr FastRoute kLeftMidway[] = {FastRoute::ClassPlaceByNumber, FastRoute::ClassPlaceByParts};

TEST_P(WalkRoutes, EveryFastRouteGivesThePlainRoutesCellsBitForBit)
{
    std::uint64_t countsBefore[kRunRouteCount];
    std::uint64_t plainBefore[kRunRouteCount];
    for (int r = 0; r < kRunRouteCount; ++r) {
        countsBefore[r] = RouteCount(static_cast<FastRoute>(r));
        plainBefore[r] = PlainInsteadCount(static_cast<FastRoute>(r));
    }
    for (unsigned seed = 1; seed <= kSeeds; ++seed) {
        if (BlockOf(seed) != GetParam())
            continue;
        const int width = static_cast<int>(seed);  // 1 to 32 bytes
        SCOPED_TRACE("seed " + std::to_string(seed) + ", keys of " + std::to_string(width) + " bytes");
        GeneratedSurvey s(seed, width);
        // Every other survey's absolute effort is read from each record,
        // the others' is the number 1.
        if (seed % 2 == 0)
            dynamic_cast<MxDataSourceTable&>(*s.data).SetEffortExpression(0, QStringLiteral("Field('Duration')"));
        const FastRoute alone = AloneRoute(seed);
        for (const Layout& l : Layouts()) {
            SCOPED_TRACE(l.name);
            MxCatchAnalysis* a = s.Renew();
            Arrange(s, *a, l);
            // Subtotals lay their values aside from the start, or when the
            // table has grown midway through the walk.
            a->GetGroupTable()->SetSubtotalsAsideFrom(seed % 2 == 1 ? 0 : 64 * seed);
            const bool plainFirst = seed % 2 == 1;
            // Every fourth seed's runs read the report, the export and the
            // charts too (they take the time of the rest of the runs).
            const auto run = [&](FastRoutesOff off) { return RunByRoute(*a, off, seed % 4 == 0); };
            RunResult plain, fast;
            if (plainFirst)
                plain = run(kEveryRouteOff);
            fast = run(kNoRouteOff);
            if (!plainFirst)
                plain = run(kEveryRouteOff);
            const RunResult withoutOne = run(RouteBit(alone));
            if (!SameRuns(plain, fast)) {
                // Name each route that alone gives other cells.
                for (int r = 0; r < kRunRouteCount; ++r) {
                    const auto route = static_cast<FastRoute>(r);
                    if (!SameRuns(plain, run(kEveryRouteOff & ~RouteBit(route))))
                        ADD_FAILURE() << "the route \"" << FastRouteName(route) << "\" alone differs";
                }
            }
            ExpectSameRuns(plain, fast);
            if (seed % 4 == 0) {
                EXPECT_FALSE(fast.texts.empty()) << "the report shows the cells";
                EXPECT_FALSE(fast.chartBits.empty()) << "the charts show the cells";
            }
            {
                SCOPED_TRACE(std::string("without the route \"") + FastRouteName(alone) + "\"");
                ExpectSameRuns(plain, withoutOne);
            }
            if (HasFailure())
                return;
        }
    }
    // The surveys of the block reach every route (counted by the test build
    // only).
    if (!kRoutesCounted)
        GTEST_SKIP() << "this build does not count the routes";
    for (int r = 0; r < kRunRouteCount; ++r) {
        const auto route = static_cast<FastRoute>(r);
        EXPECT_GT(RouteCount(route), countsBefore[r]) << "the route \"" << FastRouteName(route) << "\" was never taken";
        // MORVEX_PRINT_ROUTES=1 lists how often each route was taken.
        if (std::getenv("MORVEX_PRINT_ROUTES"))
            std::printf("%-28s %llu, the plain way instead %llu\n", FastRouteName(route),
                        static_cast<unsigned long long>(RouteCount(route) - countsBefore[r]),
                        static_cast<unsigned long long>(PlainInsteadCount(route) - plainBefore[r]));
    }
    for (const FastRoute route : kLeftMidway) {
        const int r = static_cast<int>(route);
        EXPECT_GT(PlainInsteadCount(route), plainBefore[r])
            << "no survey's data left the route \"" << FastRouteName(route) << "\" to the plain way";
    }
}

INSTANTIATE_TEST_SUITE_P(SeedBlocks, WalkRoutes, testing::Range(0, kSeedBlocks),
                         [](const testing::TestParamInfo<int>& info) {
                             return "block" + std::to_string(info.param + 1);
                         });

}  // namespace
