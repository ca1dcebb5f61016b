// The "Diagram" page: what it shows of a diagram, the title suggestions of
// an analysis member, and an Apply that writes nothing when a field is bad.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "charts/diagrams/AnalysisChart.h"
#include "charts/diagrams/DiagramNode.h"
#include "charts/ui/ChartPages.h"
#include "charts/ui/DiagramFrame.h"
#include "core/base/Error.h"
#include "core/base/LocaleSettings.h"
#include "core/nodes/NodeWidgets.h"
#include "core/ui/PropertyDialog.h"
#include "tests/charts/FakeAnalysis.h"
#include "tests/core/NodeTestSupport.h"
#include "tests/support/ScriptedMessageService.h"

namespace {

// Looks a control up by its object name at any depth under parent, since findChild searches
// recursively. A wrong name or type is recorded as a test failure that names the control, but null
// is still returned: ASSERT_NE needs a void function and cannot be used here.
template <class T>
T* PageControl(const QObject& parent, const char* name)
{
    T* control = parent.findChild<T*>(QLatin1String(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// An analysis whose run collected two field ranges.
class RangedAnalysis : public FakeAnalysis
{
public:
    bool GetBuildRangeInfo() const override { return buildRanges; }
    QStringList GetFieldRangeTexts() const override
    {
        return {QStringLiteral("Date: 1/1/2019 - 12/31/2019"), QStringLiteral("Station: 1 - 12")};
    }
    // Read through GetBuildRangeInfo. The fixture's members share one analysis, so switching this
    // off affects every member at once.
    bool buildRanges = true;
};

// A chart of an analysis as a diagram sees it.
class MemberChart : public AVisibleNodeComponentImpl, public IDiagramTarget, public IAnalysisMember
{
public:
    bool GetPersistent() const override { return true; }
    void SetPersistent(bool) override {}
    IDiagramParent* GetDiagramParent() const override { return nullptr; }
    IMxCatchAnalysis* GetAnalysis() const override { return analysis; }
    // Null until NewMember sets it; the chart only points at the analysis, which must outlive it.
    IMxCatchAnalysis* analysis = nullptr;
};

// A diagram with default texts of its own.
class DefaultedDiagram : public MxDiagram
{
public:
    using MxDiagram::MxDiagram;
    QString GetDefaultTitle() const override { return QStringLiteral("Catch"); }
    QString GetDefaultSubtitle1() const override { return QStringLiteral("by gear"); }
    QStringList GetDefaultLegendLines() const override { return {QStringLiteral("Lake Kariba")}; }
};

// gtest builds a fresh fixture for each test, so no diagram or member carries over from one test
// to the next. Tests either build a TfrmDiagram directly on a diagram, or open the whole property
// dialog through ShowNodeProperties with a scripted handler.
class DiagramPage : public testing::Test
{
protected:
    DiagramPage()
    {
        // Both installers run again for each test in the same process, so they have to bear
        // repeated calls.
        InstallNodeWidgets();
        InstallChartPages();
        items = CreateNode<TestCollection>({.Owner = &owner, .Caption = "Items"});
        diagram = MxDiagram::Create(items, nullptr, QString(), true);
    }
    // The destructor body runs before the fixture's fields are destroyed, so owner and analysis
    // still exist while the nodes that point to them are freed.
    ~DiagramPage() override { items->Free(); }

    MemberChart* NewMember(const QString& caption)
    {
        auto* member = CreateNode<MemberChart>({.Owner = items, .Caption = caption, .XmlTag = "Item"});
        member->analysis = &analysis;
        return member;
    }

    FakeNodeOwner owner;
    TestCollection* items = nullptr;
    MxDiagram* diagram = nullptr;
    RangedAnalysis analysis;
};

TEST_F(DiagramPage, PropertiesShowTheDiagramPageFirst)
{
    // The handler must be queued before ShowNodeProperties is called, because it runs while that
    // call has the dialog open. The value it returns stands for the user's answer; Rejected makes
    // ShowNodeProperties return false.
    Messages().expectDialog([](QDialog& dialog) {
        auto* pages = PageControl<QTabWidget>(dialog, "pcPages");
        QStringList tabs;
        for (int i = 0; i < pages->count(); ++i)
            tabs << pages->tabText(i);
        EXPECT_EQ(tabs, (QStringList{"Diagram", "Diagram layout", "General"}));
        EXPECT_EQ(pages->currentIndex(), 0);
        EXPECT_EQ(static_cast<TKIVPropFrame&>(dialog).HelpTopic(), 9030);
        return int(QDialog::Rejected);
    });
    bool applied = false;
    EXPECT_FALSE(ShowNodeProperties(*diagram, applied));
}

TEST_F(DiagramPage, ShowsTheDiagramWithTheDrawingsColumnCount)
{
    // The part of the caption before the colon becomes the title suggestion "Gillnet". The "Trap"
    // captions of the later members do not appear in the list, so the order in which members are
    // linked matters here.
    MemberChart* first = NewMember(QStringLiteral("Gillnet: 2019"));
    diagram->AddLink(first, true);
    for (int i = 0; i < 4; ++i)
        diagram->AddLink(NewMember(QStringLiteral("Trap %1").arg(i)), true);
    diagram->SetLeftMargin(0.07);
    diagram->SetSubtitle2Pos(SubtitlePos::Right);
    TfrmDiagram page(nullptr, *diagram);

    // 5 members are drawn in Round(sqrt 5) = 2 columns, not ceil(sqrt 5) = 3.
    EXPECT_EQ(PageControl<QSpinBox>(page, "seNumDiagramColumns")->value(), 2);
    // The count is locked while the default is in use; the Apply test clicks
    // chkUseDefDiagramColumns before it enters a count of its own.
    EXPECT_FALSE(PageControl<QSpinBox>(page, "seNumDiagramColumns")->isEnabled());
    // 0.07 x 100 is 7.000000000000001 in binary.
    EXPECT_EQ(PageControl<QLineEdit>(page, "ebLeftMargin")->text(), "7");
    // Positions are shown in percent: a legend top of 0.95 of the height reads 95.
    EXPECT_EQ(PageControl<QLineEdit>(page, "ebDiagramLegendTop")->text(), "95");
    auto* title = PageControl<QComboBox>(page, "cbTitle");
    QStringList suggestions;
    for (int i = 0; i < title->count(); ++i)
        suggestions << title->itemText(i);
    EXPECT_EQ(suggestions, (QStringList{"Gillnet", "Date: 1/1/2019 - 12/31/2019", "Station: 1 - 12"}));
    // Suggestions only fill the drop-down list. The edit text stays the diagram's own title, which
    // is empty here.
    EXPECT_TRUE(title->currentText().isEmpty());
    EXPECT_TRUE(page.findChild<QGroupBox*>("rgPosition2")->findChildren<QRadioButton*>().at(3)->isChecked());
    // Without defaults there is nothing to use.
    for (const char* name : {"chkUseDefTitle", "chkUseDefault1", "chkUseDefault2", "chkUseDefDiagramLegend"})
        EXPECT_FALSE(PageControl<QCheckBox>(page, name)->isVisibleTo(&page)) << name;

    // With ranges off, only the caption's suggestion is left: 3 entries less the 2 range texts is
    // 1. The second page is built after the switch so that it sees the change.
    analysis.buildRanges = false;
    TfrmDiagram plain(nullptr, *diagram);
    EXPECT_EQ(PageControl<QComboBox>(plain, "cbTitle")->count(), 1);
}

TEST_F(DiagramPage, DefaultsFillAndLockTheirFields)
{
    // DefaultedDiagram overrides the defaults for the title, subtitle 1 and the legend but not for
    // subtitle 2, which is why chkUseDefault2 stays hidden below.
    auto* defaulted = MxDiagram::Create<DefaultedDiagram>(items, nullptr, QString(), true);
    TfrmDiagram page(nullptr, *defaulted);
    auto* title = PageControl<QComboBox>(page, "cbTitle");
    auto* useTitle = PageControl<QCheckBox>(page, "chkUseDefTitle");
    // The page is never shown, so isVisible() would be false for every control; isVisibleTo tells
    // whether the control would appear along with the page.
    EXPECT_TRUE(useTitle->isVisibleTo(&page));
    EXPECT_TRUE(useTitle->isChecked());
    EXPECT_FALSE(title->isEnabled());
    EXPECT_EQ(title->currentText(), "Catch");
    EXPECT_EQ(PageControl<QLineEdit>(page, "ebSubtitle1")->text(), "by gear");
    EXPECT_FALSE(PageControl<QCheckBox>(page, "chkUseDefault2")->isVisibleTo(&page));
    auto* legend = PageControl<QCheckBox>(page, "chkUseDefDiagramLegend");
    EXPECT_TRUE(legend->isVisibleTo(&page));
    EXPECT_FALSE(legend->isChecked());
    // Unlike the title's, the legend's default is off at first. click() toggles the box as a user
    // would and also emits clicked, which setChecked does not.
    legend->click();
    EXPECT_EQ(PageControl<QPlainTextEdit>(page, "meDiagramLegend")->toPlainText(), "Lake Kariba");
    EXPECT_FALSE(PageControl<QPlainTextEdit>(page, "meDiagramLegend")->isEnabled());
    useTitle->click();
    EXPECT_TRUE(title->isEnabled());
}

TEST_F(DiagramPage, ApplyWritesEveryFieldAndReadsTheLocalSeparator)
{
    // German settings make the comma the decimal separator. They have to be in force through
    // Apply, which reads "2,5" as 2.5 percent and stores 0.025.
    ScopedLocaleSettings german(QStringLiteral("de_DE"));
    TfrmDiagram page(nullptr, *diagram);
    PageControl<QCheckBox>(page, "chkShowTitle")->setChecked(true);
    PageControl<QComboBox>(page, "cbTitle")->setEditText("Catch 2019");
    PageControl<QCheckBox>(page, "chkVisible2")->setChecked(true);
    PageControl<QLineEdit>(page, "ebSubtitle2")->setText("by mesh");
    // The buttons are picked by their order in the group: index 1 is Down, and index 3 is Right in
    // the test above.
    page.findChild<QGroupBox*>("rgPosition2")->findChildren<QRadioButton*>().at(1)->setChecked(true);
    PageControl<QLineEdit>(page, "ebLeftMargin")->setText("2,5");
    PageControl<QLineEdit>(page, "ebTopMargin")->setText("");
    PageControl<QPlainTextEdit>(page, "meDiagramLegend")->setPlainText("one\ntwo");
    PageControl<QLineEdit>(page, "ebDiagramLegendLeft")->setText("10");
    // Turns the default count off. This diagram has no members, so the 4 read back can only be the
    // number entered here.
    PageControl<QCheckBox>(page, "chkUseDefDiagramColumns")->click();
    PageControl<QSpinBox>(page, "seNumDiagramColumns")->setValue(4);
    page.Apply();

    EXPECT_TRUE(diagram->GetShowTitle());
    EXPECT_EQ(diagram->GetTitle(), "Catch 2019");
    EXPECT_TRUE(diagram->GetShowSubtitle2());
    EXPECT_EQ(diagram->GetSubtitle2(), "by mesh");
    EXPECT_EQ(diagram->GetSubtitle2Pos(), SubtitlePos::Down);
    EXPECT_DOUBLE_EQ(diagram->GetLeftMargin(), 0.025);
    EXPECT_EQ(diagram->GetTopMargin(), 0) << "an emptied margin is no margin";
    EXPECT_EQ(diagram->GetLegendLines(), (QStringList{"one", "two"}));
    EXPECT_DOUBLE_EQ(diagram->GetLegendPos().x(), 0.1);
    EXPECT_FALSE(diagram->GetUseDefaultColumns());
    EXPECT_EQ(diagram->GetColumns(), 4);
}

TEST_F(DiagramPage, ABadMarginOrLegendPositionWritesNothing)
{
    // One bad field per round, each beside valid edits to the title and left margin. A page that
    // wrote fields as it read them would leave some of those edits behind.
    for (const char* bad : {"ebDiagramLegendLeft", "ebBottomMargin"}) {
        SCOPED_TRACE(bad);
        // The saved XML is compared as a whole, so a change to any saved property shows, not just
        // to the fields edited here.
        const QString before = SavedXml(*diagram);
        Messages().expectDialog([bad](QDialog& dialog) {
            PageControl<QCheckBox>(dialog, "chkShowTitle")->setChecked(true);
            PageControl<QComboBox>(dialog, "cbTitle")->setEditText("Changed");
            PageControl<QLineEdit>(dialog, "ebLeftMargin")->setText("9");
            PageControl<QLineEdit>(dialog, bad)->setText("-");
            // The answer to the error message has to be queued before ApplyAndClose, which asks it
            // while the dialog is still open.
            Messages().expect(MsgAnswer::Ok);
            static_cast<TKIVPropFrame&>(dialog).ApplyAndClose();
            EXPECT_EQ(Messages().askedTexts().last(), "'-' is not a valid number");
            return int(QDialog::Rejected);
        });
        bool applied = false;
        EXPECT_FALSE(ShowNodeProperties(*diagram, applied));
        EXPECT_EQ(SavedXml(*diagram), before);
    }
}

}  // namespace
