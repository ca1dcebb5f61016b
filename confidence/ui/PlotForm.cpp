/*
 * Shows either the group plot (kind 0) or one of the histogram views in a single window, with an
 * option box for each. A caller picks the plot with StartGroupPlot, or with ResetPlotOptions and
 * PrepareView, then brings it up with ShowPlot. Check boxes, bars and the typed prompt write to
 * m_state or to the engine, and Redraw then draws the whole picture anew into m_picture, which the
 * panel paints. Qt signals a control's change whether the user or the code made it, so m_syncing
 * silences the handlers where controls are set only to match the state.
 */
#include "confidence/ui/PlotForm.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "confidence/Beep.h"
#include "confidence/Functions.h"
#include "confidence/GroupPlot.h"
#include "confidence/Histogram.h"
#include "confidence/PavrelEngine.h"
#include "core/base/Error.h"
#include "core/base/Guard.h"
#include "core/base/MessageService.h"
#include "core/files/FileDialog.h"
#include "core/files/PictureFile.h"
#include "core/numerics/Round.h"
#include "core/text/Vocabulary.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/Printing.h"

namespace pavrel {

namespace {

// The panel shows the picture and has it made anew at every resize.
class PlotPanelWidget : public QWidget
{
public:
    PlotPanelWidget(QWidget* parent, std::function<void()> resized, const QImage& picture)
        : QWidget(parent), m_resized(std::move(resized)), m_picture(picture)
    {
        setMinimumSize(200, 200);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, m_picture);
    }
    void resizeEvent(QResizeEvent*) override { m_resized(); }

private:
    std::function<void()> m_resized;
    // A reference to the form's own image, so a picture that Redraw replaces is seen here without
    // being handed over; the form must outlive the panel.
    const QImage& m_picture;
};

// These captions are also the keys under which the boxes are found, and HistogramPrompt compares
// against them, so the text must stay the same in all those places, ampersands and blanks
// included.
const QString kSetCommonCut = QStringLiteral("Set c&ut level (Pennington)");
const QString kRescaleY = QStringLiteral("Rescale &Y-axix");
const QString kSetInterval = QStringLiteral("Set X-class &Interval");
const QString kSetClasses = QStringLiteral("Set No. of &X-classes");
const QString kChangeConfidence = QStringLiteral("&Change confidence interval");
const QString kSetLnCut = QStringLiteral("Se&t cut level: ln( X ) ");

// The rule-2 bar's label with the percent it stands at.
QString Rule2Caption(int percent)
{
    return QStringLiteral("Scroll % of mean for rule 2: %1").arg(percent);
}

}  // namespace

