// The length-weight analysis: the records its walk takes, the power fit
// and the condition factors against values worked out in R, the shared
// coefficients with their two commands, the stored form, and the two
// diagrams it shows.

#include <cmath>

#include <gtest/gtest.h>

#include "analyses/LeWeRelAnalysis.h"
#include "analyses/LengthWeightCharts.h"
#include "analyses/StandaloneAnalysisOwner.h"
#include "charts/base/ChartOptions.h"
#include "charts/trends/TrendInstance.h"
#include "core/base/Guard.h"
#include "core/base/LocaleSettings.h"
#include "core/store/Units.h"
#include "core/nodes/ActionManager.h"
#include "core/nodes/CommandIds.h"
#include "core/store/StdSchema.h"
#include "core/text/FloatText.h"
#include "queries/Query.h"
#include "queries/QueryManager.h"
#include "tests/charts/RecordingCanvas.h"
#include "tests/project/ProjectTestSupport.h"
#include "tests/project/QueryTestSupport.h"
#include "tests/support/FakePlainTextClipboard.h"
#include "tests/support/ScriptedMessageService.h"

namespace {

// Species 12 "Alpha alpha": five single fish of Rank 0, and four records
// the default restrictions leave out (three of a kind, a rank 1 fish, a
// blank weight, a blank number).  Length in cm, weight in g.
const QStringList kColumns = {"Date", "Station", "Gear", "Mesh", "Relative effort", "Species",
                              "Number", "Length", "Weight", "Rank"};
const QList<QStringList> kFish = {
    {"01/06/2007", "1", "GN", "50", "1", "12", "1", "10", "12", "0"},
    {"01/06/2007", "1", "GN", "50", "1", "12", "1", "15", "40", "0"},
    {"01/06/2007", "1", "GN", "50", "1", "12", "1", "20", "85", "0"},
    {"01/06/2007", "1", "GN", "50", "1", "12", "1", "25", "170", "0"},
    {"01/06/2007", "1", "GN", "50", "1", "12", "1", "30", "280", "0"},
    {"01/06/2007", "1", "GN", "50", "1", "12", "3", "12", "30", "0"},
    {"01/06/2007", "1", "GN", "50", "1", "12", "1", "18", "60", "1"},
    {"01/06/2007", "1", "GN", "50", "1", "12", "1", "22", "", "0"},
    {"01/06/2007", "1", "GN", "50", "1", "12", "", "24", "150", "0"},
};

class LengthWeightTest : public ::testing::Test, public ProjectFixture
{
protected:
    explicit LengthWeightTest(bool withFish = true) : locale(QStringLiteral("en_US"))
    {
        ResetLengthWeightCoefficients();
        NewProject();
        data = Table(QStringLiteral("Data"));
        IMxDBColumn* length = data->FindColumnByCaption(QStringLiteral("Length"));
        length->SetUnit(FindUnit(length->GetUnits(), QStringLiteral("cm")));
        AppendRecords(*Table(QStringLiteral("Species")), {"Species Id", "Latin name"},
                      {{"12", "Alpha alpha"}, {"45", "Beta beta"}});
        if (withFish)
            AppendRecords(*data, kColumns, kFish);
        owner = std::make_unique<TStandaloneAnalysisOwner>(Project());
    }
    ~LengthWeightTest() override
    {
        if (analysis)
            analysis->Free();
        ResetLengthWeightCoefficients();
    }

