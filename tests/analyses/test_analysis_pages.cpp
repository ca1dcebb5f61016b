// The "Analysis", "Group and interval" and "Definition and layout" pages
// and their dialogs, offscreen over the survey of AnalysisFixture.h (rows
// Species, columns Mesh).  The rules behind them are driven without
// widgets; the pages are built, driven and rendered.

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "analyses/AnalysisPageRules.h"
#include "analyses/AxisPageRules.h"
#include "analyses/VariablePageRules.h"
#include "analyses/ui/AnalysisPages.h"
#include "analyses/ui/AxisFrame.h"
#include "analyses/ui/CatchAnalysisFrame.h"
#include "analyses/ui/VariableFrame.h"
#include "core/base/Error.h"
#include "core/nodes/ActionManager.h"
#include "core/nodes/CommandIds.h"
#include "core/nodes/NodeWidgets.h"
#include "core/ui/PropertyDialog.h"
#include "project/ui/MorvexShell.h"
#include <QTabWidget>
#include "tests/analyses/AnalysisFixture.h"
#include "tests/core/NodeTestSupport.h"
#include "tests/support/ScriptedMessageService.h"
#include "tests/support/PageControls.h"
#include "tests/support/TestPictures.h"

namespace {

// Calls the page rules with plain input structs, and drives the real pages by finding their
// controls by object name, changing them and calling Apply. A page copies the node's state into
// its controls while it is built, so nodes and project properties are prepared first, and the node
// takes the edits at Apply. Dialogs, messages and file prompts are answered by scripts queued in
// Messages() before the action that opens them. PageFixture supplies the shared layout, and
// choices in a combo box are followed by a hand-sent activated signal, which Qt sends by itself
// only for a user's choice.
QStringList Captions(const QList<MxPageChoice>& choices)
{
    QStringList captions;
    for (const MxPageChoice& c : choices)
        captions << c.Caption;
    return captions;
}

// The page is not shown on a screen, so it gets its size here. expandedTo takes the larger value
// per dimension: a hint of 500 by 200 becomes 500 by 300, because the floor is 460 by 300.
void Render(QWidget& widget, const char* file)
{
    widget.resize(widget.minimumSizeHint().expandedTo(widget.minimumSize()).expandedTo(QSize(460, 300)));
    KeepPicture(widget.grab(), QLatin1String(file));
}

// A preset kind: the page offers its default-charts flag.
class TPresetAnalysis : public MxCatchAnalysis
{
public:
    using MxCatchAnalysis::MxCatchAnalysis;
    // This answer is what makes the page show the default-charts box and store it on Apply; the
    // plain analysis hides the box and keeps its flag.
    bool IsMacroAnalysis() const override { return true; }
};

// Counts the recalculations a page asks for.
class TCountingAnalysis : public MxCatchAnalysis
{
public:
    using MxCatchAnalysis::MxCatchAnalysis;
    // Counts first and then forwards to the base, so the analysis still goes through its normal
    // recalculation while the test watches.
    void ClearAndRecalculate() override
    {
        ++Recalculations;
        MxCatchAnalysis::ClearAndRecalculate();
    }
    // Runs on over the life of the analysis and is not reset between calls, so tests compare it
    // with a running total.
    int Recalculations = 0;
};

// Rows by Species, columns by Mesh and two sums on the columns; the pages axis is left without
// variables, which the test that adds one there relies on.
struct PageFixture : SurveyFixture
{
    PageFixture()
    {
        NewAnalysis();
        analysis->Axis(0)->SetGroupField(Field("Species"));
        analysis->Axis(1)->SetGroupField(Field("Mesh"));
        number = analysis->Axis(1)->AddVariable(Key(vkIndividuals, msSum), QString(), false);
        weight = analysis->Axis(1)->AddVariable(Key(vkWeight, msSum), QString(), false);
    }
    // Added before weight, so it is entry 0 in the list of sort variables and weight is entry 1.
    MxReportVariable* number = nullptr;
    // A plain pointer: once a test has freed the variable it must not be used again.
    MxReportVariable* weight = nullptr;
};

// --- the analysis page ---------------------------------------------------------------

TEST(AnalysisPageTest, CaptionsAndHintsAreTheSystemsOwn)
{
    PageFixture f;
    // Without a survey text the sample unit is the "Fleet".
    f.Project()->GetProperties()->SetSurvey(QString());
    f.analysis->GetDataSource()->SetAbsEffortUnit(QStringLiteral("haul"));
    // Built after the survey text and the effort unit are set, because the expected captions and
    // hints contain words taken from them, such as "Fleet" and "haul".
    TfrmCatchAnalysis page(nullptr, *f.analysis);
    struct Case { const char* name; const char* caption; const char* hint; };
    const Case cases[] = {
        {"gbStandardization", "&Standardize catch by:",
         "Check on which fields you want to standardize catch with. Standard values are set in data table "
         "properties/ Effort mode."},
        {"gbSampleUnit", "&Primary sample unit:",
         "The primary samples can be counted by both the individual Mesh or at the Fleet level if several Mesh "
         "is used (= same Gear code but different Mesh codes)"},
        {"rbGearType", "&Mesh", "PSUs are counted by Mesh"},
        {"rbFleet", "Fleet", "PSUs are counted by pooled Mesh within a haul"},
        {"gbAbsEff", "&Absolute effort:",
         "If absolute effort is not counted automatically, but the values are given in a data field, then "
         "treat unknown values as .."},
        {"rbUnknown", "&Unknown (=0)", ""},
        {"rbOne", "O&ne (=1)", "This is done in Morvex 1"},
        {"gbSortYAxis", "So&rt table by:",
         "Define the horizontal sorting of the table by either the row fields or any column varibale "},
        {"rbSortNone", "&None", "Click to not sort the table"},
        {"rbSortGroup", "&Row field (Y-axis)", "Click to sort table by a row variable"},
        {"rbSortVariable", "&Column (X-axis) variable:", "Click to sort table by a column variable"},
        {"rgSortOrder", "O&rder:", "Choose sorting direction"},
        {"rbAscending", "&Ascending ", ""},
        {"rbDescending", "Desce&nding", ""},
        {"chkMakeDefaultCharts", "&Make default charts.",
         "Check this to make predefined default charts on table results. If not checked only the table plus "
         "'add hoc' charts defined on the variable will be created"},
        {"lblMaturityStage", "Lowest maturity stage:", "Mature individuals calculated from this stage."},
        {"chkBuildRangeInfo", "Build summary ranges of data",
         "List min and max value found on each data field in the analysis summary panel. NB: Check off to "
         "increase the efficiency by ca 25%"},
    };
    for (const Case& c : cases) {
        // Looked up as a plain QWidget since the table mixes widget types. A null result skips to
        // the next case, so the remaining names are still checked.
        QWidget* control = Control<QWidget>(page, c.name);
        if (!control)
            continue;
        QString caption;
        // Qt keeps the visible text under a different property in each widget type: text for
        // buttons and labels, title for group boxes. A control of another type leaves the caption
        // empty and fails the comparison, as no case expects an empty caption.
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            caption = button->text();
        else if (auto* box = qobject_cast<QGroupBox*>(control))
            caption = box->title();
        else if (auto* label = qobject_cast<QLabel*>(control))
            caption = label->text();
        // The comparison is exact, so the ampersands that mark the keyboard shortcut and the
        // trailing space in "&Ascending " belong to the expected text.
        EXPECT_EQ(caption.toStdString(), c.caption) << c.name;
        EXPECT_EQ(control->toolTip().toStdString(), c.hint) << c.name;
    }
    // The combo box has no caption of its own, so it is checked outside the table.
    EXPECT_EQ(Control<QComboBox>(page, "cbSortVariable")->toolTip(),
              "Choose variable by which the table should be sorted");
    EXPECT_EQ(Control<QComboBox>(page, "cbSortVariable")->maxVisibleItems(), 16);
    EXPECT_EQ(FrameHelpContext(&page), 8005);
    Render(page, "analysis_page.png");
}

TEST(AnalysisPageTest, DisabledEffortAndGroupsKeepOrDropWhatTheyCannotEdit)
{
    PageFixture f;
    TDataSourceTable* source = f.analysis->GetDataSource();
    // Duration cannot standardise: standard value 1 with the expression "1".
    source->SetEffortExpression(2, QStringLiteral("1"));
    source->SetEffortStdValue(2, 1);
    // Catch fraction can: its standard value is not 1.
    source->SetEffortStdValue(3, 2);
    // Absolute effort counted as 1: the whole group is off, uao stays.
    source->SetEffortExpression(0, QStringLiteral("1"));
    // Three standardizations are switched on, one of which the page cannot offer in this setup.
    // This lets the result show both a dropped bit and kept ones.
    f.analysis->SetStd(MxCatchAnalysis::StdRelativeEffort | MxCatchAnalysis::StdDuration |
                       MxCatchAnalysis::StdCatchFraction);
    f.analysis->SetUao(true);
    f.Project()->GetProperties()->SetHasGonadalStage(false);
    TfrmCatchAnalysis page(nullptr, *f.analysis);
    auto* duration = Control<QCheckBox>(page, "chkDuration");
    EXPECT_FALSE(duration->isEnabled());
    EXPECT_FALSE(duration->isChecked());
    EXPECT_FALSE(Control<QGroupBox>(page, "gbAbsEff")->isEnabled());
    // The group is disabled but still shows the stored choice, so Apply has the right value to
    // keep.
    EXPECT_TRUE(Control<QRadioButton>(page, "rbOne")->isChecked());
    EXPECT_FALSE(Control<QSpinBox>(page, "seMaturityStage")->isEnabled());
    EXPECT_FALSE(Control<QLabel>(page, "lblMaturityStage")->isEnabled());
    // The general kind hides the default-charts flag and keeps it.
    EXPECT_TRUE(Control<QCheckBox>(page, "chkMakeDefaultCharts")->isHidden());
    // The hidden box is unchecked on purpose: Apply must ignore it, and the analysis keeps its
    // flag as true.
    Control<QCheckBox>(page, "chkMakeDefaultCharts")->setChecked(false);
    page.Apply();
    // Duration loses its bit because its box is disabled and unchecked. The bits of relative
    // effort and catch fraction remain and together make 10, binary 1010.
    EXPECT_EQ(f.analysis->GetStd(), 10);
    EXPECT_TRUE(f.analysis->GetUao());
    EXPECT_TRUE(f.analysis->GetMakeDefaultCharts());
}

TEST(AnalysisPageTest, PresetKindsShowAndApplyTheDefaultChartsFlag)
{
    PageFixture f;
    // The opposite of the previous test: with gonadal stages in the project, the maturity stage
    // edit must be enabled.
    f.Project()->GetProperties()->SetHasGonadalStage(true);
    auto* preset = CreateNode<TPresetAnalysis>({.Owner = f.owner.get()}, f.owner.get());
    TfrmCatchAnalysis page(nullptr, *preset);
    auto* mdc = Control<QCheckBox>(page, "chkMakeDefaultCharts");
    // isHidden is asked instead of isVisible because the page itself is not shown, and a child of
    // an unshown window counts as not visible even when nothing hides it.
    EXPECT_FALSE(mdc->isHidden());
    EXPECT_TRUE(mdc->isChecked());
    EXPECT_TRUE(Control<QSpinBox>(page, "seMaturityStage")->isEnabled());
    mdc->setChecked(false);
    page.Apply();
    EXPECT_FALSE(preset->GetMakeDefaultCharts());
    preset->Free();
}

TEST(AnalysisPageTest, SortChoices)
{
    // A columns axis without variables: "Column variable" is off and a
    // saved sort by one shows "None"; applying stores no sort.
    {
        SurveyFixture f;
        f.NewAnalysis();
        // No variable has this id, as the columns axis is empty. The page therefore opens on
        // "None", and Apply replaces the 7 with -1.
        f.analysis->SetSortPar(7);
        TfrmCatchAnalysis page(nullptr, *f.analysis);
        EXPECT_FALSE(Control<QRadioButton>(page, "rbSortVariable")->isEnabled());
        EXPECT_TRUE(Control<QRadioButton>(page, "rbSortNone")->isChecked());
        EXPECT_FALSE(Control<QComboBox>(page, "cbSortVariable")->isEnabled());
        page.Apply();
        EXPECT_EQ(f.analysis->GetSortLoc(), MxRowSort::None);
        EXPECT_EQ(f.analysis->GetSortPar(), -1);
    }
    PageFixture f;
    // Sorting by a variable that is no longer there selects the first.
    f.analysis->SetSortPar(f.weight->GetId());
    MxAnalysisPageSetup setup = AnalysisPageSetup(*f.analysis);
    // An index into the list of column variables, not an id: number is entry 0 and weight entry 1.
    EXPECT_EQ(setup.SortEntryIndex, 1);
    EXPECT_EQ(setup.State.Sort, MxAnalysisPageState::SortVariable);
    // Removing the sort variable ends the sort: the page opens on "None"
    // and OK keeps it so.
    f.analysis->Axis(1)->Remove(f.weight);
    f.weight->Free();
    {
        TfrmCatchAnalysis page(nullptr, *f.analysis);
        EXPECT_TRUE(Control<QRadioButton>(page, "rbSortNone")->isChecked());
        // The list falls back to its first remaining entry even though the sort is "None", so a
        // later click on the column choice already has a variable to use.
        EXPECT_EQ(Control<QComboBox>(page, "cbSortVariable")->currentText(), f.number->GetCaption());
        page.Apply();
    }
    EXPECT_EQ(f.analysis->GetSortLoc(), MxRowSort::None);
    EXPECT_EQ(f.analysis->GetSortPar(), -1);
    // "Column variable" with no entry chosen leaves SortPar -1 with SortLoc 2.
    MxAnalysisPageState state = AnalysisPageSetup(*f.analysis).State;
    state.Sort = MxAnalysisPageState::SortVariable;
    // Place and id of the sort are two separate values. With no entry the id stays -1, yet the
    // place still changes to the column variable.
    state.SortEntryId = -1;
    ApplyAnalysisPage(state, *f.analysis);
    EXPECT_EQ(f.analysis->GetSortLoc(), MxRowSort::ByColumnVariable);
    EXPECT_EQ(f.analysis->GetSortPar(), -1);
    // With an entry it sorts by it.
    state.SortEntryId = f.number->GetId();
    // Set together with the entry, so one call to ApplyAnalysisPage is seen to store the place,
    // the id and the direction.
    state.Ascending = false;
    ApplyAnalysisPage(state, *f.analysis);
    EXPECT_EQ(f.analysis->GetSortLoc(), MxRowSort::ByColumnVariable);
    EXPECT_EQ(f.analysis->GetSortPar(), f.number->GetId());
    EXPECT_FALSE(f.analysis->GetSortAsc());
}

TEST(AnalysisPageTest, TheAnalysisListsThePageOnlyWhenChartsAreAllowed)
{
    PageFixture f;
    // Registration must come before the checks of the page keys and before the first dialog is
    // built.
    InstallNodeWidgets();
    InstallAnalysisPages();
    QStringList captions;
    for (int i = 0; i < f.analysis->GetFrameCount(); ++i)
        captions << f.analysis->GetFrameCaption(i);
    EXPECT_EQ(captions, (QStringList{"General", "Query", "Analysis"}));
    // The last frame of the axis is asked for, so the check does not depend on how many general
    // frames come before it.
    EXPECT_EQ(f.analysis->Axis(0)->GetFrameCaption(f.analysis->Axis(0)->GetFrameCount() - 1),
              "Group and interval");
    EXPECT_EQ(f.number->GetFrameCount(), 1);
    EXPECT_EQ(f.number->GetFrameCaption(0), "Definition and layout");
    for (PageKey key : {PageKey::CatchAnalysis, PageKey::AnalysisAxis, PageKey::ReportVariable})
        EXPECT_TRUE(IsNodeFrameRegistered(key)) << PageKeyName(key).toStdString();
    // The property dialogs show the pages; the variable's is titled
    // "variable".
    InstallProjectPages();
    TKIVPropFrame dialog(f.analysis, nullptr, false);
    // The node lists this page last, after "General" and "Query", yet the dialog puts it on the
    // first tab.
    EXPECT_EQ(dialog.Pages()->tabText(0), "Analysis");
    // The tab text alone could belong to another page, so the class of the first frame is checked
    // as well.
    EXPECT_NE(dynamic_cast<TfrmCatchAnalysis*>(dialog.Frames().first()), nullptr);
    KeepPicture(dialog.grab(), QStringLiteral("analysis_dialog.png"));
    TKIVPropFrame variableDialog(f.number, nullptr, false);
    EXPECT_EQ(variableDialog.windowTitle(), "Properties for variable");
    EXPECT_NE(dynamic_cast<TfrmVariable*>(variableDialog.Frames().first()), nullptr);
    KeepPicture(variableDialog.grab(), QStringLiteral("variable_dialog.png"));
    TKIVPropFrame axisDialog(f.analysis->Axis(1), nullptr, false);
    EXPECT_EQ(axisDialog.Pages()->tabText(0), "Group and interval");
}

// --- the axis page --------------------------------------------------------------------

MxAxisFieldInfo FieldOf(int field, MxAxisFieldInfo::DateKind date = MxAxisFieldInfo::NoDate,
                        bool numeric = false, bool inMask = false, bool relation = false)
{
    // The default arguments describe a field that is not a date, not numeric, outside the sample
    // unit and without relation. A test therefore names just the properties that matter to it.
    MxAxisFieldInfo info;
    info.Field = field;
    info.Date = date;
    info.Numeric = numeric;
    info.InSampleUnitMask = inMask;
    info.HasRelation = relation;
    return info;
}

TEST(AxisPageTest, ControlStatesFollowTheFieldAndTheSwitches)
{
    MxAxisPageSwitches fixed;
    fixed.Interval = MxIntervalKind::Fixed;
    // Each switch is asked for, so wherever Checked comes back false the rule has turned it off.
    // The copies in Checked are what the page would then show.
    fixed.Condensed = fixed.ExcludeUnknown = fixed.ShowCode = fixed.LogBins = true;
    fixed.DateFormat = 0;
    // Condensed only for "NA", "Sample" and field 1 (the record number).
    for (int f : {-1, 0, 1, 2, 5}) {
        const MxAxisPageControls c = AxisPageControls(FieldOf(f, MxAxisFieldInfo::NoDate, true), fixed);
        // Traced through the list: field 1 is below 2, so condensed stays on and the interval
        // group goes off; field 2 is not, so condensed is cleared and the interval group stays
        // usable.
        EXPECT_EQ(c.CondensedEnabled, f < 2) << f;
        EXPECT_EQ(c.Checked.Condensed, f < 2) << f;
        EXPECT_EQ(c.IntervalGroupEnabled, f >= 2) << "condensed turns the interval group off";
    }
    // Exclude unknown for fields outside the sample unit, show code with a
    // relation; each unchecked when off.
    EXPECT_TRUE(AxisPageControls(FieldOf(4, {}, false, false, true), fixed).Checked.ExcludeUnknown);
    // Differs from the case above in the sample unit flag alone, so that flag is what clears the
    // check.
    EXPECT_FALSE(AxisPageControls(FieldOf(4, {}, false, true, true), fixed).Checked.ExcludeUnknown);
    // The sample itself has no unknown value to leave out here, although the mask flag is false
    // for it too.
    EXPECT_FALSE(AxisPageControls(FieldOf(0), fixed).ExcludeUnknownEnabled);
    EXPECT_TRUE(AxisPageControls(FieldOf(4, {}, false, false, true), fixed).Checked.ShowCode);
    EXPECT_FALSE(AxisPageControls(FieldOf(4), fixed).Checked.ShowCode);

    // A date field: date formats, no power of ten, no logarithm; a text
    // field without format cannot keep fixed intervals.
    fixed.Condensed = false;
    MxAxisPageControls date = AxisPageControls(FieldOf(2, MxAxisFieldInfo::DateField), fixed);
    EXPECT_EQ(date.DateLabelCaption, "Date format");
    EXPECT_TRUE(date.DateFormatEnabled);
    EXPECT_FALSE(date.TimeFormatShown);
    EXPECT_TRUE(date.FixedEditEnabled);
    EXPECT_FALSE(date.StepEnabled);
    EXPECT_FALSE(date.LogBinsEnabled);
    EXPECT_FALSE(date.Checked.LogBins);
    EXPECT_EQ(date.IntervalGroupCaption, "Group &Interval:");
    struct Caption { int grouping; const char* caption; };
    for (const Caption& c : {Caption{tiMonthAndYear, "Month &Interval:"}, Caption{tiWeekAndYear, "Week &Interval:"},
                             Caption{tiMonth, "Group &Interval:"}}) {
        // Of the three formats tried, the two that join the year to a month or week change the
        // title; a month without a year keeps the general one.
        fixed.DateFormat = c.grouping;
        EXPECT_EQ(AxisPageControls(FieldOf(2, MxAxisFieldInfo::DateField), fixed).IntervalGroupCaption,
                  c.caption);
    }
    MxAxisPageControls time = AxisPageControls(FieldOf(3, MxAxisFieldInfo::TimeField), fixed);
    EXPECT_EQ(time.DateLabelCaption, "Time format");
    EXPECT_FALSE(time.DateFormatEnabled);
    EXPECT_TRUE(time.TimeFormatShown);
    EXPECT_EQ(AxisPageControls(FieldOf(4), fixed).Checked.Interval, MxIntervalKind::None);
    EXPECT_FALSE(AxisPageControls(FieldOf(4), fixed).FixedEnabled);

    // Empty intervals switch logarithmic intervals off; user intervals open
    // the list.
    MxAxisPageSwitches numeric;
    numeric.Interval = MxIntervalKind::Fixed;
    numeric.LogBins = true;
    MxAxisPageControls log = AxisPageControls(FieldOf(11, {}, true), numeric);
    // The starting point for a numeric field: with fixed intervals and no empty ones, everything
    // about logarithms is available. The next steps change one switch at a time from here.
    EXPECT_TRUE(log.LogBinsEnabled && log.Checked.LogBins && log.LogTransformEnabled && log.StepEnabled);
    numeric.EmptyIntervals = true;
    log = AxisPageControls(FieldOf(11, {}, true), numeric);
    EXPECT_FALSE(log.LogBinsEnabled || log.Checked.LogBins || log.LogTransformEnabled);
    // EmptyIntervals is still set from the step before, so this also shows that user intervals
    // disable that box whatever its switch says.
    numeric.Interval = MxIntervalKind::User;
    MxAxisPageControls user = AxisPageControls(FieldOf(11, {}, true), numeric);
    EXPECT_TRUE(user.UserListEnabled);
    EXPECT_FALSE(user.FixedEditEnabled || user.EmptyIntervalsEnabled || user.ListByEnabled);
}

TEST(AxisPageTest, AFieldOutsideTheTableOpensAsNotGroupedEvenAfterCancel)
{
    PageFixture f;
    MxAxisInfo& axis = *f.analysis->Axis(0);
    // Five past the column count, so no entry of the field list can match it.
    axis.SetGroupField(f.data->GetColumnCount() + 5);
    {
        // The page lives in a block of its own and Apply is not called, which is what Cancel
        // amounts to. The axis must already be corrected by building the page.
        TfrmAxis page(nullptr, axis);
        EXPECT_EQ(Control<QComboBox>(page, "cbFieldGroup")->currentText(), "NA");
    }
    EXPECT_EQ(axis.GetGroupField(), -1);
    // Empty intervals switch logarithmic intervals off at once.
    axis.SetShowEmptyIntervals(true);
    axis.SetLnBins(true);
    { TfrmAxis page(nullptr, axis); }
    // Again no Apply: building the page has resolved the conflict between the two switches in the
    // axis itself, in favour of the empty intervals.
    EXPECT_FALSE(axis.GetLnBins());
}

TEST(AxisPageTest, ListsTheFieldsAndDateFormatsAndReactsToADateField)
{
    PageFixture f;
    // Pinned before the page is built, because the date formats in the list are written with the
    // locale's own pattern.
    ScopedLocaleSettings pin(QStringLiteral("de_DE"));
    MxAxisInfo& axis = *f.analysis->Axis(1);
    TfrmAxis page(nullptr, axis);
    auto* fields = Control<QComboBox>(page, "cbFieldGroup");
    // Two more entries than the table has columns, for the leading "NA" and "Sample".
    ASSERT_EQ(fields->count(), f.data->GetColumnCount() + 2);
    EXPECT_EQ(fields->itemText(0), "NA");
    EXPECT_EQ(fields->itemText(1), "Sample");
    EXPECT_EQ(fields->currentText(), "Mesh");
    EXPECT_EQ(ComboItems(Control<QComboBox>(page, "cbDateFormat")).first(), "Date (dd.MM.yyyy)");
    EXPECT_EQ(Control<QComboBox>(page, "cbDateFormat")->count(), 9);
    auto* step10 = Control<QLineEdit>(page, "EbStep10");
    Control<QRadioButton>(page, "rbFixed")->setChecked(true);
    // A value other than 0 is entered first, so the reset caused by choosing a date field becomes
    // visible.
    step10->setText(QStringLiteral("2"));
    // The list starts at field -1 for "NA", so the index is the field number plus one: "Sample",
    // field 0, is at index 1, and field 3 would be at index 4.
    fields->setCurrentIndex(f.Field("Date") + 1);
    // Qt sends activated when a user chooses an entry, not when the index is set by code. Without
    // this line the page would not react to the new field.
    emit fields->activated(fields->currentIndex());
    EXPECT_EQ(step10->text(), "0");
    EXPECT_FALSE(step10->isEnabled());
    EXPECT_FALSE(Control<QCheckBox>(page, "ChkLogbins")->isEnabled());
    EXPECT_EQ(Control<QLabel>(page, "lblDateFormat")->text(), "Date format");
    EXPECT_TRUE(Control<QComboBox>(page, "cbDateFormat")->isEnabled());
    auto* dateFormat = Control<QComboBox>(page, "cbDateFormat");
    // The entries stand in the order of the interval constants, so the constant serves as the
    // index.
    dateFormat->setCurrentIndex(tiMonthAndYear);
    emit dateFormat->activated(tiMonthAndYear);
    EXPECT_EQ(Control<QGroupBox>(page, "gbInterval")->title(), "Month &Interval:");
    Render(page, "axis_page.png");
    // The axis takes the Date column by its id and field number.
    Control<QLineEdit>(page, "ebFixedInterval")->setText(QStringLiteral("2"));
    page.Apply();
    EXPECT_EQ(axis.GetGroupField(), f.Field("Date"));
    // Fields count columns from 1 while GetColumnIdAt counts from 0, hence the minus one.
    EXPECT_EQ(axis.GetGroupId(), f.data->GetColumnIdAt(f.Field("Date") - 1));
    EXPECT_EQ(axis.GetTimeInterval(), tiMonthAndYear);
    EXPECT_EQ(axis.GetIntervalKind(), MxIntervalKind::Fixed);
    EXPECT_EQ(axis.GetFixedInterval(), 2);
}

TEST(AxisPageTest, UserIntervalsOnADateFieldAreEditedAsDatesAndStoredAsDaySerials)
{
    PageFixture f;
    ScopedLocaleSettings pin(QStringLiteral("de_DE"));
    MxAxisInfo& axis = *f.analysis->Axis(1);
    axis.SetGroupField(f.Field("Date"));
    axis.SetGroupId(f.data->GetColumnIdAt(f.Field("Date") - 1));
    axis.SetTimeInterval(tiDate);
    axis.SetIntervalKind(MxIntervalKind::User);
    {
        TfrmAxis page(nullptr, axis);
        // 104 and 105 need a selected row; 106 is always there.
        QList<int> ids;
        page.Target()->GetActionIds(ids);
        // The page lists the actions it knows, whether or not they can run just now; Update
        // decides that for each of them.
        EXPECT_EQ(ids, (QList<int>{CommandId::Delete, CommandId::Edit, CommandId::Add}));
        MxDataAction edit(nullptr, nullptr);
        edit.SetId(CommandId::Edit);
        MxDataAction add(nullptr, nullptr);
        add.SetId(CommandId::Add);
        bool handled = false, toChildren = false;
        page.Target()->Update(edit, handled, toChildren);
        // Edit is handled and yet disabled: the page answers for the action, but with no row
        // selected there is nothing to edit.
        EXPECT_TRUE(handled);
        EXPECT_FALSE(edit.Enabled());
        page.Target()->Update(add, handled, toChildren);
        EXPECT_TRUE(add.Enabled());
        // A cancelled new interval leaves the list.
        Messages().expectDialog(int(QDialog::Rejected));
        page.Target()->Execute(add, handled, toChildren);
        EXPECT_EQ(page.IntervalList()->topLevelItemCount(), 0);
        // The script is stored now and runs when Execute opens the dialog. It fills the edits in
        // the German date order that the pinned locale calls for, and its result tells the page
        // whether to take the interval.
        Messages().expectDialog([](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "User interval");
            auto* frame = dialog.findChild<TfrmUserIntervalFrame*>();
            frame->LabelEdit()->setText(QStringLiteral("March"));
            frame->FromEdit()->setText(QStringLiteral("01.03.2004"));
            frame->ToEdit()->setText(QStringLiteral("31.03.2004"));
            KeepPicture(dialog.grab(), QStringLiteral("user_interval_dialog.png"));
            static_cast<TKIVPropFrame&>(dialog).ApplyAndClose();
            return dialog.result();
        });
        page.Target()->Execute(add, handled, toChildren);
        ASSERT_EQ(page.IntervalList()->topLevelItemCount(), 1);
        // Selecting the row is what enables Edit on the next Update.
        page.IntervalList()->setCurrentItem(page.IntervalList()->topLevelItem(0));
        page.Target()->Update(edit, handled, toChildren);
        EXPECT_TRUE(edit.Enabled());
        // The new interval lives in the page's list until here; Apply writes it to the axis.
        page.Apply();
    }
    // By hand: 38047 = 37987 (1 January 2004) + 31 + 29.
    ASSERT_EQ(axis.GetUserIntervals().size(), 1u);
    EXPECT_EQ(axis.GetUserIntervals()[0].From, "38047");
    // By the same count the end is 30 days after the start: 38047 + 30 = 38077. The limits are
    // kept as text of plain numbers, so they do not depend on a date format.
    EXPECT_EQ(axis.GetUserIntervals()[0].To, "38077");
    EXPECT_EQ(axis.GetUserIntervals()[0].Label, "March");
    // A second page reads the stored day numbers back and must show them as the dates that were
    // typed.
    TfrmAxis again(nullptr, axis);
    QTreeWidgetItem* row = again.IntervalList()->topLevelItem(0);
    EXPECT_EQ(row->text(0), "March");
    EXPECT_EQ(row->text(1), "01.03.2004");
    EXPECT_EQ(row->text(2), "31.03.2004");
    // Delete drops the selected row.
    again.IntervalList()->setCurrentItem(row);
    MxDataAction del(nullptr, nullptr);
    del.SetId(CommandId::Delete);
    bool handled = false, toChildren = false;
    again.Target()->Execute(del, handled, toChildren);
    EXPECT_EQ(again.IntervalList()->topLevelItemCount(), 0);
}

