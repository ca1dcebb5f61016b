#pragma once

#include <functional>

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include "core/nodes/ActionManager.h"
#include "core/nodes/ImageList.h"
#include "core/nodes/VisibleNode.h"
#include "selectivity/Minimizer.h"
#include "selectivity/SelPlotApp.h"
#include "selectivity/TbDiagrams.h"

class PagedView;
class QComboBox;
class QGridLayout;
class QLabel;
class QRadioButton;
class QStatusBar;
class TActionBinder;
class TExtentMapper;
class TView;

namespace trabex {

// Trabex's one window.  It owns the data set, the commands of the two
// set-ups, the collection of the program's charts and diagrams and the two
// paged views.  The user opens a work file, picks a gear range and moves
// between three phases with the radio buttons at the bottom: the length
// frequencies of the range, the exploration of mean length, SD and
// skewness by gear, and the estimate by the chosen selection model.
class TfrmTBMainForm : public QMainWindow,
                       public TActionTarget,
                       public IVisibleNodeOwner,
                       public IKIVFrameProvider,
                       public IIterationProgress,
                       public ITbMainWindow
{
    Q_OBJECT
public:
    enum class Phase { GearRange, Explore, Estimate };

    // Raises MxException when a command set-up or the image strip cannot be
    // loaded.
    explicit TfrmTBMainForm(QWidget* parent = nullptr);
    ~TfrmTBMainForm() override;

    // The command line (arguments without the program name): joined with
    // single blanks, the folder part dropped, the name looked up in the
    // current folder.
    void ProcessCommandLine(const QStringList& arguments);
    // Reads a work file and shows its gear range.
    void OpenFile(const QString& fileName);
    void UpdateCaption();
    // The phase's view: the gear-range diagram's or one of the paged views.
    TView* GetCurrentView() const override;
    void RefreshPhase(bool keepResults) override;
    MxSelPlotApp& GetSelPlotApp() override { return m_data; }
    void SaveConfiguration();
    void LoadConfiguration();
    void ShowParamEst();

    // TActionTarget
    void Execute(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void Update(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void GetActionIds(QList<int>&) override {}
    int ChildCount() override { return 0; }
    TActionTarget* Child(int) override { return nullptr; }

    // IVisibleNodeOwner
    TExtentMapper* GetExtentMapper() override { return m_extentMapper; }
    void GetWorkspaceOrigin(QWidget* control, QRect& rect) override;
    IActionManager* GetActionManager() override;
    const TImageList* GetImageList() override { return &m_images; }
    void NodeChanged(IVisibleNodeComponent*) override {}
    void NodeRemoved(IVisibleNodeComponent*, IVisibleNodeComponent*) override {}
    void NodeAdded(IVisibleNodeComponent*, IVisibleNodeComponent*, bool) override {}
    ANodeWindowHost* GetWindowHost() override { return nullptr; }

    // IKIVFrameProvider: the options page.
    int GetFrameCount() const override { return 1; }
    QString GetFrameCaption(int index) const override;
    QString GetFrameTitle() const override;
    QWidget* CreateFrame(QWidget* parent, int index) override;

    // IIterationProgress: the status line says which iteration runs and,
    // while the bi-modal search runs, which start it climbs.
    void ReportIteration(int iteration) override;
    void ReportSearch(SearchPass pass, int start, int starts) override;

    // Runs a command through the default target, as its menu entry would.
    void ExecuteCommand(int id);
    // What ends the program at once (exit code); the application's event
    // loop by default.
    void SetTerminateHook(std::function<void(int)> hook);

    Phase CurrentPhase() const;
    const QString& FileName() const { return m_fileName; }
    const QString& ConfigurationFileName() const { return m_configFileName; }
    const QStringList& FileText() const { return m_fileText; }
    TbDiagrams& Diagrams() const { return *m_diagrams; }
    PagedView& ExplorePages() const { return *m_explorePages; }
    PagedView& ResultPages() const { return *m_resultPages; }
    TActionManager& ActionManager() const { return *m_actionManager; }
    TActionBinder& ActionBinder() const { return *m_binder; }
    TActionTarget& DefaultTarget() const;
    QWidget* ClientPanel() const { return m_client; }
    QWidget* PhasePanel() const { return m_phasePanel; }
    QRadioButton* GearRangeButton() const { return m_rbRange; }
    QRadioButton* ExploreButton() const { return m_rbExplore; }
    QRadioButton* EstimateButton() const { return m_rbEstimate; }
    QComboBox* FromGearBox() const { return m_cbFrom; }
    QComboBox* ToGearBox() const { return m_cbTo; }
    QComboBox* ModelBox() const { return m_cbModel; }
    QStatusBar* StatusBar() const { return m_statusBar; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A new desktop font lays the phase panel out again.
    void changeEvent(QEvent* event) override;
    // Notes the size the window opens with.
    void showEvent(QShowEvent* event) override;

private:
    void BuildPhasePanel();
    // The panel's three groups (the gear range, the explore button, the
    // model) in one row where the screen has room for it, else in as many
    // rows as it needs: no window opens wider than its screen.
    void ArrangePhasePanel();
    void FromGearChanged();
    void ToGearChanged();
    void GearRangeChosen();
    void ModelChanged(int index);
    void PhaseClicked();
    // Takes every view off the client panel.
    void DetachViews();
    // Shows the view on the client panel and redraws it.
    void ShowView(TView* view);
    // A window at the size it opened with grows, as far as its screen has
    // room, where a pane of the view it shows (a chart's controls at a
    // large font) would scroll; one the user sized keeps its size.
    void FitPanesIntoWindow();
    // Refusals of the estimate: false (after the warning) when the chosen
    // range cannot be fitted.
    bool CanEstimate();
    void ShowExplorePhase();
    void ShowEstimatePhase(bool keepResults);
    // Properties, Print and the selection curve's commands go to the view
    // the window shows.
    void ForwardToView(MxDataAction& action, bool& Handled, bool& ToChildren, bool execute);
    void OpenFileCommand();
    void SaveFileAs();
    void ViewFile();
    void ShowOptions();
    void Terminate(int code);

    TImageList m_images;
    MxSelPlotApp m_data;
    TExtentMapper* m_extentMapper = nullptr;
    TActionTargetOwnerDelegation* m_defaultTarget = nullptr;
    TActionManager* m_actionManager = nullptr;
    TActionBinder* m_binder = nullptr;
    PagedView* m_explorePages = nullptr;
    PagedView* m_resultPages = nullptr;
    TbDiagrams* m_diagrams = nullptr;
    QStringList m_fileText;
    QString m_fileName;
    QString m_configFileName;
    bool m_updating = false;
    bool m_destroying = false;
    // The size the window opened with, or grew to for a pane; another size
    // is the user's, which the window keeps.
    QSize m_openingSize;
    std::function<void(int)> m_terminate;

    QWidget* m_client = nullptr;
    QWidget* m_phasePanel = nullptr;
    QGridLayout* m_phaseLayout = nullptr;
    QWidget* m_rangeGroup = nullptr;
    QWidget* m_estimateGroup = nullptr;
    QRadioButton* m_rbRange = nullptr;
    QComboBox* m_cbFrom = nullptr;
    QLabel* m_toLabel = nullptr;
    QComboBox* m_cbTo = nullptr;
    QRadioButton* m_rbExplore = nullptr;
    QRadioButton* m_rbEstimate = nullptr;
    QComboBox* m_cbModel = nullptr;
    QStatusBar* m_statusBar = nullptr;
    // Where the bi-modal search stands, after the iteration on the status
    // line; empty outside it.
    QString m_searchText;
    // Since the status line was last painted during a run; invalid before
    // the run's first report.
    QElapsedTimer m_progressPainted;
};

}  // namespace trabex
