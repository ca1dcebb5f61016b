/*
 * Runs the main window of the gear selectivity program: a client panel that shows one view at a
 * time, a panel below it where the user picks gears, phase and model, and the menu commands.
 * Opening a file, or a change in the panel, ends in RefreshPhase, which brings the data set to the
 * chosen range, takes the old view away and shows the chosen phase. The phase is read from the
 * radio buttons whenever it is needed. An empty m_fileName stands for "no usable file": it stops
 * RefreshPhase and disables the commands that need a file.
 */
#include "selectivity/ui/TBMainForm.h"

#include <algorithm>

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QShowEvent>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "charts/diagrams/DiagramNode.h"
#include "charts/ui/ChartPages.h"
#include "charts/ui/DiagramTargetView.h"
#include "charts/ui/PagedView.h"
#include "core/base/BusyCursor.h"
#include "core/base/Error.h"
#include "core/base/Guard.h"
#include "core/base/HelpLauncher.h"
#include "core/base/MessageService.h"
#include "core/files/AtomicWrite.h"
#include "core/files/FileDialog.h"
#include "core/nodes/CommandIds.h"
#include "core/text/Vocabulary.h"
#include "core/ui/ActionBinder.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/Printing.h"
#include "core/ui/PropertyDialog.h"
#include "core/ui/WidgetHelpers.h"
#include "selectivity/TrabexCommandIds.h"
#include "selectivity/ui/SelectivityDialogs.h"