TEST(AxisPageTest, AFixedStepBelowOneIsRefusedAndLeavesTheAxisAsItWas)
{
    SurveyFixture f;
    auto* counting = CreateNode<TCountingAnalysis>({.Owner = f.owner.get()}, f.owner.get());
    // The fixture's own pointer is set to the counting analysis in place of one made by
    // NewAnalysis.
    f.analysis = counting;
    MxAxisInfo& axis = *counting->Axis(1);
    axis.SetGroupField(f.Field("Length"));
    axis.SetIntervalKind(MxIntervalKind::Fixed);
    axis.SetFixedInterval(10);
    const QFont before = axis.GetFont();
    // Zero, a negative number and an empty edit are all refused with the same message.
    for (const char* step : {"0", "-5", ""}) {
        // The page is handed to the dialog instead of being made by it, so that the test can reach
        // its edits.
        auto* page = new TfrmAxis(nullptr, axis);
        TKIVPropFrame dialog(&axis, page, false);
        // A valid change is made beside the bad step. If the page stored settings before checking
        // the step, the axis would end with tiYear; it must still hold tiMonth.
        Control<QComboBox>(*page, "cbDateFormat")->setCurrentIndex(tiYear);
        Control<QLineEdit>(*page, "ebFixedInterval")->setText(QString::fromLatin1(step));
        Messages().expect(MsgAnswer::Ok);
        dialog.ApplyAndClose();
        EXPECT_EQ(Messages().askedTexts(), QStringList{FixedStepMessage()}) << step;
        EXPECT_NE(dialog.result(), QDialog::Accepted) << step;
        EXPECT_EQ(axis.GetFixedInterval(), 10) << step;
        EXPECT_EQ(axis.GetTimeInterval(), tiMonth) << step;
        EXPECT_EQ(axis.GetFont(), before) << step;
        // Empties the list of asked texts, so the next round again finds exactly one message.
        Messages().clearAsked();
    }
    TfrmAxis page(nullptr, axis);
    // Checked before the valid Apply: three refusals must not have caused any recalculation.
    EXPECT_EQ(counting->Recalculations, 0);
    Control<QLineEdit>(page, "ebFixedInterval")->setText(QStringLiteral("5"));
    page.Apply();
    EXPECT_EQ(axis.GetFixedInterval(), 5);
    // One Apply asks for one recalculation, however many settings it stores.
    EXPECT_EQ(counting->Recalculations, 1);
}

