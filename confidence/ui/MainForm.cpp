/*
 * Builds the main window with its lists, actions and child windows, and routes user commands to
 * the engine or to one of those windows. A table comes in through LoadFile or PasteTable, which
 * both end in ReadTable; that refreshes caption, actions, selection and estimators even when
 * reading throws. The selected group lives in the engine's settings as a slot counted from 1,
 * while list rows count from 0. RunCommand sets the bootstrap and delta flags before RunAnalysis
 * opens a dialog, calculates and shows the plot. A timer compares the file's stamp with the
 * remembered one and offers a reload.
 */
#include "confidence/ui/MainForm.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>

#include "confidence/Estimators.h"
#include "confidence/Frequencies.h"
#include "confidence/Bootstrap.h"
#include "confidence/MainTexts.h"
#include "confidence/SampleTable.h"
#include "confidence/ui/EditForm.h"
#include "confidence/ui/PavrelDialogs.h"
#include "confidence/ui/PlotForm.h"
#include "core/base/PlainTextClipboard.h"
#include "core/base/Guard.h"
#include "core/base/HelpLauncher.h"
#include "core/base/MessageService.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/WidgetHelpers.h"

namespace pavrel {

namespace {

constexpr int kHelpContext = 10000;

// The list belongs to its parent. Here that is the splitter, which places its children in the
// order they are made, so the group list must be made before the estimator list to stand above it.
QTreeWidget* MakeList(QWidget* parent, const QStringList& columns)
{
    auto* list = new QTreeWidget(parent);
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setUniformRowHeights(true);
    list->setHeaderLabels(columns);
    return list;
}

}  // namespace

// The order of construction matters: child windows and lists first, then the menus, then the
// engine's view, then the command line, and the timer last. A table named on the command line is
// loaded inside this constructor, so the members that loading touches must exist by then.
TMainForm::TMainForm(PavrelEngine& engine, const QStringList& arguments)
    : m_engine(engine), m_terminate([](int code) { QCoreApplication::exit(code); })
{
    setWindowTitle(QStringLiteral("Morvex confidence limits "));
    resize(858, 462);
    CentreOnScreen(*this);

    // The other windows, in the order the program has always made them.
    m_plot = new TPlotForm(engine, this);
    m_edit = new TEditForm(engine, this);
    m_lim = new TLimForm(engine, this);
    m_yUnit = new TYUnitForm(engine, this);
    m_bootstrap = new TBootstrapForm(engine, this);
    m_about = new TfrmAbout(this);
    m_log = new TLogForm(engine, this);
    // The plot window reports changed estimators through this callback, so the lists here follow a
    // calculation started from there.
    m_plot->SetEstimatorsChanged([this] { UpdateEstimatorLists(); });

    auto* splitter = new QSplitter(Qt::Vertical, this);
    m_groups = MakeList(splitter, {QStringLiteral("Variable"), QStringLiteral("Mean"),
                                   QStringLiteral("SD"), QStringLiteral("SE"), QStringLiteral("N"),
                                   QStringLiteral("Lower 95% CL"), QStringLiteral("Upper 95% CL"),
                                   QStringLiteral("Min"), QStringLiteral("Max"),
                                   QStringLiteral("Bootstrap")});
    m_groups->setColumnWidth(0, 150);
    for (int c = 1; c < 10; ++c) {
        // Columns 5 and 6 hold the confidence limits and get 100 pixels, the bootstrap marker in
        // column 9 gets 80, and the other numbers get 66.
        m_groups->setColumnWidth(c, c == 5 || c == 6 ? 100 : c == 9 ? 80 : 66);
        m_groups->headerItem()->setTextAlignment(c, c == 9 ? Qt::AlignCenter : Qt::AlignRight);
    }
    m_groups->setContextMenuPolicy(Qt::CustomContextMenu);
    m_groupInfo = MakeList(splitter, {QStringLiteral("Other estimators"), QStringLiteral("Mean"),
                                      QStringLiteral("SE"), QStringLiteral("Lower 95% CL"),
                                      QStringLiteral("Upper 95% CL"),
                                      QStringLiteral("N > Cut level"), QStringLiteral("Cut level")});
    m_groupInfo->setColumnWidth(0, 150);
    for (int c = 1; c < 7; ++c) {
        m_groupInfo->setColumnWidth(c, 100);
        m_groupInfo->headerItem()->setTextAlignment(c, Qt::AlignRight);
    }
    // These three rows are made once and stay. UpdateEstimatorLists finds them by index, so their
    // order must match its rows table: Pennington, arithmetic bootstrap, Pennington bootstrap.
    for (const char* row : {"Pennington", "Arithmetic bootstrap", "Pennington bootstrap"})
        new QTreeWidgetItem(m_groupInfo, {QLatin1String(row)});
    // Of the window's 462 pixels, 385 go to the groups and 77 to the estimators. QSplitter scales
    // the two to the height it really gets, so what counts is their proportion.
    splitter->setSizes({462 - 77, 77});
    setCentralWidget(splitter);
    // When the list has no current item the index is -1, which SelectGroup ignores.
    connect(m_groups, &QTreeWidget::currentItemChanged, this, [this] {
        Guarded([this] { SelectGroup(m_groups->indexOfTopLevelItem(m_groups->currentItem())); });
    });
    // The position arrives in viewport coordinates, hence the viewport's mapping. m_popup is still
    // null here; the lambda reads it at the click, after BuildMenus has made it.
    connect(m_groups, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_popup->popup(m_groups->viewport()->mapToGlobal(at)); });

