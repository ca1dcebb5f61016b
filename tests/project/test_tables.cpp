/*
 * Checks table and column behaviour of a project through its public interface, mostly against real
 * files on disk. A test typically builds a ProjectFixture, creates a project, changes it through
 * MxDBTable, MxDBColumn or the table's dataset, and compares the result in memory, in the table
 * files or in the saved project XML. Tests of damaged or old files release the project first, edit
 * the files, and load them again. Message boxes are answered from a queue filled before the call
 * that asks, and their texts are compared afterwards.
 */
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "core/nodes/CommandIds.h"
#include "core/text/DateTime.h"
#include "core/base/Error.h"
#include "queries/TableExpression.h"
#include "tests/project/ProjectTestSupport.h"

namespace {

// Lists the captions in column order. The index is zero-based while field numbers start at 1, so
// entry 0 belongs to field 1.
QStringList Captions(MxDBTable& table)
{
    QStringList captions;
    for (int i = 0; i < table.GetColumnCount(); ++i)
        captions << table.ColumnAt(i)->GetCaption();
    return captions;
}

// The element returned is part of the document's own tree, so the document must outlive its use.
XmlElement* SavedTable(XmlDocument& document, const QString& caption)
{
    return TableElement(*document.root(), caption);
}

// Serialises one element on its own by making a clone the root of a temporary document. Two saved
// files can then be compared table by table, whatever else differs in them, and the source tree is
// left alone.
QByteArray ElementText(const XmlElement& element)
{
    XmlDocument copy;
    copy.setRoot(element.clone());
    return copy.toByteArray();
}

}  // namespace

// Follows tables from creation to deletion: the predefined Data table, one made without a schema
// and one made with it.
TEST(Tables, MasksOfANewDataTableAndNewUserTables)
{
    ProjectFixture f;
    f.NewProject();
    MxDBTable* data = f.Table("Data");
    // Field n is held in bit n, so bit 0 is not used: 4 + 8 + 32 + 64 + 512 + 32768 = 33388.
    EXPECT_EQ(data->GetSampleUnitMask(), 33388);    // fields 2, 3, 5, 6, 9, 15
    // The sample level contains the sample unit: 33388 + 128 + 256 = 33772. The record level mask
    // below shares no bit with it.
    EXPECT_EQ(data->GetSampleLevelMask(), 33772);   // and 7, 8
    EXPECT_EQ(data->GetRecordLevelMask(), 97298);   // 1, 4, 10-14, 16
    EXPECT_EQ(data->GetDataset()->GroupFields(), QList<int>({2, 3, 5, 6, 9, 15}));
    EXPECT_EQ(data->PredefinedFieldNo(dfSpecies), 4);
    EXPECT_EQ(f.Project()->GetProperties()->GetChangedTableId(), 16);
    // Visibility: field n by bit n mod 32 of the low 32 bits.
    EXPECT_EQ(data->GetVisibleColumnsMask(), 0xFFFFFFFFLL);

    // A table without schema: only "Rec No", calculated, bold, not deletable.
    auto* plain = static_cast<MxDBTable*>(f.Db()->AddTable("Notes", false));
    // An assertion that stops the test, because the next line takes column 0 without checking for
    // it.
    ASSERT_EQ(plain->GetColumnCount(), 1);
    MxDBColumn* recNo = plain->ColumnAt(0);
    EXPECT_EQ(recNo->GetCaption(), "Rec No");
    EXPECT_EQ(recNo->GetExpression(), "AutoNumber");
    EXPECT_TRUE(recNo->GetFont().bold());
    EXPECT_FALSE(recNo->CanDelete());
    EXPECT_EQ(plain->GetFileName(), f.path("Lake - Notes.bds"));
    // A second, independent dataset reads the file from disk, so these checks cover what was
    // written and not just what the table holds in memory. FieldDef counts from 1.
    TBinaryDataSet file(nullptr, false);
    file.FileName = plain->GetFileName();
    file.Open();
    ASSERT_EQ(file.FieldCount(), 1);
    EXPECT_EQ(file.FieldDef(1).Name, "Rec No");
    EXPECT_EQ(file.FieldDef(1).DataType, ftInteger);
    EXPECT_TRUE(file.FieldDef(1).InternalCalc);

    // Rebinding an open table to a new name makes the file with its fields.
    plain->SetFileName(f.path("Moved - Notes.bds"));
    EXPECT_TRUE(plain->GetDataset()->Active());
    EXPECT_EQ(plain->GetDataset()->FieldCount(), 1);
    EXPECT_TRUE(plain->GetDataset()->FieldDef(1).InternalCalc);
    // Deleting a table deletes its file.
    EXPECT_TRUE(plain->CanDelete());
    EXPECT_FALSE(data->CanDelete());
    // Deletion takes two steps, BeforeDelete and then Free. The pointer must not be used
    // afterwards, so the file is checked by its path.
    plain->BeforeDelete();
    plain->Free();
    EXPECT_FALSE(QFileInfo::exists(f.path("Moved - Notes.bds")));
    EXPECT_EQ(f.Db()->GetTableCount(), 7);

    // With a schema the table gets an id column named after its caption and a Name column, which
    // serves as the alias of the key. The new table is the eighth, at index 7, so index 8 is the
    // first one past the end and gives null, as -1 does.
    auto* ids = static_cast<MxDBTable*>(f.Db()->AddTable("Gear2", true));
    EXPECT_EQ(Captions(*ids), QStringList({"Rec No", "Gear2 Id", "Name"}));
    EXPECT_TRUE(ids->ColumnAt(1)->GetIsKey());
    EXPECT_EQ(ids->ColumnAt(1)->GetAlias(), "Name");
    EXPECT_EQ(ids->ColumnAt(1)->GetFieldDef()->DataType, ftSmallint);
    EXPECT_EQ(ids->ColumnAt(2)->GetFieldDef()->Size, 64);
    EXPECT_EQ(f.Db()->IndexOfTable(ids), 7);
    EXPECT_EQ(f.Db()->GetTable(-1), nullptr);
    EXPECT_EQ(f.Db()->GetTable(8), nullptr);
    // The search ignores case: "species" finds the table captioned "Species".
    EXPECT_EQ(f.Db()->FindTable("species"), f.Db()->GetTable(1));
    // Data's code columns name Species; nothing names Data or Gear2.
    EXPECT_TRUE(f.Db()->IsTableReferenced(f.Table("Species")));
    EXPECT_FALSE(f.Db()->IsTableReferenced(data));
    EXPECT_FALSE(f.Db()->IsTableReferenced(ids));
}