// --- the variable page ---------------------------------------------------------------

TEST(VariablePageTest, KindsOfferedNamedAndExplained)
{
    PageFixture f;
    MxAxisInfo& pages = *f.analysis->Axis(2);
    MxAxisInfo& columns = *f.analysis->Axis(1);
    EXPECT_FALSE(IsKindOffered(vkBasicSamples, 0, pages));
    // Shannon's index: on pages with rows by Species; on columns since
    // rows (the opposite axis) are by Species; not without Species.
    EXPECT_TRUE(IsKindOffered(vkShannon, 0, pages));
    EXPECT_TRUE(IsKindOffered(vkShannon, 0, columns));
    EXPECT_TRUE(IsKindOffered(vkSpeciesCount, 0, pages));
    // Seen from the rows, the opposite axis is the columns, which are grouped by Mesh, so the
    // index has no species to work on.
    EXPECT_FALSE(IsKindOffered(vkShannon, 0, *f.analysis->Axis(0)));
    // Takes Species off the rows. As the columns are by Mesh, no axis is grouped by species any
    // more, and both species kinds disappear from the pages.
    f.analysis->Axis(0)->SetGroupField(f.Field("Station"));
    EXPECT_FALSE(IsKindOffered(vkShannon, 0, pages));
    EXPECT_FALSE(IsKindOffered(vkSpeciesCount, 0, pages));
    // The category filter and the project's fields.
    EXPECT_TRUE(IsKindOffered(vkMonth, 3, pages));
    EXPECT_FALSE(IsKindOffered(vkWeight, 3, pages));
    f.Project()->GetProperties()->SetHasLength(false);
    EXPECT_FALSE(IsKindOffered(vkLength, 0, pages));
    // The condition factor depends on lengths as well, so the one project switch takes away both
    // kinds.
    EXPECT_FALSE(IsKindOffered(vkConditionFactor, 0, pages));
    f.Project()->GetProperties()->SetHasGonadalStage(false);
    EXPECT_FALSE(IsKindOffered(vkMaturity, 0, pages));
    // Still offered with both project switches off, so they remove just the kinds that need them.
    EXPECT_TRUE(IsKindOffered(vkIndividuals, 0, pages));

    EXPECT_EQ(KindName(vkIndividuals, pages), "Number");
    EXPECT_EQ(KindName(vkSamples, pages), "# Primary samples");
    EXPECT_EQ(KindHelp(vkWeight, pages), "Returns the sum of Weight");
    EXPECT_TRUE(KindHelp(vkFrequency, pages).endsWith(" If percent then denominator is total sample size."));
}