    MxLeWeRelAnalysis* NewAnalysis()
    {
        analysis = CreateNode<MxLeWeRelAnalysis>({.Owner = owner.get()}, owner.get());
        return analysis;
    }
    MxLeWeRelAnalysis* Reread(const QByteArray& xml)
    {
        XmlDocument doc = XmlDocument::parse(xml);
        if (analysis)
            analysis->Free();
        analysis = CreateNode<MxLeWeRelAnalysis>({.Owner = owner.get(), .Node = doc.root()}, owner.get());
        return analysis;
    }
    QByteArray Saved() const
    {
        XmlDocument doc(analysis->GetXmlTag());
        analysis->Save(*doc.root());
        return doc.toByteArray();
    }
    MxTrendInstance* Fit() const
    {
        AMxMetaSeries* meta = analysis->WeightChart()->MainSeries();
        auto* series = dynamic_cast<MxSeries*>(meta->GetSeriesList().value(0));
        return series && !series->GetTrendInstances().empty() ? series->GetTrendInstances().front().get()
                                                              : nullptr;
    }
    std::vector<double> Lengths() const { return analysis->Points().Lengths; }
    bool Enabled(int command)
    {
        MxDataAction action(nullptr, nullptr);
        action.SetId(command);
        bool handled = false;
        bool toChildren = false;
        analysis->Update(action, handled, toChildren);
        EXPECT_TRUE(handled);
        return action.Enabled();
    }
    void Execute(TActionTarget& target, int command)
    {
        MxDataAction action(nullptr, nullptr);
        action.SetId(command);
        bool handled = false;
        bool toChildren = false;
        target.Execute(action, handled, toChildren);
        EXPECT_TRUE(handled);
    }

    // Single fish of species 12, Rank 0, at the given lengths (cm) and
    // weights (g), written with every digit.
    void AddFish(const std::vector<double>& lengths, const std::vector<double>& weights)
    {
        QList<QStringList> rows;
        for (size_t i = 0; i < lengths.size(); ++i)
            rows.append({"01/06/2007", "1", "GN", "50", "1", "12", "1", QString::number(lengths[i], 'g', 17),
                         QString::number(weights[i], 'g', 17), "0"});
        AppendRecords(*data, kColumns, rows);
    }

    // The fish above in place of every record of the Data table.
    void ReplaceFish(const std::vector<double>& lengths, const std::vector<double>& weights)
    {
        KIVBinaryDataSet& ds = *data->GetDataset();
        if (ds.RecordCount() > 0) {
            ds.SetDirectMode(true);
            ds.DirectFirst();
            ds.DirectDeleteRecords(ds.RecordCount());
            ds.SetDirectMode(false);
            ds.Resync();
        }
        AddFish(lengths, weights);
    }
    // The weight legend's values by caption.
    QMap<QString, QString> Legend() const
    {
        QMap<QString, QString> values;
        MxTrend* trend = analysis->WeightChart()->MainSeries()->GetTrend();
        // As a drawing of the legend asks them.
        trend->UpdateLegendCaptions();
        Fit()->TrendLegendValues();
        const QStringList& captions = trend->GetLegendCaptions();
        const QList<MxTrendValue>& texts = Fit()->GetLegendValues();
        for (int i = 0; i < std::min<qsizetype>(captions.size(), texts.size()); ++i)
            values.insert(captions[i], texts[i].Relation + QLatin1Char(' ') + texts[i].Text);
        return values;
    }

