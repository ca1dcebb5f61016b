// Trabex's main window: the command line, the gear range and the phases,
// the commands of its menus and tool bar, the refusals of the estimate and
// the configuration file.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QTabWidget>
#include <QDir>
#include <QEvent>
#include <QLineEdit>
#include <QMap>
#include <QRegularExpression>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>

#include <gtest/gtest.h>

#include "core/base/HelpLauncher.h"
#include "core/files/RecentFiles.h"
#include "core/files/Xml.h"
#include "core/nodes/NodeWidgets.h"
#include "core/nodes/CommandIds.h"
#include "core/nodes/View.h"
#include "core/ui/PropertyDialog.h"
#include "charts/axes/ChartAxis.h"
#include "charts/diagrams/DiagramNode.h"
#include "charts/trends/Trend.h"
#include "charts/ui/PagedView.h"
#include "selectivity/ui/SelectivityDialogs.h"
#include "core/ui/ActionBinder.h"
#include "selectivity/CatchProbDiagramPlot.h"
#include "selectivity/TrabexCommandIds.h"
#include "selectivity/ui/TBMainForm.h"
#include "tests/charts/RecordingCanvas.h"
#include "tests/selectivity/SelChartFixture.h"
#include "tests/support/ApplicationFont.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/MenuDump.h"
#include "tests/support/QtPrinting.h"
#include "tests/support/ScriptedMessageService.h"
#include "tests/support/TestPictures.h"
#include "selectivity/ui/TrabexServices.h"

using namespace trabex;

namespace {

QByteArray ReadFileBytes(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

void WriteFileBytes(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(data);
}

// D1 with only its first gear.
inline QByteArray OneGearWorkFile()
{
    return "D1 test species\r\n"
           "cm\r\n"
           "SEL\r\n"
           "\r\n"
           "Mesh\r\n"
           "set\r\n"
           "1\r\n"
           "2\r\n"
           "D1\r\n"
           "93.000\r\n"
           "5\r\n"
           "93.000\t21.677\t2.472\t1.000\t1.000\t0.000\r\n"
           "15\t2.000\r\n"
           "17\t10.000\r\n"
           "19\t25.000\r\n"
           "21\t30.000\r\n"
           "23\t18.000\r\n"
           "25\t6.000\r\n"
           "27\t2.000\r\n";
}

// A temporary folder as the current folder, where Morvex2 leaves the work
// file; the previous current folder comes back afterwards.
class TrabexMainWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
        WriteFileBytes(m_dir.filePath("d1.tbe"), kD1WorkFile);
        WriteFileBytes(m_dir.filePath("d2.tbe"), kD2WorkFile);
    }
    void TearDown() override
    {
        form.reset();
        QDir::setCurrent(m_previous);
    }

    TfrmTBMainForm& Start(const QStringList& arguments = {})
    {
        form = std::make_unique<TfrmTBMainForm>();
        form->SetTerminateHook([this](int code) { terminated << code; });
        form->ProcessCommandLine(arguments);
        return *form;
    }
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    // The window as the user sees it, for the review of its looks.
    void Snapshot(const QString& name)
    {
        form->resize(1100, 720);
        form->show();
        QApplication::processEvents();
        KeepPicture(form->grab(), "trabex_" + name + ".png");
    }
    MxDataAction& Action(int id) { return *form->ActionManager().FindAction(id); }
    // Chooses a command as its menu entry or button would.
    void Run(int id)
    {
        form->ActionManager().UpdateActionItem(Action(id), &form->DefaultTarget());
        Action(id).trigger();
    }
    bool Enabled(int id)
    {
        form->ActionManager().UpdateActionItem(Action(id), &form->DefaultTarget());
        return Action(id).Enabled();
    }
    QStringList Items(QComboBox* box) const
    {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }

