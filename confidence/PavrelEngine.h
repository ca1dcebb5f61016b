#pragma once

// The engine of the confidence-limits program: the sample table as read,
// the statistics of every group, the bootstrap and histogram results and
// the settings, each in a part of its own, and the seams to the windows.
//
// Using it
// --------
//   PavrelEngine engine;                             // no view yet: nothing is drawn
//   engine.SetView(&mainWindow);                     // group list and histograms
//   QString loaded;                                  // the cells as read
//   LoadSampleTable(engine, loaded, true, clipboardText);
//   engine.Settings().BootRuns = 2000;
//   engine.Settings().Confidence = 95;
//   const int slot = 1;                              // the first group
//   BootstrapGroup(engine, slot, true, false);       // resample the arithmetic mean
//   GroupStatistics& stats = engine.Statistics();
//   double lower = stats.BootLower.Get(slot), upper = stats.BootUpper.Get(slot);
//
// The steps are free functions over the engine, one header per concern:
// SampleTable.h (reading, row limits, work arrays), Estimators.h (the
// arithmetic and Pennington estimators, the statistics table), Bootstrap.h
// and Frequencies.h (log views, histogram classes).  A step that only needs
// one part takes that part.  The program owns one engine; tests make fresh
// ones.
//
// Arrays indexed by group slot hold slot 0 (the second row variable read as
// if it were a group), the groups 1..GroupCount and, when the table is
// complete, the appended "Total" as the last group.

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include <QString>

#include "core/base/GrowContainers.h"

namespace pavrel {

// Number of classes a histogram can have.
inline constexpr int kMaxClasses = 200;
// Default cut level of Pennington's estimator.
inline constexpr double kDefaultCut = 1e-10;

// Shows the run number of a bootstrap while it runs (the text is the
// number right-aligned in 6 characters).
using ProgressLabel = std::function<void(const QString& text)>;

// The sample table as LoadSampleTable read it, and the limits of the row
// variables that select its sample units.
struct SampleStore
{
    StrGrowArray GroupNames{0};      // by slot; slot 0 stays empty
    FloatGrowMatrix Values{0};       // [value index, slot], packed per slot
    IntGrowMatrix ValueRow{0};       // [value index, slot]: sample unit of the value
    IntGrowArray RowVar1{0};         // by sample unit: first row variable, rounded
    // By sample unit: second row variable, NaN when the unit has none.  Slot
    // 0 keeps the packed values as well, for its statistics and classing.
    FloatGrowArray RowVar2{0};
    IntGrowArray NRead{0};           // by slot: values read
    FloatGrowArray GroupMin{0}, GroupMax{0};  // by slot: range as read

    QString Header, GroupLabel, GroupUnit, XLabel1, XLabel2, FileName;
    int RowCount = 0;
    int GroupCount = 0;
    bool ConstantN = false;
    std::int32_t From1 = 2147483647, Through1 = 0;
    float From2 = 3.4e38f, Through2 = 0;
    std::int32_t Inside1Min = 0, Inside1Max = 0;
    float Inside2Min = 0, Inside2Max = 0;
    // The depth limits as reading set them: a sample unit without a second
    // row variable is inside while the limits are these or wider.
    float ReadFrom2 = 3.4e38f, ReadThrough2 = 0;
};

// The statistics of every group by slot, over its values inside the limits:
// arithmetic, Pennington and the limits of both bootstraps.
struct GroupStatistics
{
    IntGrowArray N{0};               // values inside the limits
    FloatGrowArray Sum{0}, Mean{0}, SE{0};
    FloatGrowArray BootMean{0}, BootSE{0}, BootLower{0}, BootUpper{0};
    FloatGrowArray PennBootMean{0}, PennBootSE{0}, PennBootLower{0}, PennBootUpper{0};
    FloatGrowArray LogMean{0}, LogVar{0}, Cut{0}, BelowMean{0}, BelowVar{0}, PennMean{0},
        PennSE{0};
    IntGrowArray NAboveCut{0};
    BooleanGrowArray PennBootDone{0}, AritBootDone{0};
};

// One group's values and row variables inside the limits, in value order
// (values, second row variable, first row variable), reused by the
// bootstrap and the views.
struct WorkArrays
{
    FloatGrowArray Work1{0}, Work2{0}, Work3{0};
};

// The last bootstrap run, as its plot shows it.
struct BootstrapResults
{
    std::vector<double> BootEstimates;  // the estimates of the last run, B of them
    double BootMeanValue = 0;           // mean of the estimates
    double BootSDValue = 0;             // SD of the estimates
    double ObsMin = 0, ObsMax = 0;      // smallest and largest sorted observation
    double EstMin = 0, EstMax = 0;      // smallest and largest estimate
    double BootLowerValue = 0, BootMedianValue = 0, BootUpperValue = 0;
    double BootP = 2.5;                 // lower tail percent of the last run
    bool BootstrapRun = false;          // a bootstrap has run (plot flag)
    bool LastRunPennington = false;     // estimator of the last run
};

// The classes of the histogram shown last, and the log view's results.
struct HistogramClasses
{
    // Class c (1-based) is stored at index c - 1.
    std::array<std::int32_t, kMaxClasses> ClassCount{};
    std::array<double, kMaxClasses> ClassSum{};
    std::array<double, kMaxClasses> ClassSE{};
    bool FixedInterval = false;
    double ClassInterval = 0;
    double ClassStart = 0, ClassEnd = 0, ClassRange = 0, ClassWidth = 0;
    int NClasses = 30;
    int FirstPositive = 1;
    double LogValuesMean = 0, LogValuesSE = 0;
    bool LogViewActive = false;     // the log view is shown
    bool LogCutControls = false;    // the log view offers the cut controls (ln X)
    QString TransformText;          // " X = ln(X+1) " or " X = ln(X), (if X>0) "
    QString HistogramTitle;
    QString XAxisLabel;
};

// What the user chose: the bootstrap and its estimator, the labels, and
// what the main window shows.
struct PavrelSettings
{
    PavrelSettings();