    ScopedLocaleSettings locale;
    MxDBTable* data = nullptr;
    std::unique_ptr<TStandaloneAnalysisOwner> owner;
    MxLeWeRelAnalysis* analysis = nullptr;
};

class LengthWeightOfOwnFish : public LengthWeightTest
{
protected:
    LengthWeightOfOwnFish() : LengthWeightTest(false) {}
};


TEST_F(LengthWeightTest, FitsThePowerCurveOfTheSingleFishAndTheirConditionFactors)
{
    NewAnalysis()->RunAnalysis();
    // The five single fish of Rank 0; the blank weight and the blank
    // Number (counted 0) do not stop the walk.
    EXPECT_EQ(Lengths(), (std::vector<double>{10, 15, 20, 25, 30}));

    // R: L<-c(10,15,20,25,30);W<-c(12,40,85,170,280);f<-lm(log(W)~log(L));
    //    a<-exp(coef(f)[1]);b<-coef(f)[2];q<-a*L^b;r<-sum((W-q)^2);
    //    g<-sum((q-mean(W))^2);g/(g+r);pf(g/(r/3),1,3,lower.tail=FALSE)
    MxTrendInstance* fit = Fit();
    ASSERT_NE(fit, nullptr);
    EXPECT_NEAR(fit->GetIntercept(), 0.0166753, 1e-7);
    EXPECT_NEAR(fit->GetSlope(), 2.86168, 1e-5);
    // R² on the raw scale (lm's 0.9995325 is the log-scale one).
    EXPECT_NEAR(fit->GetR2(), 0.9995226, 1e-7);
    EXPECT_NEAR(fit->GetP(), 4.428e-6, 1e-9);
    EXPECT_EQ(fit->GetOutlierCount(), 0);

    const MxLengthWeightCoefficients& c = LengthWeightCoefficients();
    EXPECT_TRUE(c.Available);
    EXPECT_EQ(c.Species, "12");
    EXPECT_NEAR(c.A, 0.0166753, 1e-7);
    EXPECT_NEAR(c.B, 2.86168, 1e-5);
    EXPECT_NEAR(c.R2, 0.9995226, 1e-7);
    EXPECT_EQ(c.N, 5);

    // Fulton's factor, R: 100*W/L^3, then with the fitted b 100*W/L^b.
    MxLengthConditionChart* condition = analysis->ConditionChart();
    const double cubic[] = {1.2000, 1.1852, 1.0625, 1.0880, 1.0370};
    const double fitted[] = {1.6501, 1.7237, 1.6080, 1.6982, 1.6600};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(condition->GetYValue(i), cubic[i], 5e-5) << i;
    EXPECT_FALSE(condition->GetOption(coUseBAsExponent));
    condition->SetOption(coUseBAsExponent, true);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(condition->GetYValue(i), fitted[i], 5e-5) << i;
    EXPECT_TRUE(condition->GetAvailableOptions().contains(coUseBAsExponent));
}

TEST_F(LengthWeightTest, AnOutlierIsJudgedOnLength)
{
    AppendRecords(*data, kColumns, {{"01/06/2007", "1", "GN", "50", "1", "12", "1", "20", "300", "0"}});
    NewAnalysis()->RunAnalysis();
    MxTrendInstance* fit = Fit();
    ASSERT_NE(fit, nullptr);
    // R: L<-c(10,15,20,25,30,20);W<-c(12,40,85,170,280,300);coef(lm(log(W)~log(L)))[2]
    EXPECT_NEAR(fit->GetSlope(), 2.95669, 1e-5);
    // The expected length of 300 g is (300/a)^(1/b), over 20 % beyond 20 cm;
    // judged on weight three fish would be outliers.
    EXPECT_EQ(fit->GetOutlierCount(), 1);
}

TEST_F(LengthWeightTest, TheRestrictionsAndTheLengthUnitDecideThePoints)
{
    NewAnalysis();
    analysis->SetNumberIsOne(false);
    analysis->RunAnalysis();
    // Three fish of 30 g are one point of 10 g; the blank Number counts 0
    // and the weight stays whole.
    EXPECT_EQ(Lengths(), (std::vector<double>{10, 15, 20, 25, 30, 12, 24}));
    EXPECT_EQ(analysis->Points().Weights[5], 10);
    EXPECT_EQ(analysis->Points().Numbers[5], 3);
    EXPECT_EQ(analysis->Points().Weights[6], 150);
    EXPECT_TRUE(analysis->WeightChart()->MainSeries()->HasSampleSize());

    analysis->SetNumberIsOne(true);
    analysis->SetRankIsZero(false);
    analysis->RunAnalysis();
    EXPECT_EQ(Lengths(), (std::vector<double>{10, 15, 20, 25, 30, 18}));

    // Lengths stored in mm come out in cm.
    IMxDBColumn* length = data->FindColumnByCaption(QStringLiteral("Length"));
    length->SetUnit(FindUnit(length->GetUnits(), QStringLiteral("mm")));
    AppendRecords(*data, kColumns, {{"01/06/2007", "1", "GN", "50", "1", "12", "1", "250", "170", "0"}});
    analysis->RunAnalysis();
    EXPECT_DOUBLE_EQ(Lengths().back(), 25.0);
}

TEST_F(LengthWeightTest, CoefficientsGoToTheClipboardAndIntoTheSpeciesRow)
{
    NewAnalysis();
    EXPECT_FALSE(Enabled(CommandId::CopyCoefficients));
    analysis->RunAnalysis();
    EXPECT_TRUE(Enabled(CommandId::CopyCoefficients));
    EXPECT_TRUE(Enabled(CommandId::TransferCoefficients));

    TFakePlainTextClipboard clipboard;
    Execute(*analysis, CommandId::CopyCoefficients);
    const QStringList lines = clipboard.GetText().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], "Length-weight relationship of Alpha alpha");
    EXPECT_TRUE(lines[1].startsWith("a =\t"));
    EXPECT_NEAR(lines[1].mid(4).toDouble(), 0.0166753, 1e-7);
    EXPECT_NEAR(lines[2].mid(4).toDouble(), 2.86168, 1e-5);
    EXPECT_TRUE(lines[3].startsWith("r2 =\t"));
    EXPECT_EQ(lines[4], "N =\t5");
    EXPECT_EQ(lines[5], "");
    {
        ScopedLocaleSettings german(QStringLiteral("de_DE"));
        Execute(*analysis->WeightDiagram(), CommandId::CopyCoefficients);
        EXPECT_TRUE(clipboard.GetText().split(QStringLiteral("\r\n"))[1].startsWith("a =\t0,0166"));
    }

    // Only the row of species 12 takes them.
    MxDBTable* species = Table(QStringLiteral("Species"));
    KIVBinaryDataSet& ds = *species->GetDataset();
    auto text = [&](int row, const char* field) {
        return ds.RecordEditText(row, ds.FindField(QString::fromLatin1(field)));
    };
    const QString otherA = text(1, "a");
    const QString otherN = text(1, "N");
    Execute(*analysis->WeightChart(), CommandId::TransferCoefficients);
    EXPECT_NEAR(text(0, "a").toDouble(), 0.0166753, 1e-7);
    EXPECT_NEAR(text(0, "b").toDouble(), 2.86168, 1e-5);
    EXPECT_NEAR(text(0, "N").toDouble(), 5, 0);
    EXPECT_EQ(text(1, "a"), otherA);
    EXPECT_EQ(text(1, "N"), otherN);
    // Without the column of N only a, b and r² are written.
    dynamic_cast<AVisibleNodeComponentImpl*>(species->GetColumnById(8))->Free();
    LengthWeightCoefficients().N = 99;
    LengthWeightCoefficients().B = 3;
    Execute(*analysis->WeightDiagram(), CommandId::TransferCoefficients);
    EXPECT_EQ(text(0, "N"), "5");
    EXPECT_EQ(text(0, "b"), "3");

    // Fish of a second species: no coefficients are offered.
    AppendRecords(*data, kColumns, {{"01/06/2007", "1", "GN", "50", "1", "45", "1", "20", "90", "0"}});
    analysis->RunAnalysis();
    EXPECT_FALSE(Enabled(CommandId::CopyCoefficients));
    EXPECT_FALSE(Enabled(CommandId::TransferCoefficients));
    // A new length-weight analysis clears what an earlier one found.
    analysis->Free();
    analysis = nullptr;
    LengthWeightCoefficients().Available = true;
    NewAnalysis();
    EXPECT_FALSE(LengthWeightCoefficients().Available);
}

