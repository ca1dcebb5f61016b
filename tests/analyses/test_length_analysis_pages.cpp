// The "Selectivity" and "von Bertalanffy" pages of a length analysis, built
// offscreen and driven through their controls.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "analyses/ISelProbFile.h"
#include "analyses/LengthProb.h"
#include "analyses/VBGFPar.h"
#include "analyses/ui/GearByLengthMiscFrame.h"
#include "analyses/ui/VBGFParametersFrame.h"
#include "core/base/Error.h"
#include "project/DBColumn.h"
#include "tests/analyses/AnalysisFixture.h"
#include "tests/support/ScriptedMessageService.h"
#include "tests/support/TestPictures.h"

namespace {

// A length analysis as the pages see it: a selectivity file and growth
// parameters.
class PageTestLengthAnalysis : public MxCatchAnalysis, public ISelProbFile, public IGrowthParametersOwner
{
public:
    explicit PageTestLengthAnalysis(IMxAnalysisManager* manager) : MxCatchAnalysis(manager) {}
    QString GetSelectivityFile() const override { return m_file.FileName(); }
    // Setting the path reads the file at once, so the content line of the page is available as
    // soon as a file is connected.
    void SetSelectivityFile(const QString& path) override { m_file.ReadSelectivityFile(path); }
    MxVBGFPar& GrowthParameters() override { return m_growth; }

private:
    MxLengthProb m_file;
    MxVBGFPar m_growth;
};

const QString kSelFile = QStringLiteral(MORVEX_TEST_DATA_DIR "/analyses/S_12_12_1_cm.sel");

class LengthPageFixture : public SurveyFixture
{
public:
    LengthPageFixture()
    {
        // Both pointers name the same node: the one of the base fixture for its helpers, and the
        // typed one for the selectivity and growth members.
        analysis = length = CreateNode<PageTestLengthAnalysis>({.Owner = owner.get()}, owner.get());
        data->FindColumnByCaption(QStringLiteral("Length"))->SetUnitName(QStringLiteral("cm"));
    }
    // A run over species 12 alone, lengths in classes of FI.
    void RunOverSpecies12(int fixedInterval)
    {
        auto* species12 = MxValidationQuery::Make(Db()->QueryManager(), QueryKind::Selection, nullptr);
        species12->SetTable(data);
        // Fields are numbered from 1 and the entries of the query from 0, hence the - 1. Equal
        // lower and upper limits leave species 12 alone, and they also supply the two species
        // codes in the expected file name.
        species12->GetWhereEntry(Field("Species") - 1)->SetMin(QStringLiteral("12"));
        species12->GetWhereEntry(Field("Species") - 1)->SetMax(QStringLiteral("12"));
        species12->SetQueryText(QString());
        length->Axis(0)->SetGroupField(Field("Length"));
        length->Axis(0)->SetFixedInterval(fixedInterval);
        length->Axis(1)->SetGroupField(Field("Mesh"));
        length->Axis(2)->AddVariable(Key(vkIndividuals, msSum), QString(), false);
        // The axes, the pages variable and the query must all be in place before the run, which
        // works with whatever is set at that moment.
        length->SetQuery(species12);
        length->RunAnalysis();
    }

    PageTestLengthAnalysis* length = nullptr;
};

void SavePagePicture(QWidget& page, const QString& name)
{
    page.resize(433, 420);
    KeepPicture(page.grab(), QStringLiteral("amanager_") + name);
}

}  // namespace

TEST(SelectivityPage, ShowsTheConnectedFileAndItsContent)
{
    LengthPageFixture f;
    // The file is connected before the page is made, because the page fills its fields when it is
    // constructed.
    f.length->SetSelectivityFile(kSelFile);
    TfrmGearByLengthMisc page(nullptr, *f.length, *f.length);
    EXPECT_EQ(page.PathEdit()->text(), kSelFile);
    EXPECT_EQ(page.ContentEdit()->text(), "Lake survey 2004, gillnets, 1, cm");
    EXPECT_TRUE(page.PathEdit()->isReadOnly());
    EXPECT_TRUE(page.toolTip().startsWith("Connect or disconnect a selectivity file"));
    SavePagePicture(page, QStringLiteral("selectivity_page.png"));

    // Disconnect and confirm: the analysis has no file any more.
    QTest::mouseClick(page.DisconnectButton(), Qt::LeftButton);
    EXPECT_EQ(page.PathEdit()->text(), "");
    EXPECT_EQ(page.ContentEdit()->text(), "");
    // The button only empties the fields of the page. The analysis lets go of its file here, when
    // the page is applied.
    page.Apply();
    EXPECT_EQ(f.length->GetSelectivityFile(), "");
}