namespace trabex {

namespace {

constexpr int kTrabexHelpContext = 11000;
// The status line follows a run's iterations: it is painted at once when
// the run begins and then at most this often, as painting it each
// iteration of a search over a hundred starts costs more than the search.
constexpr qint64 kProgressPaintMs = 40;
constexpr int kGearDropDownRows = 16;
// Between the phase panel's groups.
constexpr int kPhaseGroupGap = 18;
// An index into the list BuildPhasePanel adds to m_cbModel, where "Normal scale" is the second
// item; it has to move with that list.
constexpr int kNormalScaleModel = 1;

const QString kTrabexCaption = QStringLiteral("Gear selectivity");

QString OpenWorkFileFilter()
{
    return QStringLiteral("Gear selectivity files (*.tbe)|*.tbe|Text files (*.txt)|*.txt|All files (*.*)|*.*");
}

// The lines of a work file as they are kept for "Save file as".
QStringList KeptWorkFileLines(const QString& fileName)
{
    QFile file(fileName);
    // A file that cannot be opened gives an empty list, not an error; OpenFile has already loaded
    // the same file by the time it asks for the lines.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return WorkFileLines(file.readAll());
}

// A text shown as a menu caption: an '&' of a file name is no mnemonic.
QString MenuCaptionText(const QString& text)
{
    QString caption = text;
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return caption;
}

}  // namespace

// The parts are built in the order they need one another: the phase panel before the engine gets
// its model from m_cbModel, the default target before the action manager that is given it, and the
// page views before the diagrams' views are added to them.
TfrmTBMainForm::TfrmTBMainForm(QWidget* parent)
    : QMainWindow(parent), m_images(TImageList::FromNamedResource(QStringLiteral("StandardImages")))
{
    setObjectName(QStringLiteral("frmTBMainForm"));
    setWindowTitle(kTrabexCaption);
    SetFrameHelpContext(this, kTrabexHelpContext);
    m_extentMapper = CreateExtentMapper(this, *this);

    auto* central = new QWidget(this);
    auto* centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);
    m_client = new QWidget(central);
    m_client->setObjectName(QStringLiteral("ClientPanel"));
    auto* clientLayout = new QVBoxLayout(m_client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    // Resizes of the panel reach eventFilter this way, which passes them on to the view shown.
    m_client->installEventFilter(this);
    // With stretch 1 the client panel takes the spare height, and the phase panel keeps the height
    // of its rows.
    centralLayout->addWidget(m_client, 1);
    BuildPhasePanel();
    centralLayout->addWidget(m_phasePanel);
    setCentralWidget(central);

    m_statusBar = new QStatusBar(this);
    setStatusBar(m_statusBar);

    m_defaultTarget = new TActionTargetOwnerDelegation(this);
    m_actionManager = new TActionManager(this, &m_images, m_defaultTarget);
    m_binder = &InstallActionBinder(*m_actionManager);
    m_actionManager->LoadSetup(QStringLiteral("TrabexResSetup"));
    m_actionManager->LoadSetup(QStringLiteral("StdCommandSetup"));
    m_actionManager->BuildBars(this);

    m_explorePages = new PagedView(this);
    m_resultPages = new PagedView(this);
    m_diagrams = CreateNode<TbDiagrams>({.Owner = this, .AddToTree = false}, this);
    m_diagrams->CreateObjects();
    // This view becomes page 0 of the explore pages, the one RefreshPhase keeps when it drops the
    // others.
    if (AVisibleNodeComponentImpl* explore = m_diagrams->ExploreDiagram())
        m_explorePages->AddView(explore->GetView());
    for (AVisibleNodeComponentImpl* result : m_diagrams->ResultDiagrams())
        m_resultPages->AddView(result->GetView());

    m_data.Engine.SetProgressListener(this);
    // BuildPhasePanel chooses the model before it connects the signals, so ModelChanged has not
    // run yet and the engine must be told the starting model here.
    m_data.Engine.SetModelIndex(m_cbModel->currentIndex());
    // The name the first configuration dialog starts with; later it is the name last chosen, for
    // saving and loading alike.
    m_configFileName = QStringLiteral("Config.cfg");
    resize(800, 600);
}

// Takes the window apart by hand, since the order counts: callbacks are cut off first, then the
// views leave the panel, and only then do the objects go. std::exchange clears each member before
// its object is deleted, so code that runs during the deletion finds a null pointer and not a
// dying object.
TfrmTBMainForm::~TfrmTBMainForm()
{
    // From here on GetCurrentView gives null and RefreshPhase returns at once, so late events and
    // commands find no view to work on.
    m_destroying = true;
    // The engine belongs to m_data, which outlives this body; it must not report to a window that
    // is half gone.
    m_data.Engine.SetProgressListener(nullptr);
    m_fileText.clear();
    DetachViews();
    // The collection's charts and diagrams go before the views that show
    // them on pages and before the commands they answer.
    m_diagrams->ClearMainWindow();
    FreeNode(std::exchange(m_diagrams, nullptr));
    delete std::exchange(m_explorePages, nullptr);
    delete std::exchange(m_resultPages, nullptr);
    delete std::exchange(m_actionManager, nullptr);
    m_binder = nullptr;
    // Goes after the action manager, which was given this pointer when it was made.
    delete std::exchange(m_defaultTarget, nullptr);
}

// Builds the radio buttons and boxes of the three phases and sets their starting values. The
// signals are connected last, so that setting these values runs no handler while the diagrams do
// not exist yet.
void TfrmTBMainForm::BuildPhasePanel()
{
    m_phasePanel = new QWidget(this);
    m_phasePanel->setObjectName(QStringLiteral("PhasePanel"));
    m_phaseLayout = new QGridLayout(m_phasePanel);
    m_phaseLayout->setContentsMargins(6, 4, 6, 4);
    m_phaseLayout->setHorizontalSpacing(kPhaseGroupGap);
    auto hint = [](QWidget* widget, const QString& text) {
        widget->setToolTip(text);
        widget->setStatusTip(text);
    };
    // Puts widgets that belong together into one box, so that ArrangePhasePanel can move them to
    // another row as a whole.
    const auto group = [this](std::initializer_list<QWidget*> widgets) {
        auto* box = new QWidget(m_phasePanel);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        for (QWidget* widget : widgets) {
            widget->setParent(box);
            row->addWidget(widget);
        }
        return box;
    };

    m_rbRange = new QRadioButton(QStringLiteral("&Gear range:"), m_phasePanel);
    hint(m_rbRange, QStringLiteral("Choose gear range to include in analysis"));
    m_rbRange->setChecked(true);
    m_cbFrom = new QComboBox(m_phasePanel);
    m_cbFrom->setObjectName(QStringLiteral("cbFromGear"));
    hint(m_cbFrom, QStringLiteral("From gear size ...."));
    m_cbFrom->setMaxVisibleItems(kGearDropDownRows);
    m_cbFrom->setMinimumContentsLength(8);
    m_toLabel = new QLabel(QStringLiteral("to"), m_phasePanel);
    m_cbTo = new QComboBox(m_phasePanel);
    m_cbTo->setObjectName(QStringLiteral("cbToGear"));
    hint(m_cbTo, QStringLiteral("To gear  size...."));
    m_cbTo->setMaxVisibleItems(kGearDropDownRows);
    m_cbTo->setMinimumContentsLength(8);
    m_rbExplore = new QRadioButton(QStringLiteral("&Explore mean length, SD and skewness"), m_phasePanel);
    hint(m_rbExplore, QStringLiteral("Estimate mean, SD and skewness of frequency distributions in each gear size"));
    m_rbEstimate = new QRadioButton(QStringLiteral("Estimate selectivity by model:"), m_phasePanel);
    hint(m_rbEstimate, QStringLiteral("Run gear selectivity analysis by chosen model"));
    m_cbModel = new QComboBox(m_phasePanel);
    m_cbModel->setObjectName(QStringLiteral("cbModel"));
    hint(m_cbModel, QStringLiteral("Choose selectivity model to run"));
    m_cbModel->addItems({QStringLiteral("Normal location"), QStringLiteral("Normal scale"),
                         QStringLiteral("Log-normal"), QStringLiteral("Gamma"), QStringLiteral("Bi-modal")});
    m_cbModel->setCurrentIndex(kNormalScaleModel);

    m_rangeGroup = group({m_rbRange, m_cbFrom, m_toLabel, m_cbTo});
    m_estimateGroup = group({m_rbEstimate, m_cbModel});
    // The phases' buttons stand in groups of their own: one button group
    // keeps one phase chosen.
    auto* phases = new QButtonGroup(m_phasePanel);
    for (QRadioButton* button : {m_rbRange, m_rbExplore, m_rbEstimate})
        phases->addButton(button);
    ArrangePhasePanel();
    // Stays disabled until OpenFile has loaded a file.
    m_phasePanel->setEnabled(false);

    // The clicked signal comes from the user's click, also on a button that is already chosen: a
    // second click on the estimate button runs the estimation again.
    for (QRadioButton* button : {m_rbRange, m_rbExplore, m_rbEstimate})
        connect(button, &QRadioButton::clicked, this, [this] { PhaseClicked(); });
    // Unlike clicked, currentIndexChanged is also sent when code changes the box. Code that sets
    // an index without wanting a refresh has to block the signals first.
    connect(m_cbFrom, &QComboBox::currentIndexChanged, this, [this] { FromGearChanged(); });
    connect(m_cbTo, &QComboBox::currentIndexChanged, this, [this] { ToGearChanged(); });
    connect(m_cbModel, &QComboBox::currentIndexChanged, this, [this](int index) { ModelChanged(index); });
}

// Spreads the three groups over as many rows as the screen width asks for. It can run again at any
// time after BuildPhasePanel and does so when the font changes, as the groups' widths change with
// it.
void TfrmTBMainForm::ArrangePhasePanel()
{
    const QMargins margins = m_phaseLayout->contentsMargins();
    const int room = ScreenRoom(this).width() - margins.left() - margins.right();
    // This takes the groups out of the grid only; the widgets live on and are added again below.
    for (QWidget* widget : {m_rangeGroup, static_cast<QWidget*>(m_rbExplore), m_estimateGroup})
        m_phaseLayout->removeWidget(widget);
    // The groups stand in the order of the phases, a group that would
    // reach past the room beginning the next row; the column after the
    // last group takes what is left.
    int row = 0, column = 0, used = 0, columns = 0;
    for (QWidget* widget : {m_rangeGroup, static_cast<QWidget*>(m_rbExplore), m_estimateGroup}) {
        const int width = widget->sizeHint().width();
        // A group in column 0 is placed even if it is wider than the room, so no row stays empty.
        // With room 600 and widths 250, 280 and 220, the second group ends at 250 + 18 + 280 = 548
        // and fits; the third would end at 786 and begins row 1.
        if (column > 0 && used + kPhaseGroupGap + width > room) {
            ++row;
            column = 0;
            used = 0;
        }
        m_phaseLayout->addWidget(widget, row, column, Qt::AlignLeft);
        used += (column > 0 ? kPhaseGroupGap : 0) + width;
        columns = std::max(columns, ++column);
    }
    // Every column is set, not just the stretched one, because an earlier arrangement may have
    // given the stretch to another column. Three groups fill columns 0 to 2 at most, so column 3
    // is the last that can need it. Two columns in use give column 2 the stretch.
    for (int c = 0; c <= 3; ++c)
        m_phaseLayout->setColumnStretch(c, c == columns ? 1 : 0);
}

void TfrmTBMainForm::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // A font change can arrive before BuildPhasePanel has made the layout; there is nothing to
    // arrange then.
    if (event->type() == QEvent::FontChange && m_phaseLayout)
        ArrangePhasePanel();
}

