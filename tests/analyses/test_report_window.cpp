// The report window shown offscreen over a run of the survey of
// AnalysisFixture.h: rows Mesh, columns Species, the pages variable No with
// conditional format and mark new.  Cells worked by hand from the records
// within the query "Small fish".

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "analyses/ui/ReportWindow.h"
#include "analyses/ui/VariableFrame.h"
#include "core/nodes/ActionManager.h"
#include "core/nodes/CommandIds.h"
#include "core/files/Xml.h"
#include "core/ui/PropertyDialog.h"
#include "analyses/MaturityAnalyses.h"
#include "tests/analyses/AnalysisFixture.h"
#include "tests/analyses/MaturityFixture.h"
#include "tests/support/PageControls.h"
#include "tests/support/ScriptedMessageService.h"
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
    // The summary lines, each label followed by one tab: the separators
    // line up in the memo's proportional font.
    const QStringList memo = report->Memo()->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(memo.size(), a->GetRangeTexts().size());
    EXPECT_TRUE(memo.contains(QStringLiteral("# Primary samples\t: 5")));
    EXPECT_EQ(memo.filter(QStringLiteral("\t\t")), QStringList());
    QSet<int> separatorX;
    for (int i = 0; i < memo.size(); ++i) {
        const qsizetype tab = memo.at(i).indexOf(QLatin1Char('\t'));
        if (tab < 0)
            continue;
        EXPECT_EQ(QString(memo.at(i)).remove(QLatin1Char('\t')),
                  QString(a->GetRangeTexts().at(i)).remove(QLatin1Char('\t')));
        QTextCursor cursor(report->Memo()->document()->findBlockByNumber(i));
        cursor.setPosition(cursor.block().position() + static_cast<int>(tab) + 1);
        separatorX.insert(report->Memo()->cursorRect(cursor).x());
    }
    EXPECT_EQ(separatorX.size(), 1) << "every separator at one tab stop";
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

// A new variable takes the project's table font; "Reset fonts to
// standard..." shows the table in it at once, without a new run.
TEST_F(ReportWindowTest, NewVariablesAndResetFontsUseTheTableFont)
{
    const KIVFont table(QFont(QStringLiteral("DejaVu Serif"), 13));
    a->GetProjectProperties()->SetGridFont(table);
    MxReportVariable* added = a->Axis(2)->AddVariable(Key(vkWeight, msSum), QString(), false);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetFont().family(), table.family());
    EXPECT_EQ(added->GetFont().pointSize(), 13);
    added->Free();

    MxReportVariable* no = a->Axis(2)->Variable(0);
    no->GetFont() = KIVFont(QFont(QStringLiteral("DejaVu Sans Mono"), 7));
    a->RunAnalysis();
    KIVLayoutStringGrid& grid = *report->Grid();
    ASSERT_NE(grid.BlockAt(1, 1), nullptr);
    ASSERT_EQ(grid.BlockAt(1, 1)->GetFont()->family(), "DejaVu Sans Mono");
    MxDataAction reset(nullptr, nullptr);
    reset.SetId(CommandId::ResetFont);
    bool handled = false;
    bool toChildren = false;
    a->Execute(reset, handled, toChildren);
    ASSERT_TRUE(handled);
    EXPECT_EQ(grid.BlockAt(1, 1)->GetFont()->family(), table.family());
    EXPECT_EQ(grid.BlockAt(1, 1)->GetFont()->pointSize(), 13);
}

// The variable page stores its edited range before the table is built
// again: the conditional colours follow the new range at once, not after
// the next run.
TEST_F(ReportWindowTest, TheVariablePageColoursTheTableByItsNewRange)
{
    a->RunAnalysis();
    MxReportVariable* no = a->Axis(2)->Variable(0);
    {
        TfrmVariable page(nullptr, *no);
        Messages().expectDialog([](QDialog& dialog) {
            auto* range = dialog.findChild<TfrmVariablerange*>();
            Control<QCheckBox>(*range, "ChkNewValue")->setChecked(false);
            range->FromEdit()->setText(QStringLiteral("6"));
            range->ToEdit()->setText(QStringLiteral("11"));
            static_cast<TKIVPropFrame&>(dialog).ApplyAndClose();
            return dialog.result();
        });
        page.EditConditionalFormat();
        page.Apply();
    }
    // Cells 3 3 6 / 5 8 13 / 8 11 19: only 6, 8, 8 and 11 lie in 6..11.
    KIVLayoutStringGrid& grid = *report->Grid();
    const QStringList rows = GridRows(grid);
    ASSERT_EQ(rows.size(), 4);
    QStringList coloured;
    for (int r = 1; r < 4; ++r)
        for (int c = 1; c < 4; ++c)
            if (grid.BlockAt(r, c)->GetColor() == no->GetConditionalColor())
                coloured << rows.at(r).split(QLatin1Char('\t')).at(c);
    EXPECT_EQ(coloured, (QStringList{"6", "8", "8", "11"}));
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

// The sizes the user gave the tree and the summary lines go into the
// project with the analysis (its paged view saves its report window's
// state), and come back from it.
TEST_F(ReportWindowTest, TheAnalysisSavesTheSizesOfItsReportWindow)
{
    a->RunAnalysis();
    auto* tree = host.findChild<QSplitter*>(QStringLiteral("splTree"));
    auto* memo = host.findChild<QSplitter*>(QStringLiteral("splMemo"));
    ASSERT_TRUE(tree && memo);
    tree->setSizes({150, 483});
    memo->setSizes({90, 263});
    XmlElement saved(QStringLiteral("Analysis"));
    a->Save(saved);
    const XmlElement* view = saved.firstChild(QStringLiteral("View"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->attribute(QStringLiteral("vpw")), QStringLiteral("150"));
    EXPECT_EQ(view->attribute(QStringLiteral("sh")), QStringLiteral("90"));

    a->GetView()->SetWindow(nullptr);
    XmlElement stored(QStringLiteral("View"));
    stored.setIntAttribute(QStringLiteral("vpw"), 140);
    stored.setIntAttribute(QStringLiteral("sh"), 80);
    auto* state = dynamic_cast<IDataExchange*>(a->GetView());
    ASSERT_NE(state, nullptr);
    state->Open(stored);
    EXPECT_EQ(report->TreeWidth(), 140);
    EXPECT_EQ(report->MemoHeight(), 80);
}

}  // namespace

// Maturity by length over fish without a sex, in a report window of the
// size an MDI window opens at: beside the empty table the summary lines
// say that no record lies on a page and what the pages take.
TEST(ReportWindowPages, FishOnNoPageAreNamedBesideTheEmptyTable)
{
    ScopedAnalysisViews views;
    OgiveFixture f;
    f.AddFish("X", kMales);
    MxCatchAnalysis* a = f.NewKind<MxMatByLengthAnalysis>();
    a->SetMakeDefaultCharts(false);
    QWidget host;
    host.setLayout(new QVBoxLayout);
    host.layout()->setContentsMargins(0, 0, 0, 0);
    host.resize(400, 250);
    a->GetView()->SetWindow(&host);
    host.show();
    auto* report = dynamic_cast<MxReportWindow*>(ReportViewOf(*a));
    ASSERT_TRUE(report);
    a->RunAnalysis();
    EXPECT_TRUE(report->Memo()->toPlainText().split(QLatin1Char('\n')).contains(
        QStringLiteral("No record on a page\t: none of 100 records has Sex M (Males) or F (Females)")));
    KeepPicture(host.grab(), QStringLiteral("report_window_no_record_on_a_page.png"));
    a->GetView()->SetWindow(nullptr);
}