    const int widths[] = {197, 120, 120, 154};
    for (int i = 0; i < 4; ++i) {
        m_status[i] = new QLabel(this);
        m_status[i]->setFixedWidth(widths[i]);
        statusBar()->addWidget(m_status[i]);
    }

    // The action pointers have no value before this call, so RunActions and
    // UpdateCaptionAndActions must not run earlier.
    BuildMenus();
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, [this] { Guarded([this] { CheckFileAgeTimerTimer(); }); });

    // The window becomes the engine's view before the command line is read, so a call through
    // IPavrelView during that load reaches finished lists.
    m_engine.SetView(this);
    // FormCreate: run actions off, the start settings, then the command line.
    for (QAction* action : RunActions())
        action->setEnabled(false);
    PavrelSettings& settings = m_engine.Settings();
    settings.Confidence = 95;
    // The applied and the pending code start equal. The units dialog changes the pending one while
    // it is open and needs the applied one to go back to.
    settings.YLabelCode = settings.PendingYLabelCode = QStringLiteral("K");
    m_engine.Histogram().FirstPositive = 1;
    // The first argument decides alone: the clipboard switch, an existing file, or else a message.
    // Further arguments are ignored, and with no arguments the window opens without a table.
    if (!arguments.isEmpty()) {
        const QString first = arguments.first();
        if (first == QLatin1String("-useclipboard")) {
            Guarded([this] { ReadTable(true, GetClipboardText()); });
        } else if (QFileInfo(first).isFile()) {
            Guarded([this, first] { LoadFile(first); });
        } else {
            AskQuestion(MsgKind::Confirmation, first + QStringLiteral("' is not a valid MX Pavrel file"),
                        MsgButtons::Ok);
        }
    }
    // With no valid selected group this blanks the estimator cells, so the call also suits a start
    // without a table.
    UpdateEstimatorLists();
    m_plot->State().PlotFont = font();
    // Started last, so the file check cannot fire from the event loop of a message box opened
    // during the load above.
    m_timer->start();
}

// The view is taken back only while it is still this window, so a view set later by someone else
// stays. Without this the engine would keep a pointer to a destroyed window.
TMainForm::~TMainForm()
{
    if (m_engine.View() == this)
        m_engine.SetView(nullptr);
}

// The command runs inside Guarded whether it comes from a menu or a key. Adding the action to the
// window itself makes its shortcut work even if no menu holds it. An empty key leaves the action
// without a shortcut.
QAction* TMainForm::MakeAction(const QString& caption, const QKeySequence& key,
                               std::function<void()> run)
{
    auto* action = new QAction(caption, this);
    if (!key.isEmpty())
        action->setShortcut(key);
    connect(action, &QAction::triggered, this, [run] { Guarded(run); });
    addAction(action);
    return action;
}