// Start and files ----------------------------------------------------------

void TfrmTBMainForm::ProcessCommandLine(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return;
    // Morvex2 writes the work file into the current folder and passes its
    // name: only the name counts, whatever folder comes with it.
    const QString given = arguments.join(QLatin1Char(' '));
    // A name with blanks may come as several arguments; joined again, "my" and "net.tbe" give "my
    // net.tbe".
    QString name = given;
    // Both kinds of slash count. "C:\data\net.tbe" has its last one at 7 and leaves "net.tbe"; a
    // name without a folder gives -1, and mid(0) keeps it whole.
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    name = name.mid(cut + 1);
    // A work file opened by hand from another folder is that file: what it
    // holds decides whether it is read.
    if (!QFileInfo(QDir::current().filePath(name)).isFile() && cut >= 0 && QFileInfo(given).isFile())
        name = given;
    // Tests the name settled on above. QDir::filePath returns an absolute path unchanged, so the
    // test holds for a name in the current folder and for the full path alike.
    if (!QFileInfo(QDir::current().filePath(name)).isFile()) {
        AskQuestion(MsgKind::Confirmation, name + QStringLiteral("' is not a valid MX Selelectivity file"),
                    MsgButtons::Ok);
        return;
    }
    Guarded([&] { OpenFile(name); });
}

