#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <vector>

#include <QString>

#include "confidence/Containers.h"

namespace pavrel {

// Number of classes a histogram can have.
inline constexpr int kMaxClasses = 200;
// Default cut level of Pennington's estimator.
inline constexpr double kDefaultCut = 1e-10;

// Shows the run number of a bootstrap while it runs (the text is the
// number right-aligned in 6 characters).
using ProgressLabel = std::function<void(const QString& text)>;

// The one store of the confidence-limits program: the sample table as read,
// the statistics of every group, the bootstrap and histogram results, and
// the settings the windows share.  The program owns one; tests make fresh
// ones.  Arrays indexed by group slot hold slot 0 (the second row variable
// read as if it were a group), the groups 1..GroupCount and, when the table
// is complete, the appended "Total" as the last group.
class GlobVar
{
public:
    GlobVar();
    GlobVar(const GlobVar&) = delete;
    GlobVar& operator=(const GlobVar&) = delete;

    // --- sample table (LoadSampleTable) ------------------------------------
    StrGrowArray GroupNames{0};      // by slot; slot 0 stays empty
    FloatGrowMatrix Values{0};       // [value index, slot], packed per slot
    IntGrowMatrix ValueRow{0};       // [value index, slot]: sample unit of the value
    IntGrowArray RowVar1{0};         // by sample unit: first row variable, rounded
    // By sample unit: second row variable, NaN when the unit has none.  Slot
    // 0 keeps the packed values as well, for its statistics and classing.
    FloatGrowArray RowVar2{0};
    IntGrowArray NRead{0};           // by slot: values read
    IntGrowArray N{0};               // by slot: values inside the limits
    FloatGrowArray GroupMin{0}, GroupMax{0};  // by slot: range as read

    // --- statistics by slot -------------------------------------------------
    FloatGrowArray Sum{0}, Mean{0}, SE{0};
    FloatGrowArray BootMean{0}, BootSE{0}, BootLower{0}, BootUpper{0};
    FloatGrowArray PennBootMean{0}, PennBootSE{0}, PennBootLower{0}, PennBootUpper{0};
    FloatGrowArray LogMean{0}, LogVar{0}, Cut{0}, BelowMean{0}, BelowVar{0}, PennMean{0},
        PennSE{0};
    IntGrowArray NAboveCut{0};
    BooleanGrowArray PennBootDone{0}, AritBootDone{0};

    // --- work arrays: one group's values and row variables inside the
    // limits, in value order (values, second row variable, first row
    // variable), reused by the bootstrap and the views.
    FloatGrowArray Work1{0}, Work2{0}, Work3{0};

    // --- bootstrap -----------------------------------------------------------
    std::vector<double> BootEstimates;  // the estimates of the last run, B of them
    double BootMeanValue = 0;           // mean of the estimates
    double BootSDValue = 0;             // SD of the estimates
    double ObsMin = 0, ObsMax = 0;      // smallest and largest sorted observation
    double EstMin = 0, EstMax = 0;      // smallest and largest estimate
    double BootLowerValue = 0, BootMedianValue = 0, BootUpperValue = 0;
    double BootP = 2.5;                 // lower tail percent of the last run
    bool BootstrapRun = false;          // a bootstrap has run (plot flag)
    bool LastRunPennington = false;     // estimator of the last run

    // --- histogram classes -------------------------------------------------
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

    // --- texts, counters and limits ---------------------------------------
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

    // --- settings -------------------------------------------------------------
    int SelectedGroup = 0;   // slot of the group selected in the main window
    int PlotKind = 0;        // 0 group plot, 1 bootstrap, 2 delta, 3 frequency, 4-6 physical
    int Confidence = 95;
    int BootRuns = 2000;
    double Rule2Percent = 5.0;
    bool WhiteBackground = true;
    QString YLabelCode = QStringLiteral("K");
    QString PendingYLabelCode = QStringLiteral("K");
    bool BootPennington = false;  // bootstrap estimator choice (false: arithmetic)
    bool LogDelta = true;         // log option: delta distribution
    std::bitset<208> CheckKeys;   // keys on which an input field is checked

    // --- seams to the windows and the platform ----------------------------
    // Trace lines (the debugger output); empty means no trace at all.
    std::function<void(const QString&)> TraceSink;
    // Rebuilds the group list of the main window.
    std::function<void()> RebuildGroupList;
    // Draws the histogram of a view kind for a slot.
    std::function<void(int kind, int slot)> DrawHistogram;
    // Seed of the random generator for each bootstrap run (the clock).
    std::function<std::uint32_t()> SeedSource;

    void Trace(const QString& text) const
    {
        if (TraceSink)
            TraceSink(text);
    }
};

// The clock seed: the low 32 bits of a steady nanosecond counter.
std::uint32_t ClockSeed();

}  // namespace pavrel