TEST(VariablePageTest, CalcByPercentBaseAndUnitChoices)
{
    PageFixture f;
    MxAxisInfo& pages = *f.analysis->Axis(2);
    MxAxisInfo& rows = *f.analysis->Axis(0);
    // A sum is not divided by anything: the list holds the single entry "None" and is disabled.
    MxChoiceList none = CalcByChoices(vkWeight, msSum, -1, pages);
    EXPECT_EQ(Captions(none.Items), QStringList{"None"});
    EXPECT_FALSE(none.Enabled);
    // Min and Max: records and samples only.
    MxChoiceList min = CalcByChoices(vkWeight, msMin, -1, pages);
    EXPECT_EQ(Captions(min.Items), (QStringList{"# Biological records", "# Primary samples"}));
    // Selected is a position in this list, not the constant of the divisor: 1 means "# Primary
    // samples" here, but "Number" in the longer list for a mean.
    EXPECT_EQ(min.Selected, 1);
    MxChoiceList mean = CalcByChoices(vkSamples, msMean, -1, pages);
    EXPECT_EQ(Captions(mean.Items),
              (QStringList{"# Biological records", "Number", "Absolute effort", "# Primary samples"}));
    EXPECT_EQ(mean.Selected, 0);
    // Without a previous choice the default depends on the kind: the mean of samples starts at
    // entry 0, the mean of weight at entry 1, "Number".
    EXPECT_EQ(CalcByChoices(vkWeight, msMean, -1, pages).Selected, 1);
    EXPECT_EQ(CalcByChoices(vkWeight, msMean, cbSamples, pages).Selected, 3) << "the previous choice stays";

    EXPECT_EQ(Captions(PercentBaseChoices(msPercent, 1, 2).Items),
              (QStringList{"Table", "Page", "Row", "Column"}));
    EXPECT_EQ(Captions(PercentBaseChoices(msPercent, 3, 0).Items), (QStringList{"Table", "Page"}));
    EXPECT_EQ(PercentBaseChoices(msPercent, 3, 0).Selected, 0);
    // A statistic other than percent has no base to choose, so the list is empty.
    EXPECT_TRUE(PercentBaseChoices(msMean, 1, 2).Items.isEmpty());

    MxUnitChoices weight = UnitChoices(vkWeight, msSum, -1, rows);
    EXPECT_EQ(weight.LabelCaption, "&Unit:");
    EXPECT_TRUE(weight.List.Enabled);
    EXPECT_FALSE(weight.List.Items.isEmpty());
    // A percentage has no unit, so the list is disabled although the kind is still Weight.
    EXPECT_FALSE(UnitChoices(vkWeight, msPercent, -1, rows).List.Enabled);
    MxUnitChoices link = UnitChoices(vkExternal, msSum, -1, rows);
    EXPECT_EQ(link.LabelCaption, "&Link:");
    // For an external data set the link edit takes the place of the unit list, so exactly one of
    // the two flags is true.
    EXPECT_TRUE(link.LinkShown);
    EXPECT_FALSE(link.Shown);
    MxUnitChoices column = UnitChoices(vkTableColumn, msSum, -1, rows);
    EXPECT_EQ(column.LabelCaption, "&Column:");
    EXPECT_TRUE(Captions(column.List.Items).contains("Length"));
    EXPECT_FALSE(Captions(column.List.Items).contains("Species")) << "a text column";
    EXPECT_EQ(ExternalDataLabel(QStringLiteral("/data/survey/cod_2004.txt")), "cod_2004");
    // Both kinds of path separator are understood, and the name ends at its first dot:
    // "cod_2004.v2.txt" gives "cod_2004", not "cod_2004.v2".
    EXPECT_EQ(ExternalDataLabel(QStringLiteral("C:\\data\\cod_2004.v2.txt")), "cod_2004");
}