// These actions are switched on and off together, depending on the loaded table. Limits and View
// file have conditions of their own in UpdateCaptionAndActions and therefore stay out of the list.
QList<QAction*> TMainForm::RunActions() const
{
    return {GroupPlotAction,        BootstrapActionAction, DeltaDistributionAction,
            FrequencyDistributionAction, DepthobservationsAction, DepthByStationsAction,
            ObservationsByStationsAction, DepthDistributionAction};
}

// The number given to RunCommand selects the analysis: 0 group plot, 1 bootstrap, 2 delta
// distribution, 3 frequencies, 4 to 6 the distributions by physical variables. It is also stored
// as PlotKind, so the numbers here and the cases in RunAnalysis must change together.
void TMainForm::BuildMenus()
{
    GroupPlotAction = MakeAction(QStringLiteral("&Plot means and confidence limits..."),
                                 QKeySequence(QStringLiteral("Ctrl+M")), [this] { RunCommand(0); });
    BootstrapActionAction = MakeAction(QStringLiteral("&Bootstrap confidence limits..."),
                                       QKeySequence(QStringLiteral("Ctrl+B")), [this] { RunCommand(1); });
    DeltaDistributionAction =
        MakeAction(QStringLiteral("&Delta distribution and Pennington's estimator..."),
                   QKeySequence(QStringLiteral("Ctrl+D")), [this] { RunCommand(2); });
    FrequencyDistributionAction =
        MakeAction(QStringLiteral("&Frequency distribution of observations..."),
                   QKeySequence(QStringLiteral("Ctrl+F")), [this] { RunCommand(3); });
    DepthobservationsAction = MakeAction(QStringLiteral("&Depth distribution of Observations..."),
                                         {}, [this] { RunCommand(4); });
    DepthByStationsAction = MakeAction(QStringLiteral("Depth distribution of &Stations..."), {},
                                       [this] { RunCommand(5); });
    ObservationsByStationsAction =
        MakeAction(QStringLiteral("Distribution of &Observations by Stations..."), {},
                   [this] { RunCommand(6); });
    DepthDistributionAction =
        MakeAction(QStringLiteral("Depth d&istribution of Stations or observations..."), {}, [] {});
    FileOpenAction = MakeAction(QStringLiteral("&Open..."), QKeySequence(QStringLiteral("Ctrl+O")), [this] {
        FilePrompt prompt;
        prompt.filter = QStringLiteral("Text files (*.txt)|*.txt|Out files (*.out)|*.out|Tim Files "
                                       "(*.tim)|*.tim|All files (*.*)|*.*");
        // A cancelled prompt gives no path, and the present table stays.
        if (const std::optional<QString> path = MessageService::instance().openFile(prompt))
            LoadFile(*path);
    });
    FileSaveFileAsAction = MakeAction(QStringLiteral("&Save file as..."),
                                      QKeySequence(QStringLiteral("Ctrl+S")), [this] { SaveFileAs(); });
    FileSaveResultsAction = MakeAction(QStringLiteral("S&ave results as..."),
                                       QKeySequence(QStringLiteral("Ctrl+R")), [this] { SaveResults(); });
    PasteAction = MakeAction(QStringLiteral("&Paste..."), QKeySequence(QStringLiteral("Ctrl+V")),
                             [this] { PasteTable(); });
    LimitsAction = MakeAction(QStringLiteral("Limits..."), {}, [this] { ShowLimits(); });
    UnitsAction = MakeAction(QStringLiteral("&Units and labels..."), {}, [this] { ShowUnits(); });
    // The caption stays; the file opens with the desktop's program for it.
    ViewFileAction = MakeAction(QStringLiteral("View file in notepad..."), {}, [this] {
        const QString file = m_engine.Sample().FileName;
        // The file is looked up again at the click, because the action's enabled state dates from
        // the last UpdateCaptionAndActions and the file may have gone since.
        if (QFileInfo(file).isFile() && !OpenWithDesktopHandler(file))
            ShowError(file + QStringLiteral(": no program could open the file."));
    });
    // The hook is read when the action runs, so one set after construction still takes effect.
    ExitAction = MakeAction(QStringLiteral("&Exit"), QKeySequence(QStringLiteral("Alt+F4")),
                            [this] { m_terminate(0); });
    HelpTopicsAction = MakeAction(QStringLiteral("Help topics"), QKeySequence(Qt::Key_F1),
                                  [] { ShowHelpContext(HelpFileName(), kHelpContext); });
    AboutAction = MakeAction(QStringLiteral("&About"), {}, [this] { ExecModal(*m_about); });

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addActions({FileOpenAction, FileSaveFileAsAction, FileSaveResultsAction, ViewFileAction});
    file->addSeparator();
    file->addAction(ExitAction);
    menuBar()->addMenu(QStringLiteral("&Edit"))->addAction(PasteAction);
    QMenu* options = menuBar()->addMenu(QStringLiteral("&Options"));
    options->addActions({LimitsAction, UnitsAction});

    // One action cannot show two captions: the main menu's entry of the
    // distribution by stations is an action of its own.
    m_menuByStations = new QAction(ObservationsByStationsAction->text(), this);
    // Triggering runs from the menu entry to the original action, the enabled state the other way.
    // The caption is not copied, as UpdateDistributionCaptions gives the entry its own. The
    // constructor disables the run actions after this, which brings the first copy of the state.
    connect(m_menuByStations, &QAction::triggered, ObservationsByStationsAction, &QAction::trigger);
    connect(ObservationsByStationsAction, &QAction::changed, m_menuByStations,
            [this] { m_menuByStations->setEnabled(ObservationsByStationsAction->isEnabled()); });

    m_runMenu = menuBar()->addMenu(QStringLiteral("&Run"));
    m_runMenu->addActions({GroupPlotAction, BootstrapActionAction, DeltaDistributionAction,
                           FrequencyDistributionAction});
    QMenu* physical = m_runMenu->addMenu(QStringLiteral("D&istribution by physical variables"));
    physical->addActions({DepthobservationsAction, DepthByStationsAction, m_menuByStations});
    m_runMenu->setDefaultAction(GroupPlotAction);

    // The popup shares its actions with the main menu, so their enabled state needs no extra care.
    // It takes ObservationsByStationsAction itself, not the main menu's stand-alone entry, and so
    // keeps that action's caption.
    m_popup = new QMenu(this);
    m_popup->addActions({BootstrapActionAction, DeltaDistributionAction, FrequencyDistributionAction});
    QMenu* popupPhysical = m_popup->addMenu(QStringLiteral("D&istribution by physical variables"));
    popupPhysical->addActions({DepthobservationsAction, DepthByStationsAction, ObservationsByStationsAction});
    m_popup->addSeparator();
    m_popup->addAction(GroupPlotAction);
    m_popup->setDefaultAction(GroupPlotAction);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addActions({HelpTopicsAction, AboutAction});
}

