// The histogram views of one group through the main window's commands:
// titles, the statistics panel, labels and percentile lines.
//
// Reference values (R 4.x):
//   L <- log(c(1.5,3,2.2,0.4,7.9,5.1))   # Cod's positive values
//   max(L) 2.067, min(L) -0.916, range 2.983, mean(L) 0.845, sd(L) 1.046,
//   sd(L)/sqrt(6) 0.427, var(L) 1.094; Gm(6, 1.094/2) 1.537 and Pennington's
//   C 2.147, SE 1.044 as the engine's tests hold them.
//   Cod by depth classes [50,100) and [100,150):
//   x <- c(0,0,1.5,3.0,2.2,0,5.1); y <- c(0,0.4,7.9)
//   mean 1.685714, 2.766667; sd/sqrt(n) 0.727170, 2.569263;
//   CV sd/mean 1.141302, 1.608468.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "confidence/GrafUtil.h"
#include "confidence/Histogram.h"
#include "confidence/PlotInput.h"
#include "confidence/ui/PavrelDialogs.h"
#include "tests/confidence/PavrelWindowSupport.h"
#include "tests/support/QtPrinting.h"
#include "tests/support/ScriptedMessageService.h"
#include "tests/support/TestPictures.h"

using namespace pavrel;
using namespace pavrel::test;

class PavrelHistogramViews : public PavrelWindowTest
{
protected:
    QStringList Texts()
    {
        QStringList texts;
        for (const DrawnText& t : form->PlotForm().Graphics().Texts())
            texts << t.Text;
        return texts;
    }
    // The value drawn beside a panel label.
    QString Panel(const QString& label)
    {
        const QStringList texts = Texts();
        const int i = static_cast<int>(texts.indexOf(label));
        return i >= 0 && i + 1 < texts.size() ? texts[i + 1] : QStringLiteral("<none>");
    }
};

TEST_F(PavrelHistogramViews, DeltaViewPanel)
{
    TMainForm& f = Start();
    Messages().expectDialog(QDialog::Accepted);
    f.DeltaDistributionAction->trigger();
    EXPECT_TRUE(f.LogForm().DeltaChosen());
    ASSERT_TRUE(f.PlotForm().isVisible());
    f.PlotForm().PlotPanel()->resize(911, 600);
    f.PlotForm().Redraw();
    const QStringList texts = Texts();
    EXPECT_TRUE(texts.contains("Log transformed Kg/hour frequencies (Cod) "));
    const std::pair<const char*, const char*> panel[] = {
        {"X-max", "2.067"}, {"X-min", "-0.916"}, {"Range", "2.983"}, {"Mean", "0.845"},
        {"SD", "1.046"}, {"SE mean", "0.427"}, {"S\u00B2 (Ln(X))", "1.094"},
        {"M (#X>0.00)", "6"}, {"Gm(S\u00B2/2)", "1.537"}, {"C (meanX)", "2.147"},
        {"SE(C)", "1.044"}, {"Ln(cut)", "-23.026"},
    };
    for (const auto& [label, value] : panel)
        EXPECT_EQ(Panel(QString::fromUtf8(label)), QString::fromUtf8(value)) << label;
    EXPECT_FALSE(texts.contains("Thumb rule 1"));
    EXPECT_EQ(f.PlotForm().InfoPanel()->text(), "Press [T] or scroll to set lower cut level");
    KeepPicture(f.PlotForm().Picture(), QStringLiteral("pavrel_delta.png"));

    // Cancel in the log dialog: no view.
    f.PlotForm().HidePlot();
    Messages().expectDialog(QDialog::Rejected);
    f.DeltaDistributionAction->trigger();
    EXPECT_FALSE(f.PlotForm().isVisible());
}

