/*
 * Checks the query model against a fresh project in each test: how entries become query text, how
 * that text selects or fills records, and how queries are copied, saved and managed. An entry's
 * bounds go into the generated text, which is compiled into a tree and evaluated on the data set's
 * current record. The manager's active query is shared state: while enabled it adds its own
 * condition and stands in for the entries' values, so tests switch it off again before checking a
 * query by itself. Message boxes are answered from a script, so an answer has to be queued before
 * the call that asks.
 */
#include <gtest/gtest.h>

#include "core/nodes/CommandIds.h"
#include "core/nodes/NodeWidgets.h"
#include "queries/WhereEntry.h"
#include "tests/project/QueryTestSupport.h"

namespace {

// One line of the table in RangeTextOfTheEntries. The entries may be listed in a different order
// from the columns, which lets a case show that the text follows the columns.
struct RangeCase
{
    const char* name;
    QList<std::tuple<QString, QString, QString, bool>> entries;  // caption, Min, Max, Eq
    bool negate;
    QString expected;
};

// Fills one entry found through its column's caption. The caption has to exist in the table,
// because the column is dereferenced at once. No text is built here; that takes a later
// BuildQueryText or SetQueryText.
void SetEntry(MxQueryBase& query, MxDBTable& table, const QString& caption, const QString& min,
              const QString& max, bool eq)
{
    // Field numbers start at 1 and entries at 0: Length is field 11, so its bounds are in entry
    // 10.
    AMxWhereEntry* entry = query.GetWhereEntry(table.FindColumnByCaption(caption)->GetField() - 1);
    entry->SetMin(min);
    entry->SetMax(max);
    entry->SetEq(eq);
}

// Lengths of ten records: 1..10 by default.
void AppendLengths(MxDBTable& data, const QList<int>& lengths)
{
    // One record is made for each list element, in list order, so a position in the list is also
    // the record's zero-based position in a table that was empty before.
    QList<QStringList> rows;
    for (int length : lengths)
        rows.append({QString::number(length), QStringLiteral("1")});
    AppendRecords(data, {"Length", "Number"}, rows);
}

}  // namespace

// Goes through the table of cases first, then takes two entries away to see how the text is built
// when columns and entries no longer match.
TEST(QueryModel, RangeTextOfTheEntries)
{
    ProjectFixture f;
    f.NewProject();
    MxDBTable* data = f.Table("Data");
    // Length and Species are record-level (1), Date sample-level (2).  The
    // pieces follow the columns' order: Species (field 4) before Length (11).
    const RangeCase cases[] = {
        {"inside", {{"Length", "10", "20", true}}, false,
         "((10 <= Field('Length'))  and (Field('Length') <= 20))"},
        {"outside", {{"Length", "10", "20", false}}, false,
         "((Field('Length') < 10)  or  (20 < Field('Length')))"},
        {"equal texts", {{"Species", "Tilapia", "Tilapia", true}}, false,
         "(Field('Species') = 'Tilapia')"},
        {"not equal", {{"Species", "Tilapia", "Tilapia", false}}, false,
         "(Field('Species') <> 'Tilapia')"},
        {"max only", {{"Species", "", "Tilapia", true}}, false, "(Field('Species') <= 'Tilapia')"},
        {"two pieces", {{"Length", "10", "", true}, {"Species", "", "Tilapia", true}}, false,
         "(Field('Species') <= 'Tilapia') and\r\n(10 <= Field('Length'))"},
        {"two pieces negated in place",
         {{"Length", "10", "", true}, {"Species", "", "Tilapia", true}},
         true,
         "('Tilapia' < Field('Species')) and\r\n(Field('Length') < 10)"},
        {"record level negated in place", {{"Length", "10", "20", true}}, true,
         "((Field('Length') < 10)  or  (20 < Field('Length')))"},
        {"sample level negated whole",
         {{"Date", "01.03.2004", "31.03.2004", true}, {"Length", "", "20", true}},
         true,
         "not ((('01.03.2004' <= Field('Date'))  and (Field('Date') <= '31.03.2004')) and\r\n"
         "(Field('Length') <= 20))"},
        {"empty bounds quoted", {{"Species", "", "", true}, {"Date", "", "1.1.2000", true}}, false,
         "(Field('Date') <= '1.1.2000')"},
        {"no bounds", {}, true, ""},
    };
    // Negating turns 10 <= Length <= 20 into Length < 10 or 20 < Length. At record level each
    // piece is turned round where it stands and the pieces stay joined by "and"; one sample-level
    // piece is enough to put the whole text inside "not (...)" with its pieces unchanged.
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new query for each case, so that no bound or negate flag is carried over from the case
        // before.
        MxValidationQuery* query = MakeQuery(f, data);
        for (const auto& [caption, min, max, eq] : c.entries)
            SetEntry(*query, *data, caption, min, max, eq);
        query->SetNegate(c.negate);
        EXPECT_EQ(query->BuildQueryText(), c.expected);
        query->Free();
    }

    // Columns without an entry are named in one warning, verbatim.
    MxValidationQuery* query = MakeQuery(f, data);
    // The higher index goes first. Removing an entry moves the later ones down, so taking out 14
    // first would leave nothing at 15. These are the last two of the sixteen entries.
    query->RemoveWhereEntry(15);
    query->RemoveWhereEntry(14);
    SetEntry(*query, *data, "Length", "1", "", true);
    // Queued beforehand, as the warning is asked from inside BuildQueryText.
    Messages().expect(MsgAnswer::Ok);
    // The warning does not stop the build: the remaining entries still give their text.
    EXPECT_EQ(query->BuildQueryText(), "(1 <= Field('Length'))");
    EXPECT_EQ(Messages().askedTexts(),
              QStringList({"Data file may be corrupted!\r\nColumn(s) , Stratum, Ranknot recognised "
                           "in queries"}));
    EXPECT_EQ(Messages().asked().first().kind, MsgKind::Warning);
    query->Free();
}