    TTrabexServices services;
    std::unique_ptr<TfrmTBMainForm> form;
    QList<int> terminated;

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// The window finds the pages and views its services installed; making it
// installs none, so a window made and freed leaves the process as it was.
TEST(TrabexWindowServices, TheWindowInstallsNothingItsServicesDoAndTakeBack)
{
    EXPECT_FALSE(IsNodeFrameRegistered(PageKey::Trend));
    {
        auto form = std::make_unique<TfrmTBMainForm>();
        EXPECT_FALSE(IsNodeFrameRegistered(PageKey::Trend));
    }
    {
        TTrabexServices services;
        EXPECT_TRUE(IsNodeFrameRegistered(PageKey::Trend));
        EXPECT_EQ(TRecentFileList::DefaultErrors(), IniErrors::Raise);
    }
    EXPECT_FALSE(IsNodeFrameRegistered(PageKey::Trend));
    EXPECT_EQ(TRecentFileList::DefaultErrors(), IniErrors::Ignore);
}

TEST_F(TrabexMainWindowTest, StartsWithTheWorkFileOfTheCommandLine)
{
    TfrmTBMainForm& w = Start({QStringLiteral("d1.tbe")});
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Gear selectivity [d1.tbe]"));
    EXPECT_EQ(w.GearRangeButton()->text(), QStringLiteral("&Mesh range:"));
    EXPECT_EQ(Items(w.FromGearBox()), (QStringList{"1: 5", "2: 6"}));
    EXPECT_EQ(Items(w.ToGearBox()), (QStringList{"1: 5", "2: 6"}));
    EXPECT_EQ(w.FromGearBox()->currentIndex(), 0);
    EXPECT_EQ(w.ToGearBox()->currentIndex(), 1);
    EXPECT_EQ(w.GetSelPlotApp().FirstGear, 1);
    EXPECT_EQ(w.GetSelPlotApp().LastGear, 2);
    EXPECT_TRUE(w.PhasePanel()->isEnabled());
    EXPECT_EQ(w.CurrentPhase(), TfrmTBMainForm::Phase::GearRange);
    EXPECT_EQ(w.FileText().size(), 21);

    // The phase panel as the form lays it out.
    EXPECT_EQ(w.FromGearBox()->maxVisibleItems(), 16);
    EXPECT_EQ(w.ToGearBox()->toolTip(), QStringLiteral("To gear  size...."));
    EXPECT_EQ(Items(w.ModelBox()),
              (QStringList{"Normal location", "Normal scale", "Log-normal", "Gamma", "Bi-modal"}));
    EXPECT_EQ(w.ModelBox()->currentIndex(), 1);
    EXPECT_EQ(w.GetSelPlotApp().Engine.ModelIndex(), 1);
    EXPECT_EQ(w.ExploreButton()->text(), QStringLiteral("&Explore mean length, SD and skewness"));
    EXPECT_EQ(w.EstimateButton()->text(), QStringLiteral("Estimate selectivity by model:"));
}

TEST_F(TrabexMainWindowTest, CommandLineCases)
{
    // Only the name counts, looked up in the current folder; the arguments
    // are one name joined by single blanks.
    WriteFileBytes(Path("my file.tbe"), kD2WorkFile);
    struct Case
    {
        QStringList arguments;
        QString opened;
    };
    const Case cases[] = {
        {{"C:\\data\\d1.tbe"}, "d1.tbe"},
        {{"/elsewhere/d1.tbe"}, "d1.tbe"},
        {{"my", "file.tbe"}, "my file.tbe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join('|').toStdString());
        TfrmTBMainForm& w = Start(c.arguments);
        EXPECT_EQ(w.FileName(), c.opened);
        EXPECT_TRUE(w.PhasePanel()->isEnabled());
    }

    // A work file of another folder, opened by hand with its whole path,
    // is read from there when the current folder has none of its name.
    QTemporaryDir elsewhere;
    const QString far = elsewhere.filePath(QStringLiteral("far.tbe"));
    WriteFileBytes(far, kD2WorkFile);
    TfrmTBMainForm& opened = Start({far});
    EXPECT_EQ(opened.FileName(), far);
    EXPECT_TRUE(opened.PhasePanel()->isEnabled());

    Messages().expect(MsgAnswer::Ok);
    TfrmTBMainForm& missing = Start({QStringLiteral("none.tbe")});
    ASSERT_EQ(Messages().asked().size(), 1);
    EXPECT_EQ(Messages().asked()[0].text, QStringLiteral("none.tbe' is not a valid MX Selelectivity file"));
    EXPECT_EQ(Messages().asked()[0].buttons, MsgButtons::Ok);
    EXPECT_TRUE(missing.FileName().isEmpty());
    EXPECT_FALSE(missing.PhasePanel()->isEnabled());
    EXPECT_EQ(missing.windowTitle(), QStringLiteral("Gear selectivity"));

    // One gear: the file does not count as open.
    Messages().clearAsked();
    WriteFileBytes(Path("one.tbe"), OneGearWorkFile());
    Messages().expect(MsgAnswer::Ok);
    TfrmTBMainForm& one = Start({QStringLiteral("one.tbe")});
    EXPECT_EQ(Messages().askedTexts(),
              QStringList{"The number of mesh is 1. Running selectivity module is not possible."});
    EXPECT_TRUE(one.FileName().isEmpty());
    EXPECT_FALSE(one.PhasePanel()->isEnabled());
}

namespace {

// Counts the events of one type a widget receives while it lives.
class EventCounter : public QObject
{
public:
    EventCounter(QObject* watched, QEvent::Type type, int& count) : m_type(type), m_count(count)
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type)
            ++m_count;
        return false;
    }

private:
    QEvent::Type m_type;
    int& m_count;
};

// Every value the explore charts and the results' mean and SD charts read
// from the explore model, as bits, read as a drawing reads them.
std::vector<std::uint64_t> ExploreModelValues(TbDiagrams& d)
{
    std::vector<std::uint64_t> bits;
    for (TbDiagrams::Object object : {TbDiagrams::ExploreMeanChart, TbDiagrams::ExploreSDChart,
                                      TbDiagrams::ExploreSkewnessChart, TbDiagrams::ResultMeanChart,
                                      TbDiagrams::ResultSDChart}) {
        MxChart* chart = d.Get<MxChart>(object);
        chart->EnsureSeries();
        for (int axis : {ChartAxisIndex::Y, ChartAxisIndex::X, ChartAxisIndex::SecondY}) {
            for (AMxMetaSeries* meta : chart->GetAxis(axis) ? chart->GetAxis(axis)->GetSeriesList()
                                                            : QList<AMxMetaSeries*>()) {
                for (AMxSeries* series : meta->GetSeriesList())
                    for (int i = 0; i < series->GetCount(); ++i)
                        bits.push_back(std::bit_cast<std::uint64_t>(series->GetValue(i, SeriesValue::Raw)));
            }
        }
    }
    return bits;
}

}  // namespace

// The explore model's fits (a skewed normal for each gear of the range)
// took longer than the engine's run and were made again at every click,
// before the run.  They are kept while what they fit is as it was: a
// window keeping them and one fitting afresh every time go through the
// same steps on D2 and show the same values, bit for bit; the keeping
// window fits only where the steps changed the range, the explore model,
// or a catch.  A run fits nothing: the results' mean and SD charts fit it
// where they are read (the range changed by a run's click).
TEST_F(TrabexMainWindowTest, TheExploreModelIsFittedAgainOnlyWhenWhatItFitsChanged)
{
    std::unique_ptr<TfrmTBMainForm> windows[2];
    for (auto& window : windows) {
        window = std::make_unique<TfrmTBMainForm>();
        window->ProcessCommandLine({QStringLiteral("d2.tbe")});
    }
    TfrmTBMainForm& kept = *windows[0];
    TfrmTBMainForm& plain = *windows[1];
    plain.Diagrams().SetKeepExploreFits(false);
    const struct
    {
        const char* step;
        std::function<void(TfrmTBMainForm&)> take;
        int runs;  // converged runs, each with its parameter dialog
        int fitsAfterTheStep;  // before its charts are read
        int keptFits;
    } steps[] = {
        // Reading the results' charts at the open fits the model.
        {"open", [](TfrmTBMainForm&) {}, 0, 0, 1},
        {"estimate", [](TfrmTBMainForm& w) { w.EstimateButton()->click(); }, 1, 1, 1},
        {"normal location", [](TfrmTBMainForm& w) { w.ModelBox()->setCurrentIndex(0); }, 1, 1, 1},
        {"gears 2 to 3", [](TfrmTBMainForm& w) { w.FromGearBox()->setCurrentIndex(1); }, 1, 1, 2},
        {"explore", [](TfrmTBMainForm& w) { w.ExploreButton()->click(); }, 0, 2, 2},
        {"normal curve", [](TfrmTBMainForm& w) {
             dynamic_cast<MxTrend*>(w.Diagrams().ExploreTrend())->SetFunctionType(7);
             w.RefreshPhase(false);
         }, 0, 3, 3},
        {"a catch", [](TfrmTBMainForm& w) {
             w.GetSelPlotApp().Catches.SetValue(4, 3, w.GetSelPlotApp().Catches.GetValue(4, 3) + 40);
             w.RefreshPhase(false);
         }, 0, 4, 4},
        {"estimate again", [](TfrmTBMainForm& w) { w.EstimateButton()->click(); }, 1, 4, 4},
    };
    int plainFits = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        for (TfrmTBMainForm* w : {&kept, &plain}) {
            for (int run = 0; run < step.runs; ++run)
                Messages().expectDialog(QDialog::Accepted);
            step.take(*w);
        }
        EXPECT_EQ(kept.Diagrams().ExploreModelFits(), step.fitsAfterTheStep);
        const std::vector<std::uint64_t> values = ExploreModelValues(kept.Diagrams());
        EXPECT_EQ(kept.Diagrams().ExploreModelFits(), step.keptFits);
        EXPECT_EQ(values, ExploreModelValues(plain.Diagrams()));
        // The fresh way fits every time the model is read.
        EXPECT_GE(plain.Diagrams().ExploreModelFits(), plainFits);
        plainFits = plain.Diagrams().ExploreModelFits();
        if (step.keptFits > 0) {
            EXPECT_GE(values.size(), 12u);
        }
    }
    EXPECT_GT(plainFits, steps[std::size(steps) - 1].keptFits);
}

