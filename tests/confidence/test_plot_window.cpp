// The plot window: the input line's entries, the view tied to its group,
// and saving, copying and printing the picture.
//
// Reference values: Cod's positive logs L (R: L <- log(c(1.5,3,2.2,0.4,7.9,5.1)))
// have mean 0.845391 and max ln 7.9, so rule 1 puts ln(cut) at
// 2 x 0.845391 - ln 7.9 = -0.376, cut 0.686547.  Above it five values;
// below it 0.4 of n - m = 5 (zeros count): mean 0.08, variance
// (0.4 - 0.08)^2 / 4 = 0.0256; Pennington 2.002920, SE 0.837426 (the
// engine's formulas, checked against an independent computation there).
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "confidence/Functions.h"
#include "confidence/ui/PavrelDialogs.h"
#include "core/ui/AppPrinter.h"
#include "tests/confidence/PavrelWindowSupport.h"
#include "tests/support/ScriptedMessageService.h"

#include <QPrinter>
#include "tests/support/TestPictures.h"

using namespace pavrel;
using namespace pavrel::test;

class PavrelPlotWindow : public PavrelWindowTest
{
protected:
    void Enter(const QString& text)
    {
        TPlotForm& plot = form->PlotForm();
        plot.InputEdit()->setText(text);
        QTest::keyClick(plot.InputEdit(), Qt::Key_Return);
    }
    TPlotForm& DeltaView()
    {
        Messages().expectDialog(QDialog::Accepted);
        form->DeltaDistributionAction->trigger();
        return form->PlotForm();
    }
};

TEST_F(PavrelPlotWindow, CutLevelInTheDeltaView)
{
    TMainForm& f = Start();
    TPlotForm& plot = DeltaView();
    plot.Check("Se&t cut level: ln( X ) ", true)->setChecked(true);
    ASSERT_TRUE(plot.InputPanel()->isVisible());
    Enter("r1");
    GroupStatistics& st = engine.Statistics();
    EXPECT_EQ(plot.Bar("Scroll cut-level")->value(), -4);
    EXPECT_NEAR(st.Cut.Get(1), 0.686547, 1e-6);
    EXPECT_EQ(st.NAboveCut.Get(1), 5);
    EXPECT_NEAR(st.PennMean.Get(1), 2.002920, 1e-6);
    EXPECT_NEAR(st.PennSE.Get(1), 0.837426, 1e-6);
    QStringList info;
    for (int c = 1; c < 7; ++c)
        info << f.GroupInfo()->topLevelItem(0)->text(c);
    EXPECT_EQ(info, (QStringList{"2.00", "0.84", "0.11", "3.90", "5", "0.69"}));
    QStringList texts;
    for (const DrawnText& t : plot.Graphics().Texts())
        texts << t.Text;
    EXPECT_TRUE(texts.contains("Thumb rule 1"));
    EXPECT_TRUE(texts.contains("Cut level"));
    KeepPicture(plot.Picture(), QStringLiteral("pavrel_cut.png"));

    // Rule 2 does not apply for Cod: ln(cut) at ln(1E-10), all six above.
    Enter("R2");
    EXPECT_NEAR(ClampedLn(st.Cut.Get(1)), -23.026, 1e-3);
    EXPECT_EQ(st.NAboveCut.Get(1), 6);

    // A non-number beeps and changes nothing.
    const double cut = st.Cut.Get(1);
    Enter("abc");
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(st.Cut.Get(1), cut);
}

// Rule 2 as the window applies it: at the start-up's 5 % of the mean, a
// cut that rule 1 and the 1 % rule put elsewhere.  Plaice {0, 0, 0.05, 0.1,
// 2, 3, 4, 5}: mean 1.76875; 5 % of it, 0.0884375, lies above the smallest
// positive value 0.05, so it is the cut (1 % of it, 0.0177, does not, and
// rule 1 would give exp(2 mean(log(x[x > 0])) - log 5) = 0.168687, four
// values above it).  Above 0.0884375 five values: m 5, n 8; below it
// 0.05 of n - m = 3.  Pennington mean 2.517810, SE 1.691273 (R:
// tests/confidence/reference/rule_two_cut.R, which gives 1.772467 and
// 0.728582 for the cut 0.168687).
// The rule-2 bar's label shows the percent it stands at as soon as the
// delta view opens, before the bar is moved.
TEST_F(PavrelPlotWindow, RuleTwoPercentShowsOnOpening)
{
    Start();
    TPlotForm& plot = DeltaView();
    QStringList labels;
    for (const QLabel* label : plot.findChildren<QLabel*>())
        if (label->text().startsWith(QLatin1String("Scroll % of mean for rule 2")))
            labels << label->text();
    EXPECT_EQ(labels, QStringList{"Scroll % of mean for rule 2: 5"});
    plot.Bar("Scroll % of mean for rule 2")->setValue(7);
    EXPECT_EQ(engine.Settings().Rule2Percent, 7.0);
}

