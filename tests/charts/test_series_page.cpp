// The "Series" page of a meta-series and its property dialog.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include "charts/ui/SeriesFrame.h"
#include "core/base/Error.h"
#include "core/nodes/NodeWidgets.h"
#include "tests/charts/ChartPageSupport.h"
#include "tests/support/ScriptedMessageService.h"

namespace {

using SeriesPage = ChartPageTest;

TEST_F(SeriesPage, ChecksFillAndEmptyTheirEdits)
{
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

    Control<QCheckBox>(page, "chkScale")->setChecked(true);
    Control<QLineEdit>(page, "ebScaleFactor")->setText("x");
    EXPECT_THROW(page.Apply(), EConvertError);
}

TEST_F(SeriesPage, TheDialogShowsTheSeriesPagesFirst)
{
    EXPECT_EQ(series->GetFrameCount(), 4);
    Messages().expectDialog([](QDialog& dialog) {
        auto* pages = Control<QTabWidget>(dialog, "pcPages");
        QStringList tabs;
        for (int i = 0; i < pages->count(); ++i)
            tabs << pages->tabText(i);
        EXPECT_EQ(tabs, (QStringList{"Series", "Trend", "Series layout", "General"}));
        EXPECT_EQ(pages->currentIndex(), 0);
        EXPECT_EQ(static_cast<TKIVPropFrame&>(dialog).HelpTopic(), 9050);
        pages->setCurrentIndex(1);
        EXPECT_EQ(static_cast<TKIVPropFrame&>(dialog).HelpTopic(), 9060);
        return int(QDialog::Rejected);
    });
    bool applied = false;
    EXPECT_FALSE(ShowNodeProperties(*series, applied));
}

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

}  // namespace