// A missing file or an empty name gives an invalid date, the same value PasteTable puts into
// m_stamp.
QDateTime TMainForm::FileStamp() const
{
    // A fresh look at the file every time: QFileInfo keeps what it read.
    QFileInfo info(m_engine.Sample().FileName);
    info.setCaching(false);
    return info.exists() ? info.lastModified() : QDateTime();
}

// The refresh sits in a destructor, so it runs on a normal return and also when LoadSampleTable
// throws, before the exception reaches the caller. Nothing called from it may let an exception
// out, since a destructor that throws ends the program.
void TMainForm::ReadTable(bool fromClipboard, const QString& clipboardText)
{
    // Whatever happens, the view of the old table goes.
    struct Refresh
    {
        TMainForm* form;
        ~Refresh()
        {
            form->UpdateCaptionAndActions();
            // Without groups there is no row to select. The following UpdateEstimatorLists then
            // finds no slot in range and empties the cells that still show the old table.
            if (form->m_engine.Sample().GroupCount > 0)
                form->SelectGroup(0);
            form->UpdateEstimatorLists();
        }
    } refresh{this};
    LoadSampleTable(m_engine, m_loadedText, fromClipboard, clipboardText);
}

// The name must be in the store first: FileStamp reads it from there and ReadTable is not given
// it. The stamp is taken before the reading, so a change made during the read differs from it and
// is noticed at a later tick.
void TMainForm::LoadFile(const QString& fileName)
{
    m_engine.Sample().FileName = fileName;
    m_stamp = FileStamp();
    ReadTable(false, QString());
}