TEST(VariablePageTest, RefreshRules)
{
    struct Case
    {
        const char* what;
        int kind, axis, checked;
        int expectChecked;
        bool meanEnabled, percentEnabled, noneEnabled, cumulativeEnabled;
        const char* noneCaption;
    };
    const Case cases[] = {
        {"Day of year cannot be summed", vkDayOfYear, 0, msSum, msMean, true, false, false, false, "&Sum"},
        {"Count cells cannot be percent", vkCountCells, 0, msPercent, msSum, false, false, true, true, "&Count"},
        {"Shannon's index cannot be percent", vkShannon, 2, msMean, msSum, false, false, true, false, "&None"},
        {"cumulative is off on pages", vkIndividuals, 2, msSum, msSum, true, true, true, false, "&Sum"},
        {"cumulative on rows", vkIndividuals, 0, msSum, msSum, true, true, true, true, "&Sum"},
        {"not past the mean", vkWeight, 1, msStdDev, msStdDev, true, true, true, false, "&Sum"},
    };
    for (const Case& c : cases) {
        MxVariableRefreshInput in;
        in.Kind = c.kind;
        in.AxisIndex = c.axis;
        in.Checked = c.checked;
        // Asked for in every case, so the returned switch must equal the enabled flag: it survives
        // where allowed and is cleared elsewhere.
        in.Cumulative = true;
        const MxVariableRefresh r = VariableRefresh(in);
        // In the first row Sum is checked for a day of year. Summing is not allowed there, so the
        // rule moves the choice to Mean and disables the Sum button. Rows whose choice is allowed
        // get the same statistic back.
        EXPECT_EQ(r.Checked, c.expectChecked) << c.what;
        EXPECT_EQ(r.MeanEnabled, c.meanEnabled) << c.what;
        EXPECT_EQ(r.PercentEnabled, c.percentEnabled) << c.what;
        EXPECT_EQ(r.NoneEnabled, c.noneEnabled) << c.what;
        EXPECT_EQ(r.CumulativeEnabled, c.cumulativeEnabled) << c.what;
        EXPECT_EQ(r.Cumulative, c.cumulativeEnabled) << c.what;
        EXPECT_EQ(r.NoneCaption, c.noneCaption) << c.what;
    }
    MxVariableRefreshInput external;
    external.Kind = vkExternal;
    EXPECT_FALSE(VariableRefresh(external).StatisticsEnabled);
    EXPECT_FALSE(VariableRefresh(external).RestrictionsEnabled);
    MxVariableRefreshInput biomass;
    biomass.Kind = vkBiomass;
    EXPECT_EQ(VariableRefresh(biomass).ExcludeCaption, "E&xclude zero weight values");
    // The same input is reused with another kind, so the caption is seen to follow the kind; the
    // flag set further down then disables the restrictions.
    biomass.Kind = vkWeight;
    EXPECT_EQ(VariableRefresh(biomass).ExcludeCaption, "E&xclude unknown/zero values");
    biomass.SampleVariable = true;
    EXPECT_FALSE(VariableRefresh(biomass).RestrictionsEnabled);
}