// Builds both option boxes once; later calls only show, hide, enable or set what is made here. The
// engine is held by reference and must outlive the form.
TPlotForm::TPlotForm(PavrelEngine& engine, QWidget* owner)
    : QWidget(owner, Qt::Window), m_engine(engine), m_graf(engine.Settings())
{
    setWindowTitle(QStringLiteral("Morvex confidence intervals plot "));
    setMinimumSize(911, 668);
    m_state.PlotFont = QApplication::font();

    auto* outer = new QHBoxLayout(this);
    auto* leftColumn = new QVBoxLayout;
    outer->addLayout(leftColumn, 1);
    // Qt holds back the resize event of a hidden widget until it is shown, so this callback does
    // not reach Redraw before m_info, made further down, exists.
    m_panel = new PlotPanelWidget(this, [this] { Redraw(); }, m_picture);
    leftColumn->addWidget(m_panel, 1);

    // The prompt has a row of its own above the buttons: beside them it
    // would lie under them once its texts are long.
    auto* promptRow = new QHBoxLayout;
    leftColumn->addLayout(promptRow);
    auto* bottom = new QHBoxLayout;
    leftColumn->addLayout(bottom);
    m_inputPanel = new QWidget(this);
    m_inputPanel->setAutoFillBackground(true);
    QPalette aqua = m_inputPanel->palette();
    aqua.setColor(QPalette::Window, QColor(0, 255, 255));
    m_inputPanel->setPalette(aqua);
    auto* inputLayout = new QHBoxLayout(m_inputPanel);
    auto* prompts = new QVBoxLayout;
    m_prompt1 = new QLabel(m_inputPanel);
    m_prompt2 = new QLabel(m_inputPanel);
    prompts->addWidget(m_prompt1);
    prompts->addWidget(m_prompt2);
    inputLayout->addLayout(prompts);
    m_inputEdit = new QLineEdit(m_inputPanel);
    m_inputEdit->setFixedWidth(80);
    // The form sees the edit's keys first, so Enter, Down and Esc can be handled in eventFilter.
    m_inputEdit->installEventFilter(this);
    inputLayout->addWidget(m_inputEdit);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), m_inputPanel);
    connect(cancel, &QPushButton::clicked, this, [this] { m_inputPanel->hide(); });
    inputLayout->addWidget(cancel);
    m_buttons.insert(QStringLiteral("Cancel"), cancel);
    m_inputPanel->hide();
    promptRow->addWidget(m_inputPanel);
    promptRow->addStretch(1);
    bottom->addStretch(1);
    const std::pair<QString, std::function<void()>> buttons[] = {
        {QStringLiteral("&Copy"), [this] { CopyPicture(); }},
        {QStringLiteral("Bac&kground"), [this] { FlipBackground(); }},
        {QStringLiteral("&Save"), [this] { SavePicture(); }},
        {QStringLiteral("Print"), [this] { PrintPlot(); }},
        {QStringLiteral("Cl&ose"), [this] { HidePlot(); }},
        {QStringLiteral("&Font"), [this] { ChooseFont(); }},
    };
    for (const auto& [caption, action] : buttons) {
        auto* b = new QPushButton(caption, this);
        // Without a focus of their own the buttons leave the keyboard to the form, whose
        // keyPressEvent handles Esc, C and T.
        b->setFocusPolicy(Qt::NoFocus);
        // The action is captured by value because the array it comes from ends with the
        // constructor.
        connect(b, &QPushButton::clicked, this, [action] { Guarded(action); });
        bottom->addWidget(b);
        m_buttons.insert(caption, b);
    }
    m_info = new QLabel(this);
    m_info->setMinimumWidth(260);
    bottom->addWidget(m_info);

    // Group options.
    GroupPlotOptions& g = m_state.Group;
    m_groupOptions = new QGroupBox(QStringLiteral(" Options "), this);
    // The layout has to exist before the first AddCheck or AddBar, which add their widgets through
    // box->layout().
    new QVBoxLayout(m_groupOptions);
    // Makes the handler for a plain option: store the new state in the given bool, then redraw.
    // The handler keeps a reference into m_state, which stays good after a reset because the
    // option structs are assigned over in place.
    auto flag = [this](bool& target) {
        return [this, &target](bool on) {
            target = on;
            Redraw();
        };
    };
    AddCheck(m_groupOptions, false, QStringLiteral("&Arithmetic estimator"), flag(g.Arithmetic));
    // The common cut can be chosen only while this estimator is on. StartGroupPlot locks that box
    // itself, since this handler does not run when SyncChecks sets the box.
    AddCheck(m_groupOptions, false, QStringLiteral("&Pennington estimator"), [this](bool on) {
        m_state.Group.Pennington = on;
        Check(kSetCommonCut)->setEnabled(on);
        Redraw();
    });
    AddCheck(m_groupOptions, false, QStringLiteral("A&rithmetic Bootstrap"), flag(g.AritBoot));
    AddCheck(m_groupOptions, false, QStringLiteral("P&ennington Bootstrap"), flag(g.PennBoot));
    AddCheck(m_groupOptions, false, QStringLiteral("&Boxplot"), flag(g.Box));
    // The two label boxes are locked and unlocked along with the intervals; their flags in m_state
    // keep their values meanwhile.
    AddCheck(m_groupOptions, false, QStringLiteral("Confidence &Intervals"), [this](bool on) {
        m_state.Group.Intervals = on;
        Check(QStringLiteral("&Number of observations"))->setEnabled(on);
        Check(QStringLiteral("S&tatistics (mean and SE)"))->setEnabled(on);
        Redraw();
    });
    AddCheck(m_groupOptions, false, QStringLiteral("&Number of observations"), flag(g.NumberLabels));
    AddCheck(m_groupOptions, false, QStringLiteral("S&tatistics (mean and SE)"), flag(g.StatLabels));
    AddCheck(m_groupOptions, false, QStringLiteral("&Vertical Grid"), flag(g.VerticalGrid));
    AddCheck(m_groupOptions, false, QStringLiteral("&Grid"), flag(g.Grid));
    // Ticking opens the prompt and unticking does nothing. The 0 passed as default is not shown,
    // because ShowPrompt leaves the field empty for a common cut.
    AddCheck(m_groupOptions, false, kSetCommonCut, [this](bool on) {
        if (on)
            ShowPrompt(QStringLiteral("Give common cut level > 0 for groups shown :"),
                       QStringLiteral("or press [R1] or [R2] to apply rule of thumb"), 2,
                       InputKind::CommonCut, 0);
    });
    AddCheck(m_groupOptions, false, kRescaleY, [this](bool on) {
        if (on)
            ShowPrompt(QStringLiteral("Give new highest Y-value :"), QString(), 2,
                       InputKind::HighestY, m_state.Group.YMax);
    });
    AddCheck(m_groupOptions, false, QStringLiteral("Sho&w Plot Legend"), flag(g.PlotLegend));
    AddCheck(m_groupOptions, false, QStringLiteral("Show Group Legen&d"), flag(g.GroupLegend));
    AddCheck(m_groupOptions, false, QStringLiteral("Vertical &X-Legend"), flag(g.VerticalNames));
    // Last is kept at least one above First: with First at 3, a bar position of 2 gives Last 4.
    // RecomputeY is set because other groups are now in view.
    AddBar(m_groupOptions, QStringLiteral("Zoom from right"), [this](int p) {
        m_state.Group.Last = std::max(p, m_state.Group.First + 1);
        m_state.Group.RecomputeY = true;
        Redraw();
    });
    // The mirror of the bar above: with Last at 4, a position of 6 gives First 3, so First stays
    // below Last whichever bar moves.
    AddBar(m_groupOptions, QStringLiteral("Zoom from left"), [this](int p) {
        m_state.Group.First = std::min(p, m_state.Group.Last - 1);
        m_state.Group.RecomputeY = true;
        Redraw();
    });
    // The middle position 50 means no extra margin; 0 gives 350 and 100 gives -350, so moving
    // right widens the plot.
    AddBar(m_groupOptions, QStringLiteral("G|X-axis stretch"), [this](int p) {
        m_state.Group.RightMargin = 7 * (50 - p);
        Redraw();
    });
    static_cast<QVBoxLayout*>(m_groupOptions->layout())->addStretch(1);
    outer->addWidget(m_groupOptions);

    // Histogram options.
    HistogramOptions& h = m_state.Histogram;
    m_histogramOptions = new QGroupBox(QStringLiteral("-Options "), this);
    new QVBoxLayout(m_histogramOptions);
    QWidget* hb = m_histogramOptions;
    AddCheck(hb, true, QStringLiteral("&Relative scale (%)"), flag(h.Relative));
    // Counts exclude percentages and outlier numbers. SyncChecks then unticks the boxes of the
    // options switched off here, without running their handlers.
    AddCheck(hb, true, QStringLiteral("&Number of observations"), [this](bool on) {
        m_state.Histogram.NumberLabels = on;
        if (on)
            m_state.Histogram.PercentLabels = m_state.Histogram.Outliers = false;
        SyncChecks();
        Redraw();
    });
    AddCheck(hb, true, QStringLiteral("Numbers in &Percent "), [this](bool on) {
        m_state.Histogram.PercentLabels = on;
        if (on)
            m_state.Histogram.NumberLabels = false;
        SyncChecks();
        Redraw();
    });
    AddCheck(hb, true, QStringLiteral("&Grid"), flag(h.Grid));
    // Turning the outliers on clears four other options, but turning them off does not bring those
    // back.
    AddCheck(hb, true, QStringLiteral("&Find 'outliers' (obs. No.)"), [this](bool on) {
        HistogramOptions& o = m_state.Histogram;
        o.Outliers = on;
        if (on)
            o.Intervals = o.Box = o.NumberLabels = o.PercentLabels = false;
        SyncChecks();
        Redraw();
    });
    AddCheck(hb, true, kSetInterval, [this](bool on) { HistogramPrompt(kSetInterval, on); });
    AddCheck(hb, true, kSetClasses, [this](bool on) { HistogramPrompt(kSetClasses, on); });
    // Choosing a number of classes gives up a fixed class interval, so both fields are set
    // together.
    AddBar(hb, QStringLiteral("Scroll X-class"), [this](int p) {
        m_engine.Histogram().NClasses = p;
        m_engine.Histogram().FixedInterval = false;
        Redraw();
    });
    AddCheck(hb, true, QStringLiteral("&Boxplot"), flag(h.Box));
    AddCheck(hb, true, QStringLiteral("&Confidence intervals"), flag(h.Intervals));
    AddCheck(hb, true, QStringLiteral("&Mean"), flag(h.MeanLabels));
    // One spread label at a time: the SE or the CV.
    AddCheck(hb, true, QStringLiteral("&SE or"), [this](bool on) {
        HistogramOptions& o = m_state.Histogram;
        // SE and CV share SpreadLabels, and CVDisplay tells which one is meant. Ticking SE while
        // CV shows gives SpreadLabels true and CVDisplay false, and SyncChecks unticks CV.
        // Unticking SE clears both flags.
        if (on || !o.CVDisplay)
            o.SpreadLabels = on, o.CVDisplay = false;
        SyncChecks();
        Redraw();
    });
    AddCheck(hb, true, QStringLiteral("CV Display"), [this](bool on) {
        HistogramOptions& o = m_state.Histogram;
        // The counterpart for CV: ticking sets both flags, unticking clears both, so SE does not
        // come back by itself when CV goes.
        if (on || o.CVDisplay)
            o.SpreadLabels = on, o.CVDisplay = on;
        SyncChecks();
        Redraw();
    });
    AddCheck(hb, true, kChangeConfidence, [this](bool on) { HistogramPrompt(kChangeConfidence, on); });
    AddCheck(hb, true, kSetLnCut, [this](bool on) { HistogramPrompt(kSetLnCut, on); });
    // This label and the one for rule 2 are made here rather than in AddBar, because they are kept
    // as members to be greyed, hidden or given new text later.
    m_cutLabel = new QLabel(QStringLiteral("Scroll cut-level"), hb);
    hb->layout()->addWidget(m_cutLabel);
    AddBar(hb, QStringLiteral("Scroll cut-level"), [this](int p) { CutBarMoved(p); });
    m_rule2Label = new QLabel(QStringLiteral("Scroll % of mean for rule 2"), hb);
    hb->layout()->addWidget(m_rule2Label);
    AddBar(hb, QStringLiteral("Scroll % of mean for rule 2"), [this](int p) {
        m_engine.Settings().Rule2Percent = p;
        m_rule2Label->setText(Rule2Caption(p));
        Redraw();
    });
    // The H prefix keeps this bar's key apart from the group box's stretch bar, which shows the
    // same caption.
    AddBar(hb, QStringLiteral("H|X-axis stretch"), [this](int p) {
        m_state.Histogram.RightMargin = 7 * (50 - p);
        Redraw();
    });
    AddCheck(hb, true, QStringLiteral("S&how Statistics panel"), flag(h.Panel));
    static_cast<QVBoxLayout*>(hb->layout())->addStretch(1);
    outer->addWidget(m_histogramOptions);
    m_histogramOptions->hide();
    // A range that moves a bar off 0 is no choice of the user: its handler
    // would write the bar's lowest value into the settings (a rule-2 percent
    // of 1 instead of 5, one X-class instead of 30).
    m_syncing = true;
    Bar(QStringLiteral("Scroll X-class"))->setRange(1, kMaxClasses);
    Bar(QStringLiteral("Scroll % of mean for rule 2"))->setRange(1, 50);
    for (const char* stretch : {"G|X-axis stretch", "H|X-axis stretch"})
        Bar(QLatin1String(stretch))->setRange(0, 100);
    m_syncing = false;
}

