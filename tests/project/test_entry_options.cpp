// The project's data-entry options: their XML, the options dialog with the
// punch order and active entry fields, and Info/validation switching the
// tables' checks.

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "core/ui/CheckListBox.h"
#include "project/DataSourceEntryOptions.h"
#include "project/ui/DataSourceEntryOptionsFrame.h"
#include "tests/project/QueryTestSupport.h"

namespace {

// A calculated field appended to the table's file, with its column.
MxDBColumn* AddCalculatedColumn(MxDBTable& table, const QString& caption, const QString& expression)
{
    KIVBinaryDataSet& ds = *table.GetDataset();
    ds.AddColumn(ds.FieldCount(), caption, ftFloat, 0, false, true);
    TColumnDefinition definition;
    definition.FieldName = caption;
    definition.Caption = caption;
    definition.Expression = expression;
    MxDBColumn* column = table.NewColumn(definition);
    table.RefreshColumns();
    return column;
}

QStringList ListTexts(KIVCheckListBox* list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

}  // namespace

TEST(EntryOptions, NewProjectDefaultsAndABareElement)
{
    ProjectFixture f;
    f.NewProject();
    const DataSourceEntryOptions* options = f.Project()->GetEntryOptions();
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(options->GetFormat());
    EXPECT_TRUE(options->GetInfoValidation());
    EXPECT_FALSE(options->GetDisplaySpeciesWithLatin());
    EXPECT_FALSE(options->GetLengthWeightControl());
    EXPECT_EQ(options->GetObservedExpectedPercentLimit(), 20);

    // A file that holds the element without attributes (saved before the
    // options existed) reads every flag false and the limit 0, not the
    // new-project defaults.
    f.session->ReleaseProject();
    EditProjectFile(f.path("Lake.mx2"), [](XmlElement& r) {
        XmlElement& project = *r.firstChild("Project");
        project.removeChild(project.firstChild("EntryOptions"));
        project.appendChild("EntryOptions");
    });
    f.session->LoadFile(f.path("Lake.mx2"));
    options = f.Project()->GetEntryOptions();
    EXPECT_FALSE(options->GetFormat());
    EXPECT_FALSE(options->GetInfoValidation());
    EXPECT_FALSE(options->GetLengthWeightControl());
    EXPECT_EQ(options->GetObservedExpectedPercentLimit(), 0);
}

TEST(EntryOptions, InfoValidationSwitchesTheChecks)
{
    ProjectFixture f;
    f.NewProject();
    MxDBTable* data = f.Table("Data");
    QStringList values = {"1", "1/15/2003", "4", "XXX", "GN", "50"};
    QString info;
    bool accept = false;
    EXPECT_FALSE(data->ValidateFieldValue(dfSpecies, "XXX", values, info, accept));
    EXPECT_EQ(info, "Not defined");
    f.Project()->GetEntryOptions()->SetInfoValidation(false);
    EXPECT_TRUE(data->ValidateFieldValue(dfSpecies, "XXX", values, info, accept));
    EXPECT_EQ(info, "");
    EXPECT_TRUE(accept);
}

TEST(EntryOptions, DialogRebuildsThePunchOrderAndTheActiveFields)
{
    ProjectFixture f;
    f.NewProject();
    auto* table = static_cast<MxDBTable*>(f.Db()->AddTable("Catch", false));
    AddStoredColumn(*table, "A", ftInteger);
    AddStoredColumn(*table, "B", ftString, 10);
    AddCalculatedColumn(*table, "C", "Field('A') * 2");
    AddStoredColumn(*table, "D", ftFloat);
    table->SetPunchOrder({});
    DataSourceEntryOptions& options = *f.Project()->GetEntryOptions();

    TfrmDataSourceEntryOptions dialog(nullptr, options, *table);
    KIVCheckListBox* list = dialog.PunchList();
    // Rec No and C are calculated; without a punch order the list is in
    // field order and the punch order is filled.
    EXPECT_EQ(ListTexts(list), QStringList({"A", "B", "D"}));
    EXPECT_EQ(QStringList(table->GetPunchOrder()), QStringList({"Rec No", "A", "B", "C", "D"}));
    // The other tables have no species, validation or weight unit.
    EXPECT_FALSE(dialog.LatinButton()->isEnabled());
    EXPECT_FALSE(dialog.LengthWeightBox()->isEnabled());

    list->SetChecked(1, false);  // B
    list->setCurrentRow(2);      // D up: it keeps its check mark and the selection
    dialog.btnUpClick();
    EXPECT_EQ(ListTexts(list), QStringList({"A", "D", "B"}));
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_TRUE(list->IsChecked(1));
    dialog.btnUpClick();
    dialog.btnUpClick();  // not past the top
    EXPECT_EQ(ListTexts(list), QStringList({"D", "A", "B"}));
    dialog.btnDownClick();
    dialog.FormatBox()->setChecked(false);
    dialog.btnOKClick();

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // By hand: C keeps position 3; positions 1, 2, 4 take A, D, B.
    EXPECT_EQ(QStringList(table->GetPunchOrder()), QStringList({"Rec No", "A", "D", "C", "B"}));
    // A is field 2, D field 5: 4 + 32.
    EXPECT_EQ(table->GetEntriesMask(), 36);
    EXPECT_FALSE(options.GetFormat());

    // With a punch order the list follows it; Reset goes back to field order.
    TfrmDataSourceEntryOptions again(nullptr, options, *table);
    EXPECT_EQ(ListTexts(again.PunchList()), QStringList({"A", "D", "B"}));
    EXPECT_FALSE(again.PunchList()->IsChecked(2));
    again.btnDefaultClick();
    EXPECT_EQ(ListTexts(again.PunchList()), QStringList({"A", "B", "D"}));
}

TEST(EntryOptions, DataTableSettingsAndALimitThatIsNoInteger)
{
    ProjectFixture f;
    f.NewProject();
    MxDBTable* data = f.Table("Data");
    DataSourceEntryOptions& options = *f.Project()->GetEntryOptions();
    IMxDBColumn* relation = data->GetPredefinedColumn(dfSpecies)->GetRelationColumn();
    ASSERT_NE(relation, nullptr);

    TfrmDataSourceEntryOptions dialog(nullptr, options, *data);
    EXPECT_TRUE(dialog.LatinButton()->isEnabled());
    // The limit is editable only while the control is on.
    EXPECT_FALSE(dialog.LimitEdit()->isEnabled());
    dialog.LocalButton()->setChecked(true);
    dialog.LengthWeightBox()->click();
    EXPECT_TRUE(dialog.LimitEdit()->isEnabled());
    dialog.LimitEdit()->setText("abc");
    Messages().expect(MsgAnswer::Ok);
    dialog.OkButton()->click();

    EXPECT_EQ(Messages().askedTexts(), QStringList({"'abc' is not a valid integer value"}));
    // Everything before the limit was stored; the limit is unchanged and the
    // dialog did not close.
    EXPECT_EQ(relation->GetAlias(), "Local name");
    EXPECT_FALSE(f.Project()->GetProperties()->GetSpecOrLatin());
    EXPECT_FALSE(options.GetDisplaySpeciesWithLatin());
    EXPECT_TRUE(options.GetLengthWeightControl());
    EXPECT_EQ(options.GetObservedExpectedPercentLimit(), 20);
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    dialog.LimitEdit()->setText(" 35 ");
    dialog.LatinButton()->setChecked(true);
    dialog.OkButton()->click();
    EXPECT_EQ(options.GetObservedExpectedPercentLimit(), 35);
    EXPECT_EQ(relation->GetAlias(), "Latin name");
    EXPECT_TRUE(options.GetDisplaySpeciesWithLatin());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}
