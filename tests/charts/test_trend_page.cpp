// The "Trend" page of a meta-series.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>

#include "charts/trends/TrendInstance.h"
#include "charts/ui/SeriesRegionFrame.h"
#include "charts/ui/TrendFrame.h"
#include "core/base/Error.h"
#include "core/base/LocaleSettings.h"
#include "core/text/DateTime.h"
#include "tests/charts/ChartPageSupport.h"
#include "tests/support/PageControls.h"
#include "tests/support/ScriptedMessageService.h"

namespace {

// The item is used without a null check, so the row must exist. A column without text gives an
// empty string, which keeps the list as long as the column count.
QStringList Row(const QTreeWidget* list, int row)
{
    QStringList texts;
    for (int c = 0; c < list->columnCount(); ++c)
        texts << list->topLevelItem(row)->text(c);
    return texts;
}

// The page is built on first use, so a test can first prepare the series, its axes and its trend
// and then see how the page opens on them.
class TrendPage : public ChartPageTest
{
protected:
    TfrmTrend& Page()
    {
        // Whatever the page should read while opening has to be set before the first call of
        // Page(), C() or ChooseType(), since all three end up here.
        if (!page)
            page = std::make_unique<TfrmTrend>(nullptr, *series->GetTrend());
        return *page;
    }
    template <class T>
    T* C(const char* name)
    {
        return Control<T>(Page(), name);
    }
    // Picks by the shown name because positions shift with the method: index 6 is one type in the
    // analytic list and another in the iterative one. A failed assertion leaves this helper only;
    // the calling test runs on.
    void ChooseType(const QString& name)
    {
        auto* type = C<QComboBox>("cbType");
        const int index = type->findText(name);
        // findText gives -1 for an absent name, and setting that index would silently clear the
        // selection.
        ASSERT_GE(index, 0) << name.toStdString();
        type->setCurrentIndex(index);
    }