TEST(SelectivityPage, TheFilePromptStartsFromTheNameTheLastRunExpects)
{
    LengthPageFixture f;
    // No run has been made yet, so there are no species limits to build a name from and the prompt
    // offers the pattern "*.sel". The empty answer stands for Cancel in the file dialog.
    TfrmGearByLengthMisc before(nullptr, *f.length, *f.length);
    Messages().expectOpenFile(std::nullopt);
    before.ChooseFile();
    ASSERT_EQ(Messages().prompts().size(), 1);
    EXPECT_EQ(Messages().prompts()[0].name, "*.sel");
    EXPECT_EQ(Messages().prompts()[0].title, "Connect to length probability file");
    EXPECT_EQ(Messages().prompts()[0].defaultExt, "sel");

    f.RunOverSpecies12(1);
    // The name is made of the lowest and highest species of the run, 12 and 12, the class width 1
    // and the unit cm. RunOverSpecies12 sets the first three and the fixture sets the unit.
    EXPECT_EQ(ExpectedSelectivityFileName(*f.length), "S_12_12_1_cm.sel");
    TfrmGearByLengthMisc page(nullptr, *f.length, *f.length);

    // The expected name connects without a question.
    Messages().clearAsked();
    Messages().expectOpenFile(kSelFile);
    QTest::mouseClick(page.OpenButton(), Qt::LeftButton);
    EXPECT_TRUE(Messages().asked().isEmpty());
    EXPECT_EQ(Messages().prompts()[0].name, "S_12_12_1_cm.sel");
    EXPECT_EQ(page.PathEdit()->text(), kSelFile);
    EXPECT_EQ(page.ContentEdit()->text(), "Lake survey 2004, gillnets, 1, cm");

    // Another name asks; No leaves the page as it was, Yes connects.
    QTemporaryDir dir;
    // The copy has the same content and differs only in the width in its name, 2 instead of 1. The
    // question therefore comes from comparing names, not from what the file says.
    const QString other = dir.filePath(QStringLiteral("S_12_12_2_cm.sel"));
    QFile::copy(kSelFile, other);
    Messages().expectOpenFile(other);
    Messages().expect(MsgAnswer::No);
    page.ChooseFile();
    EXPECT_EQ(Messages().askedTexts(),
              QStringList({"The chosen selectivity file doesnt match on either Species, length interval or "
                           "length unit. Continue?"}));
    EXPECT_EQ(Messages().asked()[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(page.PathEdit()->text(), kSelFile);
    Messages().expectOpenFile(other);
    Messages().expect(MsgAnswer::Yes);
    page.ChooseFile();
    EXPECT_EQ(page.PathEdit()->text(), other);
    // Only the confirmed dialog connects the analysis.
    EXPECT_EQ(f.length->GetSelectivityFile(), "");
    page.Apply();
    EXPECT_EQ(f.length->GetSelectivityFile(), other);
}

TEST(GrowthPage, ShowsAndStoresTheValuesInTheLocale)
{
    LengthPageFixture f;
    // The stored values are written with a point whatever the locale, so they must read as 50 and
    // 0.35 under German settings too, while the page shows and takes a comma.
    ScopedLocaleSettings german(QStringLiteral("de_DE"));
    MxVBGFPar& growth = f.length->GrowthParameters();
    XmlElement element(QStringLiteral("VBGF"));
    element.setAttribute(QStringLiteral("Loo"), QStringLiteral("50.0000"));
    element.setAttribute(QStringLiteral("K"), QStringLiteral("0.3500"));
    ReadGrowthParameters(growth, element);
    TrfmVBGFParameters page(nullptr, QStringLiteral("cm"), growth);
    EXPECT_EQ(page.LooEdit()->text(), "50");
    EXPECT_EQ(page.KEdit()->text(), "0,35");
    // No "Uset0" read: the starting point is fixed by SS and SL.
    EXPECT_TRUE(page.FixStartBox()->isChecked());
    EXPECT_TRUE(page.SSEdit()->isEnabled());
    EXPECT_TRUE(page.SLEdit()->isEnabled());
    EXPECT_FALSE(page.T0Edit()->isEnabled());
    EXPECT_FALSE(page.CEdit()->isEnabled());
    SavePagePicture(page, QStringLiteral("growth_page.png"));

    page.KEdit()->clear();
    // Typed keys pass through the validator of the field, as a user's would, whereas setText puts
    // its text in unchecked. That is how "abc" gets into the t0 field below.
    QTest::keyClicks(page.KEdit(), QStringLiteral("0,4"));
    page.LooEdit()->clear();
    page.T0Edit()->setText(QStringLiteral("abc"));
    // The starting sample is a whole number: '.' and ',' do not get in.
    page.SSEdit()->clear();
    QTest::keyClicks(page.SSEdit(), QStringLiteral("-3.5,"));
    EXPECT_EQ(page.SSEdit()->text(), "-35");
    page.SeasonalBox()->click();
    EXPECT_TRUE(page.CEdit()->isEnabled());
    EXPECT_TRUE(page.WPEdit()->isEnabled());
    // Without a fixed start t0 is in use, so its field is enabled and its "abc" now counts as an
    // error. SS is disabled but keeps its text.
    page.FixStartBox()->setChecked(false);
    EXPECT_TRUE(page.T0Edit()->isEnabled());
    EXPECT_FALSE(page.SSEdit()->isEnabled());
    // A parameter in use that is no number is refused, and nothing is
    // stored: never a 0 in its place.
    EXPECT_THROW(page.Apply(), EConvertError) << "Loo emptied";
    EXPECT_EQ(growth.Loo, 50);
    // The K field already holds a valid 0,4, yet the stored value is still 0.35. All fields must
    // therefore be converted before the first one is stored, or a refused page would leave the
    // parameters half changed.
    EXPECT_DOUBLE_EQ(growth.K, 0.35);
    EXPECT_FALSE(growth.Seasonal);
    page.LooEdit()->setText(QStringLiteral("55,5"));
    // Loo is valid now, so the refusal comes from t0 alone, and the check after it shows that the
    // new 55,5 was not stored either.
    EXPECT_THROW(page.Apply(), EConvertError) << "t0 \"abc\"";
    EXPECT_EQ(growth.Loo, 50);
    page.T0Edit()->setText(QStringLiteral("-0,25"));
    page.Apply();
    EXPECT_DOUBLE_EQ(growth.K, 0.4);
    EXPECT_DOUBLE_EQ(growth.Loo, 55.5);
    EXPECT_DOUBLE_EQ(growth.t0, -0.25);
    EXPECT_EQ(growth.SS, -35) << "disabled, but a number: stored";
    EXPECT_TRUE(growth.Seasonal);
    EXPECT_TRUE(growth.UseT0);
}