// Takes one set of ten records through range limits, empty texts, the active query, faults during
// evaluation and texts that fail to compile. Length equals the record number, so the expected
// lists can be read as either.
TEST(QueryModel, RecordTestRangeFillAndFaults)
{
    ProjectFixture f;
    f.NewProject();
    MxDBTable* data = f.Table("Data");
    KIVBinaryDataSet& ds = *data->GetDataset();
    // Number is 0 outside records 5..7, so a test there would divide by 0.
    AppendRecords(*data, {"Length", "Number"},
                  {{"1", "0"}, {"2", "0"}, {"3", "0"}, {"4", "0"}, {"5", "1"}, {"6", "1"},
                   {"7", "1"}, {"8", "0"}, {"9", "0"}, {"10", "0"}});
    // Returns the numbers of the records that pass, counted from 1. TestRecord looks at the
    // current record, so SetRecNo has to come first. The first argument false means test only; the
    // fill test passes true.
    auto selected = [&](IMxQuery& query) {
        QList<int> records;
        for (int recNo = 1; recNo <= 10; ++recNo) {
            ds.SetRecNo(recNo);
            if (query.TestRecord(false, AllColumnsMask, false))
                records.append(recNo);
        }
        return records;
    };

    MxValidationQuery* ranged = MakeTextQuery(f, data, "(Field('Length') div Field('Number')) > 0");
    // Both ends belong to the range. Record 5 gives 5 div 1 = 5 and passes, while record 4 would
    // evaluate 4 div 0, so the range has to be checked before the text.
    ranged->SetRecordFrom(5);
    ranged->SetRecordTo(7);
    EXPECT_EQ(selected(*ranged), QList<int>({5, 6, 7}));  // no box: nothing else was evaluated

    MxValidationQuery* empty = MakeQuery(f, data);
    // In range mode this call generates the text from the entries. Without bounds the text is
    // empty and there is no tree, which here means no condition, so all ten records pass.
    empty->SetQueryText(QString());
    EXPECT_EQ(empty->GetQueryText(), "");
    EXPECT_EQ(empty->Tree(), nullptr);
    EXPECT_EQ(selected(*empty).size(), 10);

    // A value (1) is selected; NaN and other numbers are not.
    MxValidationQuery* arithmetic = MakeTextQuery(f, data, "Field('Length') - 4");
    EXPECT_EQ(selected(*arithmetic), QList<int>({5}));

    // While enabled, the active query decides too.
    MxQueryManager& manager = QueryManagerOf(f);
    // Text mode is set before the text, so that the text given is used rather than one generated
    // from the ranges.
    manager.ActiveQuery()->SetTextMode(true);
    manager.ActiveQuery()->SetQueryText("Field('Length') > 5");
    manager.SetActiveQueryEnabled(true);
    // Both queries have to accept a record. The empty one lets all pass, which leaves 6 to 10 from
    // the active query; the range 5 to 7 cuts that down to 6 and 7.
    EXPECT_EQ(selected(*empty), QList<int>({6, 7, 8, 9, 10}));
    EXPECT_EQ(selected(*ranged), QList<int>({6, 7}));
    manager.SetActiveQueryEnabled(false);

    // A fault shows the query's box once, also through the active query,
    // and passes on.
    MxValidationQuery* faulty = MakeTextQuery(f, data, "(Field('Length') div 0) > 1");
    ds.SetRecNo(1);
    Messages().expect(MsgAnswer::Ok);
    EXPECT_THROW(faulty->TestRecord(false, AllColumnsMask, false), EMathError);
    manager.ActiveQuery()->SetTextMode(true);
    manager.ActiveQuery()->SetQueryText("(Field('Length') div 0) > 1");
    manager.SetActiveQueryEnabled(true);
    Messages().expect(MsgAnswer::Ok);
    // The tested query has no condition of its own, so this fault can only come from the active
    // query.
    EXPECT_THROW(empty->TestRecord(false, AllColumnsMask, false), EMathError);
    EXPECT_EQ(Messages().askedTexts(),
              QStringList({"There are errors in the query, please correct!",
                           "There are errors in the query, please correct!"}));
    manager.SetActiveQueryEnabled(false);

    // A text that does not compile, or compiles to nothing, selects nothing.
    Messages().clearAsked();
    Messages().expect(MsgAnswer::Ok);
    MxValidationQuery* broken = MakeTextQuery(f, data, "Fild('Length') > 3");
    EXPECT_EQ(Messages().asked().size(), 1);  // the syntax box
    EXPECT_TRUE(broken->HasCompileError());
    EXPECT_TRUE(selected(*broken).isEmpty());
    MxValidationQuery* nothing = MakeTextQuery(f, data, "Field('Length') * -1 > 5");
    // The tree is null here just as for an empty text, yet the outcome is the opposite: nothing is
    // selected. HasCompileError tells the two apart, so a null tree alone must not be read as "no
    // condition".
    EXPECT_EQ(nothing->Tree(), nullptr);
    EXPECT_TRUE(nothing->HasCompileError());
    EXPECT_TRUE(selected(*nothing).isEmpty());
    // An apostrophe in a range bound breaks the generated text.
    MxValidationQuery* quoted = MakeQuery(f, data);
    SetEntry(*quoted, *data, "Species", "O'Brien", "", true);
    Messages().expect(MsgAnswer::Ok);
    // Setting the bound shows no box. The text is generated and compiled in this call, which is
    // why the answer is queued just before it.
    quoted->SetQueryText(QString());
    EXPECT_TRUE(quoted->HasCompileError());
    EXPECT_TRUE(selected(*quoted).isEmpty());
    // Neither may start a walk: refused before any record is visited.
    for (MxValidationQuery* query : {broken, nothing, quoted}) {
        // A new recorder for each query, so the count of ended walks covers this one only.
        ScopedWalkRecorder recorder;
        data->SetQuery(query);
        try {
            data->Spooler()->CountHits();
            // Reached only if CountHits returns without throwing.
            ADD_FAILURE() << "the walk ran";
        } catch (const MxException& e) {
            EXPECT_EQ(e.message(), "There are errors in the query, please correct!");
        }
        EXPECT_FALSE(recorder.walks.texts.contains("Processing record: 0"));
        // A refused walk is still reported as ended, exactly once.
        EXPECT_EQ(recorder.walks.ended, 1);
    }
    data->SetQuery(nullptr);
    // The refused walks must not leave the data set in direct mode, which would affect whoever
    // uses it next.
    EXPECT_FALSE(ds.DirectMode());
}

