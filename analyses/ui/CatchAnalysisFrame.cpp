/*
 * Builds the page's controls from one setup snapshot and later turns them back into a plain state
 * value. The constructor takes labels, enabled flags and current values from AnalysisPageSetup,
 * and adds captions read from the data table. Edits then stay in the widgets, apart from the sort
 * list, which is enabled or greyed by SortChoiceChanged. Apply gathers the widgets through State
 * and hands the result to ApplyAnalysisPage. The analysis is held by reference, so it has to
 * outlive the page.
 */
#include "analyses/ui/CatchAnalysisFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "analyses/Analysis.h"
#include "core/store/StdSchema.h"
#include "analyses/ui/AnalysisPageControls.h"
#include "core/ui/PropertyDialog.h"
#include "core/ui/WidgetHelpers.h"

namespace {

// Goes from the code to this table's field number and from there to the column. A missing table or
// column gives an empty string, which the constructor joins into its labels and tooltips as it is.
QString DataColumnCaption(const MxCatchAnalysis& analysis, int code)
{
    IMxDBTable* table = analysis.GetDataTable();
    IMxDBColumn* column = table ? table->GetColumnByFieldNo(table->PredefinedFieldNo(code)) : nullptr;
    return column ? column->GetCaption() : QString();
}

}  // namespace