TEST_F(PavrelPlotWindow, CommonCutByRuleTwoAtFivePercentOfTheMean)
{
    TMainForm& f = Start({QStringLiteral("-useclipboard")},
                         QStringLiteral("Rule two\r\nSpecies\tKg/hour\r\nStation\tDepth\tPlaice\r\n"
                                        "1\t10\t0\r\n2\t20\t0\r\n3\t30\t0.05\r\n4\t40\t0.1\r\n"
                                        "5\t50\t2\r\n6\t60\t3\r\n7\t70\t4\r\n8\t80\t5\r\n"));
    // Building the plot window wrote none of its bars into the settings.
    EXPECT_EQ(engine.Settings().Rule2Percent, 5.0);
    EXPECT_EQ(engine.Histogram().NClasses, 30);
    f.GroupPlotAction->trigger();
    TPlotForm& plot = f.PlotForm();
    plot.Check("&Pennington estimator")->setChecked(true);
    plot.Check("Set c&ut level (Pennington)")->setChecked(true);
    Enter("r2");
    GroupStatistics& st = engine.Statistics();
    EXPECT_NEAR(st.Cut.Get(1), 0.0884375, 1e-12);
    EXPECT_EQ(st.NAboveCut.Get(1), 5);
    EXPECT_NEAR(st.PennMean.Get(1), 2.517810, 1e-6);
    EXPECT_NEAR(st.PennSE.Get(1), 1.691273, 1e-6);
    EXPECT_EQ(engine.Settings().Rule2Percent, 5.0);
}

// The input line has its own row: neither it nor its prompt lies under the
// buttons.  What it asks for belongs to the view it was asked in: the
// group plot's common cut would change every group's cut, so another view
// hides it, and the group plot hides the delta view's.
TEST_F(PavrelPlotWindow, APromptHasItsOwnRowAndEndsWithItsView)
{
    TMainForm& f = Start();
    TPlotForm& plot = f.PlotForm();
    f.GroupPlotAction->trigger();
    plot.Check("&Pennington estimator")->setChecked(true);
    plot.Check("Set c&ut level (Pennington)")->setChecked(true);
    ASSERT_TRUE(plot.InputPanel()->isVisible());
    QApplication::processEvents();
    KeepPicture(plot.grab(), QStringLiteral("pavrel_prompt_row.png"));
    const QRect prompt(plot.InputPanel()->mapTo(&plot, QPoint(0, 0)), plot.InputPanel()->size());
    for (const char* caption : {"&Copy", "Bac&kground", "&Save", "Print", "Cl&ose", "&Font"}) {
        const QPushButton* button = plot.Button(caption);
        const QRect place(button->mapTo(&plot, QPoint(0, 0)), button->size());
        EXPECT_FALSE(prompt.intersects(place)) << caption;
    }
    for (const QLabel* line : plot.InputPanel()->findChildren<QLabel*>())
        EXPECT_LE(line->sizeHint().width(), line->width()) << line->text().toStdString();

    DeltaView();
    EXPECT_FALSE(plot.InputPanel()->isVisible());
    EXPECT_FALSE(plot.Check("Set c&ut level (Pennington)")->isChecked());
    plot.Check("Se&t cut level: ln( X ) ", true)->setChecked(true);
    ASSERT_TRUE(plot.InputPanel()->isVisible());
    f.GroupPlotAction->trigger();
    EXPECT_FALSE(plot.InputPanel()->isVisible());
    EXPECT_FALSE(plot.Check("Se&t cut level: ln( X ) ", true)->isChecked());
}

TEST_F(PavrelPlotWindow, ClassesAndWidth)
{
    Start();
    form->FrequencyDistributionAction->trigger();
    TPlotForm& plot = form->PlotForm();
    plot.Check("Set No. of &X-classes", true)->setChecked(true);
    Enter("250");
    EXPECT_EQ(engine.Histogram().NClasses, 200);
    EXPECT_EQ(plot.Bar("Scroll X-class")->value(), 200);
    Enter("0");
    EXPECT_EQ(beeps, 1);  // zero classes would divide by zero
    plot.Check("Set X-class &Interval", true)->setChecked(true);
    Enter("2");
    EXPECT_TRUE(engine.Histogram().FixedInterval);
    Enter("0.5");
    EXPECT_FALSE(engine.Histogram().FixedInterval);
}