// Loads a file and brings the window in line with it: caption, kept lines, gear boxes and the view
// of the current phase. Whether the file is fit for the analysis is judged last, so the view has
// been refreshed before an unfit file is reported and the phase panel disabled.
void TfrmTBMainForm::OpenFile(const QString& fileName)
{
    // A file that cannot be read, or is refused, changes nothing: the file
    // before it stays open, with its run.
    const int skippedRows = m_data.LoadFromFile(fileName);
    // Has to be set before RefreshPhase is called below, which does nothing while the name is
    // empty.
    m_fileName = fileName;
    m_phasePanel->setEnabled(true);
    UpdateCaption();
    m_fileText = KeptWorkFileLines(fileName);
    if (skippedRows > 0)
        ShowWarning(QStringLiteral("%1 catch rows without a length class were not read.").arg(skippedRows));

    // The file's own word for the gear goes into the button, with its first letter as the
    // mnemonic: "Mesh" gives "&Mesh range:".
    const QString word = m_data.GearWord.isEmpty() ? QStringLiteral("Gear") : m_data.GearWord;
    m_rbRange->setText(QStringLiteral("&") + word + QStringLiteral(" range:"));
    {
        // Clearing and filling the boxes changes their index. Without the blockers FromGearChanged
        // and ToGearChanged would run on half-filled boxes and set the data set's range from them,
        // down to gear 0 for an empty box.
        const QSignalBlocker fromBlocker(m_cbFrom);
        const QSignalBlocker toBlocker(m_cbTo);
        m_cbFrom->clear();
        m_cbTo->clear();
        // Gears count from 1 and box items from 0: gear 3 with the label 55 is the item "3: 55" at
        // index 2. Hence the - 1 below and the + 1 wherever an index goes back to the data set.
        for (int gear = 1; gear <= m_data.GearCount; ++gear) {
            const QString item = QStringLiteral("%1: %2").arg(gear).arg(m_data.GearLabels.GetValue(gear));
            m_cbFrom->addItem(item);
            m_cbTo->addItem(item);
        }
        if (m_cbFrom->count() > 0) {
            m_cbFrom->setCurrentIndex(m_data.FirstGear - 1);
            m_cbTo->setCurrentIndex(m_data.LastGear - 1);
        }
    }
    if (m_cbFrom->count() > 0)
        RefreshPhase(false);
    else
        DetachViews();  // nothing of the file before may stay in sight
    if (!m_data.LastFileWasWorkFile) {
        // Judged by what it holds: say what is wrong with it.
        ShowInformation(QStringLiteral("\"%1\" is not a gear selectivity work file: its line 3 does not read "
                                       "\"SEL\". Running selectivity module is not possible.")
                            .arg(QFileInfo(fileName).fileName()));
        // With the name empty, later refreshes return at once, and Update disables saving and
        // viewing the file.
        m_fileName.clear();
        m_phasePanel->setEnabled(false);
    } else if (m_data.GearCount < 2) {
        ShowInformation(QStringLiteral("The number of mesh is %1. Running selectivity module is not possible.")
                            .arg(m_data.GearCount));
        // The same state as for a file that is no work file: one gear alone gives nothing to
        // compare.
        m_fileName.clear();
        m_phasePanel->setEnabled(false);
    }
}

void TfrmTBMainForm::UpdateCaption()
{
    setWindowTitle(m_fileName.isEmpty() ? kTrabexCaption
                                        : kTrabexCaption + QStringLiteral(" [") + m_fileName + QStringLiteral("]"));
}

void TfrmTBMainForm::OpenFileCommand()
{
    // The dialog works on a copy; m_fileName changes only when OpenFile has loaded the new file.
    QString name = m_fileName;
    if (OpenFileDialog(name, QStringLiteral("Open gear selectivity file"), OpenWorkFileFilter(), QStringLiteral("tbe")))
        OpenFile(name);
}

// Writes the lines kept by OpenFile, not the data set: choices of gear range or model do not reach
// the file. Each line is written as UTF-8 and ended with CR LF, the last one too.
void TfrmTBMainForm::SaveFileAs()
{
    QString name = m_fileName;
    if (!ExecuteFileDialog(name, QStringLiteral("Save file as"), TbeFileFilter(), QStringLiteral("tbe"), false))
        return;
    QByteArray data;
    for (const QString& line : m_fileText)
        data += line.toUtf8() + "\r\n";
    // A value here is the error text. Throwing at this point leaves the window with its former
    // file name and caption.
    if (const auto error = WriteFileAtomically(name, data))
        throw MxException(QStringLiteral("Cannot write \"%1\". %2").arg(name, *error));
    RememberFileFolder(name);
    m_fileName = name;
    UpdateCaption();
}

void TfrmTBMainForm::ViewFile()
{
    // The name may be relative to the current folder, as one from the command line is; the
    // desktop's program is given the full path.
    const QString path = QFileInfo(m_fileName).absoluteFilePath();
    if (!OpenWithDesktopHandler(path))
        ShowError(QStringLiteral("Cannot open \"%1\" with the desktop's default program.").arg(path));
}

// Gear range, model and phases ------------------------------------------------

