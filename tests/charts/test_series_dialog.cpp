// The series dialog's choices: which report axes give variables and which
// get a class choice, by plot type and the dimensions on the chart's axes.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>

#include <gtest/gtest.h>

#include "charts/table/GroupTable.h"
#include "charts/series/SeriesDialogRules.h"
#include "charts/series/SeriesId.h"
#include "charts/ui/SeriesDialog.h"
#include "core/ui/PropertyDialog.h"
#include "tests/charts/FakeAnalysis.h"
#include "tests/support/PageControls.h"
#include "tests/support/ScriptedMessageService.h"

namespace {

// Numbers of the report's axes. The tables below use the same numbers for xDim and yDim, so an
// xDim of 1 means the columns are on the chart's X axis.
constexpr int kRows = 0;
constexpr int kColumns = 1;
constexpr int kPages = 2;

// Two questions are asked in turn: which report axes may supply the series' variable, and, once
// varAxis is settled, which axes still need a class. The lists are compared with their order, so
// the axes must come out ascending.
TEST(SeriesDialogRules, VariableAndIndexAxesFollowTheTable)
{
    struct Case
    {
        const char* what;
        int plot, xDim, yDim, plotAxis;
        QList<int> variableAxes;
        int varAxis;
        QList<int> indexAxes;
    };
    // The first two rows differ only in varAxis. A rows variable leaves just the pages to choose a
    // class on, while a pages variable leaves both rows and pages. An axis already used as xDim or
    // yDim never asks for a class: with pages on X the pages stay a source of variables but drop
    // out of indexAxes.
    const Case cases[] = {
        {"category chart, columns on X, rows variable", 0, 1, kNoDimension, 0, {kRows, kPages}, kRows, {kPages}},
        {"the same, pages variable", 0, 1, kNoDimension, 0, {kRows, kPages}, kPages, {kRows, kPages}},
        {"double-Y folds onto single-Y", 1, 1, kNoDimension, 0, {kRows, kPages}, kRows, {kPages}},
        {"not in the table with a second dimension", 2, 1, 0, 0, {kPages}, kPages, {kPages}},
        {"not in the table, pages on X", 2, 2, 0, 0, {kPages}, kPages, {}},
        {"multiple-Y Z axis, pages on X", 2, 2, 0, 2, {kColumns, kPages}, kPages, {kColumns}},
        {"duplicate rows unite once", 5, 2, 1, 2, {kRows, kPages}, kPages, {kRows}},
        {"scatter X series", 3, 0, kNoDimension, 1, {kColumns, kPages}, kPages, {kColumns, kPages}},
        {"nothing without a second dimension", 2, 1, kNoDimension, 0, {}, kPages, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SeriesVariableAxes(c.plot, c.xDim, c.yDim, c.plotAxis), c.variableAxes) << c.what;
        EXPECT_EQ(SeriesIndexAxes(c.plot, c.xDim, c.yDim, c.plotAxis, c.varAxis), c.indexAxes) << c.what;
    }
}

// Axis 0 of a multiple-Y chart is handled as the single-Y type: 2 becomes 0, 5 becomes 3, and the
// second dimension is dropped. A double-Y chart keeps its type, but its axis 2 is folded onto axis
// 0. On axis 2 a multiple-Y choice passes through unchanged.
TEST(SeriesDialogRules, TheCallerAdjustsThePlotAxis)
{
    struct Case
    {
        int plot, yDim, plotAxis;
        int expectedPlot, expectedYDim, expectedAxis;
    };
    const Case cases[] = {
        {2, 1, 0, 0, kNoDimension, 0},  // multiple-Y category, axis 0
        {5, 0, 0, 3, kNoDimension, 0},  // multiple-Y scatter, axis 0
        {1, kNoDimension, 2, 1, kNoDimension, 0},  // double-Y, axis 2
        {4, kNoDimension, 2, 4, kNoDimension, 0},
        {2, 1, 2, 2, 1, 2},  // the Z axis stays
        {0, kNoDimension, 0, 0, kNoDimension, 0},
    };
    for (const Case& c : cases) {
        const MxSeriesDialogChoice choice = AdjustSeriesDialogChoice(c.plot, c.yDim, c.plotAxis);
        EXPECT_EQ(choice.PlotType, c.expectedPlot) << c.plot << " axis " << c.plotAxis;
        EXPECT_EQ(choice.YDim, c.expectedYDim) << c.plot << " axis " << c.plotAxis;
        EXPECT_EQ(choice.PlotAxis, c.expectedAxis) << c.plot << " axis " << c.plotAxis;
    }
}

// Finds a control at any depth below the parent by both class and object name, so a control of
// another class under that name also counts as absent. The check is not a fatal one because ASSERT
// macros cannot be used in a function that returns a value; the name in the message tells which
// control is lacking.
template <class T>
T* DialogControl(const QObject& parent, const char* name)
{
    T* control = parent.findChild<T*>(QLatin1String(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// Rows "Species" with "Weight" (node 1) and "Number" (node 2), columns
// "Gear" with Gillnet and Trap, pages "Year" with 2019 and 2020.
class SeriesDialog : public testing::Test
{
protected:
    // Fills the axes with captions and variables first, then gives the table its classes. The node
    // numbers 1 and 2 are what a series id stores to name its variable.
    SeriesDialog()
    {
        analysis.axes[0].caption = QStringLiteral("Species");
        analysis.axes[1].caption = QStringLiteral("Gear");
        analysis.axes[2].caption = QStringLiteral("Year");
        analysis.axes[0].addVariable(QStringLiteral("Weight"), 1, VarOf(vkWeight, msSum));
        analysis.axes[0].addVariable(QStringLiteral("Number"), 2, VarOf(vkIndividuals, msSum));
        analysis.table = &table;
        table.Reset();
        // Only the first pair is spelled out, which fixes the element type for the plain braces
        // after it. On the pages 2019 gets index 0 and 2020 index 1, and the tests rely on these
        // numbers.
        for (const auto& [axis, key] :
             {std::pair{1, "Gillnet"}, {1, "Trap"}, {2, "2019"}, {2, "2020"}, {0, "Cod"}})
            table.GroupIndex(axis, QString::fromLatin1(key), true, true, false);
    }

    // The analysis and the table point at each other. The table is declared second and so is
    // destroyed first, while the analysis it was given still exists.
    FakeAnalysis analysis;
    MxGroupTable table{&analysis};
    // A category chart with the columns on X, the series against the Y axis.
    TfrmSeriesDlg::Choices choices{.PlotType = 0, .XDim = 1, .YDim = kNoDimension, .PlotAxis = 0,
                                   .AllowAllExceptTotal = true};
};

TEST_F(SeriesDialog, AddingListsTheVariablesAndMapsTheChoices)
{
    // The handler must be in place before NewSeriesIdDialog is called, since it plays the user
    // while that call is waiting on its dialog.
    Messages().expectDialog([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Add series");
        auto* variables = DialogControl<QComboBox>(dialog, "cbVar");
        EXPECT_EQ(ComboItems(variables), (QStringList{"Species : Weight", "Species : Number"}));
        // A rows variable asks for a page class only.
        auto* index1 = DialogControl<QComboBox>(dialog, "cbIndex1");
        EXPECT_EQ(ComboItems(index1), (QStringList{"Total", "All except total", "2019", "2020"}));
        EXPECT_EQ(DialogControl<QLabel>(dialog, "lblIndex1")->text(), "Year");
        // isVisibleTo asks whether the combo would show together with the dialog, so the answer
        // does not depend on a window being on the screen.
        EXPECT_FALSE(DialogControl<QComboBox>(dialog, "cbIndex2")->isVisibleTo(&dialog));
        EXPECT_TRUE(DialogControl<QCheckBox>(dialog, "chkIncludeVarName")->isEnabled());
        variables->setCurrentIndex(1);
        // Entry 3 is "2020", because "Total" and "All except total" come before the classes. The
        // id must therefore hold group index 1, not 3.
        index1->setCurrentIndex(3);
        static_cast<TKIVPropFrame&>(dialog).ApplyAndClose();
        // Passes on the result ApplyAndClose left behind, so the caller sees OK only if the dialog
        // really accepted the choices.
        return dialog.result();
    });
    std::unique_ptr<MxSeriesId> id = NewSeriesIdDialog(nullptr, &analysis, choices, QStringLiteral("Add"));
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->GetVarAxis(), 0);
    EXPECT_EQ(id->GetVarNodeId(), 2);
    EXPECT_EQ(id->GetGroupIndex(2), 1);
    EXPECT_EQ(id->GetGroupIndex(0), SeriesGroup::NotChosen) << "no combo, the variable not on the pages";
    EXPECT_EQ(id->GetGroupIndex(1), SeriesGroup::NotChosen);
}

TEST_F(SeriesDialog, EditingSelectsTheIdsChoices)
{
    // Page 0 is the class 2019 and node 2 is "Number"; these are the entries the dialog has to
    // preselect.
    auto id = MxSeriesId::Create(&analysis, {.VarAxis = 0, .VarNodeId = 2, .Column = -10, .Row = -10, .Page = 0});
    // Without "All except total" the classes move up one place, so 2019 stands at entry 1 instead
    // of 2. The mapping between entries and group indexes must follow this flag.
    choices.AllowAllExceptTotal = false;
    Messages().expectDialog([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Edit series");
        EXPECT_EQ(DialogControl<QComboBox>(dialog, "cbVar")->currentText(), "Species : Number");
        auto* index1 = DialogControl<QComboBox>(dialog, "cbIndex1");
        EXPECT_EQ(ComboItems(index1), (QStringList{"Total", "2019", "2020"}));
        EXPECT_EQ(index1->currentText(), "2019");
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(EditSeriesIdDialog(nullptr, &analysis, *id, choices, QStringLiteral("Edit")));
    EXPECT_EQ(id->GetGroupIndex(2), 0);

    // Cancel shows up differently in the two calls: editing returns false, while adding returns a
    // null id.
    Messages().expectDialog(QDialog::Rejected);
    EXPECT_EQ(NewSeriesIdDialog(nullptr, &analysis, choices, QStringLiteral("Add")), nullptr);
}

TEST_F(SeriesDialog, WithoutVariablesOkIsRefused)
{
    // An analysis with no variables added takes the place of the fixture's, so the variable combo
    // has nothing to list.
    FakeAnalysis empty;
    Messages().expectDialog([](QDialog& dialog) {
        EXPECT_EQ(DialogControl<QComboBox>(dialog, "cbVar")->count(), 0);
        // The answer to the message is queued before ApplyAndClose, which asks it while this
        // handler is still running.
        Messages().expect(MsgAnswer::Ok);
        static_cast<TKIVPropFrame&>(dialog).ApplyAndClose();
        EXPECT_EQ(Messages().askedTexts(), (QStringList{"There is no variable to choose for this series."}));
        EXPECT_NE(dialog.result(), QDialog::Accepted) << "the dialog stays open";
        // The refused OK does not end the dialog, so the handler cancels it explicitly and the
        // caller gets null.
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(NewSeriesIdDialog(nullptr, &empty, choices, QStringLiteral("Add")), nullptr);
}

}  // namespace
