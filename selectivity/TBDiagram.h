#pragma once

// Trabex's diagrams: the library's MxDiagram with the title, subtitles and
// legend lines of the selectivity program.  Every chart is shown inside
// one; the diagrams live in the main window's collection beside the charts
// and reach the data set through it.
//
//   auto* diagram = CatchProbDiagram::Make(diagrams);
//   diagram->AddLink(chart, true);
//   diagram->UpdateResults();        // after each run
//
// The default texts are answered from the data set each time they are
// asked, so a new range or run shows without further calls.

#include <functional>
#include <optional>

#include "charts/diagrams/DiagramNode.h"

class CatchCurveCorrectedChart;
class MxSelPlotApp;

class TBDiagram : public MxDiagram
{
    Q_OBJECT
public:
    // A new kept diagram of class T in Collection, or one read from
    // Element; the caption is its title.  Args follow the diagram's own
    // constructor arguments.
    template <class T, class... Args>
    static T* MakeDiagram(QObject* collection, const XmlElement* element, const QString& caption, Args&&... args)
    {
        return MxDiagram::Create<T>(collection, element, caption, true, QString(), std::forward<Args>(args)...);
    }

    // Subtitle2: the default subtitle 2 is used and shown.
    TBDiagram(bool isNew, bool persistent, bool subtitle2);

    MxSelPlotApp* GetSelPlotApp() const { return m_app; }
    bool GetSubtitle2Flag() const { return m_subtitle2; }
    // The sum of the gear totals of the selected range.
    double GetTotalCatch() const;

    // Header + " (" + class width + " " + unit + " intervals)".
    QString GetDefaultSubtitle1() const override;
    // "N = " + the total catch.
    QString GetDefaultSubtitle2() const override;

    bool CanDelete() const override { return false; }
    bool CanCopy() const override { return false; }
    bool CanPaste() const override { return false; }

protected:
    void Create(const TNodeParams& params) override;

private:
    MxSelPlotApp* m_app = nullptr;
    bool m_subtitle2;
};

// The length frequencies of the range ("Gear selectivity").
class LFQDiagram : public TBDiagram
{
    Q_OBJECT
public:
    static LFQDiagram* Make(QObject* collection, const XmlElement* element = nullptr);

    LFQDiagram(bool isNew, bool persistent);
};

// Mean, SD and skewness by gear in the explore phase.
class MxExploreDiagram : public TBDiagram
{
    Q_OBJECT
public:
    static MxExploreDiagram* Make(QObject* collection, const XmlElement* element = nullptr);

    MxExploreDiagram(bool isNew, bool persistent);

    // "Mean, SD and skewness for " + word + "-size: " + first label +
    // " - " + last label, for both.
    QString GetCaption() const override;
    QString GetDefaultTitle() const override;
};

// The catch curve of one gear in the explore phase.
class CatchCurveDiagram : public TBDiagram
{
    Q_OBJECT
public:
    // Caption: gear word + " " + the gear's label.
    static CatchCurveDiagram* Make(QObject* collection, int gear, const QString& caption);

    CatchCurveDiagram(bool isNew, bool persistent, int gear);

    int GetGear() const { return m_gear; }
    // Caption + ": N = " + the gear's total.
    QString GetDefaultSubtitle2() const override;

private:
    int m_gear;
};

// A diagram of the estimate phase: the result block of the last run as
// its legend (UpdateResults).
class GNEstimDiagram : public TBDiagram
{
    Q_OBJECT
public:
    GNEstimDiagram(bool isNew, bool persistent, bool subtitle2);

    // Rebuilds the legend lines from the last run.
    virtual void UpdateResults();
    // The result block reads as one column under the charts.
    bool KeepsLegendInOneColumn() const override { return true; }

protected:
    void Create(const TNodeParams& params) override;
};

// The lines of the result block: model, parameters, deviance, d.f., r²,
// p-value; for a refused run the model and the refusal.
QStringList SelectivityResultLines(const MxSelPlotApp& app);

// The selection curves, with the commands for the cut level (50040) and
// the descending leg (50050).
class CatchProbDiagram : public GNEstimDiagram
{
    Q_OBJECT
public:
    static CatchProbDiagram* Make(QObject* collection, const XmlElement* element = nullptr);

    CatchProbDiagram(bool isNew, bool persistent);

    // The cut-level dialog the ui installs: given the current cut level it
    // answers the text of its edit field on OK and nothing on Cancel.
    using CutLevelDialog = std::function<std::optional<QString>(double cutLevel)>;
    static void SetCutLevelDialog(CutLevelDialog dialog);

    void GetActionIds(QList<int>& ids) override;
    void Update(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void Execute(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    std::unique_ptr<MxDiagramTargetPlot> CreatePlot(QObject* owner) override;
};

// Observed and fitted catch curves.
class LFQFittedDiagram : public GNEstimDiagram
{
    Q_OBJECT
public:
    static LFQFittedDiagram* Make(QObject* collection, const XmlElement* element = nullptr);

    LFQFittedDiagram(bool isNew, bool persistent);
};

// The residuals of the fit.
class LFQResidualDiagram : public GNEstimDiagram
{
    Q_OBJECT
public:
    static LFQResidualDiagram* Make(QObject* collection, const XmlElement* element = nullptr);

    LFQResidualDiagram(bool isNew, bool persistent);
};

// Mean and SD by gear against the model's estimates.
class ResultMeanSDDiagram : public GNEstimDiagram
{
    Q_OBJECT
public:
    static ResultMeanSDDiagram* Make(QObject* collection, const XmlElement* element = nullptr);

    ResultMeanSDDiagram(bool isNew, bool persistent);
};

// The corrected catch of all gears or of the selected range; its legend
// tells the added and the observed catch and the cut level.
class CatchCurveCorrectedDiagram : public GNEstimDiagram
{
    Q_OBJECT
public:
    // Caption: "Corrected catch (all mesh sizes)" or "Corrected catch
    // (selected range)".
    static CatchCurveCorrectedDiagram* Make(QObject* collection, const QString& caption,
                                            const XmlElement* element = nullptr);

    CatchCurveCorrectedDiagram(bool isNew, bool persistent);

    // "Observed catch from all " + word for the all-gears chart, else
    // "Observed catch from " + word + " " + first + " to " + last + ".";
    // the base's text without a linked chart.
    QString GetDefaultSubtitle2() const override;
    // "Corrected catch = ...", "Observed catch = ...", "Cut level = ...",
    // from the totals of the linked chart's series as they stand; for a
    // refused run the refusal and the observed catch.
    QStringList GetDefaultLegendLines() const override;
    void UpdateResults() override;

    // The corrected-catch chart linked into the diagram; none.
    CatchCurveCorrectedChart* LinkedChart() const;
};
