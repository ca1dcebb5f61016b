// The built-in library entries that estimate weights and lengths from the
// Data table, and the upgrade of the weight estimate that earlier projects
// stored.

#include <gtest/gtest.h>

#include "core/store/StdSchema.h"
#include "core/store/Units.h"
#include "queries/ExpressionLibrary.h"
#include "tests/project/QueryTestSupport.h"

namespace {

// The body of Data_Est_Weight in projects of earlier versions: it passed
// the literal 'Number' (which evaluates to -1) as the number of fish.
const char* const kOldBody =
    "InColUnit('Weight', if(0 < Length_Interval, Beyer('Number', ColInUnit('Length', 'cm'), "
    "Lookup('Species', 'a'), Lookup('Species', 'b'), Length_Interval), "
    "Weight_from_Length('Number', ColInUnit('Length', 'cm'), Lookup('Species', 'a'), "
    "Lookup('Species', 'b'))), 'g')";

void SetUnit(MxDBTable& data, int code, const char* unit)
{
    IMxDBColumn* column = data.GetPredefinedColumn(code);
    column->SetUnit(FindUnit(column->GetUnits(), QString::fromLatin1(unit)));
}

// Species 5 with a = 0.01, b = 3; one Data record of Species 5, Number 2,
// Length 300 mm and Weight 270 g.
void FillFish(ProjectFixture& f)
{
    MxDBTable& data = *f.Table("Data");
    SetUnit(data, dfLength, "mm");
    SetUnit(data, dfWeight, "g");
    AppendRecords(*f.Table("Species"), {"Species Id", "a", "b"}, {{"5", "0.01", "3"}});
    AppendRecords(data, {"Species", "Number", "Length", "Weight"}, {{"5", "2", "300", "270"}});
    data.GetDataset()->SetRecNo(1);
}

TExpression* Entry(ProjectFixture& f, const QString& name)
{
    for (const auto& entry : f.Project()->GetExpressions())
        if (entry->Name() == name)
            return entry.get();
    return nullptr;
}

}  // namespace

TEST(ExpressionLibrary, WeightAndLengthEstimatesReadTheRecord)
{
    ProjectFixture f;
    f.NewProject();
    FillFish(f);
    MxDBTable& data = *f.Table("Data");
    // By hand: 2 fish x 0.01 x (300 mm = 30 cm)^3 = 540 g.
    EXPECT_NEAR(EvaluateText(data, "Data_Est_Weight", f), 540.0, 1e-9);
    // (270 g / 0.01)^(1/3) = 30 cm = 300 mm.
    EXPECT_NEAR(EvaluateText(data, "Data_Est_Length", f), 300.0, 1e-9);
    SetUnit(data, dfWeight, "kg");
    EXPECT_NEAR(EvaluateText(data, "Data_Est_Weight", f), 0.54, 1e-12);
    // The earlier body: N = -1, so -(0.01 x 30^3) = -270 g.
    SetUnit(data, dfWeight, "g");
    f.Project()->GetExpressions().push_back(std::make_unique<TExpression>("Old_Est_Weight", kOldBody));
    EXPECT_NEAR(EvaluateText(data, "Old_Est_Weight", f), -270.0, 1e-9);
}

TEST(ExpressionLibrary, AnEarlierProjectsWeightEstimateIsUpgradedOnRead)
{
    ProjectFixture f;
    f.NewProject();
    f.session->SaveProjectFile();
    // The file as earlier versions wrote it, plus an editable entry of the
    // user with the same body, which is the user's own and stays.
    EditProjectFile(f.path("Lake.mx2"), [](XmlElement& root) {
        XmlElement& project = *root.firstChild("Project");
        for (XmlElement* expr : project.childrenNamed("expr")) {
            if (expr->attribute("nam") == "Data_Est_Weight") {
                expr->firstChild("bod")->child(0)->setAttribute("Name", QString::fromLatin1(kOldBody));
            }
        }
        TExpression mine("Mine", QString::fromLatin1(kOldBody));
        XmlElement& entry = project.appendChild("expr");
        mine.Save(entry);
    });
    f.Reopen(f.path("Lake.mx2"));
    ASSERT_NE(Entry(f, "Data_Est_Weight"), nullptr);
    // Bodies read from a file end with their line break.
    EXPECT_EQ(Entry(f, "Mine")->Body().trimmed(), kOldBody);
    FillFish(f);
    EXPECT_NEAR(EvaluateText(*f.Table("Data"), "Data_Est_Weight", f), 540.0, 1e-9);
}