// At 14 pt the chart pane of a view needs more height than a window of
// 600 px gives it: the window at its opening size grows so far, and it
// does so for each view shown; a size the user gave it stays.
TEST_F(TrabexMainWindowTest, AWindowAtItsOpeningSizeGrowsForItsChartPane)
{
    ScopedApplicationFont font(14);
    TfrmTBMainForm& w = Start({QStringLiteral("d1.tbe")});
    w.show();
    QApplication::processEvents();
    const auto paneScrolls = [&w] {
        for (QScrollArea* area : w.ClientPanel()->findChildren<QScrollArea*>())
            if (area->widget() && area->widgetResizable() && area->isVisibleTo(&w)
                && area->viewport()->height() < area->widget()->minimumSizeHint().height())
                return true;
        return false;
    };
    EXPECT_GT(w.height(), 600);
    EXPECT_FALSE(paneScrolls());
    w.ExploreButton()->click();
    QApplication::processEvents();
    EXPECT_FALSE(paneScrolls());

    w.resize(900, 420);
    QApplication::processEvents();
    w.GearRangeButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(w.size(), QSize(900, 420));
    EXPECT_TRUE(paneScrolls());
}

// A bi-modal run tells on the status line which start its search climbs
// while it runs, then which climb it carries on; the words go when the
// search ends.
TEST_F(TrabexMainWindowTest, TheStatusLineFollowsTheBimodalSearch)
{
    WriteFileBytes(Path("modes.tbe"), WorkFileOf(TwoModeData(), "Two modes"));
    TfrmTBMainForm& w = Start({QStringLiteral("modes.tbe")});
    w.show();
    QApplication::processEvents();
    QStringList shown;
    QObject::connect(w.StatusBar(), &QStatusBar::messageChanged, [&shown](const QString& text) { shown << text; });
    w.ModelBox()->setCurrentIndex(kBimodalModel);
    // The run holds the event loop: what the user sees of it is what the
    // status line paints while it runs.
    int paints = 0;
    EventCounter painted(w.StatusBar(), QEvent::Paint, paints);
    Messages().expectDialog(QDialog::Accepted);
    w.EstimateButton()->click();
    EXPECT_GE(paints, 1);
    ASSERT_EQ(w.GetSelPlotApp().RunStatus, kRunConverged);
    const QRegularExpression coarse(QStringLiteral("^ # Iterations: [12]   \\(start (\\d+) of 102\\)$"));
    const QRegularExpression on(QStringLiteral("^ # Iterations: \\d+   \\(climb (\\d+) of (\\d+)\\)$"));
    QList<int> starts, climbs;
    for (const QString& text : shown) {
        if (const QRegularExpressionMatch m = coarse.match(text); m.hasMatch())
            starts << m.captured(1).toInt();
        if (const QRegularExpressionMatch m = on.match(text); m.hasMatch())
            climbs << m.captured(1).toInt();
    }
    // Starts 2 to 102 in turn (the grid's was the first), then the climbs.
    ASSERT_FALSE(starts.isEmpty());
    EXPECT_EQ(starts.first(), 2);
    EXPECT_EQ(starts.last(), 102);
    EXPECT_TRUE(std::is_sorted(starts.begin(), starts.end()));
    ASSERT_FALSE(climbs.isEmpty());
    EXPECT_EQ(climbs.first(), 1);
    EXPECT_TRUE(std::is_sorted(climbs.begin(), climbs.end()));
    // The fits before and after the search say only their iterations.
    EXPECT_TRUE(shown.first().startsWith(QStringLiteral(" # Iterations: ")));
    EXPECT_FALSE(shown.first().contains(QLatin1Char('(')));

    // The next run of another model shows no search.
    shown.clear();
    Messages().expectDialog(QDialog::Accepted);
    w.ModelBox()->setCurrentIndex(1);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.filter(QStringLiteral("(")), QStringList());
}

// The three phases on D1: the gear range's diagram, the explore pages and
// the six result pages after a run.
TEST_F(TrabexMainWindowTest, ShowsThePhases)
{
    TfrmTBMainForm& w = Start({QStringLiteral("d1.tbe")});
    TbDiagrams& d = w.Diagrams();
    ASSERT_NE(w.GetCurrentView(), nullptr);
    EXPECT_EQ(w.GetCurrentView(), d.LFQDiagramNode()->GetView());
    EXPECT_EQ(w.GetCurrentView()->Window(), w.ClientPanel());
    Snapshot("range");

    w.ExploreButton()->click();
    Snapshot("explore");
    EXPECT_EQ(w.GetCurrentView(), &w.ExplorePages());
    EXPECT_EQ(d.LFQDiagramNode()->GetView()->Window(), nullptr);
    ASSERT_EQ(w.ExplorePages().GetViewCount(), 3);
    QTabWidget* tabs = w.ExplorePages().GetPageControl();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Mean, SD and skewness for Mesh-size: 5 - 6"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Mesh 5"));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("Mesh 6"));
    tabs->setCurrentIndex(1);
    Snapshot("explore_gear");
    tabs->setCurrentIndex(0);
    ASSERT_NE(d.ExploreTrend(), nullptr);
    EXPECT_EQ(d.ExploreTrend()->GetFunctionType(), 8);
    EXPECT_EQ(d.ExploreDiagram()->GetLinkCount(), 3);
    EXPECT_EQ(d.GearObjectCount(), 4);

    // The options page: the normal curve leaves the skewness out.
    Messages().expectDialog([](QDialog& dialog) {
        auto& properties = static_cast<TKIVPropFrame&>(dialog);
        EXPECT_EQ(properties.Pages()->tabText(0), QStringLiteral("Options"));
        auto* options = dynamic_cast<TfrmOptions*>(properties.Frames().value(0));
        EXPECT_NE(options, nullptr);
        if (options)
            options->FittedCurve()->button(0)->click();  // "&Normal"
        properties.ApplyAndClose();
        return properties.result();
    });
    Run(TrabexCommandId::Options);
    EXPECT_EQ(d.ExploreTrend()->GetFunctionType(), 7);
    EXPECT_EQ(d.ExploreDiagram()->GetLinkCount(), 2);
    EXPECT_EQ(w.ExplorePages().GetViewCount(), 3);
    EXPECT_EQ(d.GearObjectCount(), 4);  // the explored gears' made anew, not added

    // The estimate: one run, its parameter dialog, the six pages.
    Messages().expectDialog(QDialog::Accepted);
    w.EstimateButton()->click();
    EXPECT_EQ(Messages().dialogsRun().last(), QStringLiteral("frmParamEst"));
    const MxSelPlotApp& data = w.GetSelPlotApp();
    EXPECT_EQ(data.RunStatus, 0);
    // R 4.2: glm(cbind(n1, n2) ~ 0 + l + I(l^2), binomial) on D1 gives
    // k1 4.203665, k2 0.675591.
    EXPECT_NEAR(double(data.Engine.Estimates()[0]), 4.203665, 1e-5);
    EXPECT_NEAR(double(data.Engine.Estimates()[1]), 0.675591, 1e-5);
    EXPECT_EQ(w.StatusBar()->currentMessage(),
              QStringLiteral(" # Iterations: %1").arg(data.Engine.IterationCount()));
    EXPECT_EQ(w.GetCurrentView(), &w.ResultPages());
    EXPECT_EQ(w.ResultPages().GetViewCount(), 6);
    EXPECT_EQ(w.ResultPages().Window(), w.ClientPanel());
    EXPECT_EQ(d.GearObjectCount(), 0);
    Snapshot("estimate");
}