TEST_F(LengthWeightTest, AFailedWalkKeepsThePreviousRunAndNoLengthsNoRun)
{
    NewAnalysis()->RunAnalysis();
    const double a = LengthWeightCoefficients().A;
    // A query that fails on its first record.
    MxValidationQuery* faulty = MakeTextQuery(*this, data, "(Field('Length') div 0) > 1");
    analysis->SetQuery(faulty);
    Messages().setLenient(true);
    EXPECT_FALSE(Guarded([&] { analysis->RunAnalysis(); }));
    EXPECT_FALSE(Messages().askedTexts().isEmpty());
    EXPECT_EQ(Lengths(), (std::vector<double>{10, 15, 20, 25, 30}));
    EXPECT_EQ(Fit()->GetXValues().GetCount(), 5);
    EXPECT_EQ(LengthWeightCoefficients().A, a);
    EXPECT_TRUE(LengthWeightCoefficients().Available);
    Messages().setLenient(false);
    Messages().clearAsked();

    analysis->SetQuery(nullptr);
    Project()->GetProperties()->SetHasLength(false);
    Messages().expect(MsgAnswer::Ok);
    analysis->RunAnalysis();
    EXPECT_EQ(Messages().askedTexts(), QStringList{"Length data not available"});
    EXPECT_EQ(Lengths().size(), 5u);
}