// Adds a box to the layout and files it under its caption with a G or H prefix. The prefix is
// needed because captions such as "&Grid" and "&Boxplot" occur in both option boxes, and without
// it the second would replace the first in m_checks.
QCheckBox* TPlotForm::AddCheck(QWidget* box, bool histogram, const QString& caption,
                               std::function<void(bool)> toggled)
{
    auto* check = new QCheckBox(caption, box);
    check->setFocusPolicy(Qt::NoFocus);
    box->layout()->addWidget(check);
    // toggled comes for setChecked as well as for a click, hence the test of m_syncing.
    // keyPressEvent relies on this: it ticks a box in code to run its handler.
    connect(check, &QCheckBox::toggled, this, [this, toggled](bool on) {
        if (!m_syncing)
            Guarded([&] { toggled(on); });
    });
    m_checks.insert((histogram ? QStringLiteral("H|") : QStringLiteral("G|")) + caption, check);
    return check;
}

// Adds a bar filed under its full name, while the label drops everything up to the '|', so
// "G|X-axis stretch" reads "X-axis stretch". The range stays at Qt's default here and must be set
// before the bar is of use.
QScrollBar* TPlotForm::AddBar(QWidget* box, const QString& name, std::function<void(int)> moved)
{
    QString caption = name;
    if (caption.contains(QLatin1Char('|')))
        caption = caption.section(QLatin1Char('|'), 1);
    // The cut-level and rule-2 bars already have labels from the constructor; a second one would
    // appear above them without this test.
    if (!name.startsWith(QLatin1String("Scroll cut")) && !name.startsWith(QLatin1String("Scroll %")))
        box->layout()->addWidget(new QLabel(caption, box));
    auto* bar = new QScrollBar(Qt::Horizontal, box);
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setPageStep(1);
    box->layout()->addWidget(bar);
    connect(bar, &QScrollBar::valueChanged, this, [this, moved](int p) {
        if (!m_syncing)
            Guarded([&] { moved(p); });
    });
    m_bars.insert(name, bar);
    return bar;
}