TEST(VariablePageTest, TheKeyAndItsStatistic)
{
    // The hidden codes give the auxiliary statistics; with no radio the
    // key's own statistic stays (no statistic 17).
    for (int statistic = msSumOfSquares; statistic <= msSumTimesIndividuals; ++statistic)
        EXPECT_EQ(SelectedStatistic(AuxiliaryStatisticCode(statistic), msMean, msSum), statistic);
    // The sum can be chosen by radio and so has no hidden code; the empty result says so.
    EXPECT_EQ(AuxiliaryStatisticCode(msSum), QString());
    // A label that is no hidden code leaves the decision to the radio, and -1 means that none is
    // checked. The key's own statistic is then kept; in the next line a checked radio wins over
    // it.
    EXPECT_EQ(SelectedStatistic(QStringLiteral("Weight"), -1, msHalfWidth95), msHalfWidth95);
    EXPECT_EQ(SelectedStatistic(QStringLiteral("Weight"), msMin, msSum), msMin);

    MxVariablePageValues v;
    v.Kind = vkRelativeBiomass;
    v.Statistic = msPercent;
    v.PercentBase = pbRow;
    v.ExcludeZero = true;
    v.Rank = true;
    v.Gonadal = true;
    v.RankTest = 3;
    v.RankLevel = -2;
    const MxVarId key = BuildVarId(v);
    EXPECT_EQ(key.Kind, vkRelativeBiomass);
    // Excluding zeros works on the value behind the kind: relative biomass excludes by weight,
    // while length below excludes by itself.
    EXPECT_EQ(key.ExcludeKind, vkWeight);
    // Rank and Gonadal each add their own bit, so a key can carry both restrictions at once.
    EXPECT_EQ(key.Restrictions, vrRankTest | vrStaged);
    EXPECT_EQ(key.RankTest, 3);
    EXPECT_EQ(key.RankLevel, -2);
    EXPECT_EQ(key.PercentBase, pbRow);
    v.Kind = vkLength;
    EXPECT_EQ(BuildVarId(v).ExcludeKind, vkLength);
}