    int Confidence = 95;
    int BootRuns = 2000;
    double Rule2Percent = 5.0;
    QString YLabelCode = QStringLiteral("K");
    QString PendingYLabelCode = QStringLiteral("K");
    bool BootPennington = false;  // bootstrap estimator choice (false: arithmetic)
    bool LogDelta = true;         // log option: delta distribution
    std::bitset<208> CheckKeys;   // keys on which an input field is checked

    // --- window state ---------------------------------------------------
    int SelectedGroup = 0;   // slot of the group selected in the main window
    int PlotKind = 0;        // 0 group plot, 1 bootstrap, 2 delta, 3 frequency, 4-6 physical
    bool WhiteBackground = true;
};

// What the engine asks of the main window, which implements it and installs
// itself with PavrelEngine::SetView.
class IPavrelView
{
public:
    virtual ~IPavrelView() = default;

    // The groups changed: the group list is built again.
    virtual void RebuildGroupList() = 0;
    // Draws the histogram of a view kind (as PavrelSettings::PlotKind) for a
    // slot.
    virtual void DrawHistogram(int kind, int slot) = 0;
};

class PavrelEngine
{
public:
    PavrelEngine();
    PavrelEngine(const PavrelEngine&) = delete;
    PavrelEngine& operator=(const PavrelEngine&) = delete;

    SampleStore& Sample() { return m_sample; }
    const SampleStore& Sample() const { return m_sample; }
    GroupStatistics& Statistics() { return m_statistics; }
    const GroupStatistics& Statistics() const { return m_statistics; }
    WorkArrays& Work() { return m_work; }
    const WorkArrays& Work() const { return m_work; }
    BootstrapResults& Bootstrap() { return m_bootstrap; }
    const BootstrapResults& Bootstrap() const { return m_bootstrap; }
    HistogramClasses& Histogram() { return m_histogram; }
    const HistogramClasses& Histogram() const { return m_histogram; }
    PavrelSettings& Settings() { return m_settings; }
    const PavrelSettings& Settings() const { return m_settings; }

    // The window that shows the results; null (at the start, and in tests)
    // shows nothing.  The engine does not own it.
    void SetView(IPavrelView* view) { m_view = view; }
    IPavrelView* View() const { return m_view; }
    void RebuildGroupList() const
    {
        if (m_view)
            m_view->RebuildGroupList();
    }
    void DrawHistogram(int kind, int slot) const
    {
        if (m_view)
            m_view->DrawHistogram(kind, slot);
    }

    // Trace lines (the debugger output at the start); an empty sink traces
    // nothing.
    void SetTraceSink(std::function<void(const QString&)> sink) { m_traceSink = std::move(sink); }
    void Trace(const QString& text) const
    {
        if (m_traceSink)
            m_traceSink(text);
    }

    // Seed of the random generator for each bootstrap run: the clock at the
    // start, and whenever the source is empty.
    void SetSeedSource(std::function<std::uint32_t()> source) { m_seedSource = std::move(source); }
    std::uint32_t NextSeed() const;

private:
    SampleStore m_sample;
    GroupStatistics m_statistics;
    WorkArrays m_work;
    BootstrapResults m_bootstrap;
    HistogramClasses m_histogram;
    PavrelSettings m_settings;
    IPavrelView* m_view = nullptr;
    std::function<void(const QString&)> m_traceSink;
    std::function<std::uint32_t()> m_seedSource;
};

// The clock seed: the low 32 bits of a steady nanosecond counter.
std::uint32_t ClockSeed();

}  // namespace pavrel