void TfrmTBMainForm::FromGearChanged()
{
    {
        // Keeps the range in order by raising its upper end: choosing gear 5 as the start of 2 to
        // 3 gives 5 to 5. The signals are blocked so that ToGearChanged does not refresh the phase
        // as well, which could mean a second estimation.
        const QSignalBlocker blocker(m_cbTo);
        m_cbTo->setCurrentIndex(std::max(m_cbFrom->currentIndex(), m_cbTo->currentIndex()));
    }
    GearRangeChosen();
}

void TfrmTBMainForm::ToGearChanged()
{
    {
        // The mirror of FromGearChanged: the lower end gives way. Choosing gear 2 as the end of 4
        // to 6 gives 2 to 2.
        const QSignalBlocker blocker(m_cbFrom);
        m_cbFrom->setCurrentIndex(std::min(m_cbFrom->currentIndex(), m_cbTo->currentIndex()));
    }
    GearRangeChosen();
}

// Both boxes hold a valid range when this is called, as the callers have put it in order. In the
// estimate phase the refresh runs a new estimation on the new gears.
void TfrmTBMainForm::GearRangeChosen()
{
    Guarded([this] {
        m_data.SetFirstGear(m_cbFrom->currentIndex() + 1);
        m_data.SetLastGear(m_cbTo->currentIndex() + 1);
        RefreshPhase(false);
    });
}

void TfrmTBMainForm::ModelChanged(int index)
{
    Guarded([this, index] {
        // The engine gets the position in the box as its model index, so the order of the items in
        // BuildPhasePanel must agree with the engine's numbering.
        m_data.Engine.SetModelIndex(index);
        RefreshPhase(false);
    });
}

void TfrmTBMainForm::PhaseClicked()
{
    Guarded([this] { RefreshPhase(false); });
}

// The radio buttons are the only record of the phase. The gear range is the answer whenever
// neither of the other two is chosen.
TfrmTBMainForm::Phase TfrmTBMainForm::CurrentPhase() const
{
    if (m_rbExplore->isChecked())
        return Phase::Explore;
    if (m_rbEstimate->isChecked())
        return Phase::Estimate;
    return Phase::GearRange;
}

// Gives the view that belongs to the chosen phase, which need not be the one on the client panel:
// after a refused first estimate it stands on none. Callers that act on a visible view therefore
// compare its Window() with m_client as well.
TView* TfrmTBMainForm::GetCurrentView() const
{
    if (m_destroying || !m_diagrams)
        return nullptr;
    switch (CurrentPhase()) {
    case Phase::GearRange: {
        AVisibleNodeComponentImpl* diagram = m_diagrams->LFQDiagramNode();
        return diagram ? diagram->GetView() : nullptr;
    }
    case Phase::Explore:
        return m_explorePages;
    case Phase::Estimate:
        return m_resultPages;
    }
    return nullptr;
}

// Takes each of the three phase views off its window without deleting it. It tries all three
// because the radio buttons already show the new phase when this is called, so GetCurrentView
// would name the view to come and not the one in sight.
void TfrmTBMainForm::DetachViews()
{
    if (m_diagrams) {
        if (AVisibleNodeComponentImpl* diagram = m_diagrams->LFQDiagramNode()) {
            if (TView* view = diagram->GetView(); view && view->Window())
                view->SetWindow(nullptr);
        }
    }
    for (PagedView* pages : {m_explorePages, m_resultPages}) {
        if (pages && pages->Window())
            pages->SetWindow(nullptr);
    }
}

// Puts a view on the client panel. It does not take the one before away; RefreshPhase calls
// DetachViews first.
void TfrmTBMainForm::ShowView(TView* view)
{
    if (!view)
        return;
    view->SetWindow(m_client);
    view->Refresh();
    // New controls show and take their size from the panel's layout only
    // after this turn of the event loop: the picture is drawn again at
    // that size.
    QTimer::singleShot(0, this, [this, shown = QPointer<TView>(view)] {
        // By the time this runs the view may have been deleted, which clears the QPointer, or
        // another phase may have been chosen. In both cases there is nothing left to do.
        if (shown && shown->Window() == m_client && shown == GetCurrentView()) {
            // Delivers the layout requests still waiting, so that the scroll areas have their real
            // sizes when FitPanesIntoWindow measures them.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            FitPanesIntoWindow();
            Guarded([&shown] { shown->SetFocus(); });
        }
    });
}

// Enlarges the window when a page shown in a scroll area needs more room than it has. This is done
// only while the window still has the size recorded in m_openingSize: once the user has resized or
// maximized it, the size is theirs.
void TfrmTBMainForm::FitPanesIntoWindow()
{
    if (!isVisible() || isMaximized() || isFullScreen() || size() != m_openingSize)
        return;
    QSize more(0, 0);
    for (QScrollArea* area : m_client->findChildren<QScrollArea*>()) {
        if (!area->widget() || !area->widgetResizable() || !area->isVisibleTo(this))
            continue;
        // Width and height are taken separately, and the start at 0 by 0 drops negative
        // differences. A page that needs 500 by 420 in a viewport of 460 by 440 asks for 40 more
        // in width and none in height.
        more = more.expandedTo(PageLeastSize(area->widget()) - area->viewport()->size());
    }
    // The screen limits the growth, and the last step keeps the window from shrinking. An 800 by
    // 600 window that wants 840 in width gets 820 where the screen has no more.
    const QSize wanted = (size() + more).boundedTo(ScreenRoom(this)).expandedTo(size());
    if (wanted == size())
        return;
    resize(wanted);
    // The new size counts as the opening size, so a later view with a larger page can still
    // enlarge the window.
    m_openingSize = size();
    KeepOnScreen(*this);
}

void TfrmTBMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Recorded at the first show only; hiding and showing the window again keeps the value.
    if (!m_openingSize.isValid())
        m_openingSize = size();
}

// Shows the chosen phase anew. With keepResults false the estimate phase runs a new estimation if
// CanEstimate allows it; with true it draws the results there are. The views are detached before
// pages are removed and diagrams refreshed, so nothing is rebuilt while on the panel.
void TfrmTBMainForm::RefreshPhase(bool keepResults)
{
    if (m_fileName.isEmpty() || m_destroying)
        return;
    // The boxes hold the range worked on: a refused estimate leaves the
    // data set on the gears of the run it keeps in sight.
    if (m_cbFrom->count() > 0) {
        m_data.SetFirstGear(m_cbFrom->currentIndex() + 1);
        m_data.SetLastGear(m_cbTo->currentIndex() + 1);
    }
    if (CurrentPhase() == Phase::Estimate) {
        if (keepResults) {
            // The range was just set from the boxes, which may differ from the gears of the run
            // kept in sight; the data set goes back to that run.
            if (m_data.RunKeptInSight())
                m_data.KeepRunInSight();
        } else if (!CanEstimate()) {
            // The last run's pages stay as they were, its charts on its own
            // gears; without a run nothing is shown.
            keepResults = m_data.KeepRunInSight();
            // If a run was kept, keepResults is now true, and ShowEstimatePhase draws that run
            // instead of starting the one just refused.
            if (!keepResults) {
                m_data.Engine.FreeEstimation();
                DetachViews();
                return;
            }
        }
    }
    DetachViews();
    // Counts down so that a removal does not shift the pages still to go. Page 0 stays, and
    // ShowExplorePhase adds the others afresh; without this they would pile up with each refresh.
    for (int i = m_explorePages->GetViewCount() - 1; i >= 1; --i)
        m_explorePages->RemoveView(i);
    m_diagrams->BeginRefresh();
    switch (CurrentPhase()) {
    case Phase::GearRange:
        if (AVisibleNodeComponentImpl* diagram = m_diagrams->LFQDiagramNode())
            ShowView(diagram->GetView());
        break;
    case Phase::Explore:
        ShowExplorePhase();
        break;
    case Phase::Estimate:
        ShowEstimatePhase(keepResults);
        break;
    }
}

void TfrmTBMainForm::ShowExplorePhase()
{
    for (AVisibleNodeComponentImpl* diagram : m_diagrams->RefreshExplore())
        m_explorePages->AddView(diagram->GetView());
    ShowView(m_explorePages);
}

// Checks what an estimation needs and warns about the first thing found missing. It reads the
// range held by the data set, so RefreshPhase must have set that from the boxes before.
bool TfrmTBMainForm::CanEstimate()
{
    if (m_data.UsedGearCount < 2) {
        ShowWarning(QStringLiteral("At least 2 ") + m_data.GearWord +
                    QStringLiteral(" sizes are required to run selectivity."));
        return false;
    }
    // A size of 0 or less makes the log-normal and gamma curves divide by
    // zero; without any catch the likelihood is flat and the fit runs away.
    double catches = 0;
    for (int gear = m_data.FirstGear; gear <= m_data.LastGear; ++gear) {
        // Written as "not greater than 0" so that a size that is not a number is refused too,
        // which a test for "0 or less" would let through.
        if (!(m_data.GearSizes.GetValue(gear) > 0)) {
            ShowWarning(QStringLiteral("Gear size '") + m_data.GearLabels.GetValue(gear) +
                        QStringLiteral("' is not a positive number. Running selectivity module is not possible."));
            return false;
        }
        // Only the gears in the range count: with gears 2 to 4 chosen, catches of gear 1 do not
        // help.
        for (int c = 1; c <= m_data.GetLengthClassCount(); ++c)
            catches += m_data.Catches.GetValue(c, gear);
    }
    if (!(catches > 0)) {
        ShowWarning(QStringLiteral("There are no catches in the selected range. "
                                   "Running selectivity module is not possible."));
        return false;
    }
    return true;
}