// Sets the boxes from m_state, which is the master copy, without running their handlers. It ends
// by clearing m_syncing whatever it was before, so it must not be called in the middle of another
// silenced stretch. The boxes that open prompts are not covered; HidePrompt resets those.
void TPlotForm::SyncChecks()
{
    m_syncing = true;
    const GroupPlotOptions& g = m_state.Group;
    const HistogramOptions& h = m_state.Histogram;
    const std::pair<const char*, bool> group[] = {
        {"&Arithmetic estimator", g.Arithmetic}, {"&Pennington estimator", g.Pennington},
        {"A&rithmetic Bootstrap", g.AritBoot},   {"P&ennington Bootstrap", g.PennBoot},
        {"&Boxplot", g.Box},                     {"Confidence &Intervals", g.Intervals},
        {"&Number of observations", g.NumberLabels}, {"S&tatistics (mean and SE)", g.StatLabels},
        {"&Vertical Grid", g.VerticalGrid},      {"&Grid", g.Grid},
        {"Sho&w Plot Legend", g.PlotLegend},     {"Show Group Legen&d", g.GroupLegend},
        {"Vertical &X-Legend", g.VerticalNames},
    };
    for (const auto& [caption, on] : group)
        Check(QLatin1String(caption))->setChecked(on);
    const std::pair<const char*, bool> histogram[] = {
        {"&Relative scale (%)", h.Relative},    {"&Number of observations", h.NumberLabels},
        {"Numbers in &Percent ", h.PercentLabels}, {"&Grid", h.Grid},
        {"&Find 'outliers' (obs. No.)", h.Outliers}, {"&Boxplot", h.Box},
        {"&Confidence intervals", h.Intervals}, {"&Mean", h.MeanLabels},
        {"&SE or", h.SpreadLabels && !h.CVDisplay}, {"CV Display", h.SpreadLabels && h.CVDisplay},
        {"S&how Statistics panel", h.Panel},
    };
    for (const auto& [caption, on] : histogram)
        Check(QString::fromUtf8(caption), true)->setChecked(on);
    m_syncing = false;
}