TEST_F(LengthWeightTest, StoredFormKeepsTheRestrictionsAndRemakesTheDiagrams)
{
    NewAnalysis();
    analysis->SetRankIsZero(false);
    analysis->SetLengthAboveZero(false);
    analysis->ConditionChart()->SetOption(coUseBAsExponent, true);
    const QByteArray xml = Saved();
    EXPECT_TRUE(xml.contains("<LeWeAnl cn1=\"True\" cr0=\"False\" cl0=\"False\" cw0=\"True\" Std="));
    for (const char* tag : {"<LeWe ", "<LeWeDgr ", "<LeCon ", "<LeConDgr "})
        EXPECT_TRUE(xml.contains(tag)) << tag;

    Reread(xml);
    EXPECT_TRUE(analysis->GetNumberIsOne());
    EXPECT_FALSE(analysis->GetRankIsZero());
    EXPECT_FALSE(analysis->GetLengthAboveZero());
    EXPECT_TRUE(analysis->GetWeightAboveZero());
    EXPECT_TRUE(analysis->ConditionChart()->GetExponentFromB());
    ASSERT_NE(analysis->WeightDiagram(), nullptr);
    EXPECT_EQ(analysis->WeightDiagram()->GetLink(0), analysis->WeightChart());
    EXPECT_EQ(analysis->ConditionDiagram()->GetLink(0), analysis->ConditionChart());
    // Read once, the stored form stays as it is (an axis limit that was
    // never read may be written exactly the first time).
    const QByteArray once = Saved();
    Reread(once);
    EXPECT_EQ(Saved(), once);

    // With "Length > 0" off a fish of length 0 is a point without a
    // condition factor.
    analysis->ConditionChart()->SetOption(coUseBAsExponent, false);
    AppendRecords(*data, kColumns, {{"01/06/2007", "1", "GN", "50", "1", "12", "1", "0", "5", "0"}});
    analysis->RunAnalysis();
    EXPECT_EQ(Lengths().back(), 0);
    EXPECT_TRUE(std::isnan(analysis->ConditionChart()->GetYValue(static_cast<int>(Lengths().size()) - 1)));

    // Absent attributes read true; without "LeWeDgr" all four are made anew.
    QByteArray bare = xml;
    for (const char* attr : {"cn1", "cr0", "cl0", "cw0"})
        bare.replace(QByteArray(attr) + "=\"False\" ", "").replace(QByteArray(attr) + "=\"True\" ", "");
    const int from = bare.indexOf("<LeWeDgr");
    const int to = bare.indexOf("<LeCon ");
    ASSERT_GT(to, from);
    bare.remove(from, to - from);
    Reread(bare);
    EXPECT_TRUE(analysis->GetRankIsZero());
    EXPECT_TRUE(analysis->GetLengthAboveZero());
    EXPECT_FALSE(analysis->ConditionChart()->GetExponentFromB());
    EXPECT_EQ(analysis->WeightDiagram()->GetLink(0), analysis->WeightChart());
    EXPECT_EQ(analysis->GetCount(), 3 + 4);
}

