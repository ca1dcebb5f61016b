#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "core/DateTime.h"
#include "core/Error.h"
#include "queries/TableExpression.h"
#include "tests/project/ProjectTestSupport.h"

namespace {

QStringList Captions(MxDBTable& table)
{
    QStringList captions;
    for (int i = 0; i < table.GetColumnCount(); ++i)
        captions << table.ColumnAt(i)->GetCaption();
    return captions;
}

XmlElement* SavedTable(XmlDocument& document, const QString& caption)
{
    return TableElement(*document.root(), caption);
}

QByteArray ElementText(const XmlElement& element)
{
    XmlDocument copy;
    copy.setRoot(element.clone());
    return copy.toByteArray();
}

}  // namespace

TEST(Tables, MasksOfANewDataTableAndNewUserTables)
{
    ProjectFixture f;
    f.NewProject();
    MxDBTable* data = f.Table("Data");
    EXPECT_EQ(data->GetSampleUnitMask(), 33388);    // fields 2, 3, 5, 6, 9, 15
    EXPECT_EQ(data->GetSampleLevelMask(), 33772);   // and 7, 8
    EXPECT_EQ(data->GetRecordLevelMask(), 97298);   // 1, 4, 10-14, 16
    EXPECT_EQ(data->GetDataset()->GroupFields(), QList<int>({2, 3, 5, 6, 9, 15}));
    EXPECT_EQ(data->PredefinedFieldNo(dfSpecies), 4);
    EXPECT_EQ(f.Project()->GetProperties()->GetChangedTableId(), 16);
    // Visibility: field n by bit n mod 32 of the low 32 bits.
    EXPECT_EQ(data->GetVisibleColumnsMask(), 0xFFFFFFFFLL);

    // A table without schema: only "Rec No", calculated, bold, not deletable.
    auto* plain = static_cast<MxDBTable*>(f.Db()->AddTable("Notes", false));
    ASSERT_EQ(plain->GetColumnCount(), 1);
    MxDBColumn* recNo = plain->ColumnAt(0);
    EXPECT_EQ(recNo->GetCaption(), "Rec No");
    EXPECT_EQ(recNo->GetExpression(), "AutoNumber");
    EXPECT_TRUE(recNo->GetFont().bold());
    EXPECT_FALSE(recNo->CanDelete());
    EXPECT_EQ(plain->GetFileName(), f.path("Lake - Notes.bds"));
    TBinaryDataSet file(nullptr, false);
    file.FileName = plain->GetFileName();
    file.Open();
    ASSERT_EQ(file.FieldCount(), 1);
    EXPECT_EQ(file.FieldDef(1).Name, "Rec No");
    EXPECT_EQ(file.FieldDef(1).DataType, ftInteger);
    EXPECT_TRUE(file.FieldDef(1).InternalCalc);

    auto* ids = static_cast<MxDBTable*>(f.Db()->AddTable("Gear2", true));
    EXPECT_EQ(Captions(*ids), QStringList({"Rec No", "Gear2 Id", "Name"}));
    EXPECT_TRUE(ids->ColumnAt(1)->GetIsKey());
    EXPECT_EQ(ids->ColumnAt(1)->GetAlias(), "Name");
    EXPECT_EQ(ids->ColumnAt(1)->GetFieldDef()->DataType, ftSmallint);
    EXPECT_EQ(ids->ColumnAt(2)->GetFieldDef()->Size, 64);
    EXPECT_EQ(f.Db()->IndexOfTable(ids), 8);
    EXPECT_EQ(f.Db()->GetTable(-1), nullptr);
    EXPECT_EQ(f.Db()->GetTable(9), nullptr);
    EXPECT_EQ(f.Db()->FindTable("species"), f.Db()->GetTable(1));
}