// Resets the form to a group plot that reaches to the last group of the sample, so the sample must
// be loaded first. It neither draws nor shows anything; ShowPlot does that.
void TPlotForm::StartGroupPlot()
{
    HidePrompt();
    m_kind = 0;
    m_state.Group = GroupPlotOptions();
    m_state.Group.Last = m_engine.Sample().GroupCount;
    m_groupOptions->show();
    m_groupOptions->setEnabled(true);
    m_histogramOptions->hide();
    m_histogramOptions->setEnabled(false);
    // The bootstrap estimators can be chosen only when a bootstrap has been run.
    const bool anyBootstrap = m_engine.Bootstrap().BootstrapRun;
    Check(QStringLiteral("A&rithmetic Bootstrap"))->setEnabled(anyBootstrap);
    Check(QStringLiteral("P&ennington Bootstrap"))->setEnabled(anyBootstrap);
    Check(kSetCommonCut)->setEnabled(false);
}

// Turns the form to histograms with default options and 30 classes. What depends on the kind of
// view is locked here and unlocked by PrepareView, or by FormActivate for the rule-2 bar. m_kind
// is left alone, so PrepareView has to follow.
void TPlotForm::ResetPlotOptions()
{
    HidePrompt();
    m_state.Histogram = HistogramOptions();
    m_engine.Histogram().NClasses = 30;
    m_engine.Histogram().FixedInterval = false;
    m_groupOptions->hide();
    m_groupOptions->setEnabled(false);
    m_histogramOptions->show();
    m_histogramOptions->setEnabled(true);
    for (const QString& caption : {kChangeConfidence, QStringLiteral("&Mean"),
                                   QStringLiteral("&Boxplot"), QStringLiteral("&Confidence intervals"),
                                   QStringLiteral("&SE or"), QStringLiteral("CV Display"), kSetLnCut})
        Check(caption, true)->setEnabled(false);
    for (const char* bar : {"Scroll cut-level", "Scroll % of mean for rule 2"})
        Bar(QLatin1String(bar))->setEnabled(false);
    m_cutLabel->setEnabled(false);
    m_rule2Label->setEnabled(false);
}

// Sets the kind of histogram and its slot and unlocks the options that suit it. Kind 4, for
// instance, is a class-means view: mean, boxplot, intervals, SE and CV open up, while relative
// scale and outliers are locked. LogCutControls must be up to date before the call, as it decides
// whether kind 2 offers a cut level.
void TPlotForm::PrepareView(int kind, int slot)
{
    m_kind = kind;
    m_state.ViewSlot = slot;
    m_state.Histogram.ClassMeans = kind == 4 || kind == 6;
    const bool means = m_state.Histogram.ClassMeans;
    Check(QStringLiteral("&Find 'outliers' (obs. No.)"), true)->setEnabled(kind == 3);
    Check(QStringLiteral("&Relative scale (%)"), true)->setEnabled(kind != 4 && kind != 6);
    for (const char* caption : {"&Mean", "&Boxplot", "&Confidence intervals", "CV Display", "&SE or"})
        Check(QLatin1String(caption), true)->setEnabled(means);
    Check(kChangeConfidence, true)->setEnabled(kind == 1 || means);
    const bool cut = kind == 2 && m_engine.Histogram().LogCutControls;
    Check(kSetLnCut, true)->setEnabled(cut);
    Bar(QStringLiteral("Scroll cut-level"))->setEnabled(cut);
    m_cutLabel->setEnabled(cut);
    // A hidden form need not draw now, since ShowPlot ends in a Redraw.
    if (isVisible())
        Redraw();
}