TEST_F(LengthWeightTest, ChartsAndDiagramsOfTheAnalysis)
{
    NewAnalysis();
    EXPECT_FALSE(analysis->WeightChart()->CanDelete());
    EXPECT_FALSE(analysis->WeightChart()->CanCopy());
    EXPECT_FALSE(analysis->ConditionChart()->CanDelete());
    EXPECT_FALSE(analysis->ConditionChart()->CanCopy());
    EXPECT_EQ(analysis->WeightDiagram()->GetCaption(), "Length Weight");
    EXPECT_EQ(analysis->ConditionDiagram()->GetCaption(), "Fulton");
    EXPECT_EQ(analysis->WeightDiagram()->GetSubtitle2(),
              " = possible outliers (>20.0% deviation between expected and observed length)");
    EXPECT_EQ(analysis->WeightDiagram()->GetSubtitle1(), "Length-Weight relationship");
    EXPECT_EQ(analysis->ConditionDiagram()->GetSubtitle1(), "Condition factor - length relationship");
    // Kind 10 lists its own page and no "Analysis" page.
    QStringList pages;
    for (int i = 0; i < analysis->GetFrameCount(); ++i)
        pages << analysis->GetFrameCaption(i);
    EXPECT_EQ(pages, QStringList({"General", "Query", "Length/Weight"}));

    // The title names the species in italics; "All species" stays upright.
    auto titleItalic = [&] {
        RecordingCanvas canvas;
        auto plot = analysis->WeightDiagram()->CreatePlot(nullptr);
        plot->Draw(canvas.Painter(), QRectF(0, 0, 799, 599), 1.0);
        for (const DrawnPrimitive& text : canvas.Of(kGeTitle)) {
            if (text.kind == QLatin1String("text") && text.text == analysis->WeightDiagram()->GetTitle())
                return text.italic ? 1 : 0;
        }
        return -1;
    };
    analysis->RunAnalysis();
    EXPECT_EQ(analysis->WeightDiagram()->GetTitle(), "Alpha alpha");
    EXPECT_EQ(titleItalic(), 1);
    AppendRecords(*data, kColumns, {{"01/06/2007", "1", "GN", "50", "1", "45", "1", "20", "90", "0"}});
    analysis->RunAnalysis();
    EXPECT_EQ(analysis->WeightDiagram()->GetTitle(), "All species");
    EXPECT_EQ(titleItalic(), 0);
}

// An automatic length axis rounds its minimum to a multiple of its interval,
// and 12 * 0.1 is one step of the doubles above 1.2: the fish at the
// smallest length must still be drawn and fitted.
TEST_F(LengthWeightOfOwnFish, FishAtTheSmallestRoundedLengthCount)
{
    // Six fish, two at 1.2 cm; reference/length_weight_ols.py gives
    // a = 0.009985165007, b = 3.242669034 from all six (0.01045, 3.175
    // from the four the axis used to leave).
    AddFish({1.2, 1.2, 1.5, 1.7, 2.0, 2.3}, {0.016, 0.020, 0.040, 0.052, 0.095, 0.150});
    NewAnalysis()->RunAnalysis();
    MxTrendInstance* fit = Fit();
    ASSERT_NE(fit, nullptr);
    EXPECT_EQ(fit->GetXValues().GetCount(), 6);
    EXPECT_NEAR(fit->GetIntercept(), 0.009985165007, 1e-11);
    EXPECT_NEAR(fit->GetSlope(), 3.242669034, 1e-8);
    EXPECT_EQ(LengthWeightCoefficients().N, 6);

    // Four fish on W = 0.01 L^3 from every start along classes of 0.1,
    // 0.2, 0.5 and 1 cm: by hand a = 0.01, b = 3 from all four, and the
    // axis holds the smallest and the largest.
    for (double width : {0.1, 0.2, 0.5, 1.0}) {
        for (int first = 1; first <= 30; ++first) {
            std::vector<double> lengths, weights;
            for (int k = 0; k < 4; ++k) {
                // The length as it is typed: 1.2, not 12 * 0.1.
                const double l = QString::number((first + k) * width, 'g', 12).toDouble();
                lengths.push_back(l);
                weights.push_back(0.01 * l * l * l);
            }
            ReplaceFish(lengths, weights);
            analysis->RunAnalysis();
            fit = Fit();
            ASSERT_NE(fit, nullptr);
            const QString at = QStringLiteral("width %1 from %2").arg(width).arg(lengths.front());
            EXPECT_EQ(fit->GetXValues().GetCount(), 4) << at.toStdString();
            EXPECT_NEAR(fit->GetIntercept(), 0.01, 1e-10) << at.toStdString();
            EXPECT_NEAR(fit->GetSlope(), 3, 1e-9) << at.toStdString();
            MxChartAxis* x = analysis->WeightChart()->GetAxis(ChartAxisIndex::X);
            EXPECT_LE(x->GetMin(), lengths.front()) << at.toStdString();
            EXPECT_GE(x->GetMax(), lengths.back()) << at.toStdString();
        }
    }
}

