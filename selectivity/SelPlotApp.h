#pragma once

#include <cstdint>

#include <QString>
#include <QStringList>

#include "core/base/Arrays.h"
#include "core/base/GrowContainers.h"
#include "selectivity/SelectivityEngine.h"

// What a work file holds: the header texts, the gears' labels and sizes,
// five values per gear, and the catches by length class and gear.
struct SelWorkFile
{
    QString HeaderText;
    QString LengthUnit;
    QString GearWord;
    QString GearValueCaption;
    int GearCount = 0;
    int ClassWidth = 1;
    QString Species;
    int TotalCatch = 0;
    int FirstGearIndex = 1;
    int ConversionError = 0;
    StrArray GearLabels{1};
    FloatArray GearSizes;
    FloatArray GearTotals;
    FloatArray MeanLengths;
    FloatArray LengthSDs;
    FloatArray IntensityFactors1;
    FloatArray IntensityFactors2;
    IntArray LengthClasses;
    IntMatrix Catches{1};
    IntArray ClassTotals;
};

// The data set of the gear-selectivity program: what was read from a work
// file, the selected gear range, the cut level and the descending-leg
// option, and the results of the last run.  The charts, diagrams and
// dialogs read its fields; the main window owns it.
class MxSelPlotApp : public SelWorkFile
{
public:
    // The status of a run that did not run (too few gears or no classes):
    // none of the engine's 0, 2 and 4.
    static constexpr std::uint8_t kNoRun = 255;
    static constexpr int kNoClass = 2147483647;

    MxSelPlotApp();
    MxSelPlotApp(const MxSelPlotApp&) = delete;
    MxSelPlotApp& operator=(const MxSelPlotApp&) = delete;

    // Empties the catches, classes, class totals and the six per-gear
    // arrays.
    void Clear();
    // Reads a work file, UTF-8 (with or without a byte order mark) or, when
    // its bytes are no UTF-8, Latin-1.  A line 3 other than "SEL" leaves an
    // empty data set.  A file that cannot be read, or that holds what no
    // catch data can be (a gear count, class width, total catch or gear
    // value that is missing or no number, a class width below 1, more gears
    // than its lines can describe, a catch that is missing, no number,
    // negative or beyond 2147483647, a class total other than the sum of
    // the row's catches), raises MxException naming the line and the value,
    // and leaves the data set and its run as they were.  Answers the number
    // of catch rows skipped because they had no length class.
    int LoadFromFile(const QString& fileName);

    void SetFirstGear(int index);
    void SetLastGear(int index);
    int GetLengthClassCount() const { return LengthClasses.GetCount(); }
    // Gear a of the data set as the engine numbers the selected gears.
    int EngineGear(int gear) const { return gear - FirstGear + 1; }

    // Fills the engine for the selected gears; nothing with at most one
    // used gear or no classes.
    void LoadEngine();
    // The "estimate" command: loads the engine, runs it, reports the
    // status, then r squared and the combined curve.  A run that is
    // refused (its box has said why) leaves no results, only its refusal.
    void RunEstimation();
    // The last run converged: its estimates and curves are a fit, which
    // the result pages show.
    bool RunHasFit() const { return RunStatus == kRunConverged; }
    // What the result pages of a refused run say in place of a fit:
    // "Not estimable: " with the refusal's box text, and why the engine
    // refused its estimates.  Empty unless the last run was refused.
    const QStringList& RunRefusal() const { return m_refusal; }
    // The catch of the range's gears by length class (SelectedClassTotals),
    // which the range's pages show as observed, with a fit or without.
    void CalcSelectedClassTotals(int firstGear, int lastGear);
    void CalcCombinedCurve(int firstGear, int lastGear);
    // No run: nothing of an earlier run to show or save.
    void DiscardRun();
    // A refused estimate: the last run stays in sight, with the gears it
    // estimated as the range (its charts read the range), but it is no
    // curve of the range chosen since, so nothing may be saved from it.
    // False, and nothing changed, without a run.
    bool KeepRunInSight();
    // The last run is only kept in sight since a refused estimate.
    bool RunKeptInSight() const { return m_runKeptInSight; }
    // A converged run's combined curve with a positive maximum: what a
    // length-probability file can be written from.  A run that did not
    // converge, whose curves lie far beyond the lengths caught, or that a
    // refused estimate only keeps in sight, has none.
    bool HasCombinedCurve() const
    {
        return RunStatus == kRunConverged && CombinedMaximum > 0 && !m_runKeptInSight;
    }
    double GetRelativeSelectivity(int lengthClass, bool includeDescendingLeg, bool applyCutLevel) const;
    // The length-probability file (".sel"), after the user confirmed its
    // name.  False when nothing was written.
    bool SaveProbabilities();
    // Writes the length-probability file to path (no questions).
    void WriteProbabilities(const QString& path) const;
    QString ProposedProbabilityFileName() const;
    static void ShowRunError(std::uint8_t status);
    // The text of ShowRunError's box; empty for a converged run.
    static QString RunStatusMessage(std::uint8_t status);

    static QString GetModelName(int modelIndex);
    static QString GetParameterName(int modelIndex, int parameterIndex);
    QString GetParameterText(int parameterIndex) const;
    static QString GetStatisticName(int index) { return SelectivityEngine::GetStatisticName(index); }
    QString GetStatisticText(int index) const { return Engine.GetStatisticText(index); }

    struct Maximum
    {
        double Value = 0;
        int Index = kNoClass;
    };
    // The largest of the first count elements of a 1-based array: starts
    // at 0 and index 2147483647; only a strictly larger element replaces.
    static Maximum FindMaximum(const FloatArray& values, int count);

    // --- selection and results ---------------------------------------------
    IntArray SelectedClassTotals;
    FloatArray CombinedSelectivity;
    double CombinedMaximum = 0;
    int MaximumClass = kNoClass;
    int FirstGear = 1;
    int LastGear = 1;
    int UsedGearCount = 1;
    int ClassCount = 0;
    std::uint8_t RunStatus = kNoRun;
    // False after reading a file whose line 3 is not "SEL".
    bool LastFileWasWorkFile = false;
    double RSquared = 0;
    double CutLevel = 0.1;
    bool IncludeDescendingLeg = false;
    // 0 deviance residuals, 1 Pearson residuals.
    std::uint8_t ResidualMode = 0;

    SelectivityEngine Engine;

private:
    void ResetAll();
    void CountUsedGears();
    void ClearResults();

    int m_runFirstGear = 1;
    int m_runLastGear = 1;
    bool m_runKeptInSight = false;
    QStringList m_refusal;
};

// One number of a work file: what TextToFloat reads, or reads once a single
// ',' is taken for '.' (so files written under either decimal separator
// read alike, and a digit grouping is never taken for a decimal point);
// ok false for any other text.
double WorkFileNumber(const QString& text, bool& ok);

// The lines of a work file, CR LF, LF or CR ended; a last line break does
// not start another line.
QStringList WorkFileLines(const QByteArray& data);