// The range 10 to 20 accepts lengths 15 and 12, at positions 1 and 3. The records with 5 and 25
// must keep their empty Species.
TEST(QueryModel, FillWritesOnlySelectedRecords)
{
    ProjectFixture f;
    f.NewProject();
    MxDBTable* data = f.Table("Data");
    KIVBinaryDataSet& ds = *data->GetDataset();
    AppendLengths(*data, {5, 15, 25, 12});
    MxValidationQuery* query = MakeQuery(f, data);
    SetEntry(*query, *data, "Length", "10", "20", true);
    // The replacement is an expression, not plain text, so a string value needs its own quotes
    // inside it.
    query->GetWhereEntry(dfSpecies - 1)->SetExpr("'Tilapia'");
    query->SetQueryText(QString());
    ds.SetDirectMode(true);
    for (qint64 i = 0; i < 4; ++i) {
        // Direct positions count from 0, unlike the record numbers given to SetRecNo.
        ds.DirectGoto(i);
        // With true, TestRecord also puts the replacements into a record that passes. DirectPost
        // then stores it, and is skipped for records that fail.
        if (query->TestRecord(true, AllColumnsMask, false))
            ds.DirectPost();
    }
    ds.SetDirectMode(false);
    QStringList species;
    for (qint64 i = 0; i < 4; ++i)
        species << ds.RecordEditText(i, dfSpecies);
    EXPECT_EQ(species, QStringList({"", "Tilapia", "", "Tilapia"}));
}