// A table's file name is built from the project name and the caption, so a bad caption could reach
// another table's file or another folder. Each case must be refused with its exact message and
// leave tables and files as they were.
TEST(Tables, AddTableRefusesCaptionsThatWouldShareOrEscapeAFile)
{
    ProjectFixture f;
    f.NewProject();
    MxDBTable* species = f.Table("Species");
    AppendRecord(*species, {"TIL", "Tilapia"});
    // The bytes are taken before the refused calls, so that even a rewrite with the same record
    // count would show up below.
    const QByteArray speciesFile = ReadAll(species->GetFileName());
    WriteText(f.path("Lake - Extra.bds"), "someone's file");
    struct Case
    {
        QString caption;
        QString message;
    };
    // The first case differs from an existing caption only in case. The last one clashes with no
    // table, only with the file written above.
    const Case cases[] = {
        {"species", "Table 'species' already exists in the database."},
        {"a/b", "The table caption 'a/b' must not contain '/' or '\\'."},
        {"a\\b", "The table caption 'a\\b' must not contain '/' or '\\'."},
        {"Extra", "The file " + f.path("Lake - Extra.bds") + " already exists."},
    };
    for (const Case& c : cases) {
        try {
            f.Db()->AddTable(c.caption, true);
            // ADD_FAILURE records the failure and lets the loop go on, so one caption wrongly
            // taken does not hide the results of the others.
            ADD_FAILURE() << c.caption.toStdString();
        } catch (const MxException& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), c.message);
        }
    }
    // The count is still that of a new project, so no refused table was left half added.
    EXPECT_EQ(f.Db()->GetTableCount(), 7);
    EXPECT_EQ(ReadAll(species->GetFileName()), speciesFile);
    EXPECT_EQ(ReadAll(f.path("Lake - Extra.bds")), "someone's file");
    EXPECT_EQ(species->GetDataset()->RecordCount(), 1);
}