// Clearing the name ends the watch on the former file, as CheckFileAgeTimerTimer returns on an
// empty name. It also leaves View file disabled after the refresh.
void TMainForm::PasteTable()
{
    m_engine.Sample().FileName.clear();
    m_stamp = QDateTime();
    ReadTable(true, GetClipboardText());
}

void TMainForm::UpdateCaptionAndActions()
{
    const SampleStore& s = m_engine.Sample();
    setWindowTitle(MainCaption(s));
    for (QAction* action : RunActions())
        action->setEnabled(RunActionsEnabled(s));
    LimitsAction->setEnabled(HasRowLimits(s));
    ViewFileAction->setEnabled(!s.FileName.isEmpty() && QFileInfo(s.FileName).isFile());
}

// Refills the list from the store after a new table or new limits. Names are read by slot from 1,
// statistics and markers by index from 0: slot 3 takes its name with 3 and its figures with 2, and
// stands in row 2.
void TMainForm::RebuildGroupList()
{
    SampleStore& s = m_engine.Sample();
    // Clearing and filling can move the current item. With signals on, that would call SelectGroup
    // on a half-built list and overwrite the selected group.
    m_groups->blockSignals(true);
    m_groups->clear();
    m_groups->headerItem()->setText(0, GroupColumnCaption(s));
    for (int slot = 1; slot <= s.GroupCount; ++slot) {
        auto* item = new QTreeWidgetItem(m_groups);
        item->setText(0, s.GroupNames.Get(slot));
        // The column is the kind plus one, so the order of the kind constants from KindMean to
        // KindMax must match the headings given in the constructor.
        for (int kind = KindMean; kind <= KindMax; ++kind) {
            item->setText(kind + 1,
                          GetGroupStatisticText(m_engine, slot - 1, EstimatorArithmetic, kind, false));
            item->setTextAlignment(kind + 1, Qt::AlignRight | Qt::AlignVCenter);
        }
        item->setText(9, BootstrapMarker(m_engine.Statistics(), slot - 1));
        item->setTextAlignment(9, Qt::AlignCenter);
    }
    m_groups->blockSignals(false);
    UpdateStatusTexts();
    // The values a histogram view was made from belong to the old table or
    // limits: the view goes; the group plot draws from the store.
    if (m_plot->isVisible()) {
        if (m_plot->ViewKind() != 0)
            m_plot->HidePlot();
        else
            m_plot->Redraw();
    }
}

// Serves both a click in the list and a call from code. Rows outside the table, -1 included,
// change nothing. Row 0 is stored as slot 1, and the texts that depend on the selection are
// rebuilt after that because they read it from the settings.
void TMainForm::SelectGroup(int row)
{
    if (row < 0 || row >= m_engine.Sample().GroupCount)
        return;
    m_engine.Settings().SelectedGroup = row + 1;
    if (m_groups->currentItem() != m_groups->topLevelItem(row)) {
        // Setting the current item raises currentItemChanged, which would call this method a
        // second time.
        m_groups->blockSignals(true);
        m_groups->setCurrentItem(m_groups->topLevelItem(row));
        m_groups->blockSignals(false);
    }
    UpdateStatusTexts();
    UpdateEstimatorLists();
    UpdateDistributionCaptions();
}

