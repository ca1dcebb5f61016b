// The text import wizard, offscreen: the four steps over a table's import
// settings, what each step shows and refuses, the mapping grid's edits and
// an import run from the last step; the settings page of one table import.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include "core/nodes/NodeWidgets.h"
#include "core/store/Units.h"
#include "core/ui/IntervalFrame.h"
#include "core/ui/PropertyDialog.h"
#include "core/ui/Wizard.h"
#include "project/ui/ImportFrames.h"
#include "project/ui/MorvexShell.h"
#include "tests/project/ImportTestSupport.h"
#include "tests/support/TestPictures.h"

namespace {

class WizardFixture : public ProjectFixture
{
public:
    WizardFixture()
    {
        InstallNodeWidgets();
        InstallProjectPages();
        NewProject();
        provider = &Data().TextImport();
        provider->SetTable(&Data());
        TTableImport& t = provider->GetTableImport();
        t.SourceRange.To = -1;
        t.Mode = TTableImport::Insert;
        t.AtRecord = 0;
        wizardPtr = std::make_unique<TfrmWizard>(*provider, *provider);
    }
    MxDBTable& Data() const { return *Table("Data"); }
    TfrmWizard& Wizard() const { return *wizardPtr; }
    template <class T>
    T* Page() const
    {
        return dynamic_cast<T*>(wizardPtr->Page());
    }
    // Pictures for a look by eye, when asked for.
    void Save(const QString& name) const
    {
        if (PicturesAreKept())
            KeepPicture(wizardPtr->grab(), name + QStringLiteral(".png"));
    }

    MxTextImportWizardProvider* provider = nullptr;
    std::unique_ptr<TfrmWizard> wizardPtr;
};

}  // namespace

TEST(ImportWizard, WalksTheStepsAndImportsWhatStepFourShows)
{
    ScopedLocaleSettings pin{"en_US"};
    WizardFixture f;
    const QString file = f.path("catch.txt");
    WriteText(file, "Date,Station,Length,Weight\n05/06/1968,7,21.5,120\n28/03/2008,8,30,270\n");
    TfrmWizard& w = f.Wizard();
    ASSERT_TRUE(w.GoToStep(0));
    EXPECT_EQ(w.windowTitle(), "Import text to Data wizard - Step 1 of 4");

    // Step 1: a file that does not exist keeps the step.
    auto* source = f.Page<TfrmSourceDef>();
    ASSERT_NE(source, nullptr);
    source->rbFIle->setChecked(true);
    source->ebFile->setText(f.path("missing.txt"));
    Messages().expect(MsgAnswer::Ok);
    w.Next();
    EXPECT_EQ(Messages().askedTexts(), QStringList{"Please enter a valid file"});
    EXPECT_EQ(w.Step(), 0);
    EXPECT_TRUE(w.windowTitle().endsWith("- Step 1 of 4"));
    Messages().expectOpenFile(file);
    source->btnOpenFile->click();
    EXPECT_EQ(Messages().prompts().last().title, "Import from file");
    EXPECT_EQ(source->ebFile->text(), file);
    f.Save("import_step1");
    w.Next();
    ASSERT_EQ(w.Step(), 1);

    // Step 2: comma and a header line.
    auto* preview = f.Page<TfrmImportSourcePreview>();
    ASSERT_NE(preview, nullptr);
    preview->rbComma->setChecked(true);
    preview->ChkHeaderRow->setChecked(true);
    EXPECT_EQ(preview->ImportTable()->Interval()->FromEdit()->text(), "2");
    EXPECT_EQ(preview->SourceGrid->item(1, 1)->text(), "Date");
    EXPECT_EQ(preview->SourceGrid->item(2, 3)->text(), "21.5");
    EXPECT_TRUE(preview->SourceGrid->item(1, 1)->font().bold());  // two fixed rows
    EXPECT_FALSE(preview->SourceGrid->item(2, 1)->font().bold());
    f.Save("import_step2");
    // An empty "Other" delimiter is refused, nothing stored.
    preview->rbOther->setChecked(true);
    Messages().expect(MsgAnswer::Ok);
    w.Next();
    EXPECT_EQ(w.Step(), 1);
    EXPECT_EQ(f.provider->GetDelimiter(), QChar('\t'));
    EXPECT_FALSE(f.provider->GetHasHeaderRow());
    preview->rbComma->setChecked(true);
    w.Next();
    ASSERT_EQ(w.Step(), 2);
    EXPECT_EQ(f.provider->GetDelimiter(), QChar(','));

    // Step 3: the mapping as a user types it.
    auto* map = f.Page<TfrmImportSourceDestMap>();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->lblPreview->text().endsWith(" Import starts at row (line) 2"));
    EXPECT_TRUE(map->btnMarkAll->isVisibleTo(map));
    EXPECT_FALSE(map->chkImportZeros->isVisibleTo(map));
    TAsciiEntryStringGrid& grid = *map->Grid;
    const QStringList fields = {"Date", "Station", "Length", "Weight"};
    for (int c = 0; c < fields.size(); ++c) {
        const int entry = f.Data().FindColumnByCaption(fields.at(c))->GetField() - 2;
        grid.SetCellText(1, entry, "V");
        grid.SetCellText(2, entry, QString::number(c + 1));
    }
    // Typing 3 for Weight takes it from Length; 3 back for Length.
    const int length = f.Data().FindColumnByCaption("Length")->GetField() - 2;
    const int weight = f.Data().FindColumnByCaption("Weight")->GetField() - 2;
    grid.SetCellText(2, weight, "3");
    EXPECT_EQ(grid.GetValue(2, length), "");
    grid.SetCellText(2, length, "3");
    EXPECT_EQ(grid.GetValue(2, weight), "");
    grid.SetCellText(2, weight, "4");
    // A typed default clears the source column, a typed column the default.
    grid.SetCellText(3, weight, "5");
    EXPECT_EQ(grid.GetValue(2, weight), "");
    grid.SetCellText(2, weight, "4");
    EXPECT_EQ(grid.GetValue(3, weight), "");
    grid.BuildRows();
    // Date, Gear and Mesh are red in a table without keys.
    for (const char* name : {"Date", "Gear", "Mesh", "Station"}) {
        const int entry = f.Data().FindColumnByCaption(name)->GetField() - 2;
        QFont font;
        QColor colour = Qt::black;
        grid.SetCellFont(0, entry, font, colour);
        EXPECT_EQ(colour == Qt::red, QString(name) != "Station") << name;
    }
    f.Save("import_step3");
    w.Next();
    ASSERT_EQ(w.Step(), 3);

    // Step 4: the records as they will be stored.
    auto* dest = f.Page<TfrmImportDestPreview>();
    ASSERT_NE(dest, nullptr);
    EXPECT_EQ(dest->DestSource->item(0, 0)->text(), "Line");
    EXPECT_EQ(dest->DestSource->item(1, 1)->text(), "6/5/1968");
    EXPECT_EQ(dest->DestSource->item(2, 11)->text(), "270");
    f.Save("import_step4");
    Messages().expect(MsgAnswer::Ok);
    w.Import();
    EXPECT_TRUE(Messages().askedTexts().last().startsWith("2 records were successfully imported."));
    EXPECT_EQ(TableRows(f.Data(), {"Date", "Station", "Length", "Weight"}),
              (QStringList{"6/5/1968|7|21.5|120", "3/28/2008|8|30|270"}));
    EXPECT_EQ(w.Step(), 3);  // the wizard stays open

    XmlElement saved("TextImport");
    f.provider->Save(saved);
    EXPECT_EQ(saved.attribute("Delimiter"), ",");
    EXPECT_EQ(saved.attribute("HasHeaderRow"), "True");
    EXPECT_EQ(saved.firstChild(QString("FieldMap%1").arg(weight))->attribute("mapcode"), "4");
}