// Losing a table file must not cost the user the table's definition: the columns come from the
// project file, and a later save has to write them back unchanged.
TEST(Tables, MissingTableFileKeepsTheColumnsAndTheElement)
{
    ProjectFixture f;
    f.NewProject();
    AppendRecord(*f.Table("Gear"), {"GN", "50"});
    f.session->SaveProjectFile();
    // The project is released before its table file is removed, so the load below starts from the
    // disk alone.
    f.session->ReleaseProject();
    // Parsed while the table file is still there; this is the reference for the element compared
    // after the second save.
    XmlDocument before = XmlDocument::parseFile(f.path("Lake.mx2"));
    const QString gearFile = f.path("Lake - Gear.bds");
    ASSERT_TRUE(QFile::remove(gearFile));

    const QString text = "The table file '" + gearFile +
                         "' of table 'Gear' was not found. Its columns are kept; the table has no "
                         "records until the file is found.";
    // The answer is queued before the load, because the message is shown while LoadFile runs.
    Messages().expect(MsgAnswer::Ok);
    f.session->LoadFile(f.path("Lake.mx2"));
    ASSERT_TRUE(f.session->IsOpen());
    EXPECT_EQ(Messages().askedTexts(), QStringList({text}));
    MxDBTable* gear = f.Table("Gear");
    EXPECT_EQ(gear->GetColumnCount(), 9);
    EXPECT_EQ(gear->GetDataset()->RecordCount(), 0);
    EXPECT_TRUE(gear->IsFileMissing());
    // The dataset refuses the change with the same text as the message at loading, and neither
    // this nor the save further down creates an empty file in place of the missing one.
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

// A field found in the table file but unknown to the project file must not be lost. It gets a
// column at the end, while the internal sort field is dropped without being named in the message.
TEST(Tables, StoredFieldsWithoutColumnsBecomeColumns)
{
    ProjectFixture f;
    f.NewProject();
    f.session->ReleaseProject();
    {
        // The extra block ends the life of this dataset before the session opens the same file.
        TBinaryDataSet station(nullptr, false);
        station.FileName = f.path("Lake - Station.bds");
        station.Open();
        station.AddColumn(station.FieldCount(), "Extra", ftString, 10, false, false);
        station.AddColumn(station.FieldCount(), "__Index__SORT__", ftInteger, 0, false, false);
        station.Append();
        // Field 9 is "Extra": Station has 8 fields in a new project, and the first AddColumn puts
        // this one after them. In the loaded table it is the column at index 8.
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

    // The list of earlier messages is emptied so that the check after reopening sees only new
    // ones. None may come, since the save has given the added field a column in the project file.
    Messages().clearAsked();
    ASSERT_TRUE(f.session->SaveProjectFile());
    f.Reopen(f.path("Lake.mx2"));
    EXPECT_TRUE(Messages().asked().isEmpty());
    EXPECT_EQ(f.Table("Station")->GetColumnCount(), 9);
}

// Loads a project file marked with an older version, in which a user table has lost one column and
// had another renamed, and checks that columns and stored values still match.
TEST(Tables, OldUserTableKeepsItsColumnsAndGetsItsRecNoFirst)
{
    ProjectFixture f;
    f.NewProject();
    AppendRecord(*static_cast<MxDBTable*>(f.Db()->AddTable("Nets", true)), {"4", "Fyke"});
    f.session->SaveProjectFile();
    f.session->ReleaseProject();
    // A file of an old version whose user table lost its "Rec No" column
    // and whose key column was renamed by the user.
    EditProjectFile(f.path("Lake.mx2"), [](XmlElement& r) {
        r.setAttribute("LVer", "20050523");
        XmlElement* nets = TableElement(r, "Nets");
        for (XmlElement* column : nets->childrenNamed("DBColumn")) {
            if (column->attribute("Caption") == "Rec No")
                nets->removeChild(column);
            else if (column->attribute("Caption") == "Nets Id") {
                column->setAttribute("Caption", "Net code");
                // A default of 7 is written here so that the "0" expected after loading can only
                // come from the reset.
                column->setAttribute("dev", "7");
            }
        }
    });
    f.session->LoadFile(f.path("Lake.mx2"));
    ASSERT_TRUE(f.session->IsOpen());
    MxDBTable* nets = f.Table("Nets");
    // Without a schema record the columns read are kept; the new "Rec No"
    // column goes first, so positions stay field numbers.
    EXPECT_EQ(Captions(*nets), QStringList({"Rec No", "Net code", "Name"}));
    EXPECT_EQ(nets->ColumnAt(0)->GetExpression(), "AutoNumber");
    EXPECT_FALSE(nets->ColumnAt(0)->CanDelete());
    // If "Rec No" were added at the end instead, "Net code" would be column 0 but field 2, and the
    // columns would read their neighbours' values.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(nets->ColumnAt(i)->GetField(), i + 1);
    nets->GetDataset()->First();
    EXPECT_EQ(nets->ColumnAt(1)->GetEditText(), "4");
    EXPECT_EQ(nets->ColumnAt(2)->GetEditText(), "Fyke");
    // Files before the default values' version get them reset.
    EXPECT_EQ(nets->ColumnAt(1)->GetDefaultValue(), "0");
    EXPECT_EQ(f.Table("Data")->FindColumnByCaption("Date")->GetDefaultValue(), ShortDateText(-693593.0));
    EXPECT_EQ(ProjectFormat::LoadedLVer(), 20050523);
    // A new project keeps the version of the file read last.
    f.session->ReleaseProject();
    f.NewProject("Other.mx2");
    EXPECT_EQ(ProjectFormat::LoadedLVer(), 20050523);
    EXPECT_TRUE(Messages().asked().isEmpty());
}

// Keys are given as one text, separated by commas in the order of the key columns. A text with
// fewer keys than the table has matches on the leading ones.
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
    // Both records 1 and 2 have Gear Id 12; the first in record order wins.
    EXPECT_EQ(gear->Lookup("12", label, text), 1);  // the first key only
    EXPECT_EQ(text, "Gillnet 12/3");
    // The result is the number of the matching record, here 2. Repeating the same lookup gives 1
    // instead, which is how the test tells a cached answer from a search.
    EXPECT_EQ(gear->Lookup("12,5", label, text), 2);  // both keys
    EXPECT_EQ(text, "Gillnet 12/5");
    EXPECT_EQ(gear->Lookup("12,5", label, text), 1);  // answered from the cache
    EXPECT_EQ(text, "Gillnet 12/5");
    text = "unchanged";
    // A failed lookup returns -1, leaves the caller's text alone and does not replace the cached
    // key, which is still "12,5" below.
    EXPECT_EQ(gear->Lookup("99", label, text), -1);
    EXPECT_EQ(text, "unchanged");
    EXPECT_EQ(gear->GetLookupKey(), "12,5");
    EXPECT_FALSE(gear->GetDataset()->DirectMode());

    // An edited label is answered, not the cached one.
    KIVBinaryDataSet& ds = *gear->GetDataset();
    ds.SetRecNo(2);
    ds.Edit();
    // Field 4 is the label: AppendRecord fills fields from 2 on, so its third value lands there.
    ds.SetFieldText(4, "Net 12/5");
    ds.Post();
    // The result is 2 again and not 1, so posting the edit made the table search anew although the
    // key is the same.
    EXPECT_EQ(gear->Lookup("12,5", label, text), 2);
    EXPECT_EQ(text, "Net 12/5");
}

// Covers the texts shown beside a field while it is edited, and the error for a field number that
// does not exist.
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
    // The list is zero-based, so index 3 is field 4, the species code.
    values[3] = "XXX";
    EXPECT_FALSE(data->ValidateFieldValue(dfSpecies, "XXX", values, info, accept));
    EXPECT_EQ(info, "Not defined");
    // An unknown code is reported as not valid, yet accept is set, so the caller may still let it
    // through.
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

    // The three calls share one message for a bad field number. Field 0 is different for
    // GetRelationColumn: it gives null and does not throw.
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

// Follows values between text and storage, then what a column displays depending on its row, and
// last the AutoNumber function in expressions.
TEST(Tables, ColumnTextsConvertAndKeepTheirValues)
{
    ProjectFixture f;
    f.NewProject();
    MxDBTable* data = f.Table("Data");
    KIVBinaryDataSet& ds = *data->GetDataset();
    MxDBColumn* length = static_cast<MxDBColumn*>(data->FindColumnByCaption("Length"));
    MxDBColumn* number = static_cast<MxDBColumn*>(data->FindColumnByCaption("Number"));
    MxDBColumn* date = static_cast<MxDBColumn*>(data->FindColumnByCaption("Date"));
    // The conversion factor applies to texts: a shown value is the stored one times the factor.
    // Typing 30 therefore stores 30 / 0.1 = 300.
    length->SetConversion(0.1);
    number->SetDefaultValue("7");

    ds.Append();
    ds.SetFieldText(dfLength, "30");
    // A text that is no value of its field is refused, never stored as the
    // default or dropped; an empty one takes the default (a date keeps its
    // value).
    EXPECT_THROW(ds.SetFieldText(dfNumber, "abc"), EConvertError);
    ds.SetFieldText(dfNumber, "");
    ds.SetFieldText(dfDate, "1/15/2003");
    EXPECT_THROW(ds.SetFieldText(dfDate, "31.02.2003"), EConvertError);
    ds.SetFieldText(dfDate, "");
    // Rec No is calculated, so this text raises no error and has no effect: the first row still
    // reads "1" further down.
    ds.SetFieldText(1, "99");
    ds.Post();
    EXPECT_EQ(ds.GetAsFloat(dfLength), 300.0);
    EXPECT_EQ(ds.GetAsFloat(dfNumber), 7.0);
    EXPECT_EQ(ds.GetAsFloat(dfDate), EncodeDate(2003, 1, 15));
    EXPECT_EQ(date->GetEditText(), ds.GetEditText(dfDate));

    ds.Edit();
    // SetAsFloat writes the stored value directly, without the conversion, so 253 is read back as
    // 253 * 0.1 = 25.3.
    ds.SetAsFloat(dfLength, 253);
    ds.Post();
    EXPECT_EQ(length->GetEditText(), "25.3");
    EXPECT_EQ(length->GetDisplayText(), "25.3");
    length->SetConversion(1.0);
    EXPECT_EQ(length->GetDisplayText(), "253.0");  // one decimal

    // A separator date shows "--" below the top row unless it starts the
    // new sample itself.
    AppendRecord(*data, {"1/15/2003", "2"});  // same date, other station
    AppendRecord(*data, {"1/16/2003", "2"});  // a new date
    ds.SetViewWindow(0, 10);
    ds.SetRecNo(2);
    EXPECT_EQ(date->GetDisplayText(), "--");
    ds.SetRecNo(3);
    EXPECT_EQ(date->GetDisplayText(), ds.GetEditText(dfDate));
    ds.SetRecNo(1);
    EXPECT_EQ(date->GetDisplayText(), ds.GetEditText(dfDate));  // the top row
    // The window counts rows from 0 and SetRecNo counts from 1, so a window starting at 1 has
    // record 2 on top.
    ds.SetViewWindow(1, 10);
    ds.SetRecNo(2);
    EXPECT_EQ(date->GetDisplayText(), ds.GetEditText(dfDate));  // now the top row
    ds.SetViewWindow(-1, 10);
    ds.SetRecNo(1);
    // The grid reads through the columns too: Rec No is the row's number.
    AppendRecord(*data, {});
    EXPECT_EQ(ds.RecordEditText(0, 1), "1");
    EXPECT_EQ(ds.RecordEditText(1, 1), "2");
    EXPECT_EQ(ds.RecordEditText(0, dfLength), "253");

    std::unique_ptr<TMathExpression> tree;
    // CompileExpression returns the error text, which is empty on success.
    EXPECT_EQ(CompileExpression(nullptr, "AutoNumber(1)", tree, {}, data, true),
              "'AutoNumber' requires 0 parameter(s)");
    EXPECT_EQ(CompileExpression(nullptr, "AutoNumber * 10", tree, {}, data, true), "");
    // The record is chosen after compiling, because AutoNumber reads the current record at
    // evaluation: 2 * 10 = 20. Compiled without a table it has no record to number and gives NaN.
    ds.SetRecNo(2);
    EXPECT_EQ(tree->Evaluate(AllColumnsMask), 20.0);
    EXPECT_EQ(CompileExpression(nullptr, "AutoNumber", tree, {}, nullptr, true), "");
    EXPECT_TRUE(std::isnan(tree->Evaluate(AllColumnsMask)));
}

// Damages two links in the project file, a relation to a removed table and an alias to an unknown
// column, and checks that each is reported once. Then deletes a predefined column and checks what
// follows from it in memory and in the saved file.
TEST(Tables, BrokenRelationIsCancelledOnceAndDeletedColumnsClearTheirFlag)
{
    ProjectFixture f;
    f.NewProject();
    f.session->ReleaseProject();
    EditProjectFile(f.path("Lake.mx2"), [](XmlElement& r) {
        XmlElement* species = TableElement(r, "Species");
        species->parent()->removeChild(species);
        for (XmlElement* column : TableElement(r, "Gear")->childrenNamed("DBColumn")) {
            if (column->attribute("Caption") == "Gear Id")
                column->setAttribute("ali", "Nope");
        }
    });
    // One answer for each of the two broken links.
    Messages().expect(MsgAnswer::Ok);
    Messages().expect(MsgAnswer::Ok);
    f.session->LoadFile(f.path("Lake.mx2"));
    EXPECT_EQ(Messages().askedTexts(),
              QStringList({"Species's id relationship, \"Species.Species Id\" is not found. The "
                           "relationship will be cancelled",
                           "Gear Id's alias column, \"Nope\" is not found. The alias will be cancelled"}));
    MxDBTable* data = f.Table("Data");
    EXPECT_EQ(data->FindColumnByCaption("Species")->GetRelation(), "");
    // Resolving again shows nothing more.
    data->ResolveColumnLinks();
    f.Table("Gear")->ResolveColumnLinks();
    EXPECT_EQ(Messages().asked().size(), 2);
    EXPECT_EQ(f.Table("Gear")->FindColumnByCaption("Gear Id")->GetAlias(), "");

    MxDBColumn* sex = static_cast<MxDBColumn*>(data->FindColumnByCaption("Sex"));
    sex->BeforeDelete();
    sex->Free();
    EXPECT_FALSE(f.Project()->GetProperties()->GetHasSex());
    EXPECT_EQ(f.Project()->GetProperties()->GetChangedTableId(), 16);
    EXPECT_EQ(data->GetDataset()->FindField("Sex"), 0);
    EXPECT_EQ(data->GetColumnCount(), 15);
    // Deleting a field moves the later ones down by one. Record level was 1, 4, 10-14 and 16; now
    // it is 1, 4, 10-13 and 15, which gives the terms of this sum.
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
    // The cancelled relation is saved as empty, so the next load has nothing to report.
    EXPECT_EQ(savedSpecies->attribute("rel"), "");
}

// Covers what a table or column offers to the user interface, namely images, captions, menus and
// commands, and then how a column reads its XML attributes.
TEST(Tables, ImagesCommandsAndColumnXml)
{
    ProjectFixture f;
    f.NewProject();
    MxDBTable* data = f.Table("Data");
    MxDBTable* species = f.Table("Species");
    struct Case
    {
        MxDBTable* table;
        const char* column;
        int image;
    };
    const Case cases[] = {
        {data, "Rec No", 64},           // calculated, record level
        {data, "Date", 65},             // sample separator
        {data, "Station", 67},          // separator, related
        {data, "Relative effort", 69},  // sample level, no separator
        {data, "Species", 63},          // record level, related
        {species, "Species Id", 62},    // key
        {species, "Latin name", 61},
    };
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<MxDBColumn*>(c.table->FindColumnByCaption(c.column))->GetImageIndex(), c.image)
            << c.column;
    EXPECT_EQ(species->GetImageIndex(), 21);
    EXPECT_EQ(species->GetIconResName(), "TableIcon");
    EXPECT_EQ(data->GetImageIndex(), 23);
    EXPECT_EQ(data->GetIconResName(), "DataSourceIcon");
    EXPECT_EQ(data->GetFrameCaption(2), "File Information");
    EXPECT_EQ(data->GetFrameCaption(3), "Display");
    // Only bit 1 is set. Fields 1 and 33 share it, since 33 mod 32 = 1, while field 2 looks at bit
    // 2.
    data->SetVisibleColumnsMask(0x2);
    EXPECT_TRUE(data->IsFieldVisible(1));
    EXPECT_TRUE(data->IsFieldVisible(33));
    EXPECT_FALSE(data->IsFieldVisible(2));

    // Key field before replace, and only without sample-unit columns.
    auto* latin = static_cast<MxDBColumn*>(species->FindColumnByCaption("Latin name"));
    auto* local = static_cast<MxDBColumn*>(species->FindColumnByCaption("Local name"));
    QList<int> ids;
    latin->GetActionIds(ids);
    EXPECT_EQ(ids, QList<int>({CommandId::TableKeyField, CommandId::ColumnReplacePopup,
                               CommandId::Properties}));
    ids.clear();
    static_cast<MxDBColumn*>(data->FindColumnByCaption("Length"))->GetActionIds(ids);
    EXPECT_EQ(ids, QList<int>({CommandId::Delete, CommandId::ColumnReplacePopup,
                               CommandId::Properties}));

    TActionManager actions(nullptr, nullptr, nullptr);
    // The actions come from the setup, so it has to be loaded before FindAction is dereferenced.
    actions.LoadSetup("MxMorvexSetup");
    MxDataAction& key = *actions.FindAction(CommandId::TableKeyField);
    bool handled = false;
    bool toChildren = true;
    // Update only shows the state: unchecked, as Latin name is not yet a key. Execute then makes
    // it one.
    latin->Update(key, handled, toChildren);
    EXPECT_FALSE(key.Checked());
    handled = false;
    latin->Execute(key, handled, toChildren);
    EXPECT_TRUE(latin->GetIsKey());

    AppendRecord(*species, {"TIL", "Tilapia", "old"});
    AppendRecord(*species, {"OREO", "Oreochromis", "old"});
    MxDataAction& replace = *actions.FindAction(CommandId::ColumnReplaceList);
    handled = false;
    // Emptied first, so that the 7 items counted below are those put in by this Update.
    replace.DynamicItems().clear();
    local->Update(replace, handled, toChildren);
    ASSERT_EQ(replace.DynamicItems().size(), 7u);
    EXPECT_EQ(replace.DynamicItems()[2].Caption, "Latin name");
    // The items are indexed from 0 with "Rec No" first, so 2 picks the third column, Latin name,
    // as the source.
    replace.SetDynamicIndex(2);
    // The replacement overwrites data for good, so Execute asks first; the Yes has to be queued
    // before it runs.
    Messages().expect(MsgAnswer::Yes);
    handled = false;
    local->Execute(replace, handled, toChildren);
    EXPECT_EQ(Messages().askedTexts(),
              QStringList({"All data in column Local name will be permanently replaced by column Latin "
                           "name. Do you want to continue?"}));
    QStringList values;
    local->AddColumnValues(values);
    EXPECT_EQ(values, QStringList({"Tilapia", "Oreochromis"}));

    // Reading: "con" that is no number reads 0, a stored system colour
    // becomes its own code; an absent attribute keeps the value.
    XmlElement element("DBColumn");
    local->Save(element);
    EXPECT_EQ(element.attribute("con"), "1.0000000000000000");
    element.setAttribute("con", "abc");
    element.setAttribute("bgco", "4278190085");
    element.removeAttribute("Dec");
    // Set after the attribute was removed, so a 5 after Open shows that the column kept its own
    // value.
    local->SetDecimals(5);
    local->Open(element);
    EXPECT_EQ(local->GetConversion(), 0.0);
    EXPECT_EQ(local->GetBackgroundColor(), -10);
    EXPECT_EQ(local->GetDecimals(), 5);
}