// The form is shown before FormActivate so that the panel has its laid-out size when the picture
// is drawn.
void TPlotForm::ShowPlot()
{
    show();
    raise();
    FormActivate();
}

// Brings the bars and boxes into line with the current state, then draws. The bars are set
// silently, because each handler would otherwise write to the state and redraw before the rest are
// in place.
void TPlotForm::FormActivate()
{
    PavrelSettings& settings = m_engine.Settings();
    settings.YLabelCode = settings.PendingYLabelCode;
    m_syncing = true;
    // At least one group is assumed so that an empty sample still gives valid ranges, 1 to 1 and 0
    // to 0. With 8 groups the right bar runs from 1 to 8 and the left from 0 to 7.
    const int groups = std::max(1, m_engine.Sample().GroupCount);
    QScrollBar* right = Bar(QStringLiteral("Zoom from right"));
    right->setRange(1, groups);
    right->setValue(m_kind == 0 ? m_state.Group.Last : groups);
    QScrollBar* left = Bar(QStringLiteral("Zoom from left"));
    left->setRange(0, groups - 1);
    left->setValue(m_state.Group.First);
    Bar(QStringLiteral("G|X-axis stretch"))->setValue(50);
    Bar(QStringLiteral("H|X-axis stretch"))->setValue(50);
    Bar(QStringLiteral("Scroll X-class"))->setValue(m_engine.Histogram().NClasses);
    // The rule-2 bar appears only for a kind 2 view reached by the delta command with cut
    // controls; otherwise it is hidden, not just greyed.
    const bool rule2 = m_kind == 2 && m_state.DeltaCommand && m_engine.Histogram().LogCutControls;
    QScrollBar* rule2Bar = Bar(QStringLiteral("Scroll % of mean for rule 2"));
    rule2Bar->setVisible(rule2);
    rule2Bar->setEnabled(rule2);
    m_rule2Label->setVisible(rule2);
    m_rule2Label->setEnabled(rule2);
    // The bar takes whole percents from 1 to 50 only; as its handler is silent, the setting itself
    // is not overwritten with the rounded value.
    rule2Bar->setValue(static_cast<int>(Round(settings.Rule2Percent)));
    // The percent shows from the start, not only once the bar moves.
    m_rule2Label->setText(Rule2Caption(rule2Bar->value()));
    // Cleared before SetCutBar and SyncChecks, which each raise and clear the flag themselves.
    m_syncing = false;
    if (m_kind == 2)
        SetCutBar();
    SyncChecks();
    Redraw();
    activateWindow();
    // Focus goes to the form itself so that Esc, C and T work at once.
    setFocus();
}

// Draws the whole plot for the current state; nothing is updated in part. The image is made anew
// only when the panel's size has changed. The info text is emptied first and put in the label
// after drawing, so the label does not keep a line from the previous plot.
void TPlotForm::Redraw()
{
    const QSize size = m_panel->size();
    if (m_picture.size() != size)
        m_picture = QImage(size, QImage::Format_RGB32);
    m_info->clear();
    m_state.InfoText.clear();
    m_graf.Begin(m_picture);
    m_graf.SetPlotFont(m_state.PlotFont, false);
    m_graf.ClearPlot();
    Guarded([&] {
        if (m_kind == 0)
            ShowGroupPlot(m_graf, m_engine, m_state);
        else
            DrawHistogram(m_graf, m_engine, m_state, m_kind, m_state.ViewSlot);
    });
    // Stands outside the guarded drawing so that it closes what Begin opened before the picture is
    // handed to the panel.
    m_graf.End();
    m_info->setText(m_state.InfoText);
    m_panel->update();
}