// The mapping's Unit cell shows the unit a column stores what it imports
// in: in a new project mm for Length (it converts by 1, as Project >
// Definitions shows; the cell was empty, and lengths in inches went in as
// mm) and g for Weight.  Chosen "in", lengths in inches are stored as mm
// and shown in inches, in the preview as in the table.
TEST(ImportWizard, TheUnitCellShowsTheUnitTheColumnStoresIn)
{
    ScopedLocaleSettings pin{"en_US"};
    WizardFixture f;
    WriteText(f.path("inches.txt"), "10\n2.5\n");
    MxTextImportWizardProvider& p = MapColumns(f.Data(), {"Length"});
    p.SetUseClipboard(false);
    p.SetFileName(f.path("inches.txt"));
    PrepareRun(p, TTableImport::ReplaceAll, 0);
    IMxDBColumn* length = f.Data().FindColumnByCaption("Length");
    const int lengthRow = length->GetField() - 2;
    const int weightRow = f.Data().FindColumnByCaption("Weight")->GetField() - 2;
    constexpr int kUnitColumn = 4;
    TfrmImportSourceDestMap map(nullptr, p);
    EXPECT_EQ(map.Grid->GetCellText(kUnitColumn, lengthRow), "mm");
    EXPECT_EQ(map.Grid->GetCellText(kUnitColumn, weightRow), "g");

    map.Grid->SetCellText(kUnitColumn, lengthRow, "in");
    EXPECT_EQ(map.Grid->GetCellText(kUnitColumn, lengthRow), "in");
    const double inch = FindUnit(length->GetUnits(), "in")->Factor;  // inches per mm
    EXPECT_EQ(length->GetConversion(), inch);
    TfrmImportDestPreview preview(nullptr, p);
    EXPECT_EQ(preview.DestSource->item(1, length->GetField() - 1)->text(), "10");
    TextToTableImportHelper helper(p);
    helper.RunImport(false);
    EXPECT_EQ(TableRows(f.Data(), {"Length"}), (QStringList{"10", "2.5"}));
    // Stored in mm: 10 in is 254 mm.
    KIVBinaryDataSet& ds = *f.Data().GetDataset();
    double stored = 0;
    ds.ReadAsCurrent(0, [&] { stored = ds.GetAsFloat(length->GetField()); });
    EXPECT_NEAR(stored, 254, 0.001);
}