TEST(Tables, AddTableRefusesCaptionsThatWouldShareOrEscapeAFile)
{
    ProjectFixture f;
    f.NewProject();
    MxDBTable* species = f.Table("Species");
    AppendRecord(*species, {"TIL", "Tilapia"});
    const QByteArray speciesFile = ReadAll(species->GetFileName());
    WriteText(f.path("Lake - Extra.bds"), "someone's file");
    struct Case
    {
        QString caption;
        QString message;
    };
    const Case cases[] = {
        {"species", "Table 'species' already exists in the database."},
        {"a/b", "The table caption 'a/b' must not contain '/' or '\\'."},
        {"a\\b", "The table caption 'a\\b' must not contain '/' or '\\'."},
        {"Extra", "The file " + f.path("Lake - Extra.bds") + " already exists."},
    };
    for (const Case& c : cases) {
        try {
            f.Db()->AddTable(c.caption, true);
            ADD_FAILURE() << c.caption.toStdString();
        } catch (const MxException& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), c.message);
        }
    }
    EXPECT_EQ(f.Db()->GetTableCount(), 7);
    EXPECT_EQ(ReadAll(species->GetFileName()), speciesFile);
    EXPECT_EQ(ReadAll(f.path("Lake - Extra.bds")), "someone's file");
    EXPECT_EQ(species->GetDataset()->RecordCount(), 1);
}

TEST(Tables, MissingTableFileKeepsTheColumnsAndTheElement)
{
    ProjectFixture f;
    f.NewProject();
    AppendRecord(*f.Table("Gear"), {"GN", "50"});
    f.session->SaveProjectFile();
    f.session->ReleaseProject();
    XmlDocument before = XmlDocument::parseFile(f.path("Lake.mx2"));
    const QString gearFile = f.path("Lake - Gear.bds");
    ASSERT_TRUE(QFile::remove(gearFile));

    const QString text = "The table file '" + gearFile +
                         "' of table 'Gear' was not found. Its columns are kept; the table has no "
                         "records until the file is found.";
    Messages().expect(MsgAnswer::Ok);
    f.session->LoadFile(f.path("Lake.mx2"));
    ASSERT_TRUE(f.session->IsOpen());
    EXPECT_EQ(Messages().askedTexts(), QStringList({text}));
    MxDBTable* gear = f.Table("Gear");
    EXPECT_EQ(gear->GetColumnCount(), 9);
    EXPECT_EQ(gear->GetDataset()->RecordCount(), 0);
    EXPECT_TRUE(gear->IsFileMissing());
    try {
        gear->GetDataset()->Append();
        ADD_FAILURE() << "a change was taken";
    } catch (const MxException& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), text);
    }
    EXPECT_FALSE(QFileInfo::exists(gearFile));
    // The Data table's relations to Gear still stand.
    EXPECT_EQ(f.Table("Data")->FindColumnByCaption("Gear")->GetRelation(), "Gear.Gear Id");

    ASSERT_TRUE(f.session->SaveProjectFile());
    XmlDocument after = XmlDocument::parseFile(f.path("Lake.mx2"));
    EXPECT_EQ(ElementText(*SavedTable(after, "Gear")), ElementText(*SavedTable(before, "Gear")));
    EXPECT_FALSE(QFileInfo::exists(gearFile));
}

TEST(Tables, StoredFieldsWithoutColumnsBecomeColumns)
{
    ProjectFixture f;
    f.NewProject();
    f.session->ReleaseProject();
    {
        TBinaryDataSet station(nullptr, false);
        station.FileName = f.path("Lake - Station.bds");
        station.Open();
        station.AddColumn(station.FieldCount(), "Extra", ftString, 10, false, false);
        station.AddColumn(station.FieldCount(), "__Index__SORT__", ftInteger, 0, false, false);
        station.Append();
        station.SetEditText(9, "kept");
        station.Post();
    }
    Messages().expect(MsgAnswer::Ok);
    f.session->LoadFile(f.path("Lake.mx2"));
    EXPECT_EQ(Messages().askedTexts(),
              QStringList({"Table 'Station': field(s) Extra had no column and were added as columns."}));
    MxDBTable* station = f.Table("Station");
    ASSERT_EQ(station->GetColumnCount(), 9);
    MxDBColumn* extra = station->ColumnAt(8);
    EXPECT_EQ(extra->GetCaption(), "Extra");
    EXPECT_EQ(extra->GetSampleLevel(), 1);
    EXPECT_FALSE(extra->GetIsKey());
    EXPECT_EQ(station->GetDataset()->FieldCount(), 9);  // the sort field is gone
    station->GetDataset()->First();
    EXPECT_EQ(extra->GetEditText(), "kept");

    Messages().clearAsked();
    ASSERT_TRUE(f.session->SaveProjectFile());
    f.Reopen(f.path("Lake.mx2"));
    EXPECT_TRUE(Messages().asked().isEmpty());
    EXPECT_EQ(f.Table("Station")->GetColumnCount(), 9);
}

