// The report window shown offscreen over a run of the survey of
// AnalysisFixture.h: rows Mesh, columns Species, the pages variable No with
// conditional format and mark new.  Cells worked by hand from the records
// within the query "Small fish".

#include <QApplication>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "analyses/ui/ReportWindow.h"
#include "tests/analyses/AnalysisFixture.h"
#include "tests/support/TestPictures.h"

namespace {

// The analyses' views for one test only: other tests make analyses
// without views.
struct ScopedAnalysisViews
{
    ScopedAnalysisViews() { InstallAnalysisViews(); }
    ~ScopedAnalysisViews() { MxCatchAnalysis::SetViewFactory(nullptr); }
};

struct ReportWindowTest : ::testing::Test
{
    ReportWindowTest()
    {
        a = f.NewAnalysis();
        a->Axis(0)->SetGroupField(f.Field("Mesh"));
        a->Axis(1)->SetGroupField(f.Field("Species"));
        MxReportVariable* no = a->Axis(2)->AddVariable(Key(vkIndividuals, msSum), QString(), false);
        no->SetConditionalFormat(true);
        no->SetMarkNew(true);
        no->SetConditionalColor(MakeRGB(255, 255, 160));
        a->SetQuery(f.smallFish);
        host.setLayout(new QVBoxLayout);
        host.layout()->setContentsMargins(0, 0, 0, 0);
        host.resize(640, 360);
        a->GetView()->SetWindow(&host);
        host.show();
        report = dynamic_cast<MxReportWindow*>(ReportViewOf(*a));
    }
    ~ReportWindowTest() override
    {
        if (a->GetView())
            a->GetView()->SetWindow(nullptr);
    }

    ScopedAnalysisViews views;
    SurveyFixture f;
    MxCatchAnalysis* a = nullptr;
    QWidget host;
    MxReportWindow* report = nullptr;
};

QStringList GridRows(const KIVLayoutStringGrid& grid)
{
    QStringList rows = grid.CopyAsText().split(QStringLiteral("\r\n"));
    rows.removeLast();
    return rows;
}

TEST_F(ReportWindowTest, ShowsTheRunUnderItsSummaryLines)
{
    ASSERT_TRUE(report);
    ASSERT_TRUE(report->Memo());
    EXPECT_EQ(report->Memo()->toPlainText(),
              QStringLiteral("...NB: Run analysis by the run command (F5)!"));
    // The axes with their grouping and their variables, then the two
    // collections, empty before a run.
    KIVTreeView* tree = report->Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 5);
    EXPECT_EQ(tree->topLevelItem(3)->text(0), QStringLiteral("Charts"));
    EXPECT_EQ(tree->topLevelItem(4)->text(0), QStringLiteral("Diagrams"));
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Rows (Mesh)"));
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("Columns (Species)"));
    EXPECT_EQ(tree->topLevelItem(2)->text(0), QStringLiteral("Pages (NA)"));
    ASSERT_EQ(tree->topLevelItem(2)->childCount(), 1);
    EXPECT_EQ(tree->topLevelItem(2)->child(0)->text(0), QStringLiteral("No"));

    a->RunAnalysis();
    EXPECT_EQ(report->Memo()->toPlainText(), a->GetRangeTexts().join(QLatin1Char('\n')));
    EXPECT_TRUE(report->Memo()->toPlainText().contains(QStringLiteral("# Primary samples\t: 5")));
    KIVLayoutStringGrid& grid = *report->Grid();
    EXPECT_EQ(GridRows(grid), (QStringList{"Mesh\tAlpha alpha\tBeta beta\tTotal", "50 mm\t3\t3\t6",
                                           "60 mm\t5\t8\t13", "Total\t8\t11\t19"}));

    // Mark new: only the second 3 of "50 mm" repeats the value before it.
    // The colours were decided when the table was built; painting at other
    // scroll positions reads them and changes none.
    auto plainCells = [&grid] {
        QStringList plain;
        for (int r = 1; r < 4; ++r)
            for (int c = 1; c < 4; ++c)
                if (grid.BlockAt(r, c)->GetColor() == clWindow)
                    plain << QStringLiteral("%1,%2").arg(c).arg(r);
        return plain;
    };
    EXPECT_EQ(plainCells(), QStringList{"2,1"});
    KeepPicture(host.grab(), QStringLiteral("report_window.png"));
    grid.resize(120, 60);
    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
    grid.grab();
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    grid.grab();
    EXPECT_EQ(plainCells(), QStringList{"2,1"});
}

TEST_F(ReportWindowTest, CtrlWheelZoomsTheLinesWithTheGrid)
{
    a->RunAnalysis();
    KIVLayoutStringGrid& grid = *report->Grid();
    const int height = FontPixelHeight(grid.GridFont());
    QWheelEvent wheel(QPointF(5, 5), grid.viewport()->mapToGlobal(QPointF(5, 5)), QPoint(),
                      QPoint(0, 240), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid.viewport(), &wheel);
    EXPECT_GT(grid.Zoom(), 1.0);
    EXPECT_EQ(report->Memo()->font().pixelSize(), height + 2);
}

TEST_F(ReportWindowTest, KeepsItsSizesAndEmptiesWhenAVariableGoes)
{
    a->RunAnalysis();
    XmlElement saved(QStringLiteral("View"));
    report->Save(saved);
    EXPECT_TRUE(saved.hasAttribute(QStringLiteral("vpw")));
    EXPECT_TRUE(saved.hasAttribute(QStringLiteral("sh")));
    // Stored sizes come back in a window of its own.
    saved.setIntAttribute(QStringLiteral("vpw"), 140);
    saved.setIntAttribute(QStringLiteral("sh"), 90);
    MxReportWindow other(*a);
    other.Open(saved);
    EXPECT_EQ(other.TreeWidth(), 140);
    EXPECT_EQ(other.MemoHeight(), 90);
    XmlElement again(QStringLiteral("View"));
    other.Save(again);
    EXPECT_EQ(again.attribute(QStringLiteral("vpw")), QStringLiteral("140"));
    EXPECT_EQ(again.attribute(QStringLiteral("sh")), QStringLiteral("90"));

    a->Axis(2)->Variable(0)->Free();
    EXPECT_EQ(report->Grid()->RowCount(), 0);
    EXPECT_EQ(report->Grid()->ColCount(), 0);
}

}  // namespace