TEST(ImportWizard, AggregatedMappingOffersNamesAndHidesMarkAll)
{
    WizardFixture f;
    f.provider->SetSourceFormat(TTextSourceFormat::Aggregated);
    f.wizardPtr = std::make_unique<TfrmWizard>(*f.provider, *f.provider);
    ASSERT_TRUE(f.Wizard().GoToStep(2));
    auto* map = f.Page<TfrmImportSourceDestMap>();
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(map->btnMarkAll->isVisibleTo(map));
    EXPECT_TRUE(map->chkImportZeros->isVisibleTo(map));
    EXPECT_EQ(map->chkImportZeros->text(), "Import data with value = 0 ");
    map->Grid->SetCellText(1, 2, "V");
    map->Grid->SetCellText(2, 2, "Data");
    EXPECT_EQ(f.provider->GetFieldMap().at(2).MapCode, 3);
    EXPECT_EQ(map->Grid->GetValue(2, 2), "Data");
}

TEST(ImportTablePage, MergeChoicesAtRecordAndAppend)
{
    WizardFixture f;
    struct Case
    {
        const char* table;
        bool merge;
    } cases[] = {{"Data", false}, {"Gear", true}};
    for (const Case& c : cases) {
        TTableImport settings;
        settings.Mode = TTableImport::Insert;
        settings.AtRecord = 10;
        TfrmImportTable page(nullptr, f.Table(c.table), settings);
        EXPECT_EQ(page.rbAppendPreserveKey->isEnabled(), c.merge) << c.table;
        EXPECT_TRUE(page.ebAt->isEnabled());
        page.Apply();
        EXPECT_EQ(settings.Mode, TTableImport::Append);  // Insert with the at-record unchanged
        page.ebAt->setText("4");
        page.Apply();
        EXPECT_EQ(settings.Mode, TTableImport::Insert);
        EXPECT_EQ(settings.AtRecord, 4);
        page.rbReplaceAll->setChecked(true);
        EXPECT_FALSE(page.ebAt->isEnabled());
    }
    // Without a table the merge choices follow the source range's start.
    TTableImport settings;
    settings.SourceRange.From = 1;
    TfrmImportTable page(nullptr, nullptr, settings);
    EXPECT_FALSE(page.rbAppendOverwriteKey->isEnabled());
    settings.SourceRange.From = -1;
    page.UpdateControls();
    EXPECT_TRUE(page.rbAppendOverwriteKey->isEnabled());
    EXPECT_EQ(page.rbReplaceAll->text(), QString::fromUtf8("&Replace all\u00A8"));
    EXPECT_EQ(page.SourceGroup()->title(), "Source:");
}

// Step 4 says why lines are left out before Import, and numbers its Line
// column by source line.  A month-first file read day-first: the dates of
// day 12 or less read (swapped), the others are refused naming the order
// they read in.  A preview that refuses every line was empty, without a
// word.
TEST(ImportWizard, StepFourSaysWhyLinesAreRefused)
{
    ScopedLocaleSettings pin{"en_US"};
    WizardFixture f;
    const struct
    {
        QByteArray text;
        QStringList lines;  // the Line column below the title
        QString refused;
    } cases[] = {
        {"05/12/1992\t1\n05/13/1992\t2\n\n06/11/1992\t3\n",
         {"1", "4"},
         "1 of 4 records read are refused and will not be imported: Line 2: '05/13/1992' is no date in the order DMY; "
         "it reads in the order MDY"},
        {"x\t1\n1992/05/13\t2\n",
         {},
         "2 of 2 records read are refused and will not be imported: Line 1: 'x' is not a valid date\n"
         "Line 2: '1992/05/13' is no date in the order DMY; it reads in the order YMD"},
        {"05/12/1992\t1\n", {"1"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        WriteText(f.path("survey.txt"), c.text);
        MxTextImportWizardProvider& p = MapColumns(f.Data(), {"Date", "Station"});
        p.SetUseClipboard(false);
        p.SetFileName(f.path("survey.txt"));
        p.SetDateFormat(1);
        TfrmImportDestPreview page(nullptr, p);
        QStringList lines;
        for (int r = 1; r < page.DestSource->rowCount(); ++r)
            lines << page.DestSource->item(r, 0)->text();
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(page.lblRefused->text(), c.refused);
        EXPECT_EQ(page.lblRefused->isVisibleTo(&page), !c.refused.isEmpty());
        if (PicturesAreKept() && !c.lines.isEmpty() && !c.refused.isEmpty())
            KeepPicture(page.grab(), QStringLiteral("import_step4_refused.png"));
    }
}