void TMainForm::UpdateStatusTexts()
{
    const StatusTexts texts = BuildStatusTexts(m_engine);
    const QString panels[] = {texts.Group, texts.Range1, texts.Range2};
    for (int i = 0; i < 3; ++i) {
        m_status[i]->setText(panels[i]);
        // The group panel keeps its fixed width, while the two range panels grow or shrink with
        // their text. An empty text leaves the last width, so the panel does not collapse.
        if (i > 0 && !panels[i].isEmpty())
            m_status[i]->setFixedWidth(StatusPanelWidth(panels[i]));
    }
}

// The caption by stations goes to the main menu's own entry and not to
// ObservationsByStationsAction, whose text the popup shows.
void TMainForm::UpdateDistributionCaptions()
{
    const DistributionCaptions captions = BuildDistributionCaptions(m_engine);
    DepthobservationsAction->setText(captions.ByDepth);
    DepthByStationsAction->setText(captions.DepthByStations);
    m_menuByStations->setText(captions.MenuByStations);
}

// Shows the selected slot's other estimators. If the slot lies outside the table, columns 1 to 6
// are emptied and the row names in column 0 stay.
void TMainForm::UpdateEstimatorLists()
{
    const int slot = m_engine.Settings().SelectedGroup;
    const int index = slot - 1;
    if (slot < 1 || slot > m_engine.Sample().GroupCount) {
        for (int row = 0; row < 3; ++row)
            for (int column = 1; column < 7; ++column)
                m_groupInfo->topLevelItem(row)->setText(column, QString());
        return;
    }
    // A bootstrap may have run since the list was built, so the group's marker is renewed too. The
    // test covers a list with fewer rows than the store has groups.
    if (QTreeWidgetItem* item = m_groups->topLevelItem(index))
        item->setText(9, BootstrapMarker(m_engine.Statistics(), index));
    const struct
    {
        int Estimator;
        bool Bootstrap;
    } rows[] = {{EstimatorPennington, false}, {EstimatorArithmetic, true}, {EstimatorPennington, true}};
    // The order follows the headings: kinds[0], the mean, goes to column 1 and kinds[5], the cut
    // level, to column 6.
    const int kinds[] = {KindMean, KindSE, KindLower, KindUpper, KindNAboveCut, KindCut};
    for (int row = 0; row < 3; ++row) {
        QTreeWidgetItem* item = m_groupInfo->topLevelItem(row);
        for (int k = 0; k < 6; ++k) {
            item->setText(k + 1, GetGroupStatisticText(m_engine, index, rows[row].Estimator, kinds[k],
                                                       rows[row].Bootstrap));
            item->setTextAlignment(k + 1, Qt::AlignRight | Qt::AlignVCenter);
        }
    }
}

// Sets the state that belongs to the command before anything is calculated. The group plot needs
// no analysis, so kind 0 shows it and returns.
void TMainForm::RunCommand(int kind)
{
    PavrelSettings& settings = m_engine.Settings();
    BootstrapResults& b = m_engine.Bootstrap();
    settings.PlotKind = kind;
    if (kind == 0) {
        m_plot->StartGroupPlot();
        m_plot->ShowPlot();
        return;
    }
    // Kind 1 sets the flag and kinds 2 and 3 clear it; kinds 4 to 6 leave it as the last command
    // set it. DeltaCommand, in contrast, is written for kinds 1 to 6 and is true for 2 alone.
    if (kind == 1)
        b.BootstrapRun = true;
    if (kind == 2 || kind == 3)
        b.BootstrapRun = false;
    m_plot->State().DeltaCommand = kind == 2;
    RunAnalysis(kind, settings.SelectedGroup);
}

