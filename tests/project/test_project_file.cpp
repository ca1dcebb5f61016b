/*
 * Drives project files through a full cycle on disk: a fixture creates Lake.mx2 and its .bds
 * tables, the session releases the project, the XML is edited, and a new load or save is checked
 * against objects, messages or file bytes. The release comes before the edit, so that the next
 * load takes its state from the changed file. Answers to message boxes are queued with
 * Messages().expect before the call that asks, because the box is answered while that call runs.
 * The message log, the table view factory and the DOS importer are reached globally, so tests
 * clear or reset them where an earlier user could disturb the result.
 */
#include <cerrno>
#include <functional>

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "core/files/FileLayerFaults.h"
#include "core/files/FileUtils.h"
#include "core/nodes/ActionManager.h"
#include "core/nodes/CommandIds.h"
#include "core/store/BinaryDataSet.h"
#include "core/base/Error.h"
#include "core/base/LocaleSettings.h"
#include "core/files/FileUtils.h"
#include "tests/project/ProjectTestSupport.h"
#include "tests/support/FileSizeLimit.h"

namespace {

// Joins the attributes in the order the element holds them, as in WST="0" AMC="", so that
// comparing the string checks order as well as values. Values are not escaped; a quote inside one
// would appear as it is.
QString ProjectAttributes(const XmlElement& project)
{
    QStringList pairs;
    for (const auto& [name, value] : project.attributes())
        pairs << name + QStringLiteral("=\"") + value + QLatin1Char('"');
    return pairs.join(QLatin1Char(' '));
}

// Looks at direct children only, in document order and with repeats kept, so a caller can check
// both the sequence and how often a tag occurs.
QStringList ChildTags(const XmlElement& element)
{
    QStringList tags;
    for (const auto& child : element.children())
        tags << child->tag();
    return tags;
}

// The message with which opening Lake.mx2 fails (empty when it opens).
QString ProjectLoadFailure(ProjectFixture& f)
{
    // Only MxException is turned into text. An exception outside that family passes through and
    // fails the calling test.
    try {
        f.session->LoadFile(f.path("Lake.mx2"));
    } catch (const MxException& e) {
        return QString::fromUtf8(e.what());
    }
    // ADD_FAILURE records the failure but does not leave the function. The empty string returned
    // after it also fails the callers' comparisons, since each of them expects some text.
    ADD_FAILURE() << "the file was taken";
    return QString();
}

// Keeps the order of the library. The built-in expressions of a new project number ten, so a size
// of 10 means that no added entry survived and 11 that one did.
QStringList LibraryNames(MxProject& project)
{
    QStringList names;
    for (const auto& entry : project.GetExpressions())
        names << entry->Name();
    return names;
}

}  // namespace

// Compares the saved file as a whole first and then piece by piece, so that a difference in one
// value is also reported by a narrower check that names the part.
TEST(ProjectFile, NewProjectWritesTheGoldenFile)
{
    // The file of the model alone: tables without views, whatever tests
    // that ran before installed.
    MxDBTable::SetViewFactory({});
    ProjectFixture f;
    f.NewProject();
    // The golden file holds $DIR wherever the folder stands, so this must be the same absolute
    // spelling that the project writes into its paths.
    const QString dir = QDir(f.dir.path()).absolutePath();

    // The whole file, with the folder as $DIR (reviewed by hand against the
    // format: element and attribute order, new-project values).
    QString expected = QString::fromUtf8(ReadAll(QStringLiteral(MORVEX_TEST_DATA_DIR "/project/new_project.mx2")));
    expected.replace(QStringLiteral("$DIR"), dir);
    EXPECT_EQ(QString::fromUtf8(ReadAll(f.path("Lake.mx2"))), expected);

    // The parts the format names, checked on their own.
    XmlDocument document = XmlDocument::parseFile(f.path("Lake.mx2"));
    const XmlElement& root = *document.root();
    EXPECT_EQ(root.tag(), "Morvex");
    EXPECT_EQ(root.attribute("EVer"), "MX2");
    EXPECT_EQ(root.attribute("LVer"), "20080328");
    const XmlElement& project = *root.firstChild("Project");
    EXPECT_EQ(ProjectAttributes(project),
              "WST=\"0\" AMC=\"\" Caption=\"Project 1\" Id=\"1\" Title=\"Project 1\" Subject=\"\" "
              "ECol0=\"255\" LII=\"False\" LEI=\"1\" LeUnit=\"True\" LME=\"Total lenght (TL)\" "
              "Survey=\"Gillnet fleet\" SpecOrLatin=\"True\" MatStgs=\"0\" MatStg=\"0\" "
              "FirstMatStg=\"0\" HSIn=\"True\" HGIn=\"True\" HLin=\"True\" HDin=\"True\" "
              "MGRows=\"40\" MarkRedCode=\"True\" RCode=\"NA\" sct=\"True\" ucsosr=\"True\" "
              "ucsoslc=\"False\" SepCol=\"15658734\" usss=\"False\" sesh=\"10.0000\" imlp=\"\"");
    // The ten expr elements are counted and then taken out, which leaves a short list of the other
    // children whose order can be compared exactly.
    QStringList tags = ChildTags(project);
    EXPECT_EQ(tags.count("expr"), 10);
    tags.removeAll("expr");
    EXPECT_EQ(tags, QStringList({"Cms", "Comments", "GridFont", "GLY", "EntryOptions", "DBManager",
                                 "Analysis"}));
    const XmlElement& db = *project.firstChild("DBManager");
    EXPECT_EQ(ChildTags(db), QStringList({"Cms", "Data", "Table", "Table", "Table", "Table", "Table",
                                          "Table", "QryMng", "perEff"}));
    EXPECT_EQ(db.attribute("Log"), QDir(dir).filePath("Log.txt"));
    // Child 0 is Cms, so 1 to 7 are the Data element and the six Table elements. 4294967295 is
    // 2^32 - 1, all 32 bits set; 262142 is 2^18 - 2, bits 1 to 17 set and bit 0 clear.
    for (int i = 1; i <= 7; ++i) {
        EXPECT_EQ(db.child(i)->attribute("VisibleColumnsMask"), "4294967295");
        EXPECT_EQ(db.child(i)->attribute("Entries"), "262142");
    }

    // An exact list also catches a file too many. Log.txt, which the Log attribute names, is not
    // among the files at this point.
    QStringList files = QDir(dir).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, QStringList({"Lake - Data.bds", "Lake - Gear.bds", "Lake - Rank.bds",
                                  "Lake - Setting Type.bds", "Lake - Species.bds", "Lake - Station.bds",
                                  "Lake - Stratum.bds", "Lake.mx2"}));
    // value(0) gives an empty string for an empty list, so a missing entry fails the comparison
    // and does not stop the program.
    EXPECT_EQ(f.shell->recent.value(0), f.path("Lake.mx2"));
    EXPECT_TRUE(Messages().asked().isEmpty());
}