TEST(QueryModel, EntriesFollowTheEnabledActiveQuery)
{
    ProjectFixture f;
    f.NewProject();
    MxDBTable* data = f.Table("Data");
    AppendLengths(*data, {7});
    MxQueryManager& manager = QueryManagerOf(f);
    MxValidationQuery* active = manager.ActiveQuery();
    MxValidationQuery* query = MakeQuery(f, data);
    AMxWhereEntry* own = query->GetWhereEntry(dfLength - 1);
    own->SetExpr("Field('Length') + 1");
    // The expression is evaluated on the record just added: 7 + 1 = 8.
    EXPECT_EQ(own->GetValueText(), "8");
    // Evaluated as arithmetic it would give 2004 - 3 - 15 = 1986.
    own->SetExpr("2004-03-15");  // a date stays as typed
    EXPECT_EQ(own->GetValueText(), "2004-03-15");
    own->SetExpr("3");
    // Same column, different value: 40 here against 3 in the query's own entry shows below which
    // of the two is being read.
    active->GetWhereEntry(dfLength - 1)->SetExpr("40");

    EXPECT_FALSE(own->IsReadOnly());
    manager.SetActiveQueryEnabled(true);
    EXPECT_TRUE(own->IsReadOnly());
    EXPECT_EQ(own->GetExpr(), "40");
    EXPECT_EQ(own->GetValueText(), "40");
    own->SetExpr("5");  // ignored
    // Assign copies the other entry's own values with the flag off.
    AMxWhereEntry* other = query->GetWhereEntry(dfWeight - 1);
    // At this point reading the source entry gives 40, but the copy has to receive its own 3. The
    // flag must be on again afterwards.
    other->Assign(own);
    EXPECT_TRUE(manager.GetActiveQueryEnabled());
    EXPECT_EQ(other->GetExpr(), "3");
    manager.SetActiveQueryEnabled(false);
    EXPECT_EQ(own->GetExpr(), "3");
    // A calculated column's entry is always read-only.
    EXPECT_TRUE(query->GetWhereEntry(0)->IsReadOnly());

    // The template copies table, entries, text mode, range and text, not
    // the negate flag.
    query->SetNegate(true);
    query->SetRecordFrom(2);
    query->SetTextMode(true);
    query->SetQueryText("Field('Length') > 3");
    // The query passed last is the template. Its text has to be compiled for the copy as well,
    // which the check for a tree below confirms.
    auto* copy = CreateNode<MxValidationQuery>(
        {.Owner = &manager, .Caption = "Copy", .XmlTag = "Selection"}, QueryKind::Selection, query);
    EXPECT_EQ(copy->GetTable(), data);
    EXPECT_EQ(copy->GetWhereEntry(dfLength - 1)->GetExpr(), "3");
    EXPECT_TRUE(copy->GetTextMode());
    EXPECT_EQ(copy->GetRecordFrom(), 2);
    EXPECT_EQ(copy->GetQueryText(), "Field('Length') > 3");
    EXPECT_NE(copy->Tree(), nullptr);
    EXPECT_FALSE(copy->GetNegate());
}