// The cut level and the descending leg redraw the results of the run; a
// new model runs again.
TEST_F(TrabexMainWindowTest, CutLevelAndLegKeepTheRun)
{
    TfrmTBMainForm& w = Start({QStringLiteral("d1.tbe")});
    MxSelPlotApp& data = w.GetSelPlotApp();
    Messages().expectDialog(QDialog::Accepted);
    w.EstimateButton()->click();
    ASSERT_EQ(data.RunStatus, 0);
    const double k1 = double(data.Engine.Estimates()[0]);

    // No parameter dialog comes (the strict message service would fail on
    // one): nothing runs again.
    Messages().expectDialog([](QDialog& dialog) {
        static_cast<TFrmCutLevel&>(dialog).CutEdit()->setText(QStringLiteral("0.25"));
        return int(TFrmCutLevel::Ok);
    });
    Run(TrabexCommandId::SetCutLevel);
    EXPECT_EQ(data.CutLevel, 0.25);
    ASSERT_TRUE(Enabled(TrabexCommandId::IncludeDescendingLeg));
    Run(TrabexCommandId::IncludeDescendingLeg);
    EXPECT_TRUE(data.IncludeDescendingLeg);
    EXPECT_EQ(Messages().dialogsRun(), (QStringList{"frmParamEst", "FrmCutLevel"}));
    EXPECT_EQ(w.ResultPages().Window(), w.ClientPanel());
    EXPECT_EQ(w.ResultPages().GetViewCount(), 6);

    // Another model: a new run and its dialog.
    Messages().expectDialog(QDialog::Accepted);
    w.ModelBox()->setCurrentIndex(0);  // normal location
    EXPECT_EQ(Messages().dialogsRun().last(), QStringLiteral("frmParamEst"));
    EXPECT_EQ(data.Engine.ModelIndex(), 0);
    EXPECT_NE(double(data.Engine.Estimates()[0]), k1);
}

// 50000 writes the selection probabilities of the run under the name the
// user confirms.
TEST_F(TrabexMainWindowTest, SavesTheProbabilitiesOfTheRun)
{
    TfrmTBMainForm& w = Start({QStringLiteral("d1.tbe")});
    EXPECT_FALSE(Enabled(TrabexCommandId::SaveProbabilities));
    Messages().expectDialog(QDialog::Accepted);
    w.EstimateButton()->click();
    ASSERT_TRUE(Enabled(TrabexCommandId::SaveProbabilities));
    Messages().expectSaveFile(Path("d1.sel"));
    Run(TrabexCommandId::SaveProbabilities);
    ASSERT_EQ(Messages().prompts().size(), 1);
    EXPECT_EQ(Messages().prompts()[0].name, QStringLiteral("S_D1_2_cm.sel"));
    // Relative selectivity: R, with k1 4.203665 and k2 0.675591 of the
    // D1 fit, s <- function(l) sum(exp(-(l - k1*m)^2 / (2*(k2*m)^2))) over
    // m = 5, 6 at the midpoints l = 16, 18, ..., 28, divided by its
    // maximum; past the maximum (class 21) the file holds 1.
    EXPECT_EQ(ReadFileBytes(Path("d1.sel")),
              QByteArray("Gear selectivity probabilities by length groups\r\n"
                         "D1\r\n"
                         "D1 test species\r\n"
                         "2\tcm\r\n"
                         "0.10000\r\n"
                         "15\t0.24107\r\n"
                         "17\t0.51865\r\n"
                         "19\t0.82458\r\n"
                         "21\t1.00000\r\n"
                         "23\t1\r\n"
                         "25\t1\r\n"
                         "27\t1\r\n"));
}

TEST_F(TrabexMainWindowTest, SavesAndLoadsTheConfiguration)
{
    TfrmTBMainForm& w = Start({QStringLiteral("d1.tbe")});
    TbDiagrams& d = w.Diagrams();
    w.ExploreButton()->click();
    MxChartAxis* axis = d.Get<MxChart>(TbDiagrams::CatchProbChartObject)->GetAxis(0);
    ASSERT_NE(axis, nullptr);
    axis->SetDefaultMax(false);
    axis->SetMax(0.8);

    Messages().expectSaveFile(Path("Config.cfg"));
    Run(TrabexCommandId::SaveConfiguration);
    EXPECT_EQ(Messages().prompts().last().title, QStringLiteral("Save configuration as"));
    EXPECT_EQ(Messages().prompts().last().name, QStringLiteral("Config.cfg"));
    const XmlDocument saved = XmlDocument::parseFile(Path("Config.cfg"));
    ASSERT_NE(saved.root(), nullptr);
    EXPECT_EQ(saved.root()->tag(), QStringLiteral("Diagrams"));
    QStringList names;
    for (const auto& child : saved.root()->children())
        names << child->tag();
    EXPECT_EQ(names, (QStringList{"LFQChart", "LFQDiagram", "ExploreMeanChart", "ExploreSDChart",
                                  "ExploreSkewnessChart", "ExploreDiagram", "CatchProbChart", "CatchProbDiagram",
                                  "LFQFittedChart", "LFQFittedDiagram", "LFQResidualChart", "LFQResidualDiagram",
                                  "ResultMeanChart", "ResultSDChart", "ResultMeanSDDiagram", "CorrectedAllChart",
                                  "CorrectedAllDIagram", "CorrectedRangeChart", "CorrectedRangeDIagram"}));

    // Changed after the save, restored by the load; the explored gears'
    // diagrams are made anew.
    axis->SetMax(3.5);
    const QPointer<QObject> gearDiagram = w.ExplorePages().GetView(1)->parent();
    ASSERT_FALSE(gearDiagram.isNull());
    Messages().expectOpenFile(Path("Config.cfg"));
    Run(TrabexCommandId::LoadConfiguration);
    EXPECT_EQ(Messages().prompts().last().title, QStringLiteral("Open configuration"));
    EXPECT_EQ(axis->GetMax(), 0.8);
    EXPECT_TRUE(gearDiagram.isNull());
    EXPECT_EQ(w.ExplorePages().GetViewCount(), 3);

    // Another root, or no XML at all: nothing changes (the latter says why).
    axis->SetMax(3.5);
    WriteFileBytes(Path("other.cfg"), "<Charts><CatchProbChart/></Charts>");
    Messages().expectOpenFile(Path("other.cfg"));
    Run(TrabexCommandId::LoadConfiguration);
    EXPECT_EQ(axis->GetMax(), 3.5);
    WriteFileBytes(Path("broken.cfg"), "<Diagrams><CatchProbChart>");
    Messages().expectOpenFile(Path("broken.cfg"));
    Messages().expect(MsgAnswer::Ok);
    Messages().clearAsked();
    Run(TrabexCommandId::LoadConfiguration);
    EXPECT_EQ(axis->GetMax(), 3.5);
    ASSERT_EQ(Messages().asked().size(), 1);
    EXPECT_EQ(Messages().asked()[0].kind, MsgKind::Error);
}