void TfrmTBMainForm::ShowEstimatePhase(bool keepResults)
{
    if (!keepResults) {
        // Until this run ends well no earlier run may be shown or saved.
        m_data.Engine.FreeEstimation();
        m_data.DiscardRun();
        // Lives to the end of this block, so the busy cursor is gone before the parameter dialog
        // opens.
        BusyCursor busy;
        // An invalid timer makes ReportIteration paint the first iteration at once, however recent
        // the last run was.
        m_progressPainted.invalidate();
        m_data.RunEstimation();
    }
    m_diagrams->RefreshSelectionCurve();
    // The dialog opens for a new run that converged, and not when a kept run is only drawn again.
    if (!keepResults && m_data.UsedGearCount > 1 && m_data.RunStatus == kRunConverged)
        ShowParamEst();
    m_diagrams->RefreshResults();
    ShowView(m_resultPages);
}

void TfrmTBMainForm::ShowParamEst()
{
    TfrmParamEst dialog(this, m_data);
    ExecModal(dialog);
    raise();
    activateWindow();
}

// Configuration ---------------------------------------------------------------

void TfrmTBMainForm::SaveConfiguration()
{
    // The dialog changes m_configFileName itself, so the next save or load begins with the name
    // chosen here.
    if (!ExecuteFileDialog(m_configFileName, QStringLiteral("Save configuration as"), ConfigurationFileFilter(),
                           QStringLiteral("cfg"), false))
        return;
    XmlDocument document;
    // LoadConfiguration asks for the same root name "Diagrams"; the two must stay alike, or saved
    // files are no longer found to hold their settings.
    SaveDocumentRoot(document, *m_diagrams, QStringLiteral("Diagrams"));
    document.saveFile(m_configFileName);
    RememberFileFolder(m_configFileName);
}

void TfrmTBMainForm::LoadConfiguration()
{
    if (!OpenFileDialog(m_configFileName, QStringLiteral("Open configuration"), ConfigurationFileFilter(),
                        QStringLiteral("cfg")))
        return;
    const XmlDocument document = XmlDocument::parseFile(m_configFileName);
    LoadDocumentRoot(document, *m_diagrams, QStringLiteral("Diagrams"));
    // Shows the loaded settings. In the estimate phase this runs the estimation again.
    RefreshPhase(false);
}

// Options page ---------------------------------------------------------------

QString TfrmTBMainForm::GetFrameCaption(int index) const
{
    return index == 0 ? QStringLiteral("Options") : QString();
}

QString TfrmTBMainForm::GetFrameTitle() const
{
    return QStringLiteral("Gear selectivity options");
}

// Makes the one options page, index 0. The page keeps references to the trend and to m_data, so it
// cannot be made without a trend and must not outlive either.
QWidget* TfrmTBMainForm::CreateFrame(QWidget* parent, int index)
{
    AMxTrend* trend = m_diagrams ? m_diagrams->ExploreTrend() : nullptr;
    if (index != 0 || !trend)
        return nullptr;
    return new TfrmOptions(parent, *trend, m_data);
}

void TfrmTBMainForm::ShowOptions()
{
    if (ShowProperties(this, true, nullptr, QString(), false, false))
        RefreshPhase(false);
}

// Commands ----------------------------------------------------------------------

void TfrmTBMainForm::ExecuteCommand(int id)
{
    // An id without an action is passed over silently. The two flags only serve the call; what
    // comes back in them is not used.
    if (MxDataAction* action = m_actionManager->FindAction(id)) {
        bool handled = false;
        bool toChildren = true;
        m_defaultTarget->Execute(*action, handled, toChildren);
    }
}

TActionTarget& TfrmTBMainForm::DefaultTarget() const
{
    return *m_defaultTarget;
}

IActionManager* TfrmTBMainForm::GetActionManager()
{
    return m_actionManager;
}

void TfrmTBMainForm::GetWorkspaceOrigin(QWidget*, QRect& rect)
{
    rect = QRect(QPoint(0, 0), QSize());
}

void TfrmTBMainForm::ReportIteration(int iteration)
{
    // The search text set by ReportSearch is appended, as in " # Iterations: 57   (start 3 of
    // 100)". The message is set at each call, and only the painting below is held back.
    m_statusBar->showMessage(QStringLiteral(" # Iterations: %1").arg(iteration) + m_searchText);
    // The run holds the event loop: the bar is painted here, or not until
    // the run ends.
    if (!m_progressPainted.isValid() || m_progressPainted.elapsed() >= kProgressPaintMs) {
        m_statusBar->repaint();
        m_progressPainted.start();
    }
}

// Only stores the text; it comes into sight with the next ReportIteration. The end of the search
// clears it, so a later run without a search shows the bare count.
void TfrmTBMainForm::ReportSearch(SearchPass pass, int start, int starts)
{
    switch (pass) {
    case SearchPass::Coarse:
        m_searchText = QStringLiteral("   (start %1 of %2)").arg(start).arg(starts);
        break;
    case SearchPass::ToTheMaximum:
        m_searchText = QStringLiteral("   (climb %1 of %2)").arg(start).arg(starts);
        break;
    case SearchPass::Ended:
        m_searchText.clear();
        break;
    }
}

void TfrmTBMainForm::SetTerminateHook(std::function<void(int)> hook)
{
    m_terminate = std::move(hook);
}