// Runs each case on a project of its own, since an edit changes the file for good. A refused
// version ends in a message box and a normal return from LoadFile, whereas an unreadable date or a
// foreign root tag ends in an exception.
TEST(ProjectFile, VersionGates)
{
    // One change to the root element and its outcome. An empty message means that no box may
    // appear, and then no answer is queued for one.
    struct Case
    {
        const char* name;
        std::function<void(XmlElement&)> edit;
        bool loads;
        QString message;
    };
    // The message prints LVer as a date in the short format of the locale, 20080329 as 29.03.2008.
    // Without a pinned format the expected text would depend on the machine.
    LocaleSettings dotted;
    dotted.shortDateFormat = QStringLiteral("dd.MM.yyyy");
    dotted.dateSeparator = QLatin1Char('.');
    ScopedLocaleSettings pin(dotted);
    const QString tail = QStringLiteral(
        "The file cannot be loaded.\r\nPlease obtain the right version of Morvex - see 'About' for URL.");
    // A new project writes LVer 20080328, so "later" is just one day beyond it and tests the edge
    // of the comparison.
    const std::vector<Case> cases = {
        {"current", [](XmlElement&) {}, true, {}},
        {"no LVer", [](XmlElement& r) { r.removeAttribute("LVer"); }, true, {}},
        {"later", [](XmlElement& r) { r.setAttribute("LVer", "20080329"); }, false,
         "This mx2-file has been created by a later version of Morvex II (29.03.2008).\r\n" + tail},
        {"MX1", [](XmlElement& r) { r.setAttribute("EVer", "MX1"); }, false,
         "This MX1-file has been created by a MX2 version of Morvex II.\r\n" + tail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectFixture f;
        MxProject* made = f.NewProject();
        // The extra entry is a marker: it is saved with the project, and after the load its
        // presence tells whether the library came from the file or from the built-ins.
        made->GetExpressions().push_back(std::make_unique<TExpression>("Mine", "1", "", false));
        f.session->SaveProjectFile();
        f.session->ReleaseProject();
        EditProjectFile(f.path("Lake.mx2"), c.edit);
        if (!c.message.isEmpty())
            Messages().expect(MsgAnswer::Ok);
        f.session->LoadFile(f.path("Lake.mx2"));
        EXPECT_EQ(f.session->IsOpen(), c.loads);
        EXPECT_EQ(Messages().askedTexts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        if (f.session->IsOpen()) {
            // Without LVer the file counts as very old: the built-ins replace
            // its library.
            EXPECT_EQ(LibraryNames(*f.Project()).size(), QString(c.name) == "current" ? 11 : 10);
        }
        // The log is shared by the cases. Left uncleared, a text asked here could turn up in the
        // exact comparison of the next case.
        Messages().clearAsked();
    }

    ProjectFixture f;
    f.NewProject();
    f.session->ReleaseProject();
    // 20081340 splits into year 2008, month 13 and day 40, which is no date, so the version cannot
    // even be compared.
    EditProjectFile(f.path("Lake.mx2"), [](XmlElement& r) { r.setAttribute("LVer", "20081340"); });
    EXPECT_TRUE(ProjectLoadFailure(f).startsWith("Invalid date: "));
    EXPECT_FALSE(f.session->IsOpen());

    // Another program's XML file is named as no project.
    EditProjectFile(f.path("Lake.mx2"), [](XmlElement& r) { r.setTag("Foo"); });
    // LVer still holds the impossible date from the edit before, yet the error is about the file
    // type. This pins the order of the checks: root tag first, version date after it.
    EXPECT_EQ(ProjectLoadFailure(f), "'" + f.path("Lake.mx2") + "' is not a Morvex2 project file.");
    EXPECT_FALSE(f.session->IsOpen());
}

// Replaces the Data table on disk with one whose field names differ in two places, marks the
// project as old and checks how columns and fields are matched on load. Here too an added
// expression shows whether the library was replaced.
TEST(ProjectFile, OldFileRebuildsDataColumnsByTheTypeRule)
{
    ProjectFixture f;
    f.NewProject()->GetExpressions().push_back(std::make_unique<TExpression>("Mine", "1", "", false));
    f.session->SaveProjectFile();
    f.session->ReleaseProject();

    // The Data file of an old project: "Stn" has Station's type at its
    // position and is kept; "GearX" has not and becomes a column of its own.
    TBinaryDataSet old(nullptr, false);
    old.FileName = f.path("Lake - Data.bds");
    // The table that the new project made has the same name and must be gone before CreateTable
    // writes the one with the old fields.
    QFile::remove(old.FileName);
    old.AddFieldDef("Rec No", ftInteger, 0, 0, true);
    const MxTableInfo& schema = StdTableInfo(stData);
    // The schema list does not supply "Rec No", which is why it is added by hand above. Every
    // other field keeps its name, type and size, so only the two renamed ones can lead to a
    // difference.
    for (const MxFieldDefInfo& field : schema.Fields) {
        if (field.Name == "Station")
            old.AddFieldDef("Stn", ftInteger);
        else if (field.Name == "Gear")
            old.AddFieldDef("GearX", ftInteger);
        else
            old.AddFieldDef(field.Name, field.FieldType, field.Size);
    }
    old.CreateTable();
    old.Append();
    // Fields count from 1 here: Rec No is 1, Date 2 and Stn 3. The 42 thus lands in Stn and is
    // looked for below under the caption "Station".
    old.SetAsFloat(3, 42);
    old.Post();
    // The record must be posted and the table closed before the session opens the same file.
    old.Close();
    EditProjectFile(f.path("Lake.mx2"), [](XmlElement& r) {
        // The "old " put before each caption is a marker: had the columns of the file been kept,
        // it would show up in the captions compared below.
        r.setAttribute("LVer", "20050523");
        // The columns read are dropped and rebuilt from the schema.
        for (const auto& column : TableElement(r, "Data")->childrenNamed("DBColumn"))
            column->setAttribute("Caption", "old " + column->attribute("Caption"));
    });

    Messages().expect(MsgAnswer::Ok);
    f.session->LoadFile(f.path("Lake.mx2"));
    ASSERT_TRUE(f.session->IsOpen());
    // Only GearX is reported. Stn is absent from the message because the Station column took it
    // over.
    EXPECT_EQ(Messages().askedTexts(),
              QStringList({"Table 'Data': field(s) GearX had no column and were added as columns."}));
    MxDBTable* data = f.Table("Data");
    QStringList captions, fields;
    for (int i = 0; i < data->GetColumnCount(); ++i) {
        captions << data->ColumnAt(i)->GetCaption();
        fields << data->ColumnAt(i)->GetFieldName();
    }
    // Captions and field names differ at one place only: the third column is called "Station" but
    // reads the field "Stn". GearX stands where Gear would, with its own name as caption.
    EXPECT_EQ(captions.mid(0, 6), QStringList({"Rec No", "Date", "Station", "Species", "GearX", "Mesh"}));
    EXPECT_EQ(fields.mid(0, 6), QStringList({"Rec No", "Date", "Stn", "Species", "GearX", "Mesh"}));
    // Equal counts show that GearX got one column and that no column for the missing Gear field
    // was left over.
    EXPECT_EQ(data->GetColumnCount(), data->GetDataset()->FieldCount());
    data->GetDataset()->First();
    EXPECT_EQ(data->FindColumnByCaption("Station")->GetEditText(), "42");
    // The added "Mine" is gone and the ten built-ins remain, as for a file without LVer.
    EXPECT_EQ(LibraryNames(*f.Project()).size(), 10);
}

// Checks what the load assumes when attributes are absent, foreign or unreadable. An absent
// setting does not fall back to the value of a new project: SpecOrLatin is written as True there
// but reads false once it is removed.
TEST(ProjectFile, ReadsSettingsAndTablesOfOtherFiles)
{
    ProjectFixture f;
    f.NewProject();
    // A value with a fraction, so that a mix-up of decimal point and comma would show after
    // loading and saving under another locale.
    f.Project()->GetProperties()->SetShadowPercent(12.5);
    f.session->SaveProjectFile();
    f.session->ReleaseProject();
    EditProjectFile(f.path("Lake.mx2"), [](XmlElement& r) {
        XmlElement& project = *r.firstChild("Project");
        for (const char* key : {"SpecOrLatin", "MarkRedCode", "sct", "LEI", "Title"})
            project.removeAttribute(key);
        // An element of an earlier version, and a path of another machine.
        XmlElement* species = TableElement(r, "Species");
        species->setTag("Species");
        species->removeAttribute("del");
        // The folder in this path does not exist for the test. The load is expected to keep just
        // the file name and look for it beside Lake.mx2.
        TableElement(r, "Data")->setAttribute("File", "C:\\Work\\Lake - Data.bds");
        TableElement(r, "Gear")->removeAttribute("VisibleColumnsMask");
        TableElement(r, "Gear")->removeAttribute("Entries");
    });
    {
        // German writes a decimal comma while the file has 12.5000 with a point. The scope spans
        // both the load and the save, so reading and writing must each ignore the locale.
        ScopedLocaleSettings comma(QStringLiteral("de_DE"));
        f.session->LoadFile(f.path("Lake.mx2"));
        ASSERT_TRUE(f.session->IsOpen());
        AMxProjectProperties* p = f.Project()->GetProperties();
        EXPECT_FALSE(p->GetSpecOrLatin());
        EXPECT_FALSE(p->GetMarkRedCode());
        EXPECT_FALSE(p->GetShowCodeTips());
        EXPECT_EQ(p->GetLengthInterval(), 0);
        EXPECT_EQ(p->GetTitle(), "");
        EXPECT_EQ(p->GetShadowPercent(), 12.5);
        // The Species schema makes the table undeletable when "del" is absent.
        EXPECT_FALSE(f.Table("Species")->CanDelete());
        EXPECT_EQ(f.Table("Data")->GetFileName(), f.path("Lake - Data.bds"));
        EXPECT_TRUE(f.Table("Data")->GetDataset()->Active());
        // Without the attributes a table shows no field and enters fields 1-17.
        EXPECT_EQ(f.Table("Gear")->GetVisibleColumnsMask(), 0);
        EXPECT_FALSE(f.Table("Gear")->IsFieldVisible(1));
        EXPECT_EQ(f.Table("Gear")->GetEntriesMask(), 262142);
        EXPECT_TRUE(f.session->SaveProjectFile());
    }
    XmlDocument saved = XmlDocument::parseFile(f.path("Lake.mx2"));
    EXPECT_EQ(saved.root()->firstChild("Project")->attribute("sesh"), "12.5000");
    // The element was read under the tag "Species" and is written back under the current one.
    EXPECT_EQ(TableElement(*saved.root(), "Species")->tag(), "Table");

    // "sesh" that is no number reads 0; any other unreadable setting stops
    // the load.
    f.session->ReleaseProject();
    EditProjectFile(f.path("Lake.mx2"), [](XmlElement& r) {
        r.firstChild("Project")->setAttribute("sesh", "abc");
    });
    f.session->LoadFile(f.path("Lake.mx2"));
    ASSERT_TRUE(f.session->IsOpen());
    EXPECT_EQ(f.Project()->GetProperties()->GetShadowPercent(), 0.0);
    f.session->ReleaseProject();
    // "sesh" still holds "abc" from the edit before. As that was just shown to load as 0, the
    // exception here can only come from HSIn.
    EditProjectFile(f.path("Lake.mx2"), [](XmlElement& r) {
        r.firstChild("Project")->setAttribute("HSIn", "maybe");
    });
    EXPECT_THROW(f.session->LoadFile(f.path("Lake.mx2")), EConvertError);
    EXPECT_FALSE(f.session->IsOpen());
    // The failed load must also take out the nodes it had already hung under the owner.
    EXPECT_TRUE(f.shell->owner.children().isEmpty());
}

// Edits parts of the file in different ways, loads and saves once, and builds the expected text
// from the edited file with four replacements. Whatever lies outside those four places, such as
// the CatchAnalysis branch and FCL130, must come back byte for byte.
TEST(ProjectFile, KeptXmlRoundTrips)
{
    ProjectFixture f;
    f.NewProject();
    f.session->ReleaseProject();
    EditProjectFile(f.path("Lake.mx2"), [](XmlElement& r) {
        XmlElement& project = *r.firstChild("Project");
        XmlElement& options = *project.firstChild("EntryOptions");
        for (const char* key : {"Format", "InfoVal", "DispSpeciesLatin", "LWControl", "OEPLimit"})
            options.removeAttribute(key);
        options.setAttribute("ivl", "False");
        project.firstChild("GLY")->setAttribute("FCL130", "255");
        XmlElement& analysis = project.firstChild("Analysis")->appendChild("CatchAnalysis");
        analysis.setAttribute("Caption", "Catch");
        analysis.appendChild("Axis").setAttribute("n", "1");
        // The Data element with some of its effort definitions, in another
        // order, and one expression.
        XmlElement& data = *TableElement(r, "Data");
        // Removing the attributes first makes the later setAttribute calls append them in a new
        // order. Query is not removed, so it changes its value in place and stays ahead of
        // Caption.
        for (const char* key : {"AEUN", "SAEF", "EffStdVal1", "EffStdVal2", "EffStdVal3", "EffLabel1",
                                "EffLabel2", "EffLabel3"})
            data.removeAttribute(key);
        data.removeChild(data.firstChild("EffExprList"));
        data.setAttribute("Query", "Big");
        data.setAttribute("EffLabel1", "Rel");
        data.setAttribute("EffStdVal1", "50.0000");
        data.setAttribute("AEUN", "net");
        data.appendChild("EffExprList").appendChild("Item").setAttribute("Name", "Field('Number')");
        // Station's import settings as a bare element with one attribute.
        XmlElement& import = *TableElement(r, "Station")->firstChild("TextImport");
        // The first attribute is fetched anew on each pass because every removal shifts the list;
        // the loop ends when none is left.
        while (!import.attributes().isEmpty())
            import.removeAttribute(import.attributes().first().first);
        import.clearChildren();
        import.setAttribute("Delimiter", ";");
    });
    // Taken after the edit and before the load, so it holds the input exactly as the session will
    // read it.
    const QString before = QString::fromUtf8(ReadAll(f.path("Lake.mx2")));
    f.session->LoadFile(f.path("Lake.mx2"));
    ASSERT_TRUE(f.session->IsOpen());
    ASSERT_TRUE(f.session->SaveProjectFile());
    // Every kept element as it was; the Data table writes its effort
    // definitions in full, the one expression read in the first place.
    const QString readTag = QStringLiteral(
        R"( Query="Big" Caption="Data" Id="1" EffLabel1="Rel" EffStdVal1="50.0000" AEUN="net">)");
    // The three values that were read survive: net, 50.0000 and Rel. The five absent ones get
    // their defaults, and all eight move into the fixed writing order.
    const QString writtenTag = QStringLiteral(
        R"( Query="Big" Caption="Data" Id="1" AEUN="net" SAEF="False" EffStdVal1="50.0000" )"
        R"(EffStdVal2="1.0000" EffStdVal3="1.0000" EffLabel1="Rel" EffLabel2="Duration" )"
        R"(EffLabel3="Catch fraction">)");
    const QString readList = QStringLiteral("        <EffExprList>\n"
                                            "          <Item Name=\"Field('Number')\"/>\n"
                                            "        </EffExprList>\n");
    // The list is filled up to four entries. The item read takes the first slot and the defaults
    // supply the remaining three.
    const QString writtenList = QStringLiteral("        <EffExprList>\n"
                                               "          <Item Name=\"Field('Number')\"/>\n"
                                               "          <Item Name=\"Field('Relative effort')\"/>\n"
                                               "          <Item Name=\"Field('Duration')\"/>\n"
                                               "          <Item Name=\"1\"/>\n"
                                               "        </EffExprList>\n");
    // The entry options are read, not kept: an unknown attribute is
    // dropped and every absent one reads false (limit 0).
    const QString readOptions = QStringLiteral(R"(<EntryOptions ivl="False"/>)");
    const QString writtenOptions = QStringLiteral(
        R"(<EntryOptions Format="False" InfoVal="False" DispSpeciesLatin="False" LWControl="False" OEPLimit="0"/>)");
    // Absent booleans read false and absent numbers 0 (date order MDY);
    // the settings are written in full, one FieldMap per field 2..n.
    const QString readImport = QStringLiteral("<TextImport Delimiter=\";\"/>");
    QString writtenImport = QStringLiteral(
        R"(<TextImport FileName="" UseClipboard="False" SourceFormat="0" Delimiter=";" DateSep="/" )"
        R"(DecimalSep="." DateFormat="0" HasHeaderRow="False" IncludeZeros="False">)"
        "\n");
    // Numbering starts at 0 for field 2, so the seven maps FieldMap0 to FieldMap6 cover fields 2
    // to 8.
    for (int i = 0; i < 7; ++i)
        writtenImport += QStringLiteral("          <FieldMap%1 mapcode=\"0\" defval=\"\" included=\"False\"/>\n").arg(i);
    writtenImport += QStringLiteral("        </TextImport>");
    // QString::replace changes every match and does nothing without one. Requiring a count of 1
    // first makes sure that each replacement hits just the intended place.
    ASSERT_EQ(before.count(readTag), 1);
    ASSERT_EQ(before.count(readList), 1);
    ASSERT_EQ(before.count(readOptions), 1);
    ASSERT_EQ(before.count(readImport), 1);
    QString expected = before;
    expected.replace(readTag, writtenTag)
        .replace(readList, writtenList)
        .replace(readOptions, writtenOptions)
        .replace(readImport, writtenImport);
    EXPECT_EQ(QString::fromUtf8(ReadAll(f.path("Lake.mx2"))), expected);
}

TEST(ProjectFile, KeptElementNestedTooDeeplyIsRefusedWithTheReason)
{
    ProjectFixture f;
    f.NewProject();
    f.session->ReleaseProject();
    EditProjectFile(f.path("Lake.mx2"), [](XmlElement& r) {
        // EntryOptions is itself the third level, below Morvex and Project. Adding kXmlMaxDepth
        // nested elements therefore goes past the limit by the levels already there.
        XmlElement* e = r.firstChild("Project")->firstChild("EntryOptions");
        for (int i = 0; i < kXmlMaxDepth; ++i)
            e = &e->appendChild("Kept");
    });
    const QString failure = ProjectLoadFailure(f);
    // Only the start and the end of the message are compared, which leaves the line number between
    // them open.
    EXPECT_TRUE(failure.startsWith("XML error in line ")) << failure.toStdString();
    EXPECT_TRUE(failure.endsWith(": Elements nested too deeply")) << failure.toStdString();
    EXPECT_FALSE(f.session->IsOpen());
}

// Makes the save fail in four ways, by a blocked temporary name, a full disk, a size limit and a
// write-protected file, and compares the project file with its first bytes each time. One good
// save at the end shows that the session still works after the failures.
TEST(ProjectFile, FailedSaveLeavesTheFileAndReportsIt)
{
    ProjectFixture f;
    f.NewProject();
    const QByteArray before = ReadAll(f.path("Lake.mx2"));
    // Makes the project differ from the file. Without a change, a save that wrongly went through
    // could leave equal bytes and pass unnoticed.
    f.Project()->GetProperties()->SetTitle("Changed");
    // A save first writes to this name beside the project file. A directory that already has the
    // name keeps the temporary from being created, and it must still be there afterwards.
    ASSERT_TRUE(QDir(f.dir.path()).mkdir(".~new.Lake.mx2#"));
    Messages().expect(MsgAnswer::Ok);
    EXPECT_FALSE(f.session->SaveProject());
    ASSERT_EQ(Messages().asked().size(), 1);
    EXPECT_EQ(Messages().asked().at(0).kind, MsgKind::Error);
    EXPECT_TRUE(Messages().asked().at(0).text.startsWith("The project could not be saved"));
    EXPECT_EQ(ReadAll(f.path("Lake.mx2")), before);
    EXPECT_TRUE(QFileInfo(f.path(".~new.Lake.mx2#")).isDir());

    // A full disk, and a write the system cuts short at a file size limit:
    // the system's reason, the file as it was, no temporary.  The tables'
    // headers (12 bytes each, written in place) still fit, the project
    // file does not.
    QDir(f.dir.path()).rmdir(".~new.Lake.mx2#");
    // Clears the log, queues one answer and checks file and temporary after the attempt. It
    // returns the text of the box, or an empty string unless exactly one box appeared, so that the
    // caller's comparison fails without reading a missing entry.
    const auto failedSave = [&] {
        Messages().clearAsked();
        Messages().expect(MsgAnswer::Ok);
        EXPECT_FALSE(f.session->SaveProject());
        EXPECT_EQ(ReadAll(f.path("Lake.mx2")), before);
        EXPECT_FALSE(QFileInfo::exists(f.path(".~new.Lake.mx2#")));
        return Messages().asked().size() == 1 ? Messages().asked().at(0).text.toStdString() : std::string();
    };
    // Names the target and then the temporary on which the write failed; the system's reason is
    // added for each case.
    const QString failed =
        "The project could not be saved to " + f.path("Lake.mx2") + ": " + f.path(".~new.Lake.mx2#") + ": ";
    {
        ScopedWriteFault fault(4096);
        EXPECT_EQ(failedSave(), (failed + SystemErrorReason(ENOSPC)).toStdString());
    }
    {
        ScopedFileSizeLimit limit(4096);
        EXPECT_EQ(failedSave(), (failed + SystemErrorReason(EFBIG)).toStdString());
    }

    // A write-protected file in a writable folder keeps its bytes and mode.
    const QByteArray native = QFile::encodeName(f.path("Lake.mx2"));
    // Masking with 0777 drops the file type bits and leaves the permissions. A failed stat gives
    // 0, which cannot be taken for the expected 0444.
    const auto mode = [&] {
        struct stat status = {};
        return ::stat(native.constData(), &status) == 0 ? status.st_mode & 0777 : 0u;
    };
    // Being allowed to write in the folder is not enough: the protection of the file itself must
    // stop the save. The message therefore names the project file only, with no temporary in it.
    ASSERT_EQ(::chmod(native.constData(), 0444), 0);
    EXPECT_EQ(failedSave(), ("The project could not be saved to " + f.path("Lake.mx2") + ": " +
                             SystemErrorReason(EACCES))
                                .toStdString());
    EXPECT_EQ(mode(), 0444u);
    // Makes the file writable again for the good save that follows.
    ASSERT_EQ(::chmod(native.constData(), 0644), 0);

    // A good save leaves no temporary beside the file.
    EXPECT_TRUE(f.session->SaveProject());
    EXPECT_FALSE(QFileInfo::exists(f.path(".~new.Lake.mx2#")));
    EXPECT_NE(ReadAll(f.path("Lake.mx2")), before);
}

// Breaks a load at three depths: a bad table attribute, a damaged table file and malformed XML.
// After the first two, neither a project nor a child of the owner may remain.
TEST(ProjectFile, FailedOpenLeavesNothingBehind)
{
    ProjectFixture f;
    f.NewProject();
    f.session->ReleaseProject();
    EditProjectFile(f.path("Lake.mx2"), [](XmlElement& r) {
        // Data stands ahead of the other tables in the file and asks for a window, while the
        // unreadable Entries sits on Species. The load thus fails with part of the tree already
        // built, which is what the cleanup has to cope with.
        TableElement(r, "Data")->appendChild("Window").setAttribute("State", "0");
        TableElement(r, "Species")->setAttribute("Entries", "abc");
    });
    FakeProjectOwner& owner = f.shell->owner;
    // The log already holds the nodes of the project made and released above; only those of the
    // failing load are to be counted.
    owner.log.clear();
    EXPECT_THROW(f.session->LoadFile(f.path("Lake.mx2")), EConvertError);
    EXPECT_FALSE(f.session->IsOpen());
    EXPECT_EQ(owner.windows.openCount(), 0);
    // Every node that entered the tree left it again.
    int added = 0;
    int removed = 0;
    for (const QString& line : owner.log) {
        added += line.startsWith("added ") ? 1 : 0;
        removed += line.startsWith("removed ") ? 1 : 0;
    }
    // Without this check, a load that failed before adding a node would pass the next line with 0
    // equal to 0.
    EXPECT_GT(added, 0);
    EXPECT_EQ(added, removed);
    EXPECT_TRUE(owner.children().isEmpty());
    // Opening each table on its own shows that the failed load left it readable and not held open
    // in a way that blocks another user.
    for (const QString& file : QDir(f.dir.path()).entryList({"*.bds"})) {
        TBinaryDataSet reopened(nullptr, false);
        reopened.FileName = f.path(file);
        EXPECT_NO_THROW(reopened.Open()) << file.toStdString();
    }

    // A damaged table file: the store's message, and no project.
    EditProjectFile(f.path("Lake.mx2"), [](XmlElement& r) {
        // Entries gets a readable number again, so that the next failure comes from the table file
        // and not from this attribute.
        TableElement(r, "Species")->setAttribute("Entries", "262142");
    });
    // Five bytes are fewer than the 12 of a table header, so the file cannot be a whole table.
    WriteText(f.path("Lake - Rank.bds"), "short");
    EXPECT_TRUE(ProjectLoadFailure(f).contains("damaged"));
    EXPECT_FALSE(f.session->IsOpen());
    EXPECT_TRUE(owner.children().isEmpty());

    // Malformed XML through the Open command: an error box, then Close.
    WriteText(f.path("Broken.mx2"), "<Morvex><Project>");
    // Two answers are queued, in the order they are needed: the file for the open dialog, then Ok
    // for the error box.
    Messages().expectOpenFile(f.path("Broken.mx2"));
    Messages().expect(MsgAnswer::Ok);
    // Compared as a difference, because the calls before this point may have closed too.
    // OpenProject reports the failure in a box, where LoadFile lets the exception through.
    const int closes = f.shell->closeCalls;
    f.session->OpenProject();
    EXPECT_EQ(Messages().asked().size(), 1);
    EXPECT_EQ(Messages().asked().at(0).kind, MsgKind::Error);
    EXPECT_EQ(f.shell->closeCalls, closes + 2);
}

namespace {

// A node with a view, so that it can have a window.
class ViewedNode : public AVisibleNodeComponentImpl
{
public:
    TView* CreateView() override { return new TView(this); }
};

}  // namespace

// Follows three links between project and shell: the state and caption of the active window into
// the file, the window state back to the shell on load, and a change of grid font to the shell's
// list.
TEST(ProjectFile, ActiveWindowLibraryBodiesAndFontObserver)
{
    ProjectFixture f;
    f.NewProject();
    auto* viewed = CreateNode<ViewedNode>({.Owner = f.Project(), .Node = nullptr, .Caption = "Viewed"});
    XmlElement placement("Window");
    placement.setAttribute("State", "2");
    viewed->CreateWindow(&placement);
    // WST and AMC describe the active window, so the node must be active before the save: State 2
    // becomes WST="2" and the caption becomes AMC="Viewed".
    viewed->SetActiveWindow(true);
    ASSERT_TRUE(f.session->SaveProjectFile());
    XmlDocument saved = XmlDocument::parseFile(f.path("Lake.mx2"));
    EXPECT_EQ(saved.root()->firstChild("Project")->attribute("WST"), "2");
    EXPECT_EQ(saved.root()->firstChild("Project")->attribute("AMC"), "Viewed");
    viewed->Free();

    // An entry of an older file keeps its body in an attribute.
    f.session->ReleaseProject();
    EditProjectFile(f.path("Lake.mx2"), [](XmlElement& r) {
        XmlElement& project = *r.firstChild("Project");
        project.setAttribute("WST", "1");
        // Appended after the other expr elements, so the entry is the last one in the library and
        // back() finds it below.
        XmlElement& entry = project.appendChild("expr");
        entry.setAttribute("nam", "Old");
        entry.setAttribute("bod", "2 * 3");
    });
    f.session->LoadFile(f.path("Lake.mx2"));
    ASSERT_TRUE(f.session->IsOpen());
    // The exact list also shows that the state reached the shell once and no more.
    EXPECT_EQ(f.shell->windowStates, QList<int>({1}));
    const TExpression& old = *f.Project()->GetExpressions().back();
    EXPECT_EQ(old.Name(), "Old");
    EXPECT_EQ(old.Body(), "2 * 3");
    EXPECT_FALSE(old.ReadOnly());

    KIVFont font(QFont("DejaVu Serif", 11));
    f.Project()->GetProperties()->SetGridFont(font);
    // One entry means that only the explicit change was passed on, not the fonts set while
    // creating or loading. The ASSERT also guards the at(0) that follows.
    ASSERT_EQ(f.shell->fonts.size(), 1);
    EXPECT_EQ(f.shell->fonts.at(0).family(), "DejaVu Serif");
    EXPECT_EQ(f.Project()->GetCaption(), "Project 1");
    f.Project()->GetProperties()->SetTitle("Lake survey");
    EXPECT_EQ(f.Project()->GetCaption(), "Lake survey");
}

// Takes the import list through its life: Update fills it, an index picks an item, and Execute
// acts on that item with and without an installed importer.
TEST(ProjectFile, ImportListOffersTheDosVersion)
{
    // No importer, whatever tests that ran before installed.
    MxProject::SetDosImport(nullptr);
    ProjectFixture f;
    f.NewProject();
    TActionManager actions(nullptr, nullptr, nullptr);
    actions.LoadSetup("MxMorvexSetup");
    MxDataAction& list = *actions.FindAction(CommandId::ImportList);
    bool handled = false;
    bool toChildren = true;
    // Emptied first, so that the single item found afterwards must have been added by Update.
    list.DynamicItems().clear();
    f.Project()->Update(list, handled, toChildren);
    EXPECT_TRUE(handled);
    ASSERT_EQ(list.DynamicItems().size(), 1u);
    EXPECT_EQ(list.DynamicItems()[0].Caption, "Morvex 1 (DOS)");
    EXPECT_TRUE(list.Enabled());
    QList<int> ids;
    f.Project()->GetActionIds(ids);
    EXPECT_EQ(ids.value(0), CommandId::ImportPopup);

    // Without an importer the user is told; with one, item 0 runs it.
    list.SetDynamicIndex(0);
    Messages().expect(MsgAnswer::Ok);
    // Reset before each call, so that a true value comes from that call and not from the one
    // before.
    handled = false;
    f.Project()->Execute(list, handled, toChildren);
    EXPECT_TRUE(handled);
    EXPECT_EQ(Messages().asked().size(), 1);
    QList<MxProject*> imported;
    // The importer holds a reference to the local list and is installed for the whole class. It is
    // taken out again right after the call, before the list goes out of scope and before other
    // tests run.
    MxProject::SetDosImport([&](MxProject& project) { imported << &project; });
    handled = false;
    f.Project()->Execute(list, handled, toChildren);
    MxProject::SetDosImport(nullptr);
    // Comparing pointers shows that the importer ran once and was given this very project, not a
    // copy.
    EXPECT_EQ(imported, QList<MxProject*>({f.Project()}));
}