// The match is exact, so a caption that merely contains the text is not taken. Returns null when
// the list has no such kind.
QListWidgetItem* KindItem(QListWidget* list, const QString& caption)
{
    const QList<QListWidgetItem*> found = list->findItems(caption, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

TEST(VariablePageTest, ThePageFollowsTheKindAndTheUnit)
{
    PageFixture f;
    TfrmVariable page(nullptr, *f.weight);
    auto* kinds = Control<QListWidget>(page, "lbVariable");
    EXPECT_EQ(kinds->currentItem()->text(), "Weight");
    EXPECT_TRUE(Control<QCheckBox>(page, "chkUseDefault")->isChecked());
    auto* label = Control<QLineEdit>(page, "ebVarLabel");
    EXPECT_TRUE(label->isReadOnly());
    // Another unit changes the default label at once.
    auto* unit = Control<QComboBox>(page, "cbUnit");
    // The test needs a second unit to switch to, so it stops here if the list is too short.
    ASSERT_GE(unit->count(), 2);
    const QString before = label->text();
    // Picks an entry that differs from the current one: 1 when the first is selected, otherwise 0.
    const int other = unit->currentIndex() == 0 ? 1 : 0;
    unit->setCurrentIndex(other);
    emit unit->activated(other);
    EXPECT_NE(label->text(), before);
    EXPECT_TRUE(label->text().contains(unit->currentText())) << label->text().toStdString();
    Render(page, "variable_page.png");

    // A date part is never summed: Mean, with Sum and Percent off.
    kinds->setCurrentItem(KindItem(kinds, "Day of year"));
    EXPECT_TRUE(Control<QRadioButton>(page, "rbMean")->isChecked());
    EXPECT_FALSE(Control<QRadioButton>(page, "rbStaNone")->isEnabled());
    EXPECT_FALSE(Control<QRadioButton>(page, "rbPercent")->isEnabled());
    EXPECT_TRUE(Control<QComboBox>(page, "cbCalcBy")->isEnabled());
    // The key the page would store already follows the forced choice, before any Apply.
    EXPECT_EQ(page.CurrentVarId().Statistic, msMean);

    // An external data set: the link edit, and the label from its file.
    kinds->setCurrentItem(KindItem(kinds, KindName(vkExternal, *f.analysis->Axis(1))));
    EXPECT_FALSE(Control<QLineEdit>(page, "ebLink")->isHidden());
    EXPECT_TRUE(unit->isHidden());
    EXPECT_FALSE(Control<QGroupBox>(page, "gbStatistics")->isEnabled());
    // The file name is queued before the click, because the button asks for it at once. The path
    // need not exist, as the test uses nothing but its name.
    Messages().expectOpenFile(QStringLiteral("/data/survey/cod_2004.txt"));
    Control<QPushButton>(page, "btnLink")->click();
    EXPECT_EQ(Messages().prompts().first().title, "Connect to external dataset");
    EXPECT_EQ(Messages().prompts().first().filter, "Text files (*.txt)|*.txt|All files (*.*)|*.*");
    EXPECT_EQ(label->text(), "cod_2004");
    page.Apply();
    EXPECT_EQ(f.weight->VarId().Kind, vkExternal);
    // The stored label keeps the full path to the data, while the caption shows the shortened file
    // name.
    EXPECT_EQ(f.weight->GetLabel(), "/data/survey/cod_2004.txt");
    EXPECT_EQ(f.weight->GetCaption(), "cod_2004");
}

TEST(VariablePageTest, AKeyWhoseStatisticHasNoRadioKeepsItWhenConfirmed)
{
    PageFixture f;
    MxVarId key = Key(vkWeight, msHalfWidth95, cbSamples);
    f.weight->SetVarId(key);
    {
        TfrmVariable page(nullptr, *f.weight);
        // No radio matches this statistic, so the page must take it from the key it was opened
        // with; otherwise confirming an unchanged page would alter the variable.
        EXPECT_EQ(page.CurrentVarId().Statistic, msHalfWidth95);
        page.Apply();
    }
    EXPECT_EQ(f.weight->VarId().Statistic, msHalfWidth95);
    // A hidden code in the label asks for an auxiliary statistic.
    {
        TfrmVariable page(nullptr, *f.weight);
        // The default label is switched off first, since the edit is read-only while it is on and
        // the page fills it itself.
        Control<QCheckBox>(page, "chkUseDefault")->setChecked(false);
        Control<QLineEdit>(page, "ebVarLabel")->setText(AuxiliaryStatisticCode(msSumOfSquares));
        page.Apply();
    }
    // The typed code has become the statistic of the key, taking precedence over the half width
    // the variable held.
    EXPECT_EQ(f.weight->VarId().Statistic, msSumOfSquares);
}

// The range dialog run from the page, its edits set by Fill.
void EditRange(TfrmVariable& page, const std::function<void(TfrmVariablerange&)>& fill, bool ok = true)
{
    // The closure copies fill and ok because it is stored first and runs when
    // EditConditionalFormat opens the dialog.
    Messages().expectDialog([fill, ok](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Conditional format");
        auto* frame = dialog.findChild<TfrmVariablerange*>();
        fill(*frame);
        // fill has already run at this point, so a rejected dialog is one whose edits were changed
        // and then dropped.
        if (!ok)
            return int(QDialog::Rejected);
        static_cast<TKIVPropFrame&>(dialog).ApplyAndClose();
        return dialog.result();
    });
    page.EditConditionalFormat();
}

// The range dialog edits the page's copies of the switches and the range:
// the variable takes them with the page's OK, and a cancelled page leaves
// it as it was.
TEST(VariablePageTest, TheRangeDialogEditsCopiesThatOnlyThePageStores)
{
    PageFixture f;
    // Both limits are values the edits cannot show exactly, so any reading back from the shown
    // text would change them.
    f.weight->GetSelectRange().SetMaxValue(5e9);
    f.weight->GetSelectRange().SetMinValue(0.000001);
    // The whole saved form is kept, so a change to any stored part of the variable would show in
    // the later comparison.
    const QString before = SavedXml(*f.weight);
    {
        TfrmVariable page(nullptr, *f.weight);
        EditRange(page, [](TfrmVariablerange& range) {
            // 5e9 is beyond the integer range: shown empty; 0.000001 shows
            // as 0.
            EXPECT_EQ(range.ToEdit()->text(), "");
            EXPECT_EQ(range.FromEdit()->text(), "0");
            Control<QCheckBox>(range, "chkApplyConditions")->setChecked(true);
            Control<QCheckBox>(range, "ChkNewValue")->setChecked(true);
            KeepPicture(range.grab(), QStringLiteral("range_dialog.png"));
        });
        // Untouched edits keep the exact limits.
        EXPECT_EQ(page.RangeCopy().GetMaxValue(), 5e9);
        EXPECT_EQ(page.RangeCopy().GetMinValue(), 0.000001);
        EXPECT_TRUE(page.ConditionalFormatCopy().Apply);
        EXPECT_FALSE(f.weight->GetConditionalFormat()) << "not before the page's OK";
        // A limit that is no number (in the pinned en_US locale) is refused
        // and changes nothing.
        Messages().expect(MsgAnswer::Ok);
        EditRange(page, [](TfrmVariablerange& range) {
            range.FromEdit()->setText(QStringLiteral("2,5"));
            // Changed in the same refused dialog. MarkNew must stay true below, which shows that
            // one bad limit holds back the other edits too.
            Control<QCheckBox>(range, "ChkNewValue")->setChecked(false);
        });
        EXPECT_EQ(Messages().askedTexts().last(), "'2,5' is not a valid floating point value");
        EXPECT_EQ(page.RangeCopy().GetMinValue(), 0.000001);
        EXPECT_TRUE(page.ConditionalFormatCopy().MarkNew);
    }
    // The page was cancelled: the variable is as it was.
    EXPECT_EQ(SavedXml(*f.weight), before);
    {
        TfrmVariable page(nullptr, *f.weight);
        EditRange(page, [](TfrmVariablerange& range) {
            Control<QCheckBox>(range, "chkApplyConditions")->setChecked(true);
            range.FromEdit()->setText(QStringLiteral("12.5"));
            // The edit opens empty because 5e9 cannot be shown, and emptying an empty edit is no
            // change. Entering 7 first makes the edit count as touched, so the old limit gives way
            // to the open end.
            range.ToEdit()->setText(QStringLiteral("7"));
            range.ToEdit()->setText(QString());
        });
        page.Apply();
    }
    EXPECT_TRUE(f.weight->GetConditionalFormat());
    EXPECT_EQ(f.weight->GetSelectRange().GetMinValue(), 12.5);
    EXPECT_EQ(f.weight->GetSelectRange().GetMaxValue(), 1.7e308) << "an edit the user emptied";
}

TEST(VariablePageTest, EmptiedDateLimitsAreTheOpenEndsAndShowEmptyAgain)
{
    PageFixture f;
    ScopedLocaleSettings pin(QStringLiteral("de_DE"));
    MxReportVariable* date = f.analysis->Axis(1)->AddVariable(Key(vkDate, msMin, cbSamples), QString(), false);
    // Date limits are held as day numbers, so the date is converted before it is set.
    date->GetSelectRange().SetMinValue(DateToDayNumber(EncodeDate(2004, 3, 1)));
    TfrmVariable page(nullptr, *date);
    EditRange(page, [](TfrmVariablerange& range) {
        EXPECT_EQ(range.FromEdit()->text(), "01.03.2004");
        // The two dots are the separators of the German date mask with no digits between them.
        EXPECT_EQ(range.ToEdit()->text(), "..") << "an empty date edit";
        range.FromEdit()->setText(QString());
    });
    // An emptied lower date limit becomes this fixed open end, and opening the dialog again must
    // show it as empty.
    EXPECT_EQ(page.RangeCopy().GetMinValue(), -2147483647.0);
    EXPECT_EQ(page.RangeCopy().GetMaxValue(), 1.7e308) << "an untouched empty edit keeps its limit";
    EditRange(page, [](TfrmVariablerange& range) {
        EXPECT_EQ(range.FromEdit()->text(), "..");
        range.ToEdit()->setText(QStringLiteral("31.03.2004"));
    });
    EXPECT_EQ(page.RangeCopy().GetMaxValue(), DateToDayNumber(EncodeDate(2004, 3, 31)));
    // For a date, an empty upper limit gives 2147483647. The 1.7e308 above is a different value
    // and survived because its edit was not touched.
    EXPECT_EQ(RangeLimitValue(QString(), false, true), 2147483647.0);
    // 31 February does not exist; it is refused with an exception and not carried over into March.
    EXPECT_THROW(RangeLimitValue(QStringLiteral("31.02.2004"), true, true), EConvertError) << "no date";
    EXPECT_EQ(RangeLimitText(-2147483647.0, true, true), QString());
    // Numbers are shown shortened and in the pinned German form: 12.345678 becomes 12,34568,
    // rounded in its last digit.
    EXPECT_EQ(RangeLimitText(12.345678, true, false), "12,34568");
}

}  // namespace

namespace {

// "Add variable..." on an axis opens the new variable's page: Cancel drops
// the variable, OK keeps it as the page made it.
TEST(VariablePageTest, AddVariableOpensThePageOnTheNewVariable)
{
    PageFixture f;
    // Execute opens the variable's page through the registered page classes, so both installs must
    // come first.
    InstallNodeWidgets();
    InstallAnalysisPages();
    MxAxisInfo& pages = *f.analysis->Axis(2);
    MxDataAction add(nullptr, nullptr);
    add.SetId(CommandId::AddVariable);
    bool handled = false, toChildren = false;
    Messages().expectDialog(int(QDialog::Rejected));
    pages.Execute(add, handled, toChildren);
    // The dialog was opened on a new variable, so after a rejection the axis must be empty again.
    EXPECT_EQ(pages.GetVariableCount(), 0);
    Messages().expectDialog([](QDialog& dialog) {
        auto* page = dialog.findChild<TfrmVariable*>();
        auto* kinds = page->findChild<QListWidget*>(QStringLiteral("lbVariable"));
        kinds->setCurrentItem(kinds->findItems(QStringLiteral("Weight"), Qt::MatchExactly).first());
        // click acts as a user would and also sends the clicked signal, which setChecked does not.
        page->findChild<QRadioButton*>(QStringLiteral("rbPercent"))->click();
        static_cast<TKIVPropFrame&>(dialog).ApplyAndClose();
        return dialog.result();
    });
    // Cleared because the first Execute used the same flag.
    handled = false;
    pages.Execute(add, handled, toChildren);
    ASSERT_EQ(pages.GetVariableCount(), 1);
    EXPECT_EQ(pages.Variable(0)->VarId().Kind, vkWeight);
    EXPECT_EQ(pages.Variable(0)->VarId().Statistic, msPercent);
    // The default label was left on, so the caption must be the one the axis itself forms for this
    // key.
    EXPECT_EQ(pages.Variable(0)->GetCaption(), pages.VariableCaption(pages.Variable(0)->VarId()));
}

}  // namespace