    // Resetting it without a call to Apply() plays the part of a Cancel.
    std::unique_ptr<TfrmTrend> page;
};

TEST_F(TrendPage, TheMethodRebuildsTheTypesAndKeepsTheListPosition)
{
    auto* method = C<QComboBox>("cbMethod");
    auto* type = C<QComboBox>("cbType");
    EXPECT_EQ(ComboItems(type), (QStringList{"Linear", "Logarithmic", "Power", "Exponential", "Polynomial",
                                        "Spline", "Moving average"}));
    // Set while the method is still analytic, to show that the change to iterative keeps the value
    // and only the way back resets it to 0.
    C<QSpinBox>("seMaxPower")->setValue(2);

    // Position 6 is "Moving average" analytic and "Standard normal"
    // iterative: the type is read from the item.
    type->setCurrentIndex(6);
    method->setCurrentIndex(1);
    EXPECT_EQ(ComboItems(type), (QStringList{"Linear", "Logarithmic", "Power", "Exponential", "Polynomial",
                                        "Logistic", "Standard normal", "Skewed normal", "Empty - not used",
                                        "Steinhart-Hart temperature 1", "Steinhart-Hart temperature 2"}));
    EXPECT_EQ(type->currentIndex(), 6);
    EXPECT_EQ(Page().SelectedType(), kTrendStandardNormal);
    EXPECT_EQ(C<QSpinBox>("seMaxPower")->value(), 2);

    // A position the analytic list lacks falls back to the first type; the
    // analytic method has no weight powers.
    type->setCurrentIndex(10);
    // The iterative list has eleven entries and the analytic one seven, so index 10 has no
    // counterpart and Linear is selected.
    method->setCurrentIndex(0);
    EXPECT_EQ(Page().SelectedType(), kTrendLinear);
    EXPECT_EQ(C<QSpinBox>("seMinPower")->value(), 0);
    EXPECT_EQ(C<QSpinBox>("seMaxPower")->value(), 0);
}

TEST_F(TrendPage, AMovingAverageShowsItsPeriodAndCentring)
{
    // One check box serves both the fixed intercept and the centring. With the intercept already
    // on, a box that showed the wrong setting would open ticked.
    series->GetTrend()->SetHasFixedIntercept(true);
    ChooseType("Moving average");
    EXPECT_EQ(C<QLabel>("lblOrder")->text(), "Period");
    EXPECT_TRUE(C<QSpinBox>("seOrder")->isEnabled());
    auto* intercept = C<QCheckBox>("chkIntercept");
    EXPECT_EQ(intercept->text(), "Center period");
    EXPECT_FALSE(intercept->isChecked()) << "shows cema, not hfint";
    EXPECT_FALSE(C<QLineEdit>("ebIntercept")->isEnabled());
    // Ticking the centring with a period of 5 is no fixed intercept: no box.
    C<QSpinBox>("seOrder")->setValue(5);
    intercept->setChecked(true);
    // The tick must go to the centring alone. The fixed intercept was true before and has to
    // survive, although the box that normally shows it was in use for something else.
    Page().Apply();
    EXPECT_TRUE(series->GetTrend()->GetCenterMovingAverage());
    EXPECT_TRUE(series->GetTrend()->GetHasFixedIntercept()) << "left as it was";
    EXPECT_EQ(series->GetTrend()->GetPolynomialOrder(), 5);

    // Lowered before the type changes, so that the polynomial never meets its ticked intercept
    // with an order above 2, the combination that the page refuses.
    C<QSpinBox>("seOrder")->setValue(2);
    ChooseType("Polynomial");
    EXPECT_EQ(intercept->text(), "Fixed &intercept:");
    EXPECT_TRUE(intercept->isChecked()) << "shows hfint again";
}

TEST_F(TrendPage, AFixedInterceptOnAHighPolynomialIsRefused)
{
    // The focus check below needs an active window, because QApplication::focusWidget() reports no
    // widget of an inactive one.
    Page().show();
    Page().activateWindow();
    QApplication::processEvents();
    C<QComboBox>("cbMethod")->setCurrentIndex(1);
    ChooseType("Polynomial");
    C<QSpinBox>("seOrder")->setValue(3);
    // The focus starts on an unrelated field, so finding it on the order box later proves that the
    // refusal moved it there.
    C<QLineEdit>("ebDrawSteps")->setFocus();
    // The answer is queued first because the message comes up inside setChecked(), before that
    // call returns.
    Messages().expect(MsgAnswer::Ok);
    C<QCheckBox>("chkIntercept")->setChecked(true);
    ASSERT_EQ(Messages().asked().size(), 1);
    EXPECT_EQ(Messages().asked().first().kind, MsgKind::Error);
    EXPECT_EQ(Messages().asked().first().text, "Fixed Intercept does not work if polynomial order > 2");
    EXPECT_EQ(QApplication::focusWidget(), C<QSpinBox>("seOrder"));
    EXPECT_TRUE(C<QCheckBox>("chkIntercept")->isChecked()) << "the tick stays";

    // Lowering the order ends it.
    C<QSpinBox>("seOrder")->setValue(2);
    // The count is a running total, so a value still at 1 means that the order of 2 raised no
    // second message.
    EXPECT_EQ(Messages().asked().size(), 1);
}

TEST_F(TrendPage, AFixedExponentialInterceptMustBePositive)
{
    ChooseType("Exponential");
    C<QCheckBox>("chkIntercept")->setChecked(true);
    C<QLineEdit>("ebIntercept")->setText("0");
    // Caught by hand rather than with EXPECT_THROW, so that the message text can be compared too.
    try {
        Page().Apply();
        FAIL() << "an intercept of 0 has no logarithm";
    } catch (const EControlError& e) {
        EXPECT_EQ(e.message(), "Intercept must be bigger than zero");
    }
    // The tick and the 0 are still in the controls after the refused Apply. A line may pass
    // through 0, so the same input is now accepted and stored.
    ChooseType("Linear");
    EXPECT_NO_THROW(Page().Apply());
    EXPECT_TRUE(series->GetTrend()->GetHasFixedIntercept());
    EXPECT_EQ(series->GetTrend()->GetFixedIntercept(), 0);

    // From type 4 on only "y" is offered, and stored.
    series->GetTrend()->SetOutlierDirection(false);
    auto* direction = C<QComboBox>("cbDirection");
    EXPECT_EQ(ComboItems(direction), (QStringList{"x", "y"}));
    ChooseType("Polynomial");
    EXPECT_EQ(ComboItems(direction), QStringList{"y"});
    Page().Apply();
    // The trend held false, the x direction. With "y" as the only choice, Apply has to turn it
    // into true.
    EXPECT_TRUE(series->GetTrend()->GetOutlierDirection());
}

TEST_F(TrendPage, TextsThatAreNoNumbersRaiseTheConversionError)
{
    // Typing the text raises nothing; it is converted on Apply, and the error reaches the caller.
    C<QLineEdit>("ebPrecision")->setText("abc");
    EXPECT_THROW(Page().Apply(), EConvertError);
}

// R: lm(log(y) ~ log(x)) for x = 10, 15, 20, 25, 30 and y = 12, 40, 95,
// 180, 310 gives exp(a) = 0.0132500 and b = 2.958749.
TEST_F(TrendPage, ZeroYValuesCanBeLeftOutOfAnAnalyticPowerFit)
{
    ChooseType("Power");
    auto* exclude = C<QCheckBox>("chkExcludeZeroY");
    EXPECT_TRUE(exclude->isEnabled());
    exclude->setChecked(true);
    Page().Apply();
    MxTrend* trend = series->GetTrend();
    EXPECT_TRUE(trend->IsExcludedPoint(35, 0));

    MxTrendInstance fit(trend, 0);
    // Puts the minimum at 1.7e308 and the maximum at -1.7e308, so the first point replaces both in
    // the min and max steps below.
    fit.Clear();
    const double x[] = {10, 15, 20, 25, 30, 35};
    const double y[] = {12, 40, 95, 180, 310, 0};
    int n = 0;
    for (int i = 0; i < 6; ++i) {
        if (trend->IsExcludedPoint(x[i], y[i]))
            continue;
        // Value positions count from 1, so n goes up before it is used. The skipped point (35, 0)
        // takes no position, and the five others stay contiguous.
        ++n;
        fit.GetXValues().SetValue(n, x[i]);
        fit.GetYValues().SetValue(n, y[i]);
        fit.GetNValues().SetValue(n, 1);
        fit.SetMinX(std::min(fit.GetMinX(), x[i]));
        fit.SetMaxX(std::max(fit.GetMaxX(), x[i]));
    }
    fit.CalculateFit();
    EXPECT_EQ(n, 5);
    // Both tolerances are five units in the last decimal of the reference values.
    EXPECT_NEAR(fit.GetParameter(0), 0.0132500, 5e-7);
    EXPECT_NEAR(fit.GetParameter(1), 2.958749, 5e-6);
}

TEST_F(TrendPage, RegionRowsAreWorkingCopies)
{
    MxTrend* trend = series->GetTrend();
    trend->SetUseTrendFilter(true);
    auto first = MxSeriesRegion::Create(series);
    first->SetXFrom(1);
    first->SetXTo(2);
    first->SetYFrom(0.5);
    first->SetYTo(12.25);
    // The region moves into the series, and the pointer that comes back is the one the trend
    // lists. It is kept to check at the end that this very object is still there.
    MxSeriesRegion* kept = series->AdoptRegion(std::move(first));
    trend->GetFilterRegions().append(kept);

    auto* list = C<QTreeWidget>("lvRegions");
    ASSERT_EQ(list->topLevelItemCount(), 1);
    // Category positions show from 1; 0.5 and 12.25 with DisplayDecimals
    // (1 - floor(log10 0.5) = 2 decimals; 12.25 at or above 10: none).
    EXPECT_EQ(Row(list, 0), (QStringList{"Inside", "2", "3", "0.50", "12"}));

    // Add: the editor (from the trend page) on a new region of the series.
    Messages().expectDialog([](QDialog& dialog) {
        // The cast is unchecked: it relies on the region editor being a TKIVPropFrame.
        auto& frame = static_cast<TKIVPropFrame&>(dialog);
        EXPECT_EQ(dialog.windowTitle(), "Select region");
        EXPECT_EQ(frame.HelpTopic(), 9070);
        Control<QRadioButton>(dialog, "rbOutside")->setChecked(true);
        Control<QComboBox>(dialog, "cbXFrom")->setCurrentIndex(2);
        frame.ApplyAndClose();
        return dialog.result();
    });
    C<QPushButton>("btnAdd")->click();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    // Only the side and the x range are compared. Index 2 in the box is the third category, shown
    // as "3".
    EXPECT_EQ(Row(list, 1).mid(0, 3), (QStringList{"Outside", "3", "4"}));

    // Edit the first row, then remove it.
    list->setCurrentItem(list->topLevelItem(0));
    Messages().expectDialog([](QDialog& dialog) {
        Control<QRadioButton>(dialog, "rbOutside")->setChecked(true);
        static_cast<TKIVPropFrame&>(dialog).ApplyAndClose();
        return dialog.result();
    });
    C<QPushButton>("btnEdit")->click();
    EXPECT_EQ(Row(list, 0).first(), "Outside");
    // Selected anew, so the removal does not depend on the edit having kept the current row.
    list->setCurrentItem(list->topLevelItem(0));
    C<QPushButton>("btnRemove")->click();
    EXPECT_EQ(list->topLevelItemCount(), 1);

    // Cancel (no Apply): the trend keeps its one region, unchanged.
    page.reset();
    ASSERT_EQ(trend->GetFilterRegions().size(), 1);
    EXPECT_EQ(trend->GetFilterRegions().first(), kept);
    // Row 0 was switched to "Outside" and then removed, yet the region still selects inside: the
    // edits reached a copy.
    EXPECT_TRUE(kept->GetSelectInside());
}

TEST_F(TrendPage, DateRegionsShowShortDates)
{
    // Fixes the day-first order: "02/01/2000" is the second of January.
    ScopedLocaleSettings british(QStringLiteral("en_GB"));
    chart->GetAxis(1)->continuous = true;
    chart->GetAxis(1)->dateAxis = true;
    auto region = MxSeriesRegion::Create(series);
    region->SetXFrom(730119);  // date(2000, 1, 1).toordinal() - 1
    region->SetXTo(730120);
    series->GetTrend()->GetFilterRegions().append(series->AdoptRegion(std::move(region)));
    // The page opens here, after the axis became a date axis. Unlike category positions, the dates
    // are shown without adding 1.
    EXPECT_EQ(Row(C<QTreeWidget>("lvRegions"), 0).mid(1, 2), (QStringList{"01/01/2000", "02/01/2000"}));
}

TEST_F(TrendPage, ApplyWritesTheTrendsOfTheLinkedCharts)
{
    FakeChartNode* b = NewChart(QStringLiteral("B"));
    FakeChartNode* c = NewChart(QStringLiteral("C"));
    FakeChartNode::LinkAll({chart, b, c});
    MxMetaSeries* bs = b->AddSeries(0, 1, QStringLiteral("b"));
    MxMetaSeries* cs = c->AddSeries(0, 1, QStringLiteral("c"));
    MxTrend* trend = series->GetTrend();
    trend->SetUseTrendFilter(true);
    // Only the first series gets a region; the linked ones can have theirs only through Apply.
    trend->GetFilterRegions().append(series->AdoptRegion(MxSeriesRegion::Create(series)));

    ChooseType("Logarithmic");
    C<QLineEdit>("ebDeviation")->setText("12.5");
    C<QCheckBox>("chkOutliers")->setChecked(true);
    Page().Apply();
    for (MxMetaSeries* s : {series, bs, cs}) {
        SCOPED_TRACE(s->GetCaption().toStdString());
        MxTrend* t = s->GetTrend();
        EXPECT_EQ(t->GetFunctionType(), kTrendLogarithmic);
        EXPECT_EQ(t->GetOutlierDeviation(), 12.5);
        EXPECT_TRUE(s->GetShowOutliers());
        ASSERT_EQ(t->GetFilterRegions().size(), 1);
        // A region belongs to one series, so each linked trend needs its own copy instead of a
        // shared pointer.
        EXPECT_EQ(t->GetFilterRegions().first()->GetMetaSeries(), s);
    }
    EXPECT_NE(bs->GetTrend()->GetFilterRegions().first(), cs->GetTrend()->GetFilterRegions().first());
}

// The series' option shows the legend free; the trend takes it with the
// page's other values on Apply, never by the opening alone (a Cancel
// leaves the trend as it was).
TEST_F(TrendPage, OpeningShowsTheLegendFreeWhenTheSeriesDoesNotFixIt)
{
    series->SetFixedTrendLegendPos(false);
    // The position is a fraction and the page shows percent with one decimal: 0.125 becomes "12.5"
    // and 0.5 becomes "50.0".
    series->SetTrendLegendPos(QPointF(0.125, 0.5));
    MxTrend* trend = series->GetTrend();
    // Both flags are the opposite of what the page must show, so a page that read them from the
    // trend would fail.
    trend->SetFreeLegendPos(false);
    trend->SetDefaultLegendPos(true);
    Page();
    EXPECT_TRUE(C<QCheckBox>("chkFreePos")->isChecked());
    EXPECT_FALSE(C<QCheckBox>("chkDefaultPos")->isChecked());
    EXPECT_EQ(C<QLineEdit>("ebLeftPercent")->text(), "12.5");
    EXPECT_EQ(C<QLineEdit>("ebTopPercent")->text(), "50.0");
    EXPECT_TRUE(C<QLineEdit>("ebLeftPercent")->isEnabled());
    EXPECT_FALSE(C<QRadioButton>("rbLeft")->isEnabled());
    // Checked before Apply: opening the page must not have written to the trend.
    EXPECT_FALSE(trend->GetFreeLegendPos());
    EXPECT_TRUE(trend->GetDefaultLegendPos());
    Page().Apply();
    EXPECT_TRUE(trend->GetFreeLegendPos());
    EXPECT_FALSE(trend->GetDefaultLegendPos());
}

}  // namespace