// Radio buttons exclude each other among siblings of one parent, so every choice below gets a
// group box of its own as parent. Moving a radio to another parent changes which buttons it
// unchecks.
TfrmCatchAnalysis::TfrmCatchAnalysis(QWidget* parent, MxCatchAnalysis& analysis)
    : QWidget(parent), m_analysis(analysis)
{
    setObjectName(QStringLiteral("frmCatchAnalysis"));
    SetFrameHelpContext(this, kHelpContext);
    const MxAnalysisPageSetup setup = AnalysisPageSetup(analysis);
    // A reference into setup, not a copy, so setup has to stay alive for as long as s is read.
    const MxAnalysisPageState& s = setup.State;
    auto* layout = new QGridLayout(this);

    // --- standardisation ----------------------------------------------------
    m_standardization = NamedControl<QGroupBox>(
        this, QStringLiteral("&Standardize catch by:"), "gbStandardization",
        QStringLiteral("Check on which fields you want to standardize catch with. Standard values are set in "
                       "data table properties/ Effort mode."));
    auto* std = new QVBoxLayout(m_standardization);
    m_relativeEffort = NamedControl<QCheckBox>(m_standardization, setup.EffortLabel[0], "chkRelativeEffort",
                                               QStringLiteral("1. Sample raising by ..."));
    m_duration = NamedControl<QCheckBox>(m_standardization, setup.EffortLabel[1], "chkDuration",
                                         QStringLiteral("2. Sample raising by ..."));
    m_catchFraction = NamedControl<QCheckBox>(m_standardization, setup.EffortLabel[2], "chkCatchFraction",
                                              QStringLiteral("Record raising (standardization) by ..."));
    // Both arrays follow the order of setup.EffortLabel and setup.EffortEnabled: 0 relative
    // effort, 1 duration, 2 catch fraction. A box placed differently in one of them would get
    // another box's flag or tick.
    QCheckBox* efforts[3] = {m_relativeEffort, m_duration, m_catchFraction};
    const bool checked[3] = {s.RelativeEffort, s.Duration, s.CatchFraction};
    for (int i = 0; i < 3; ++i) {
        // Enabling and ticking are independent: a greyed box can still carry a tick, and State
        // reports it.
        efforts[i]->setEnabled(setup.EffortEnabled[i]);
        efforts[i]->setChecked(checked[i]);
        std->addWidget(efforts[i]);
    }
    layout->addWidget(m_standardization, 0, 0);

    // --- primary sample unit ------------------------------------------------
    const QString mesh = DataColumnCaption(analysis, dfMesh);
    const QString gear = DataColumnCaption(analysis, dfGear);
    AMxProjectProperties* properties = analysis.GetProjectProperties();
    QString survey = properties ? properties->GetSurvey() : QString();
    // Covers both missing project properties and an empty survey name, so the second radio does
    // not end up without a caption.
    if (survey.isEmpty())
        survey = QStringLiteral("Fleet");
    TDataSourceTable* source = analysis.GetDataSource();
    const QString unit = source ? source->GetAbsEffortUnit() : QString();
    m_sampleUnit = NamedControl<QGroupBox>(
        this, QStringLiteral("&Primary sample unit:"), "gbSampleUnit",
        QStringLiteral("The primary samples can be counted by both the individual ") + mesh +
            QStringLiteral(" or at the ") + survey + QStringLiteral(" level if several ") + mesh +
            QStringLiteral(" is used (= same ") + gear + QStringLiteral(" code but different ") + mesh +
            QStringLiteral(" codes)"));
    auto* unitLayout = new QVBoxLayout(m_sampleUnit);
    // The ampersand makes the caption's first letter the shortcut: a caption "Gear" would answer
    // to Alt+G.
    m_gearType = NamedControl<QRadioButton>(m_sampleUnit, QStringLiteral("&") + mesh, "rbGearType",
                                            QStringLiteral("PSUs are counted by ") + mesh);
    m_fleet = NamedControl<QRadioButton>(m_sampleUnit, survey, "rbFleet",
                                         QStringLiteral("PSUs are counted by pooled ") + mesh +
                                             QStringLiteral(" within a ") + unit);
    (s.Fleet ? m_fleet : m_gearType)->setChecked(true);
    unitLayout->addWidget(m_gearType);
    unitLayout->addWidget(m_fleet);
    layout->addWidget(m_sampleUnit, 1, 0);

    // --- absolute effort ------------------------------------------------------
    m_absEff = NamedControl<QGroupBox>(
        this, QStringLiteral("&Absolute effort:"), "gbAbsEff",
        QStringLiteral("If absolute effort is not counted automatically, but the values are given in a data "
                       "field, then treat unknown values as .."));
    auto* absLayout = new QVBoxLayout(m_absEff);
    auto* treat = new QLabel(QStringLiteral("&Treat unknown values as:"), m_absEff);
    treat->setObjectName(QStringLiteral("Label1"));
    m_unknown = NamedControl<QRadioButton>(m_absEff, QStringLiteral("&Unknown (=0)"), "rbUnknown");
    m_one = NamedControl<QRadioButton>(m_absEff, QStringLiteral("O&ne (=1)"), "rbOne",
                                       QStringLiteral("This is done in Morvex 1"));
    // A label takes no focus itself, so its Alt+T shortcut moves to the first radio through the
    // buddy link.
    treat->setBuddy(m_unknown);
    (s.One ? m_one : m_unknown)->setChecked(true);
    absLayout->addWidget(treat);
    absLayout->addWidget(m_unknown);
    absLayout->addWidget(m_one);
    m_absEff->setEnabled(setup.AbsoluteEffortEnabled);
    layout->addWidget(m_absEff, 2, 0);

    // --- sort ---------------------------------------------------------------------
    m_sortBox = NamedControl<QGroupBox>(
        this, QStringLiteral("So&rt table by:"), "gbSortYAxis",
        QStringLiteral("Define the horizontal sorting of the table by either the row fields or any column "
                       "varibale "));
    auto* sortLayout = new QVBoxLayout(m_sortBox);
    m_sortNone = NamedControl<QRadioButton>(m_sortBox, QStringLiteral("&None"), "rbSortNone",
                                            QStringLiteral("Click to not sort the table"));
    m_sortGroup = NamedControl<QRadioButton>(m_sortBox, QStringLiteral("&Row field (Y-axis)"), "rbSortGroup",
                                             QStringLiteral("Click to sort table by a row variable"));
    m_sortVariable = NamedControl<QRadioButton>(m_sortBox, QStringLiteral("&Column (X-axis) variable:"),
                                                "rbSortVariable",
                                                QStringLiteral("Click to sort table by a column variable"));
    m_sortList = new QComboBox(m_sortBox);
    m_sortList->setObjectName(QStringLiteral("cbSortVariable"));
    m_sortList->setMaxVisibleItems(16);
    m_sortList->setToolTip(QStringLiteral("Choose variable by which the table should be sorted"));
    // The id is stored as item data because State needs the variable's id, not its position in the
    // list.
    for (const MxSortEntry& entry : setup.SortEntries)
        m_sortList->addItem(entry.Caption, entry.Id);
    // An index of -1 leaves the list without a selection, and State then returns -1 as the entry
    // id.
    m_sortList->setCurrentIndex(setup.SortEntryIndex);
    m_sortVariable->setEnabled(setup.SortVariableEnabled);
    sortLayout->addWidget(m_sortNone);
    sortLayout->addWidget(m_sortGroup);
    sortLayout->addWidget(m_sortVariable);
    sortLayout->addWidget(m_sortList);
    // Sits inside the sort box but is a parent in its own right, so picking a direction leaves the
    // None, Row field and Column choice alone.
    m_sortOrder = NamedControl<QGroupBox>(m_sortBox, QStringLiteral("O&rder:"), "rgSortOrder",
                                          QStringLiteral("Choose sorting direction"));
    auto* orderLayout = new QHBoxLayout(m_sortOrder);
    m_ascending = NamedControl<QRadioButton>(m_sortOrder, QStringLiteral("&Ascending "), "rbAscending");
    m_descending = NamedControl<QRadioButton>(m_sortOrder, QStringLiteral("Desce&nding"), "rbDescending");
    orderLayout->addWidget(m_ascending);
    orderLayout->addWidget(m_descending);
    (s.Ascending ? m_ascending : m_descending)->setChecked(true);
    sortLayout->addWidget(m_sortOrder);
    // Indexed by s.Sort, so the array has to keep the numeric order of the sort values, and s.Sort
    // has to lie in 0 to 2.
    QRadioButton* sortRadios[3] = {m_sortNone, m_sortGroup, m_sortVariable};
    sortRadios[s.Sort]->setChecked(true);
    // One change of choice toggles two radios, so the handler runs twice. That is harmless, since
    // it only reads the current state of one radio.
    for (QRadioButton* radio : sortRadios)
        connect(radio, &QRadioButton::toggled, this, [this] { SortChoiceChanged(); });
    // The initial choice was made before the connections existed and raised no call, so the list's
    // enabled state is set here once by hand.
    SortChoiceChanged();
    // Spans rows 0 and 1 of the right column, beside the standardisation and sample unit boxes;
    // the remaining controls go into row 2.
    layout->addWidget(m_sortBox, 0, 1, 2, 1);
    // The order the page shows is the analysis' at once.
    m_analysis.SetSortAsc(m_ascending->isChecked());

    // --- the rest -----------------------------------------------------------------
    auto* rest = new QVBoxLayout;
    m_makeDefaultCharts = NamedControl<QCheckBox>(
        this, QStringLiteral("&Make default charts."), "chkMakeDefaultCharts",
        QStringLiteral("Check this to make predefined default charts on table results. If not checked only the "
                       "table plus 'add hoc' charts defined on the variable will be created"));
    // Hiding the box does not clear it: its tick is still set below and still read by State.
    m_makeDefaultCharts->setVisible(setup.MakeDefaultChartsVisible);
    m_makeDefaultCharts->setChecked(s.MakeDefaultCharts);
    rest->addWidget(m_makeDefaultCharts);
    const QString maturityHint = QStringLiteral("Mature individuals calculated from this stage.");
    m_maturityLabel = new QLabel(QStringLiteral("Lowest maturity stage:"), this);
    m_maturityLabel->setObjectName(QStringLiteral("lblMaturityStage"));
    m_maturityLabel->setToolTip(maturityHint);
    m_maturity = NewSpinBox(this);
    m_maturity->setObjectName(QStringLiteral("seMaturityStage"));
    // The range comes before the value because setValue clamps to the range in force. With Qt's
    // default maximum of 99, a stage of 100 would become 99; with this range, a stored 120 shows
    // as 100 and is returned as 100.
    m_maturity->setRange(0, 100);
    m_maturity->setValue(s.MaturityStage);
    m_maturity->setToolTip(maturityHint);
    m_maturityLabel->setEnabled(setup.MaturityEnabled);
    m_maturity->setEnabled(setup.MaturityEnabled);
    auto* maturityRow = new QHBoxLayout;
    maturityRow->addWidget(m_maturityLabel);
    maturityRow->addWidget(m_maturity);
    maturityRow->addStretch();
    rest->addLayout(maturityRow);
    m_buildRangeInfo = NamedControl<QCheckBox>(
        this, QStringLiteral("Build summary ranges of data"), "chkBuildRangeInfo",
        QStringLiteral("List min and max value found on each data field in the analysis summary panel. NB: "
                       "Check off to increase the efficiency by ca 25%"));
    m_buildRangeInfo->setChecked(s.BuildRangeInfo);
    rest->addWidget(m_buildRangeInfo);
    rest->addStretch();
    layout->addLayout(rest, 2, 1);
    // Row 3 holds nothing and takes the spare height, so the boxes above keep their size when the
    // page grows.
    layout->setRowStretch(3, 1);
}