TEST(Tables, LookupByKeysAndItsCache)
{
    ProjectFixture f;
    f.NewProject();
    MxDBTable* gear = f.Table("Gear");  // keys Gear Id, Mesh Id
    AppendRecord(*gear, {"12", "3", "Gillnet 12/3"});
    AppendRecord(*gear, {"12", "5", "Gillnet 12/5"});
    AppendRecord(*gear, {"7", "3", "Trap"});
    IMxDBColumn* label = gear->FindColumnByCaption("Gear name");

    QString text;
    EXPECT_EQ(gear->Lookup("12", label, text), 1);  // the first key only
    EXPECT_EQ(text, "Gillnet 12/3");
    EXPECT_EQ(gear->Lookup("12,5", label, text), 2);  // both keys
    EXPECT_EQ(text, "Gillnet 12/5");
    EXPECT_EQ(gear->Lookup("12,5", label, text), 1);  // answered from the cache
    EXPECT_EQ(text, "Gillnet 12/5");
    text = "unchanged";
    EXPECT_EQ(gear->Lookup("99", label, text), -1);
    EXPECT_EQ(text, "unchanged");
    EXPECT_EQ(gear->GetLookupKey(), "12,5");
    EXPECT_FALSE(gear->GetDataset()->DirectMode());

    // An edited label is answered, not the cached one.
    KIVBinaryDataset& ds = *gear->GetDataset();
    ds.SetRecNo(2);
    ds.Edit();
    ds.SetFieldText(4, "Net 12/5");
    ds.Post();
    EXPECT_EQ(gear->Lookup("12,5", label, text), 2);
    EXPECT_EQ(text, "Net 12/5");
}

TEST(Tables, ValidationAndFormatTexts)
{
    ProjectFixture f;
    f.NewProject();
    AppendRecord(*f.Table("Species"), {"TIL", "Tilapia"});
    MxDBTable* data = f.Table("Data");
    // Values: Rec No, then the stored fields from field 2 on.
    QStringList values = {"1", "1/15/2003", "4", "TIL", "GN", "50"};
    QString info;
    bool accept = false;
    EXPECT_TRUE(data->ValidateFieldValue(dfSpecies, "TIL", values, info, accept));
    EXPECT_EQ(info, "Tilapia");
    values[3] = "XXX";
    EXPECT_FALSE(data->ValidateFieldValue(dfSpecies, "XXX", values, info, accept));
    EXPECT_EQ(info, "Not defined");
    EXPECT_TRUE(accept);
    EXPECT_TRUE(data->ValidateFieldValue(1, "", values, info, accept));
    EXPECT_EQ(info, "AutoNumber");
    EXPECT_TRUE(data->ValidateFieldValue(dfLength, "", values, info, accept));
    EXPECT_EQ(info, "");

    EXPECT_EQ(data->GetFieldFormatText(1), "Calculated");
    EXPECT_EQ(data->GetFieldFormatText(dfDate), PaddedShortDateFormat());
    EXPECT_EQ(data->GetFieldFormatText(dfSpecies), "Code (String->7)");
    EXPECT_EQ(data->GetFieldFormatText(dfNumber), "Integer");
    EXPECT_EQ(data->GetFieldFormatText(dfLength), "Float");

    for (const auto& call : std::vector<std::function<void()>>{
             [&] { data->GetFieldFormatText(99); },
             [&] { data->ValidateFieldValue(99, "", values, info, accept); },
             [&] { data->GetRelationColumn(99); }}) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const MxException& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), "Field number 99 is out of range");
        }
    }
    EXPECT_EQ(data->GetRelationColumn(0), nullptr);
}