// Each case uses a fresh project, because the project file itself is edited. The expected texts
// also fix the largest count at 100 decimals.
TEST(Tables, DecimalsReadFromAFileStayWithinWhatAColumnShows)
{
    // Counts beyond any a column shows (one would take seconds and a
    // hundred megabytes per number shown) read as the largest; negative
    // ones as none.
    const struct { const char* dec; int read; QString shown; } cases[] = {
        {"20080329", kMaxColumnDecimals, "253." + QString(100, QLatin1Char('0'))},
        {"2147483647", kMaxColumnDecimals, "253." + QString(100, QLatin1Char('0'))},
        {"-3", 0, "253"},
        {"4", 4, "253.0000"},
    };
    for (const auto& c : cases) {
        ProjectFixture f;
        f.NewProject();
        KIVBinaryDataSet& ds = *f.Table("Data")->GetDataset();
        ds.Append();
        ds.SetFieldText(dfDate, "1/15/2003");
        // Stored directly as 253, so the digits after the point in the shown text depend on the
        // decimals alone.
        ds.SetAsFloat(dfLength, 253);
        ds.Post();
        // The record is in the table file and the column settings are in the project file.
        // Releasing first lets the edit below change the one without touching the other.
        f.session->ReleaseProject();
        EditProjectFile(f.path("Lake.mx2"), [&](XmlElement& r) {
            for (XmlElement* column : TableElement(r, "Data")->childrenNamed("DBColumn"))
                if (column->attribute("Caption") == "Length")
                    column->setAttribute("Dec", c.dec);
        });
        f.session->LoadFile(f.path("Lake.mx2"));
        MxDBTable* data = f.Table("Data");
        auto* length = static_cast<MxDBColumn*>(data->FindColumnByCaption("Length"));
        EXPECT_EQ(length->GetDecimals(), c.read) << c.dec;
        data->GetDataset()->First();
        EXPECT_EQ(length->GetDisplayText(), c.shown) << c.dec;
    }
}

