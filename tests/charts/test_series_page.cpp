// The "Series" page of a meta-series and its property dialog.
#include <functional>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include "charts/ui/ColorPanel.h"
#include "charts/ui/GraphLayoutFrame.h"
#include "charts/ui/SeriesFrame.h"
#include "core/base/Error.h"
#include "core/nodes/NodeWidgets.h"
#include "tests/charts/ChartPageSupport.h"
#include "tests/core/NodeTestSupport.h"
#include "tests/support/ScriptedMessageService.h"

namespace {

using SeriesPage = ChartPageTest;

// The edit shows the stored factor only while its box is checked. Unchecking empties the edit but
// does not touch the series, since nothing is applied here.
TEST_F(SeriesPage, ChecksFillAndEmptyTheirEdits)
{
    // The factor is set while scaling is still off. This shows that checking the box brings back
    // the stored value rather than a fixed default.
    series->SetScaleFactor(0.001);
    series->SetInvertLimit(2.5);
    TfrmSeries page(nullptr, *series);
    auto* scale = Control<QCheckBox>(page, "chkScale");
    auto* factor = Control<QLineEdit>(page, "ebScaleFactor");
    EXPECT_FALSE(factor->isEnabled());
    EXPECT_TRUE(factor->text().isEmpty());
    scale->setChecked(true);
    EXPECT_TRUE(factor->isEnabled());
    EXPECT_EQ(factor->text(), "0.001");
    scale->setChecked(false);
    EXPECT_FALSE(factor->isEnabled());
    EXPECT_TRUE(factor->text().isEmpty());
}

// Controls and the working region hold the user's changes until Apply copies them to the series.
// The scale box stays unchecked in the first Apply, so the factor keeps its value of 1.
TEST_F(SeriesPage, ApplyWritesThePage)
{
    TfrmSeries page(nullptr, *series);
    Control<QCheckBox>(page, "chkSelection")->setChecked(true);
    page.WorkingRegion().SetYTo(42);
    Control<QSpinBox>(page, "seGapWidth")->setValue(15);
    Control<QCheckBox>(page, "chkInvert")->setChecked(true);
    Control<QLineEdit>(page, "ebInvertLimit")->setText("2.5");
    // The working region is no part of the series until Apply.
    EXPECT_NE(series->GetSelectionRegion()->GetYTo(), 42);
    page.Apply();
    EXPECT_TRUE(series->GetUseSelectionRegion());
    EXPECT_EQ(series->GetSelectionRegion()->GetYTo(), 42);
    EXPECT_EQ(series->GetGapWidth(), 15);
    EXPECT_TRUE(series->GetApplyInvert());
    EXPECT_EQ(series->GetInvertLimit(), 2.5);
    EXPECT_FALSE(series->GetApplyScale());
    EXPECT_EQ(series->GetScaleFactor(), 1) << "written only when applied";

    // Checking the box makes Apply read the edit, so text that is no number now throws instead of
    // being passed over.
    Control<QCheckBox>(page, "chkScale")->setChecked(true);
    Control<QLineEdit>(page, "ebScaleFactor")->setText("x");
    EXPECT_THROW(page.Apply(), EConvertError);
}

TEST_F(SeriesPage, TheDialogShowsTheSeriesPagesFirst)
{
    // One frame for each of the four tabs listed below; a new page changes both this count and the
    // tab order.
    EXPECT_EQ(series->GetFrameCount(), 4);
    Messages().expectDialog([](QDialog& dialog) {
        auto* pages = Control<QTabWidget>(dialog, "pcPages");
        QStringList tabs;
        for (int i = 0; i < pages->count(); ++i)
            tabs << pages->tabText(i);
        EXPECT_EQ(tabs, (QStringList{"Series", "Trend", "Series layout", "General"}));
        EXPECT_EQ(pages->currentIndex(), 0);
        EXPECT_EQ(static_cast<TKIVPropFrame&>(dialog).HelpTopic(), 9050);
        // The help topic belongs to the page in front, so changing the tab must change it from
        // 9050 to 9060.
        pages->setCurrentIndex(1);
        EXPECT_EQ(static_cast<TKIVPropFrame&>(dialog).HelpTopic(), 9060);
        return int(QDialog::Rejected);
    });
    bool applied = false;
    EXPECT_FALSE(ShowNodeProperties(*series, applied));
}

// The button opens a second dialog on the page's own region. Its OK changes only that region: the
// page now selects outside, while the series still selects inside because the page itself was not
// applied.
TEST_F(SeriesPage, TheSelectionButtonEditsTheWorkingRegion)
{
    TfrmSeries page(nullptr, *series);
    Messages().expectDialog([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Select region");
        EXPECT_EQ(static_cast<TKIVPropFrame&>(dialog).HelpTopic(), 9050);
        Control<QRadioButton>(dialog, "rbOutside")->setChecked(true);
        static_cast<TKIVPropFrame&>(dialog).ApplyAndClose();
        return dialog.result();
    });
    Control<QPushButton>(page, "btnRegion")->click();
    EXPECT_FALSE(page.WorkingRegion().GetSelectInside());
    EXPECT_TRUE(series->GetSelectionRegion()->GetSelectInside());
}


// The name must match the entry's text exactly, including case. findText gives -1 for an unknown
// name, which would leave the combo with no type chosen.
void ChooseTrendTypeIn(QDialog& dialog, const QString& name)
{
    auto* type = Control<QComboBox>(dialog, "cbType");
    type->setCurrentIndex(type->findText(name));
}

// Chooses a colour for the series' bars on the layout page: it reaches the
// layout at once.
void ChooseBarColourIn(QDialog& dialog)
{
    // Looked up by class alone, which works because the dialog has one layout page.
    auto* page = dialog.findChild<TfrmGraphLayout*>();
    // The bars have to be selected first, since the colour panel acts on the elements selected on
    // the page.
    page->SelectElements({kGeBar});
    page->ApplyColorBox()->click();
    // Choose opens the colour dialog from within the property dialog's handler, so this inner
    // handler has to be queued before the call.
    Messages().expectDialog([](QDialog& colours) {
        qobject_cast<QColorDialog*>(&colours)->setCurrentColor(QColor(1, 2, 3));
        return int(QDialog::Accepted);
    });
    page->ColorPanel()->Choose();
}

// The property dialog of a meta-series (pages "Series", "Trend", "Series
// layout", "General"): an OK that one page refuses stores nothing on any
// page, and Cancel after it leaves the series, its trend, its layout and
// the series of the linked charts as they were.
TEST_F(SeriesPage, ARefusedOkStoresNothingAndCancelLeavesEverySeriesAsItWas)
{
    // The second chart is linked to the first so that a change spreading to the linked series
    // would show up in its saved XML.
    FakeChartNode* linkedChart = NewChart(QStringLiteral("B"));
    FakeChartNode::LinkAll({chart, linkedChart});
    MxMetaSeries* linked = linkedChart->AddSeries(0, 1, QStringLiteral("b"));
    // Each case pairs valid changes with one entry that is refused. An edit runs inside the open
    // dialog, and message is the exact text the refused OK must show.
    const struct
    {
        const char* name;
        std::function<void(QDialog&)> edit;
        QString message;
    } cases[] = {
        {"a fixed exponential intercept of 0",
         [](QDialog& d) {
             // A valid change on the "Series" page, ahead of the refused one on "Trend". It would
             // be left in the series if the pages were stored one by one as they are checked.
             Control<QSpinBox>(d, "seGapWidth")->setValue(40);
             ChooseTrendTypeIn(d, "Exponential");
             Control<QCheckBox>(d, "chkIntercept")->setChecked(true);
             Control<QLineEdit>(d, "ebIntercept")->setText("0");
         },
         "Intercept must be bigger than zero"},
        {"a trend precision that is no number",
         [](QDialog& d) {
             Control<QCheckBox>(d, "chkInvert")->setChecked(true);
             Control<QLineEdit>(d, "ebInvertLimit")->setText("2.5");
             ChooseTrendTypeIn(d, "Logarithmic");
             Control<QLineEdit>(d, "ebPrecision")->setText("abc");
         },
         "'abc' is not a valid floating point value"},
        {"a scale factor that is no number after a good invert limit",
         [](QDialog& d) {
             // The good limit and the bad factor are on the same page, so a page must not store
             // its first values before it has read the rest.
             Control<QCheckBox>(d, "chkInvert")->setChecked(true);
             Control<QLineEdit>(d, "ebInvertLimit")->setText("2.5");
             Control<QCheckBox>(d, "chkScale")->setChecked(true);
             Control<QLineEdit>(d, "ebScaleFactor")->setText("-");
             ChooseTrendTypeIn(d, "Power");
         },
         "'-' is not a valid floating point value"},
        {"a bar colour shown at once, then a bad trend legend position",
         [](QDialog& d) {
             // The colour is in the layout before OK is pressed, so here it is not enough to store
             // nothing: Cancel has to put the old colour back.
             ChooseBarColourIn(d);
             Control<QLineEdit>(d, "ebLeftPercent")->setText("");
         },
         "'' is not a valid floating point value"},
    };
    // The cases share one pair of series. Each run takes fresh snapshots, so a failure in one case
    // does not carry over into the comparisons of the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = SavedXml(*series);
        const QString linkedBefore = SavedXml(*linked);
        Messages().expectDialog([&](QDialog& dialog) {
            c.edit(dialog);
            // Queued before the click, because the refusal asks its message while OkButton is
            // still handling it.
            Messages().expect(MsgAnswer::Ok);
            static_cast<TKIVPropFrame&>(dialog).OkButton()->click();
            // The newest text is the one to compare, as the message service may still hold those
            // of earlier cases.
            EXPECT_EQ(Messages().askedTexts().last(), c.message);
            EXPECT_NE(dialog.result(), QDialog::Accepted);
            // Checked while the dialog is still open, so that Cancel cannot hide a change by
            // undoing it. The edited series is compared only after Cancel, since a colour may
            // already be visible in it.
            EXPECT_EQ(SavedXml(*linked), linkedBefore) << "nothing stored by the refused OK";
            return int(QDialog::Rejected);
        });
        bool applied = false;
        EXPECT_FALSE(ShowNodeProperties(*series, applied));
        EXPECT_FALSE(applied);
        EXPECT_EQ(SavedXml(*series), before);
        EXPECT_EQ(SavedXml(*linked), linkedBefore);
    }
}

}  // namespace