// Reads the radio instead of the signal's argument, which lets all three radios and the
// constructor share it. Disabling the list keeps its selection, so the chosen variable is back
// when the user returns to the column choice.
void TfrmCatchAnalysis::SortChoiceChanged()
{
    m_sortList->setEnabled(m_sortVariable->isChecked());
}

// Reads the widgets without changing the page or the analysis, and takes disabled and hidden
// controls at their current value. A field added to the page state has to be filled here as well
// as shown in the constructor, or Apply passes on its default.
MxAnalysisPageState TfrmCatchAnalysis::State() const
{
    MxAnalysisPageState s;
    s.MakeDefaultCharts = m_makeDefaultCharts->isChecked();
    s.RelativeEffort = m_relativeEffort->isChecked();
    s.Duration = m_duration->isChecked();
    s.CatchFraction = m_catchFraction->isChecked();
    s.Fleet = m_fleet->isChecked();
    // The column variable is the fallback, reached when neither of the first two radios is
    // checked.
    s.Sort = m_sortNone->isChecked()    ? MxAnalysisPageState::SortNone
             : m_sortGroup->isChecked() ? MxAnalysisPageState::SortGroup
                                        : MxAnalysisPageState::SortVariable;
    const int entry = m_sortList->currentIndex();
    // An empty list or one without a selection has index -1; the id is then -1 too, and no item
    // data is read.
    s.SortEntryId = entry >= 0 ? m_sortList->itemData(entry).toInt() : -1;
    s.Ascending = m_ascending->isChecked();
    s.One = m_one->isChecked();
    s.MaturityStage = m_maturity->value();
    s.BuildRangeInfo = m_buildRangeInfo->isChecked();
    return s;
}

// Writes the whole page in one call, not just the controls that were changed.
void TfrmCatchAnalysis::Apply()
{
    ApplyAnalysisPage(State(), m_analysis);
}