// Saves a query, reads it back and saves it again, then reads two short documents in which most
// attributes are absent.
TEST(QueryModel, XmlKeepsOrderAndReadsOlderFiles)
{
    ProjectFixture f;
    f.NewProject();
    MxDBTable* species = f.Table("Species");
    MxQueryManager& manager = QueryManagerOf(f);
    MxValidationQuery* query = MakeQuery(f, species);
    query->SetNegate(true);
    query->SetRecordFrom(2);
    query->SetRecordTo(9);
    query->GetWhereEntry(1)->SetMin("A");
    query->GetWhereEntry(1)->SetExpr("'x'");
    // Without bounds this entry adds nothing to the text, but its flag still has to survive
    // saving.
    query->GetWhereEntry(2)->SetEq(false);
    query->SetQueryText(QString());
    query->SetLengthDev(12.5);

    XmlDocument first("Selection");
    query->Save(*first.root());
    QStringList names;
    for (const auto& [name, value] : first.root()->attributes())
        names << name;
    // Compared as a list, so the order of the attributes counts as well as their names.
    EXPECT_EQ(names, QStringList({"Caption", "Id", "FromTable", "nes", "tmo", "fro", "tor", "ValType",
                                  "nev", "LengthDev", "CodeFields"}));
    EXPECT_EQ(first.root()->attribute("FromTable"), "1");
    EXPECT_EQ(first.root()->attribute("LengthDev"), "12.5000");
    XmlElement* entry = first.root()->childrenNamed("WherEntry").at(1);
    QStringList entryNames;
    for (const auto& [name, value] : entry->attributes())
        entryNames << name;
    EXPECT_EQ(entryNames, QStringList({"Min", "Max", "Expr", "Eq", "Incl"}));
    // Entries are written for all columns, set or not, which lets reading match them by position.
    EXPECT_EQ(first.root()->childrenNamed("WherEntry").size(), species->GetColumnCount());
    EXPECT_EQ(first.root()->child(0)->tag(), "Cms");
    EXPECT_EQ(first.root()->child(1)->tag(), "whe");

    query->Free();
    MxValidationQuery* read = MxValidationQuery::Make(&manager, QueryKind::Selection, first.root());
    // The only bound is 'A' as the minimum. The negate flag turns 'A' <= Species Id into Species
    // Id < 'A'.
    EXPECT_EQ(read->GetQueryText(), "(Field('Species Id') < 'A')");
    XmlDocument second("Selection");
    read->Save(*second.root());
    // Comparing the bytes also covers values that are not read back one by one here, such as the
    // caption and the code fields.
    EXPECT_EQ(second.toByteArray(), first.toByteArray());

    // Older files kept the record range in the first entry.
    auto old = XmlDocument::parse(
        "<Selection Caption='Old'><WherEntry Eq='True' Min='3'/><WherEntry/>"
        "</Selection>");
    MxValidationQuery* older = MxValidationQuery::Make(&manager, QueryKind::Selection, old.root());
    // Min of the first entry becomes the start of the range. Max is absent, so the end is -1,
    // which stands for no limit.
    EXPECT_EQ(older->GetRecordFrom(), 3);
    EXPECT_EQ(older->GetRecordTo(), -1);
    EXPECT_FALSE(older->GetWhereEntry(1)->GetEq());  // absent booleans read false
    auto bare = XmlDocument::parse("<Validation Caption='Bare'/>");
    MxValidationQuery* none = MxValidationQuery::Make(&manager, QueryKind::Validation, bare.root());
    EXPECT_EQ(none->GetRecordFrom(), -1);
    EXPECT_EQ(none->GetRecordTo(), -1);
    EXPECT_EQ(none->GetTable(), nullptr);
    // An absent deviation reads as 0, not as the 20 that a validation query newly made by the
    // manager starts with.
    EXPECT_EQ(none->GetLengthDev(), 0.0);
}