TEST(Tables, ColumnTextsConvertAndKeepTheirValues)
{
    ProjectFixture f;
    f.NewProject();
    MxDBTable* data = f.Table("Data");
    KIVBinaryDataset& ds = *data->GetDataset();
    MxDBColumn* length = static_cast<MxDBColumn*>(data->FindColumnByCaption("Length"));
    MxDBColumn* number = static_cast<MxDBColumn*>(data->FindColumnByCaption("Number"));
    MxDBColumn* date = static_cast<MxDBColumn*>(data->FindColumnByCaption("Date"));
    length->SetConversion(0.1);
    number->SetDefaultValue("7");

    ds.Append();
    ds.SetFieldText(dfLength, "30");
    ds.SetFieldText(dfNumber, "abc");
    ds.SetFieldText(dfDate, "1/15/2003");
    ds.SetFieldText(dfDate, "31.02.2003");
    ds.SetFieldText(dfDate, "");
    ds.SetFieldText(1, "99");
    ds.Post();
    EXPECT_EQ(ds.GetAsFloat(dfLength), 300.0);
    EXPECT_EQ(ds.GetAsFloat(dfNumber), 7.0);
    EXPECT_EQ(ds.GetAsFloat(dfDate), EncodeDate(2003, 1, 15));
    EXPECT_EQ(date->GetEditText(), ds.GetEditText(dfDate));

    ds.Edit();
    ds.SetAsFloat(dfLength, 253);
    ds.Post();
    EXPECT_EQ(length->GetEditText(), "25.3");
    EXPECT_EQ(length->GetDisplayText(), "25.3");
    length->SetConversion(1.0);
    EXPECT_EQ(length->GetDisplayText(), "253.0");  // one decimal
    // The grid reads through the columns too: Rec No is the row's number.
    AppendRecord(*data, {});
    EXPECT_EQ(ds.RecordEditText(0, 1), "1");
    EXPECT_EQ(ds.RecordEditText(1, 1), "2");
    EXPECT_EQ(ds.RecordEditText(0, dfLength), "253");

    std::unique_ptr<TMathExpression> tree;
    EXPECT_EQ(CompileExpression(nullptr, "AutoNumber(1)", tree, {}, data, true),
              "'AutoNumber' requires 0 parameter(s)");
    EXPECT_EQ(CompileExpression(nullptr, "AutoNumber * 10", tree, {}, data, true), "");
    ds.SetRecNo(2);
    EXPECT_EQ(tree->Evaluate(AllColumnsMask), 20.0);
    EXPECT_EQ(CompileExpression(nullptr, "AutoNumber", tree, {}, nullptr, true), "");
    EXPECT_TRUE(std::isnan(tree->Evaluate(AllColumnsMask)));
}

TEST(Tables, BrokenRelationIsCancelledOnceAndDeletedColumnsClearTheirFlag)
{
    ProjectFixture f;
    f.NewProject();
    f.session->ReleaseProject();
    EditProjectFile(f.path("Lake.mx2"), [](XmlElement& r) {
        XmlElement* species = TableElement(r, "Species");
        species->parent()->removeChild(species);
    });
    Messages().expect(MsgAnswer::Ok);
    f.session->LoadFile(f.path("Lake.mx2"));
    EXPECT_EQ(Messages().askedTexts(),
              QStringList({"Species's id relationship, \"Species.Species Id\" is not found. The "
                           "relationship will be cancelled"}));
    MxDBTable* data = f.Table("Data");
    EXPECT_EQ(data->FindColumnByCaption("Species")->GetRelation(), "");
    // Resolving again shows nothing more.
    data->ResolveColumnLinks();
    EXPECT_EQ(Messages().asked().size(), 1);

    MxDBColumn* sex = static_cast<MxDBColumn*>(data->FindColumnByCaption("Sex"));
    sex->BeforeDelete();
    sex->Free();
    EXPECT_FALSE(f.Project()->GetProperties()->GetHasSex());
    EXPECT_EQ(f.Project()->GetProperties()->GetChangedTableId(), 16);
    EXPECT_EQ(data->GetDataset()->FindField("Sex"), 0);
    EXPECT_EQ(data->GetColumnCount(), 15);
    EXPECT_EQ(data->GetRecordLevelMask(), 2 + 16 + 1024 + 2048 + 4096 + 8192 + 32768);
    ASSERT_TRUE(f.session->SaveProjectFile());
    XmlDocument saved = XmlDocument::parseFile(f.path("Lake.mx2"));
    EXPECT_EQ(saved.root()->firstChild("Project")->attribute("HSIn"), "False");
    XmlElement* savedSpecies = nullptr;
    for (XmlElement* column : SavedTable(saved, "Data")->childrenNamed("DBColumn")) {
        if (column->attribute("Caption") == "Species")
            savedSpecies = column;
    }
    ASSERT_TRUE(savedSpecies);
    EXPECT_EQ(savedSpecies->attribute("rel"), "");
}
