#pragma once

#include <functional>

#include <QDateTime>
#include <QMainWindow>
#include <QStringList>

#include "confidence/PavrelEngine.h"

class QAction;
class QLabel;
class QMenu;
class QTimer;
class QTreeWidget;

namespace pavrel {

class TEditForm;
class TLimForm;
class TLogForm;
class TPlotForm;
class TBootstrapForm;
class TYUnitForm;
class TfrmAbout;

// Pavrel's main window: loads a sample table from the command line, a file
// or the clipboard, lists every group with its arithmetic statistics, shows
// the other estimators of the selected group, watches the loaded file and
// starts the plots, the bootstrap and the dialogs.  The other seven windows
// are made with it, once, and live as long as it does.
class TMainForm : public QMainWindow, public IPavrelView
{
    Q_OBJECT
public:
    // arguments: the command line without the program's name.
    TMainForm(PavrelEngine& engine, const QStringList& arguments);
    ~TMainForm() override;

    PavrelEngine& Engine() { return m_engine; }
    TPlotForm& PlotForm() { return *m_plot; }
    TEditForm& EditForm() { return *m_edit; }
    TLimForm& LimForm() { return *m_lim; }
    TYUnitForm& YUnitForm() { return *m_yUnit; }
    TLogForm& LogForm() { return *m_log; }
    TBootstrapForm& BootstrapForm() { return *m_bootstrap; }
    TfrmAbout& AboutForm() { return *m_about; }
    QTreeWidget* Groups() const { return m_groups; }
    QTreeWidget* GroupInfo() const { return m_groupInfo; }
    QLabel* StatusPanel(int index) const { return m_status[index]; }
    QMenu* Popup() const { return m_popup; }
    QMenu* RunMenu() const { return m_runMenu; }
    QAction* MenuByStationsEntry() const { return m_menuByStations; }
    QList<QAction*> RunActions() const;

    // Ends the program (Exit); tests replace it.
    void SetTerminateHook(std::function<void(int)> hook) { m_terminate = std::move(hook); }

    void LoadFile(const QString& fileName);
    void PasteTable();
    void UpdateCaptionAndActions();
    void SelectGroup(int row);
    void UpdateEstimatorLists();
    void RunAnalysis(int kind, int slot);
    void CheckFileAgeTimerTimer();
    void SaveFileAs();
    void SaveResults();
    void ShowLimits();
    void ShowUnits();

    // IPavrelView
    void RebuildGroupList() override;
    void DrawHistogram(int kind, int slot) override;

    QAction *GroupPlotAction, *BootstrapActionAction, *DeltaDistributionAction,
        *FrequencyDistributionAction, *DepthobservationsAction, *DepthByStationsAction,
        *ObservationsByStationsAction, *DepthDistributionAction, *FileOpenAction,
        *FileSaveFileAsAction, *FileSaveResultsAction, *PasteAction, *LimitsAction, *UnitsAction,
        *ViewFileAction, *ExitAction, *HelpTopicsAction, *AboutAction;

private:
    QAction* MakeAction(const QString& caption, const QKeySequence& key,
                        std::function<void()> run);
    void BuildMenus();
    void RunCommand(int kind);
    void ReadTable(bool fromClipboard, const QString& clipboardText);
    void UpdateStatusTexts();
    void UpdateDistributionCaptions();
    QDateTime FileStamp() const;

    PavrelEngine& m_engine;
    QString m_loadedText;
    QDateTime m_stamp;
    TPlotForm* m_plot = nullptr;
    TEditForm* m_edit = nullptr;
    TLimForm* m_lim = nullptr;
    TYUnitForm* m_yUnit = nullptr;
    TBootstrapForm* m_bootstrap = nullptr;
    TfrmAbout* m_about = nullptr;
    TLogForm* m_log = nullptr;
    QTreeWidget* m_groups = nullptr;
    QTreeWidget* m_groupInfo = nullptr;
    QLabel* m_status[4] = {};
    QMenu* m_runMenu = nullptr;
    QMenu* m_popup = nullptr;
    QAction* m_menuByStations = nullptr;
    QTimer* m_timer = nullptr;
    std::function<void(int)> m_terminate;
};

}  // namespace pavrel