// Resets the plot options, runs the chosen analysis for the slot and shows the plot at the end. A
// dialog that is not accepted sets Cancelled, and the plot window is then left as it is. An
// exception from a calculation also skips the showing.
void TMainForm::RunAnalysis(int kind, int slot)
{
    PavrelSettings& settings = m_engine.Settings();
    PlotState& state = m_plot->State();
    m_plot->ResetPlotOptions();
    state.Cancelled = false;
    state.ViewSlot = slot;
    switch (kind) {
    case 1:
        // Must come before FormShow, which copies BootRuns into its field. The dialog therefore
        // opens with 2000, the highest number it accepts, whatever was typed last time.
        settings.BootRuns = 2000;
        m_bootstrap->FormShow();
        if (ExecModal(*m_bootstrap) == QDialog::Accepted) {
            m_bootstrap->Run(slot);
            UpdateEstimatorLists();
        } else {
            state.Cancelled = true;
        }
        break;
    case 2:
        m_log->FormShow();
        if (ExecModal(*m_log) == QDialog::Accepted) {
            settings.LogDelta = m_log->DeltaChosen();
            LogFrequencies(m_engine, slot, m_engine.Statistics().N.Get(slot), settings.LogDelta);
        } else {
            state.Cancelled = true;
        }
        break;
    case 3:
        // The frequencies use the same BootstrapGroup as the bootstrap, but pass false where
        // TBootstrapForm::Run passes true.
        BootstrapGroup(m_engine, slot, false, false);
        break;
    default:
        PhysicalDistribution(m_engine, kind, slot);
        break;
    }
    if (!state.Cancelled)
        m_plot->ShowPlot();
}

// Prepares the view for a kind and slot given through IPavrelView. Within RunAnalysis, the window
// is shown by the ShowPlot at its end.
void TMainForm::DrawHistogram(int kind, int slot)
{
    m_plot->PrepareView(kind, slot);
}

// Runs on the timer and returns at once for a pasted table or a file that is not there at the
// moment, so a file removed and written anew is compared once it is back.
void TMainForm::CheckFileAgeTimerTimer()
{
    const QString file = m_engine.Sample().FileName;
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    const QDateTime stamp = FileStamp();
    if (stamp == m_stamp)
        return;
    // The question runs an event loop of its own, in which a further tick would ask the same
    // again.
    m_timer->stop();
    const MsgAnswer answer = AskQuestion(
        MsgKind::Confirmation,
        QStringLiteral("The file date/time has changed. \r\nDo you want to reload the file?"),
        MsgButtons::OkCancel);
    // Asked once per change, whatever the answer.
    m_stamp = stamp;
    // Restarted before the reload, so a load that throws does not end the watch.
    m_timer->start();
    if (answer == MsgAnswer::Ok)
        LoadFile(file);
}

void TMainForm::SaveFileAs()
{
    // Without a table there is nothing to write, and an empty file must not
    // become the open one.
    if (m_loadedText.isEmpty()) {
        ShowWarning(QStringLiteral("No sample table has been read. There is nothing to save."));
        return;
    }
    const QString written = m_edit->SaveEditorText(m_loadedText, false);
    if (written.isEmpty())
        return;
    // A failed write raises earlier, so name and stamp change after a success only. The stamp must
    // follow the name, because FileStamp reads it; with the old stamp the next tick would report
    // Pavrel's own write as a change.
    m_engine.Sample().FileName = written;
    m_stamp = FileStamp();
    UpdateCaptionAndActions();
}

// The report does not become the open file, so the name returned is not used, and name and stamp
// stay.
void TMainForm::SaveResults()
{
    m_edit->SaveEditorText(QString(), true);
}

void TMainForm::ShowLimits()
{
    m_lim->ShowLimitsDialog();
    if (ExecModal(*m_lim) == QDialog::Accepted)
        m_lim->ApplyLimits();
}

// The dialog writes the pending unit code while the user is still choosing, so leaving it without
// OK must go through CancelUnits. After OK the new labels are carried to the group heading, the
// menu captions, the status bar and the limits dialog.
void TMainForm::ShowUnits()
{
    m_yUnit->FormShow();
    if (ExecModal(*m_yUnit) != QDialog::Accepted) {
        m_yUnit->CancelUnits();
        return;
    }
    m_yUnit->ApplyUnits();
    m_groups->headerItem()->setText(0, GroupColumnCaption(m_engine.Sample()));
    UpdateDistributionCaptions();
    UpdateStatusTexts();
    m_lim->UpdateTexts();
}

}  // namespace pavrel