// Fits the cut bar to the data of the current slot. The bar knows only whole numbers, so it counts
// in tenths of ln: a cut whose ln is 1.53 stands at 15. Without m_syncing that rounded position
// would come back through CutBarMoved and change the cut to 1.5.
void TPlotForm::SetCutBar()
{
    const HistogramClasses& h = m_engine.Histogram();
    const BootstrapResults& b = m_engine.Bootstrap();
    QScrollBar* bar = Bar(QStringLiteral("Scroll cut-level"));
    m_syncing = true;
    bar->setRange(RoundInt(10 * b.ObsMin - 10 * h.ClassWidth), RoundInt(10 * b.ObsMax + h.ClassWidth));
    // Half a class width per step, in tenths: a width of 0.4 gives 2. The lower bound of 1 keeps
    // the arrows working when the classes are very narrow.
    bar->setSingleStep(std::max(1, RoundInt(5 * h.ClassWidth)));
    bar->setValue(RoundInt(10 * ClampedLn(m_engine.Statistics().Cut.Get(m_state.ViewSlot))));
    m_syncing = false;
}

// Turns the position back into ln, 23 becoming 2.3, and sets it as the slot's cut. Listeners are
// told before the redraw.
void TPlotForm::CutBarMoved(int position)
{
    const double lnCut = position / 10.0;
    const double largest = m_engine.Bootstrap().ObsMax + m_engine.Histogram().ClassWidth;
    // Positions at or below the ln of the default cut, or more than a class width above the
    // largest observation, are ignored and the old cut stays. Written as a negation, the test also
    // refuses a limit that is not a number.
    if (!(lnCut > ClampedLn(kDefaultCut) && lnCut <= largest))
        return;
    SetDeltaCut(m_engine, m_state.ViewSlot, lnCut);
    EstimatorsChanged();
    Redraw();
}

// Tells whoever registered that a new cut has changed the estimators; with no callback set it does
// nothing.
void TPlotForm::EstimatorsChanged()
{
    if (m_estimatorsChanged)
        m_estimatorsChanged();
}

// Handles the boxes that act as commands, told apart by caption. Each opens a prompt filled with
// the present value, except that the confidence box does so for kind 1 only and otherwise switches
// the intervals on or off.
void TPlotForm::HistogramPrompt(const QString& caption, bool checked)
{
    if (!checked)
        return;
    HistogramClasses& h = m_engine.Histogram();
    if (caption == kSetInterval) {
        ShowPrompt(QStringLiteral("Give X-interval of frequencies:"),
                   QStringLiteral("any value > or = 1"), 2, InputKind::ClassWidth, h.ClassWidth);
    } else if (caption == kSetClasses) {
        ShowPrompt(QStringLiteral("Give # frequency classes :"), QString(), 0, InputKind::Classes,
                   h.NClasses);
    } else if (caption == kChangeConfidence) {
        if (m_kind == 1) {
            ShowPrompt(QStringLiteral("Give % level of confidence :"), QString(), 0,
                       InputKind::Confidence, m_engine.Settings().Confidence);
        } else {
            HistogramOptions& o = m_state.Histogram;
            // Relative scale and percent labels are dropped whether the intervals go on or off.
            o.Relative = o.PercentLabels = false;
            o.Intervals = !o.Intervals;
            // Unticked so that the next click ticks it again and repeats the switch. The handler
            // does run for this change, but returns at once because the box is off.
            Check(kChangeConfidence, true)->setChecked(false);
            SyncChecks();
            Redraw();
        }
    } else if (caption == kSetLnCut) {
        ShowPrompt(QStringLiteral("Give X-value for cut level (=ln(X) :"), QString(), 2,
                   InputKind::LnCut, ClampedLn(m_engine.Statistics().Cut.Get(m_state.ViewSlot)));
    }
}

// Opens the one shared input panel; a new prompt takes over from one still open. The kind stored
// here tells ApplyInput what the typed text means.
void TPlotForm::ShowPrompt(const QString& first, const QString& second, int decimals,
                           InputKind kind, double defaultValue)
{
    m_input = kind;
    m_prompt1->setText(first);
    m_prompt2->setText(second);
    m_inputEdit->setText(kind == InputKind::CommonCut ? QString()
                                                      : FormatNumber(0, decimals, defaultValue));
    // The first line's width, the edit and the button; more when the
    // second line is the longer one.
    const int textWidth = std::max(m_prompt1->fontMetrics().horizontalAdvance(first),
                                   m_prompt2->fontMetrics().horizontalAdvance(second));
    // The two constants allow for the button and the margins: with a text 300 wide and the edit's
    // 80 the panel gets 500, or the layout's minimum if that is more.
    m_inputPanel->setFixedWidth(std::max(textWidth + m_inputEdit->width() + 80 + 40,
                                         m_inputPanel->layout()->minimumSize().width()));
    m_inputPanel->show();
    // The default is selected so that typing replaces it.
    m_inputEdit->selectAll();
    m_inputEdit->setFocus();
}