// One fish, or fish of one weight, leave coefficients or statistics that
// do not exist: they are not offered for transfer or copy, and what is
// shown reads "not available", never "NAN".
TEST_F(LengthWeightOfOwnFish, CoefficientsThatDoNotExistAreNotOfferedNorShownRaw)
{
    AddFish({20}, {90});
    NewAnalysis()->RunAnalysis();
    EXPECT_FALSE(LengthWeightCoefficients().Available);
    EXPECT_FALSE(Enabled(CommandId::CopyCoefficients));
    EXPECT_FALSE(Enabled(CommandId::TransferCoefficients));
    TFakePlainTextClipboard clipboard;
    Execute(*analysis, CommandId::CopyCoefficients);
    EXPECT_EQ(clipboard.GetText(), QString());

    // Four fish of 50 g: by hand b = 0 and a = 50 (ln W is constant), r²
    // has no spread to explain, and every fish lies on the curve.
    ReplaceFish({10, 12, 14, 16}, {50, 50, 50, 50});
    analysis->RunAnalysis();
    MxTrendInstance* fit = Fit();
    ASSERT_NE(fit, nullptr);
    EXPECT_NEAR(fit->GetIntercept(), 50, 1e-9);
    EXPECT_NEAR(fit->GetSlope(), 0, 1e-12);
    EXPECT_EQ(fit->GetOutlierCount(), 0);
    QMap<QString, QString> legend = Legend();
    EXPECT_EQ(legend.value(QStringLiteral("r") + QChar(0x00B2)), "= not available");
    EXPECT_EQ(legend.value("Out"), "= 0");
    EXPECT_TRUE(Enabled(CommandId::CopyCoefficients));
    Execute(*analysis, CommandId::CopyCoefficients);
    const QStringList lines = clipboard.GetText().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[3], "r2 =\tnot available");
    // The Species table holds no missing r²: nothing is transferred.
    EXPECT_FALSE(Enabled(CommandId::TransferCoefficients));
    KIVBinaryDataSet& ds = *Table(QStringLiteral("Species"))->GetDataset();
    const QString a = ds.RecordEditText(0, ds.FindField(QStringLiteral("a")));
    Execute(*analysis, CommandId::TransferCoefficients);
    EXPECT_EQ(ds.RecordEditText(0, ds.FindField(QStringLiteral("a"))), a);

    // A weight of 1e300 g: no legend value runs to hundreds of digits.
    ReplaceFish({10, 12, 14, 16}, {1e300, 2e300, 3e300, 5e300});
    analysis->RunAnalysis();
    legend = Legend();
    ASSERT_FALSE(legend.isEmpty());
    for (auto it = legend.cbegin(); it != legend.cend(); ++it) {
        EXPECT_LE(it->size(), 24) << it.key().toStdString() << ": " << it->toStdString();
        EXPECT_FALSE(it->contains("NAN") || it->contains("INF")) << it->toStdString();
    }
    EXPECT_TRUE(legend.value("a").contains('E')) << legend.value("a").toStdString();
}

}  // namespace