// A hook takes the place of leaving the event loop: when one is set, it alone decides what happens
// with the code.
void TfrmTBMainForm::Terminate(int code)
{
    if (m_terminate)
        m_terminate(code);
    else
        QCoreApplication::exit(code);
}

void TfrmTBMainForm::ForwardToView(MxDataAction& action, bool& Handled, bool& ToChildren, bool execute)
{
    // The paged views hand what they do not take back to this window, their
    // owner, which must not pass it on again.
    if (m_updating)
        return;
    // Only a view on the client panel: without a file, or after a refused
    // first estimate, nothing is shown to print.
    TView* view = GetCurrentView();
    if (!view || view->Window() != m_client)
        return;
    // Reset when the scope is left, also by an exception from the view; otherwise no later command
    // would reach a view again.
    const QScopedValueRollback forwarding(m_updating, true);
    if (execute)
        view->Execute(action, Handled, ToChildren);
    else
        view->Update(action, Handled, ToChildren);
}

// Commands on the picture go to the view, which sets Handled itself, so those cases return. The
// window's own commands break out of the switch and are marked as handled below; an unknown id
// returns with Handled still false, leaving it to other targets.
void TfrmTBMainForm::Execute(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (Handled)
        return;
    const int id = action.Id();
    switch (id) {
    case CommandId::Properties:
    case CommandId::Print:
    case TrabexCommandId::SetCutLevel:
    case TrabexCommandId::IncludeDescendingLeg:
        ForwardToView(action, Handled, ToChildren, true);
        return;
    case CommandId::FileOpen:
        OpenFileCommand();
        break;
    case CommandId::FileSaveAs:
        SaveFileAs();
        break;
    case CommandId::FilePrintSetup:
        ExecPrintSetupDialog(this);
        break;
    case CommandId::FileExit:
        if (AskQuestion(MsgKind::Confirmation, QStringLiteral("Are you sure you want to exit?"), MsgButtons::YesNo) ==
            MsgAnswer::Yes)
            Terminate(0);
        break;
    case CommandId::HelpAbout: {
        TfrmAbout about(this);
        ExecModal(about);
        break;
    }
    case CommandId::HelpTopics:
        ShowHelpContext(HelpFileName(), kTrabexHelpContext);
        break;
    case TrabexCommandId::SaveProbabilities:
        m_data.SaveProbabilities();
        break;
    case TrabexCommandId::SaveConfiguration:
        SaveConfiguration();
        break;
    case TrabexCommandId::LoadConfiguration:
        LoadConfiguration();
        break;
    case TrabexCommandId::ViewFile:
        ViewFile();
        break;
    case TrabexCommandId::Options:
        ShowOptions();
        break;
    default:
        return;
    }
    Handled = true;
}

// Sets the caption and enabled state of the commands that Execute carries out, with the same split
// between view and window. A command added there needs a case here too, or it is left unhandled
// and its state is not set.
void TfrmTBMainForm::Update(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (Handled)
        return;
    const bool hasFile = !m_fileName.isEmpty();
    switch (action.Id()) {
    case CommandId::Properties:
    case CommandId::Print:
    case TrabexCommandId::SetCutLevel:
    case TrabexCommandId::IncludeDescendingLeg:
        ForwardToView(action, Handled, ToChildren, false);
        return;
    case CommandId::FileSaveAs:
        action.SetCaption(QStringLiteral("&Save file as..."));
        action.SetEnabled(hasFile);
        break;
    case TrabexCommandId::SaveProbabilities:
        // Needs both: a curve can still be held from an earlier run while another phase is in
        // sight.
        action.SetEnabled(CurrentPhase() == Phase::Estimate && m_data.HasCombinedCurve());
        break;
    case TrabexCommandId::SaveConfiguration:
    case TrabexCommandId::LoadConfiguration:
        action.SetEnabled(hasFile);
        break;
    case TrabexCommandId::ViewFile:
        // The menu item bears the name of the open file; "a&b.tbe" is passed as "a&&b.tbe" so that
        // it reads as written.
        action.SetCaption(hasFile ? MenuCaptionText(m_fileName) : QStringLiteral("&No file"));
        action.SetEnabled(hasFile);
        break;
    case CommandId::FileOpen:
    case CommandId::FilePrintSetup:
    case CommandId::FileExit:
    case CommandId::HelpAbout:
    case CommandId::HelpTopics:
    case TrabexCommandId::Options:
        action.SetEnabled(true);
        break;
    default:
        return;
    }
    Handled = true;
}

// Only listens: the event goes on to the base class, so the panel handles its resize as usual.
bool TfrmTBMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_client && event->type() == QEvent::Resize) {
        // The view's controls take their new size from the panel's layout,
        // which runs after this event: the view follows once it has.
        QTimer::singleShot(0, this, [this] {
            // The view is looked up when the timer fires and not when the event came, as the phase
            // may have changed in between.
            if (TView* view = GetCurrentView(); view && view->Window() == m_client) {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                Guarded([view] { view->Resize(); });
            }
        });
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace trabex