// The menus as the set-ups build them, with and without a file; the tool
// bar and the hints of Trabex's own commands.
TEST_F(TrabexMainWindowTest, MenusToolBarAndHints)
{
    auto menuTree = [this] {
        QStringList dump;
        for (QAction* top : form->menuBar()->actions()) {
            dump << top->text();
            DumpMenu(top->menu(), 1, dump);
        }
        return dump;
    };
    Start();
    EXPECT_EQ(menuTree(), (QStringList{
                              "&File",
                              "  &Open... [Ctrl+O]",
                              "  &Save file as... (off)",
                              "  &Save probabilities as... (off)",
                              "  ---",
                              "  &Print Setup...",
                              "  &Print... [Ctrl+P] (off)",
                              "  ---",
                              "  &Properties... [Alt+Return] (off)",
                              "  ---",
                              "  E&xit [Alt+F4]",
                              "&View",
                              "  &No file (off)",
                              "&Options",
                              "  &Save configuration (off)",
                              "  &Load configuration (off)",
                              "  ---",
                              "  &Gear selectivity options",
                              "&Help",
                              "  &Help Topics [F1]",
                              "  &About...",
                          }));
    Start({QStringLiteral("d1.tbe")});
    const QStringList withFile = menuTree();
    EXPECT_EQ(withFile.mid(1, 3),
              (QStringList{"  &Open... [Ctrl+O]", "  &Save file as...", "  &Save probabilities as... (off)"}));
    EXPECT_EQ(withFile[6], QStringLiteral("  &Print... [Ctrl+P]"));
    EXPECT_EQ(withFile.mid(11, 2), (QStringList{"&View", "  d1.tbe"}));
    EXPECT_EQ(withFile.mid(13, 3), (QStringList{"&Options", "  &Save configuration", "  &Load configuration"}));

    QStringList bars;
    for (QToolBar* bar : form->ActionBinder().Toolbars()) {
        QStringList entries;
        for (QAction* a : bar->actions())
            entries << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
        bars << bar->objectName() + ": " + entries.join(", ");
    }
    EXPECT_EQ(bars, QStringList{"StdToolbar: FileOpen, Print, |, Properties"});

    const std::pair<int, const char*> hints[] = {
        {TrabexCommandId::SaveProbabilities, "Save probabilities as"},
        {TrabexCommandId::SaveConfiguration, "Save configuration"},
        {TrabexCommandId::LoadConfiguration, "Load configuration"},
        {TrabexCommandId::ViewFile, "View file"},
        {TrabexCommandId::SetCutLevel,
         "Probabilities below the cut-off limit (default = 0.1), are not used for catch correction"},
        {TrabexCommandId::IncludeDescendingLeg, "Include descending leg in combined curve."},
        {TrabexCommandId::Options, "Gear selectivity options"},
    };
    for (const auto& [id, hint] : hints) {
        EXPECT_EQ(Action(id).ShortHint(), QString::fromUtf8(hint)) << id;
        EXPECT_EQ(Action(id).LongHint(), QString::fromUtf8(hint)) << id;
    }
}