TEST_F(PavrelPlotWindow, ViewsStayWithTheirGroup)
{
    TMainForm& f = Start();
    Messages().expectDialog(QDialog::Accepted);
    f.BootstrapActionAction->trigger();
    TPlotForm& plot = f.PlotForm();
    GroupStatistics& st = engine.Statistics();
    const std::vector<double>& estimates = engine.Bootstrap().BootEstimates;
    ASSERT_EQ(estimates.size(), 2000u);

    // Haddock selected meanwhile: a new confidence still belongs to Cod.
    f.SelectGroup(1);
    plot.Check("&Change confidence interval", true)->setChecked(true);
    Enter("90");
    // B = 2000, C = 90: i = 100, j = 1900; each limit the mean of three
    // neighbouring sorted estimates (0-based 99..101 and 1899..1901).
    EXPECT_DOUBLE_EQ(st.BootLower.Get(1), (estimates[99] + estimates[100] + estimates[101]) / 3);
    EXPECT_DOUBLE_EQ(st.BootUpper.Get(1),
                     (estimates[1899] + estimates[1900] + estimates[1901]) / 3);
    EXPECT_FALSE(st.AritBootDone.Get(2));
    EXPECT_EQ(st.BootLower.Get(2), 0.0);
    bool codTitle = false;
    for (const DrawnText& t : plot.Graphics().Texts())
        codTitle |= t.Text == "2000 Bootstrap runs of Mean Kg/hour (Cod)";
    EXPECT_TRUE(codTitle);
    Enter("150");  // outside 1..99
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(engine.Settings().Confidence, 90);

    // A reload hides the histogram view.
    f.PasteAction->trigger();
    EXPECT_FALSE(plot.isVisible());
}

TEST_F(PavrelPlotWindow, SaveCopyPrintResizeAndClose)
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    TMainForm& f = Start();
    f.GroupPlotAction->trigger();
    TPlotForm& plot = f.PlotForm();
    plot.resize(1000, 700);
    QApplication::processEvents();
    EXPECT_EQ(plot.Picture().size(), plot.PlotPanel()->size());
    KeepPicture(plot.Picture(), QStringLiteral("pavrel_plotwindow_picture.png"));
    KeepPicture(plot.grab(), QStringLiteral("pavrel_plotwindow.png"));

    // PNG is offered beside the bitmap; the file holds what its name says,
    // and a name with neither extension takes the bitmap's (the first
    // filter's, the one the prompt chooses).
    const struct
    {
        const char* typed;
        const char* written;
        const char* format;
    } names[] = {
        {"plot.png", "plot.png", "png"},
        {"plot.PNG", "plot.PNG", "png"},
        {"plot.bmp", "plot.bmp", "bmp"},
        {"plain", "plain.bmp", "bmp"},
        {"survey.2008", "survey.2008.bmp", "bmp"},
    };
    for (const auto& n : names) {
        Messages().expectSaveFile(dir.filePath(QString::fromLatin1(n.typed)));
        plot.Button("&Save")->click();
        QImageReader reader(dir.filePath(QString::fromLatin1(n.written)));
        reader.setDecideFormatFromContent(true);
        EXPECT_EQ(reader.format(), QByteArray(n.format)) << n.typed;
        EXPECT_EQ(reader.read().convertToFormat(QImage::Format_RGB32), plot.Picture().convertToFormat(QImage::Format_RGB32))
            << n.typed;
    }
    EXPECT_EQ(Messages().prompts().front().title, "Save Plot As");
    EXPECT_EQ(Messages().prompts().front().filter, "Color bitmap (*.bmp)|*.bmp|PNG picture (*.png)|*.png");
    const QString bmp = dir.filePath("plot.bmp");

    // A folder that is a plain file: the error names the file and why.
    Messages().expectSaveFile(bmp + "/x.bmp");
    Messages().expect(MsgAnswer::Ok);
    plot.Button("&Save")->click();
    EXPECT_TRUE(Messages().askedTexts().last().startsWith(bmp + "/x.bmp: "));

    plot.Button("&Copy")->click();
    EXPECT_EQ(QApplication::clipboard()->image().size(), plot.Picture().size());

    const QString pdf = dir.filePath("plot.pdf");
    ApplicationPrinter().setOutputFileName(pdf);
    Messages().expectDialog(QDialog::Accepted);
    plot.Button("Print")->click();
    ApplicationPrinter().setOutputFileName(QString());
    EXPECT_EQ(plot.InfoPanel()->text(), "Printing complete");
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    // Nothing else was written into the current folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{"plain.bmp", "plot.PNG", "plot.bmp", "plot.pdf", "plot.png", "survey.2008.bmp"}));

    plot.Check("Rescale &Y-axix")->setChecked(true);
    QTest::keyClick(&plot, Qt::Key_Escape);
    EXPECT_FALSE(plot.isVisible());
    EXPECT_FALSE(plot.Check("Rescale &Y-axix")->isChecked());
    QDir::setCurrent(previous);
}

TEST_F(PavrelPlotWindow, HighestYAndBackground)
{
    TMainForm& f = Start();
    f.GroupPlotAction->trigger();
    TPlotForm& plot = f.PlotForm();
    plot.Check("Rescale &Y-axix")->setChecked(true);
    Enter("1");
    EXPECT_EQ(AxisTopOf(plot.State().Group.YMax, false).Top, 1);
    Enter("-3");  // ignored
    EXPECT_EQ(AxisTopOf(plot.State().Group.YMax, false).Top, 1);
    plot.Button("Bac&kground")->click();
    EXPECT_EQ(plot.Picture().pixelColor(3, 3), QColor(128, 128, 0));
    plot.Button("Bac&kground")->click();
}