// Checks which colour wins for a cell, given the column's level, its own background and whether
// the current record is in an odd sample.
TEST(Tables, CellColoursByLevelAndSampleRows)
{
    ProjectFixture f;
    f.NewProject();
    MxDBTable* data = f.Table("Data");
    AMxProjectProperties* p = f.Project()->GetProperties();
    AppendRecord(*data, {"1/1/2003"});
    AppendRecord(*data, {"1/2/2003"});  // a new sample: an odd group
    KIVBinaryDataSet& ds = *data->GetDataset();
    // Reads the colour for the dataset's current record, so the SetRecNo before each call decides
    // which sample is meant.
    auto colour = [&](const char* caption) {
        return static_cast<MxDBColumn*>(data->FindColumnByCaption(caption))->GetCellColor();
    };
    // The first sample is the odd one (shaded), the next is not.
    ds.SetRecNo(1);
    ASSERT_TRUE(ds.CurrentInOddGroup());
    // The second record is in an even sample, so the level colours checked next appear undarkened.
    ds.SetRecNo(2);
    ASSERT_FALSE(ds.CurrentInOddGroup());
    p->SetMarkRedCode(false);
    p->SetColourByLevel(true);
    // One column for each level: Rec No for the record, Date for the sample unit and Relative
    // effort for the rest of the sample.
    EXPECT_EQ(colour("Rec No"), 0xEAFFEA);
    EXPECT_EQ(colour("Date"), 0xEAEAFF);
    EXPECT_EQ(colour("Relative effort"), 0xFFEAEA);
    // In the odd sample the colours are darkened by ShadowPercent.
    ds.SetRecNo(1);
    p->SetUseShadow(true);
    EXPECT_EQ(colour("Rec No"), DarkenColor(0xEAFFEA, 0.1));
    // Without shadow a column of the window colour takes the separation
    // colour, any other is darkened.
    p->SetUseShadow(false);
    p->SetColourByLevel(false);
    EXPECT_EQ(colour("Number"), 15658734);
    // With its own background the column no longer has the window colour, so the odd sample
    // darkens it by 0.1 and the even one, record 2, shows it as set.
    static_cast<MxDBColumn*>(data->FindColumnByCaption("Number"))->SetBackgroundColor(0x00FF00);
    EXPECT_EQ(colour("Number"), DarkenColor(0x00FF00, 0.1));
    ds.SetRecNo(2);
    EXPECT_EQ(colour("Number"), 0x00FF00);
}