// The refusals of the estimate: each ends the refresh with its warning
// before anything runs.
TEST_F(TrabexMainWindowTest, EstimateRefusesRangesItCannotFit)
{
    struct Case
    {
        const char* name;
        QByteArray file;
        QString warning;
    };
    QByteArray labelled = kD1WorkFile;
    labelled.replace("\r\n5\r\n6\r\n", "\r\nG5\r\nG6\r\n");
    QByteArray empty = kD1WorkFile.left(kD1WorkFile.indexOf("15\t"));
    const Case cases[] = {
        {"labels that are no sizes", labelled,
         "Gear size 'G5' is not a positive number. Running selectivity module is not possible."},
        {"no catch rows", empty,
         "There are no catches in the selected range. Running selectivity module is not possible."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(Path("refused.tbe"), c.file);
        TfrmTBMainForm& w = Start({QStringLiteral("refused.tbe")});
        ASSERT_EQ(w.FileName(), QStringLiteral("refused.tbe"));
        Messages().clearAsked();
        Messages().expect(MsgAnswer::Ok);
        w.EstimateButton()->click();
        EXPECT_EQ(Messages().askedTexts(), QStringList{c.warning});
        EXPECT_EQ(w.GetSelPlotApp().RunStatus, MxSelPlotApp::kNoRun);
        EXPECT_EQ(w.GetCurrentView() ? w.GetCurrentView()->Window() : nullptr, nullptr);
    }
    // Labels that are no sizes keep their catches all the same.
    WriteFileBytes(Path("refused.tbe"), labelled);
    Start({QStringLiteral("refused.tbe")});
    EXPECT_EQ(form->GetSelPlotApp().Catches.GetValue(4, 2), 22);
}

TEST_F(TrabexMainWindowTest, GearBoxesKeepTheRangeInOrder)
{
    TfrmTBMainForm& w = Start({QStringLiteral("d2.tbe")});
    MxSelPlotApp& data = w.GetSelPlotApp();
    ASSERT_EQ(w.ToGearBox()->currentIndex(), 2);

    w.ToGearBox()->setCurrentIndex(1);  // to gear 2
    EXPECT_EQ(w.FromGearBox()->currentIndex(), 0);
    EXPECT_EQ(data.LastGear, 2);
    w.FromGearBox()->setCurrentIndex(2);  // from gear 3 pulls the to-gear along
    EXPECT_EQ(w.ToGearBox()->currentIndex(), 2);
    EXPECT_EQ(data.FirstGear, 3);
    EXPECT_EQ(data.LastGear, 3);
    w.ToGearBox()->setCurrentIndex(0);  // to gear 1 pulls the from-gear back
    EXPECT_EQ(w.FromGearBox()->currentIndex(), 0);
    EXPECT_EQ(data.FirstGear, 1);
    EXPECT_EQ(data.LastGear, 1);

    // One gear in the estimate phase: the warning, no run.
    Messages().expect(MsgAnswer::Ok);
    w.EstimateButton()->click();
    EXPECT_EQ(Messages().askedTexts(),
              QStringList{"At least 2 Mesh sizes are required to run selectivity."});
    EXPECT_EQ(data.RunStatus, MxSelPlotApp::kNoRun);

    // The model box sets the engine's model.
    Messages().expect(MsgAnswer::Ok);
    w.ModelBox()->setCurrentIndex(4);
    EXPECT_EQ(data.Engine.ModelIndex(), 4);
}

TEST_F(TrabexMainWindowTest, AFileThatIsNoWorkFileLeavesNoFileOpen)
{
    TfrmTBMainForm& w = Start({QStringLiteral("d1.tbe")});
    ASSERT_TRUE(w.PhasePanel()->isEnabled());

    // Line 3 is no "SEL": nothing of this file nor of D1 is kept, and the
    // box says what is wrong with the file.
    QByteArray notSel = kD1WorkFile;
    notSel.replace("SEL", "XYZ");
    WriteFileBytes(Path("xyz.tbe"), notSel);
    Messages().expect(MsgAnswer::Ok);
    w.OpenFile(QStringLiteral("xyz.tbe"));
    EXPECT_EQ(Messages().askedTexts(),
              QStringList{"\"xyz.tbe\" is not a gear selectivity work file: its line 3 does not read \"SEL\". "
                          "Running selectivity module is not possible."});
    EXPECT_EQ(w.GetSelPlotApp().GearCount, 0);
    EXPECT_TRUE(w.FromGearBox()->count() == 0);
    EXPECT_FALSE(w.PhasePanel()->isEnabled());
    EXPECT_TRUE(w.FileName().isEmpty());
    EXPECT_EQ(w.ClientPanel()->findChildren<QWidget*>().size(), 0);

    // Catch rows without a class are passed over with one warning.
    QByteArray gaps = kD1WorkFile;
    gaps.replace("17\t10.000\t3.000\r\n", "17\t10.000\t3.000\r\n\r\nx\t1\t2\r\n");
    WriteFileBytes(Path("gaps.tbe"), gaps + "\r\n");
    Messages().clearAsked();
    Messages().expect(MsgAnswer::Ok);
    w.OpenFile(QStringLiteral("gaps.tbe"));
    EXPECT_EQ(Messages().askedTexts(), QStringList{"1 catch rows without a length class were not read."});
    EXPECT_EQ(w.GetSelPlotApp().GetLengthClassCount(), 7);
    EXPECT_EQ(w.GetSelPlotApp().Catches.GetValue(3, 1), 25);
}

// A file that cannot be read, or that no catch data can be, is refused
// with its message; the window keeps the file before it, with its run.
TEST_F(TrabexMainWindowTest, ARefusedFileLeavesTheFileBeforeWithItsRun)
{
    TfrmTBMainForm& w = Start({QStringLiteral("d2.tbe")});
    MxSelPlotApp& data = w.GetSelPlotApp();
    Messages().expectDialog(QDialog::Accepted);
    w.EstimateButton()->click();
    ASSERT_EQ(data.RunStatus, 0);
    const std::vector<Extended> estimates = data.Engine.Estimates();
    const double maximum = data.CombinedMaximum;

    QByteArray badWidth = kD1WorkFile;
    badWidth.replace("set\r\n2\r\n2\r\n", "set\r\n2\r\nwide\r\n");
    QByteArray noWidth = kD1WorkFile;
    noWidth.replace("set\r\n2\r\n2\r\n", "set\r\n2\r\n0\r\n");
    QByteArray negative = kD1WorkFile;
    negative.replace("19\t25.000", "19\t-25");
    QByteArray manyGears = kD1WorkFile;
    manyGears.replace("set\r\n2\r\n", "set\r\n200000\r\n");
    const std::pair<const char*, QByteArray> files[] = {
        {"bad.tbe", badWidth}, {"width.tbe", noWidth}, {"negative.tbe", negative}, {"gears.tbe", manyGears}};
    for (const auto& [name, text] : files) {
        SCOPED_TRACE(name);
        WriteFileBytes(Path(name), text);
        Messages().clearAsked();
        Messages().expectOpenFile(Path(name));
        Messages().expect(MsgAnswer::Ok);
        Run(CommandId::FileOpen);
        ASSERT_EQ(Messages().asked().size(), 1);
        EXPECT_EQ(Messages().asked()[0].kind, MsgKind::Error);
        EXPECT_TRUE(Messages().asked()[0].text.startsWith(QStringLiteral("Line ")));
        EXPECT_EQ(w.FileName(), QStringLiteral("d2.tbe"));
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Gear selectivity [d2.tbe]"));
        EXPECT_EQ(Items(w.FromGearBox()), (QStringList{"1: 5", "2: 6", "3: 7"}));
        EXPECT_TRUE(w.PhasePanel()->isEnabled());
        EXPECT_EQ(data.GearCount, 3);
        EXPECT_EQ(data.RunStatus, 0);
        EXPECT_EQ(data.Engine.Estimates(), estimates);
        EXPECT_EQ(data.CombinedMaximum, maximum);
        EXPECT_EQ(w.GetCurrentView(), &w.ResultPages());
        EXPECT_EQ(w.ResultPages().Window(), w.ClientPanel());
        EXPECT_TRUE(Enabled(TrabexCommandId::SaveProbabilities));
    }
    Snapshot("refused_file");
}

namespace {

// What the result pages draw: the selection curves (caption and values)
// and the gears of the mean-length chart.
QStringList ShownResults(const TbDiagrams& diagrams)
{
    QStringList shown;
    for (AMxMetaSeries* curve : diagrams.Get<MxChart>(TbDiagrams::CatchProbChartObject)->GetAxis(0)->GetSeriesList()) {
        shown << curve->GetCaption();
        for (AMxSeries* series : curve->GetSeriesList())
            for (int i = 0; i < series->GetCount(); ++i)
                shown << QString::number(series->GetValue(i, SeriesValue::Raw), 'g', 17);
    }
    const MxSeries* gears = diagrams.Get<MxChart>(TbDiagrams::ResultMeanChart)->GetAxis(0)->GetCategoryMxSeries();
    for (int i = 0; gears && i < gears->GetCount(); ++i)
        shown << gears->GetCategoryLabel(i);
    return shown;
}

}  // namespace

// A refused estimate keeps the last run's pages in sight, on the gears
// that run estimated, but leaves no curve of another gear range to save for
// Morvex2 to correct catches by.
TEST_F(TrabexMainWindowTest, ARefusedEstimateKeepsTheLastRunInSightWithNoCurveToSave)
{
    // Eight meshes; gears 6 and 7 caught nothing; the label of gear 8 is
    // no size.
    CatchData eight = EightMeshData();
    eight.catches[5].assign(eight.catches[5].size(), 0);
    eight.catches[6].assign(eight.catches[6].size(), 0);
    QByteArray text = WorkFileOf(eight, "Eight");
    text.replace("\r\n7.5\r\n", "\r\nbig\r\n");
    WriteFileBytes(Path("eight.tbe"), text);
    TfrmTBMainForm& w = Start({QStringLiteral("eight.tbe")});
    MxSelPlotApp& data = w.GetSelPlotApp();
    ASSERT_EQ(w.FromGearBox()->count(), 8);

    struct Case
    {
        const char* name;
        int from, to;  // the range the refused estimate asks for, 0-based
        QString warning;
    };
    const Case cases[] = {
        {"one gear", 2, 2, "At least 2 Mesh sizes are required to run selectivity."},
        {"gear size", 2, 7, "Gear size 'big' is not a positive number. Running selectivity module is not possible."},
        {"no catches", 5, 6,
         "There are no catches in the selected range. Running selectivity module is not possible."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gears 3..5 estimated, as the range boxes set them.
        w.GearRangeButton()->click();
        w.FromGearBox()->setCurrentIndex(2);
        w.ToGearBox()->setCurrentIndex(4);
        Messages().expectDialog(QDialog::Accepted);
        w.EstimateButton()->click();
        ASSERT_EQ(data.RunStatus, 0);
        ASSERT_TRUE(Enabled(TrabexCommandId::SaveProbabilities));
        const QStringList shown = ShownResults(w.Diagrams());
        ASSERT_TRUE(shown.contains(QStringLiteral("Combined Mesh 5 to 6")));

        Messages().clearAsked();
        Messages().expect(MsgAnswer::Ok);
        if (c.from == 2) {
            w.ToGearBox()->setCurrentIndex(c.to);
        } else {
            // The from box moves the to box along: gear 6..6 first (its own
            // refusal), then 6..7.
            Messages().expect(MsgAnswer::Ok);
            w.FromGearBox()->setCurrentIndex(c.from);
            w.ToGearBox()->setCurrentIndex(c.to);
        }
        EXPECT_EQ(Messages().askedTexts().last(), c.warning);
        EXPECT_EQ(w.FromGearBox()->currentIndex(), c.from);
        EXPECT_EQ(w.ToGearBox()->currentIndex(), c.to);
        EXPECT_EQ(w.GetCurrentView(), &w.ResultPages());
        EXPECT_EQ(w.ResultPages().Window(), w.ClientPanel());
        EXPECT_EQ(ShownResults(w.Diagrams()), shown);
        EXPECT_FALSE(data.HasCombinedCurve());
        EXPECT_FALSE(Enabled(TrabexCommandId::SaveProbabilities));
        // Chosen all the same (a key, a script): the same refusal, no file.
        Messages().expect(MsgAnswer::Ok);
        form->ExecuteCommand(TrabexCommandId::SaveProbabilities);
        EXPECT_EQ(Messages().askedTexts().last(),
                  QStringLiteral("No selectivity has been estimated. Nothing to save."));
        EXPECT_TRUE(Messages().prompts().isEmpty());
    }
    Snapshot("refused_estimate");
    // The other phases work on the range the boxes show.
    w.ExploreButton()->click();
    EXPECT_EQ(data.FirstGear, 6);
    EXPECT_EQ(data.LastGear, 7);
    EXPECT_EQ(w.ExplorePages().GetViewCount(), 3);
}

namespace {

// The meta-series of a chart by caption, each with whether any of its
// series has a value to plot, read as a drawing reads them.
QMap<QString, bool> PlottedMetaSeries(MxChart* chart)
{
    chart->EnsureSeries();
    QMap<QString, bool> plotted;
    for (int axis : {ChartAxisIndex::Y, ChartAxisIndex::X, ChartAxisIndex::SecondY}) {
        for (AMxMetaSeries* meta : chart->GetAxis(axis) ? chart->GetAxis(axis)->GetSeriesList() : QList<AMxMetaSeries*>()) {
            bool any = false;
            for (AMxSeries* series : meta->GetSeriesList())
                for (int i = 0; i < series->GetCount(); ++i)
                    any = any || std::isfinite(series->GetValue(i, SeriesValue::Raw));
            plotted[meta->GetCaption()] = any;
        }
    }
    return plotted;
}

}  // namespace

// The pages of the normal-scale run on Catches, refused for Reason.
class TrabexRefusedRunTest : public TrabexMainWindowTest
{
protected:
    void CheckRefusedRunPages(const QString& name, const CatchData& catches, const QString& reason)
    {
        WriteFileBytes(Path(name + ".tbe"), WorkFileOf(catches, name.toLatin1()));
        TfrmTBMainForm& w = Start({name + ".tbe"});
        MxSelPlotApp& data = w.GetSelPlotApp();
        const int gears = int(catches.sizes.size());
        ASSERT_EQ(w.FromGearBox()->count(), gears);
        ASSERT_EQ(w.ModelBox()->currentIndex(), 1);  // normal scale
        Messages().clearAsked();
        Messages().expect(MsgAnswer::Ok);
        w.EstimateButton()->click();
        EXPECT_EQ(Messages().askedTexts(), QStringList{"Parameter estimates out of range"});
        ASSERT_EQ(data.RunStatus, kRunOutOfRange);
        EXPECT_FALSE(Enabled(TrabexCommandId::SaveProbabilities));
        EXPECT_EQ(w.GetCurrentView(), &w.ResultPages());
        ASSERT_EQ(w.ResultPages().GetViewCount(), 6);
        const QStringList refusal = data.RunRefusal();
        ASSERT_EQ(refusal.size(), 2);
        EXPECT_EQ(refusal, (QStringList{QStringLiteral("Not estimable: Parameter estimates out of range"), reason}));

        // What the charts hold: nothing of the fit, the catch observed as read.
        TbDiagrams& d = w.Diagrams();
        const QMap<QString, bool> curves = PlottedMetaSeries(d.Get<MxChart>(TbDiagrams::CatchProbChartObject));
        EXPECT_EQ(curves.size(), gears + 1);  // the combined curve and one for each gear
        EXPECT_EQ(curves.keys(true), QStringList());
        const struct
        {
            TbDiagrams::Object chart;
            QStringList fitted, observed;
        } charts[] = {
            {TbDiagrams::LFQFittedChartObject, {"Fitted catch"}, {"Observed catch"}},
            {TbDiagrams::LFQResidualChartObject, {"Residuals"}, {}},
            {TbDiagrams::ResultMeanChart, {"Estimated Mean by selectivity model"}, {"Arithmetic Mean"}},
            {TbDiagrams::ResultSDChart, {"Estimated SD by selectivity model"}, {"Arithmetic SD"}},
            {TbDiagrams::CorrectedAllChart, {"Corrected catch"}, {"Observed catch"}},
            {TbDiagrams::CorrectedRangeChart, {"Corrected catch"}, {"Observed catch"}},
        };
        for (const auto& c : charts) {
            SCOPED_TRACE(int(c.chart));
            const QMap<QString, bool> plotted = PlottedMetaSeries(d.Get<MxChart>(c.chart));
            for (const QString& caption : c.fitted)
                EXPECT_EQ(plotted.value(caption, true), false) << caption.toStdString();
            for (const QString& caption : c.observed)
                EXPECT_EQ(plotted.value(caption, false), true) << caption.toStdString();
        }

        // What each page draws, as it prints and copies: the refusal and no
        // estimate; on the selection page no curve, cut level or maximum line.
        const QRegularExpression estimate(
            QStringLiteral("^(k|k1|k2|Sigma|mu1|Alpha|Deviance|d\\.f\\.|r\u00B2|p-value|Corrected catch|Cut level) = "));
        const QList<MxDiagram*> pages = d.ResultDiagrams();
        ASSERT_EQ(pages.size(), 6);
        for (MxDiagram* page : pages) {
            SCOPED_TRACE(page->GetCaption().toStdString());
            RecordingCanvas canvas(800, 600);
            std::unique_ptr<MxDiagramTargetPlot> plot = page->CreatePlot(nullptr);
            plot->Draw(canvas.Painter(), QRectF(0, 0, 799, 599), 1.0);
            EXPECT_TRUE(plot->TakeNotices().isEmpty());
            QStringList texts;
            for (const DrawnPrimitive& p : canvas.Log())
                if (p.kind == QStringLiteral("text"))
                    texts << p.text;
            for (const QString& line : refusal)
                EXPECT_TRUE(texts.contains(line)) << line.toStdString();
            EXPECT_EQ(texts.filter(estimate), QStringList());
            // The corrected catch has no result block; its refusal stands in
            // its own legend, beside the catch observed (the whole range here,
            // which is every gear).
            if (!qobject_cast<CatchCurveCorrectedDiagram*>(page)) {
                EXPECT_TRUE(texts.contains(QStringLiteral("Model: Normal Scale")));
            } else {
                double caught = 0;
                for (const std::vector<double>& gear : catches.catches)
                    for (const double n : gear)
                        caught += n;
                EXPECT_TRUE(texts.contains(QStringLiteral("Observed catch = %1").arg(caught)))
                    << texts.join(QLatin1Char('|')).toStdString();
            }
            if (page == pages.first()) {
                EXPECT_TRUE(canvas.Of(kGeMarkerLine).isEmpty());
                EXPECT_TRUE(texts.filter(QStringLiteral("Combined estimated selectivity curve")).isEmpty());
            }
        }

        // The pages as the window opens, for the review of their looks.
        form->show();
        QTabWidget* tabs = w.ResultPages().GetPageControl();
        ASSERT_NE(tabs, nullptr);
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
            KeepPicture(form->grab(), QStringLiteral("trabex_refused_%1_%2.png").arg(name).arg(i + 1));
        }
    }
};

// A refused run was still drawn as results: the normal-scale run on the
// lake survey with net numbers as sizes, refused as out of range, showed a
// combined curve with k1, k2 and r², a corrected catch and the model's
// mean lengths far beyond the fish, and they printed and copied as results.
// Its pages carry no curve, correction or estimate now: each says, drawn
// on the page, that the run is not estimable and why, beside the catch
// observed; and nothing can be saved.  The same for disjoint catches.
TEST_F(TrabexRefusedRunTest, ARefusedRunsPagesSayWhyInPlaceOfResults)
{
    const struct
    {
        const char* name;
        CatchData catches;
        QString reason;
    } cases[] = {
        {"lake", NetNumberSurveyData(),
         QStringLiteral("The fit is no better than equal selectivity for every gear: the catches carry no "
                        "selectivity signal.")},
        {"disjoint", DisjointCatchData(),
         QStringLiteral("The curves split the catch of every length class to one gear: the likelihood has no maximum.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CheckRefusedRunPages(QString::fromLatin1(c.name), c.catches, c.reason);
    }
}

TEST_F(TrabexMainWindowTest, SaveFileAsWritesTheKeptLines)
{
    TfrmTBMainForm& w = Start({QStringLiteral("d1.tbe")});
    Messages().expectSaveFile(Path("copy.tbe"));
    Run(CommandId::FileSaveAs);
    EXPECT_EQ(ReadFileBytes(Path("copy.tbe")), kD1WorkFile);  // byte for byte
    EXPECT_EQ(w.FileName(), Path("copy.tbe"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Gear selectivity [") + Path("copy.tbe") + "]");
    ASSERT_EQ(Messages().prompts().size(), 1);
    EXPECT_EQ(Messages().prompts()[0].title, QStringLiteral("Save file as"));
    EXPECT_EQ(Messages().prompts()[0].defaultExt, QStringLiteral("tbe"));

    // A disk that cannot take the file: the reason, the old file as it was.
    WriteFileBytes(Path("old.tbe"), "old");
    Messages().expectSaveFile(Path("old.tbe"));
    Messages().expect(MsgAnswer::Yes);  // replace the existing file
    Messages().expect(MsgAnswer::Ok);
    {
        ScopedFileSizeLimit full(100);
        Run(CommandId::FileSaveAs);
    }
    EXPECT_EQ(ReadFileBytes(Path("old.tbe")), QByteArray("old"));
    EXPECT_EQ(Messages().asked().last().kind, MsgKind::Error);
    EXPECT_EQ(w.FileName(), Path("copy.tbe"));
}

TEST_F(TrabexMainWindowTest, ExitHelpAboutAndTheFileView)
{
    Start({QStringLiteral("d1.tbe")});
    Messages().expect(MsgAnswer::No);
    Run(CommandId::FileExit);
    EXPECT_TRUE(terminated.isEmpty());
    Messages().expect(MsgAnswer::Yes);
    Run(CommandId::FileExit);
    EXPECT_EQ(terminated, QList<int>{0});
    EXPECT_EQ(Messages().asked().last().text, QStringLiteral("Are you sure you want to exit?"));
    EXPECT_EQ(Messages().asked().last().buttons, MsgButtons::YesNo);

    QList<int> contexts;
    SetHelpLauncher([&](const QString&, int context) { contexts << context; });
    Run(CommandId::HelpTopics);
    SetHelpLauncher({});
    EXPECT_EQ(contexts, QList<int>{11000});

    Messages().expectDialog(0);
    Run(CommandId::HelpAbout);
    EXPECT_EQ(Messages().dialogsRun(), QStringList{"frmAbout"});

    // "View file": the work file goes to the desktop's program for it.
    QStringList opened;
    bool accepts = true;
    SetDesktopHandler([&](const QString& path) {
        opened << path;
        return accepts;
    });
    Run(TrabexCommandId::ViewFile);
    EXPECT_EQ(opened, QStringList{Path("d1.tbe")});
    accepts = false;
    Messages().expect(MsgAnswer::Ok);
    Run(TrabexCommandId::ViewFile);
    SetDesktopHandler({});
    EXPECT_EQ(Messages().asked().last().kind, MsgKind::Error);
}

// Trabex's command ids against its set-up: each row names the action with
// that Id, and every action of the set-up not shared with Morvex2 has its
// row.
TEST(TrabexCommandIds, MatchTheSetup)
{
    TActionManager setup(nullptr, nullptr, nullptr);
    setup.LoadSetup(QStringLiteral("TrabexResSetup"));
    std::map<QString, int> idOfAction;
    for (const auto& action : setup.Actions())
        idOfAction.emplace(action->Name(), action->Id());
    EXPECT_EQ(idOfAction.size(), std::size(kTrabexCommandIds));
    for (const TrabexCommandIdEntry& row : kTrabexCommandIds) {
        SCOPED_TRACE(row.constant);
        const auto action = idOfAction.find(QString::fromLatin1(row.setupName));
        ASSERT_NE(action, idOfAction.end());
        EXPECT_EQ(action->second, row.id);
    }
    ASSERT_EQ(setup.Bars().size(), 2u);
    EXPECT_EQ(setup.Bars()[0].Id, CommandBarId::MenuBar);
    EXPECT_EQ(setup.Bars()[1].Id, CommandBarId::StandardToolbar);
}

}  // namespace