// Applies the typed text according to the open prompt's kind. A refused entry beeps and leaves
// text, prompt and picture as they were; an accepted one also leaves the prompt open, so another
// value can be tried.
void TPlotForm::ApplyInput()
{
    const InputKind kind = m_input;
    // Starts as false so that a guarded call that ends before assigning it counts as a refusal.
    bool accepted = false;
    Guarded([&] { accepted = ApplyPlotInput(m_engine, m_state, kind, m_inputEdit->text()); });
    if (!accepted) {
        Beep();
        return;
    }
    if (kind == InputKind::LnCut)
        SetCutBar();  // the bar follows the entry without acting on its tenth
    // The class bar follows the entry silently; its handler would redraw here and the picture
    // would be drawn twice.
    if (kind == InputKind::Classes) {
        m_syncing = true;
        Bar(QStringLiteral("Scroll X-class"))->setValue(m_engine.Histogram().NClasses);
        m_syncing = false;
    }
    // Only the two cut entries report changed estimators; the other kinds just need the redraw.
    if (kind == InputKind::LnCut || kind == InputKind::CommonCut)
        EstimatorsChanged();
    Redraw();
}

// Closes the prompt and unticks the six command boxes. They act on being ticked, so one left
// ticked would need an extra click before it opened its prompt again.
void TPlotForm::HidePrompt()
{
    m_inputPanel->hide();
    m_input = InputKind::None;
    m_syncing = true;
    for (const QString& caption : {kSetCommonCut, kRescaleY})
        Check(caption)->setChecked(false);
    for (const QString& caption : {kSetInterval, kSetClasses, kChangeConfidence, kSetLnCut})
        Check(caption, true)->setChecked(false);
    m_syncing = false;
}

// The form is only hidden and its state kept, so a later ShowPlot can bring the same plot back.
void TPlotForm::HidePlot()
{
    HidePrompt();
    hide();
}

// Handles the keys that reach the form itself; letters typed in the prompt go to the edit instead.
void TPlotForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        HidePlot();
        return;
    }
    // The info texts promise [C] and [T]: the plain keys act as those two
    // check boxes' mnemonics.
    const QString caption = event->key() == Qt::Key_C   ? kChangeConfidence
                            : event->key() == Qt::Key_T ? kSetLnCut
                                                        : QString();
    // A plain key works only where a click would: the box must be enabled and the histogram
    // options in view. With Alt or another modifier the key is left to Qt.
    if (!caption.isEmpty() && event->modifiers() == Qt::NoModifier && Check(caption, true)->isEnabled()
        && m_histogramOptions->isVisible()) {
        // Ticking the box runs its handler and so opens the prompt; if it is already ticked,
        // nothing changes and no signal comes.
        Check(caption, true)->setChecked(true);
        return;
    }
    QWidget::keyPressEvent(event);
}

// Takes Enter and Down in the prompt as applying the entry, and Esc as closing the whole plot, not
// just the prompt. Returning true keeps these keys from the edit; all others pass through.
bool TPlotForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_inputEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down) {
            ApplyInput();
            return true;
        }
        if (key == Qt::Key_Escape) {
            HidePlot();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Copies the picture as last drawn, so its size is that of the panel.
void TPlotForm::CopyPicture()
{
    QApplication::clipboard()->setImage(m_picture);
}

void TPlotForm::SavePicture()
{
    FilePrompt prompt;
    prompt.title = QStringLiteral("Save Plot As");
    prompt.filter = PictureFileFilter();
    prompt.defaultExt = QStringLiteral("bmp");
    // No path or an empty one means the prompt was given up, and nothing is written.
    const std::optional<QString> path = MessageService::instance().saveFile(prompt);
    if (!path || path->isEmpty())
        return;
    // A name with neither extension takes the bitmap's, the filter the
    // prompt starts with.
    WritePictureFile(m_picture, WithFilterSuffix(*path, prompt.filter, prompt.defaultExt));
}

// The messages take the place of the plot's info text until the next Redraw puts it back. If
// PrintPicture answers false, the label is left empty.
void TPlotForm::PrintPlot()
{
    m_info->setText(QStringLiteral("Printing..."));
    const bool printed = PrintPicture(m_picture);
    m_info->setText(printed ? QStringLiteral("Printing complete") : QString());
}

// The font lies in m_state beside the group and histogram options, not inside them, so resetting
// either set does not lose it. Leaving the dialog without accepting keeps the old font.
void TPlotForm::ChooseFont()
{
    QFontDialog dialog(m_state.PlotFont, this);
    if (ExecModal(dialog) != QDialog::Accepted)
        return;
    m_state.PlotFont = dialog.selectedFont();
    Redraw();
}

// The background is an engine setting, so it holds for both sorts of plot and outlasts the option
// resets.
void TPlotForm::FlipBackground()
{
    m_engine.Settings().WhiteBackground = !m_engine.Settings().WhiteBackground;
    Redraw();
}

}  // namespace pavrel