TEST(QueryModel, ManagerKeepsQueriesAndTheActiveQuery)
{
    ProjectFixture f;
    f.NewProject();
    MxDBTable* data = f.Table("Data");
    MxDBTable* gear = f.Table("Gear");
    MxQueryManager& manager = QueryManagerOf(f);
    EXPECT_EQ(manager.GetCaption(), "Queries");
    EXPECT_EQ(manager.GetDefaultTable(), data);
    // The active query exists already but is not counted among the manager's queries.
    EXPECT_EQ(manager.GetQueryCount(), 0);
    MxValidationQuery* active = manager.ActiveQuery();
    ASSERT_NE(active, nullptr);
    EXPECT_TRUE(active->IsValidation());
    EXPECT_EQ(active->GetTable(), data);
    EXPECT_FALSE(manager.GetActiveQueryEnabled());

    // New queries: selected, their dialog opened; Validation on the Data
    // table.
    QStringList dialogs;
    // Stands in for the properties dialog: it notes whose dialog was asked for and opens none.
    SetNodePropertiesDialog([&](AVisibleNodeComponentImpl& node, bool&) {
        dialogs << node.GetCaption();
        return false;
    });
    IMxQuery* selection = manager.NewQuery();
    // Changed between the two calls on purpose. The first query keeps the table it was made with,
    // and the validation query takes Data although the default is now Gear.
    manager.SetDefaultTable(gear);
    IMxQuery* validation = manager.NewValidationQuery();
    // The handler refers to a local list, so it has to be removed before this test ends.
    SetNodePropertiesDialog({});
    EXPECT_EQ(dialogs, QStringList({"Selection 1", "Validation 1"}));
    EXPECT_EQ(selection->GetTable(), data);
    EXPECT_EQ(validation->GetTable(), data);
    EXPECT_EQ(static_cast<MxValidationQuery*>(validation)->GetPageFlags() & 2, 2);
    EXPECT_EQ(static_cast<MxValidationQuery*>(validation)->GetLengthDev(), 20.0);
    EXPECT_EQ(manager.GetQueryCount(), 2);

    // The Insert list offers Validation only over the Data table.
    MxDataAction& list = *f.shell->owner.manager.FindAction(CommandId::QueryList);
    auto items = [&] {
        bool handled = false;
        bool toChildren = true;
        // Cleared first, so that the result holds only what this Update added.
        list.DynamicItems().clear();
        manager.Update(list, handled, toChildren);
        QStringList captions;
        for (const TDynamicItem& item : list.DynamicItems())
            captions << item.Caption;
        return captions;
    };
    EXPECT_EQ(items(), QStringList({"Selection"}));
    manager.SetDefaultTable(data);
    EXPECT_EQ(items(), QStringList({"Selection", "Validation"}));
    QList<int> ids;
    manager.GetActionIds(ids);
    EXPECT_EQ(ids.first(), CommandId::NewQueryPopup);
    EXPECT_FALSE(ids.contains(CommandId::Delete));

    // The record commands are enabled exactly while the query has a table.
    MxDataAction& find = *f.shell->owner.manager.FindAction(CommandId::FindRecords);
    bool handled = false;
    bool toChildren = true;
    static_cast<MxValidationQuery*>(selection)->Update(find, handled, toChildren);
    EXPECT_TRUE(handled && find.Enabled());
    selection->SetTable(nullptr);
    // Reset because Update reports through this variable; otherwise true from the first call would
    // let the check pass even if the second did nothing.
    handled = false;
    static_cast<MxValidationQuery*>(selection)->Update(find, handled, toChildren);
    EXPECT_TRUE(handled && !find.Enabled());
    selection->SetTable(data);

    // Notices reach the connections: renaming follows, a new table or
    // deletion disconnects.
    data->SetQuery(selection);
    static_cast<MxValidationQuery*>(selection)->SetCaption("Big fish");
    EXPECT_EQ(data->QueryName(), "Big fish");
    EXPECT_EQ(data->GetQuery(), selection);
    // Freeing the query has to clear the table's connection too, or the table would be left with a
    // query that no longer exists.
    static_cast<MxValidationQuery*>(selection)->Free();
    EXPECT_EQ(data->QueryName(), "");
    EXPECT_EQ(manager.GetQueryCount(), 1);
    data->SetQuery(validation);
    validation->SetTable(gear);
    EXPECT_EQ(data->QueryName(), "");
    // A new table replaces the entries, again one for each column.
    EXPECT_EQ(validation->GetWhereEntryCount(), gear->GetColumnCount());

    // Saved and read again: the children only, never the active query.
    manager.SetActiveQueryEnabled(true);
    ASSERT_TRUE(f.session->SaveProjectFile());
    XmlDocument saved = XmlDocument::parseFile(f.path("Lake.mx2"));
    XmlElement* qryMng =
        saved.root()->firstChild("Project")->firstChild("DBManager")->firstChild("QryMng");
    ASSERT_NE(qryMng, nullptr);
    EXPECT_EQ(qryMng->attribute("Caption"), "Queries");
    // Only the validation query is left, as the selection query was freed above.
    EXPECT_EQ(qryMng->childrenNamed("Validation").size(), 1);
    EXPECT_TRUE(qryMng->childrenNamed("Selection").isEmpty());
    f.Reopen(f.path("Lake.mx2"));
    // Manager, queries and tables are fetched anew from here on, as the project has been opened
    // again.
    MxQueryManager& reread = QueryManagerOf(f);
    ASSERT_EQ(reread.GetQueryCount(), 1);
    EXPECT_EQ(NodeCaptionOf(reread.GetQueryAt(0)), "Validation 1");
    EXPECT_EQ(reread.GetQueryAt(0)->GetTable(), f.Table("Gear"));
    EXPECT_FALSE(reread.GetActiveQueryEnabled());
    EXPECT_NE(reread.ActiveQuery(), reread.GetQueryAt(0));
}