TEST_F(PavrelHistogramViews, FrequencyOutliersAndDepthClasses)
{
    TMainForm& f = Start();
    f.FrequencyDistributionAction->trigger();
    TPlotForm& plot = f.PlotForm();
    plot.PlotPanel()->resize(911, 600);
    plot.Check("&Find 'outliers' (obs. No.)", true)->setChecked(true);
    QStringList texts = Texts();
    EXPECT_TRUE(texts.contains("Kg/hour frequencies (Cod)"));
    // 30 classes of 7.9 / 30: the single values 0.4, 1.5, 2.2, 3.0, 5.1 and
    // 7.9 carry their stations.
    for (const char* station : {"7", "4", "6", "5", "10", "8"})
        EXPECT_TRUE(texts.contains(QLatin1String(station))) << station;
    KeepPicture(plot.Picture(), QStringLiteral("pavrel_frequency.png"));

    f.DepthobservationsAction->trigger();
    plot.Check("&Mean", true)->setChecked(true);
    plot.Check("&SE or", true)->setChecked(true);
    texts = Texts();
    EXPECT_TRUE(texts.contains("Depth distribution of Cod"));
    EXPECT_TRUE(texts.contains("(Depth Interval = 50, # = 2)"));
    for (const char* label : {"1.7", "2.8", "0.7", "2.6"})
        EXPECT_TRUE(texts.contains(QLatin1String(label))) << label;
    plot.Check("CV Display", true)->setChecked(true);
    texts = Texts();
    for (const char* label : {"1.14", "1.61"})
        EXPECT_TRUE(texts.contains(QLatin1String(label))) << label;
    KeepPicture(plot.Picture(), QStringLiteral("pavrel_depth.png"));

    // The depths themselves (counts over slot 0, classes of 50 from 50 to
    // 150) and Cod by station (ten classes over the span 1..10, 0.9 wide:
    // labels with 2 decimals below a width of 1).
    f.DepthByStationsAction->trigger();
    EXPECT_TRUE(Texts().contains("Depth distribution of Station"));

    EXPECT_TRUE(Texts().contains("(Depth Interval = 50, # = 2)"));
    f.ObservationsByStationsAction->trigger();
    EXPECT_TRUE(Texts().contains(" distribution of Cod by Station"));

    EXPECT_TRUE(Texts().contains("(X-Class Interval = 0.90, # = 10)"));
    KeepPicture(plot.Picture(), QStringLiteral("pavrel_bystation.png"));
}

TEST_F(PavrelHistogramViews, BootstrapViewPercentilesAndTValue)
{
    TMainForm& f = Start();
    Messages().expectDialog(QDialog::Accepted);
    f.BootstrapActionAction->trigger();
    TPlotForm& plot = f.PlotForm();
    plot.PlotPanel()->resize(911, 600);
    plot.Redraw();
    QStringList texts = Texts();
    EXPECT_TRUE(texts.contains("2000 Bootstrap runs of Mean Kg/hour (Cod)"));
    for (const char* label : {" 2.5%", "50%", "97.5%"})
        EXPECT_TRUE(texts.contains(QLatin1String(label))) << label;
    EXPECT_EQ(Panel("t-value"), "1.960");
    EXPECT_EQ(plot.InfoPanel()->text(), "Press [C] to change confidence interval");
    KeepPicture(plot.Picture(), QStringLiteral("pavrel_bootstrap.png"));

    // No normal quantile for 97, and too few runs for 100.
    ASSERT_TRUE(ApplyPlotInput(engine, plot.State(), InputKind::Confidence, "97"));
    plot.Redraw();
    EXPECT_FALSE(Texts().contains("t-value"));
    Messages().expectDialog([&](QDialog&) {
        f.BootstrapForm().Field(1)->setText("100");
        f.BootstrapForm().CheckField(1);
        return QDialog::Accepted;
    });
    f.BootstrapActionAction->trigger();
    EXPECT_TRUE(Texts().contains("100 Bootstrap runs of Mean Kg/hour (Cod)"));
    EXPECT_FALSE(Texts().contains("t-value"));
}