TEST(QueryModel, DeletedColumnDropsItsEntry)
{
    ProjectFixture f;
    f.NewProject();
    MxDBTable* data = f.Table("Data");
    MxQueryManager& manager = QueryManagerOf(f);
    MxValidationQuery* onData = MakeQuery(f, data);
    MxValidationQuery* onSpecies = MakeQuery(f, f.Table("Species"));
    // Entries count from 0, so the field number of Sex used as an index gives the entry after it.
    // A bound there shows whether the right entry is dropped.
    onData->GetWhereEntry(dfSex)->SetMin("9");  // Gonadal stage, after Sex
    const int speciesEntries = onSpecies->GetWhereEntryCount();
    auto* sex = static_cast<MxDBColumn*>(data->FindColumnByCaption("Sex"));
    // Called while the column still exists, before it is freed.
    sex->BeforeDelete();
    sex->Free();
    EXPECT_EQ(onData->GetWhereEntryCount(), 15);
    EXPECT_EQ(manager.ActiveQuery()->GetWhereEntryCount(), 15);
    EXPECT_EQ(onSpecies->GetWhereEntryCount(), speciesEntries);
    // The entry has moved down one place and kept its bound. Queries on Data, the active one
    // included, go from 16 entries to 15, while the query on Species keeps its count.
    EXPECT_EQ(onData->GetWhereEntry(dfSex - 1)->GetMin(), "9");
    // One entry per column again: no warning.
    EXPECT_EQ(onData->BuildQueryText(), "(9 <= Field('Gonadal stage'))");
}
