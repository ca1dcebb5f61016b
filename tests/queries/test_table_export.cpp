/*
 * Runs the query manager's record export from its first dialog to its last box and compares the
 * outcome with exact bytes, rows and messages. A test builds a small table and a query on it, then
 * Export() queues the user's answers and calls ExportRecords; tests that expect a refusal or error
 * queue the answers and make the call themselves. The dialog answers have to be queued in the
 * order in which the export opens its dialogs. The scripted message service, the clipboard, the
 * locale and the walk display factory are shared by the whole process, so whatever a test swaps
 * there is put back.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QCheckBox>
#include <QDialog>
#include <QGuiApplication>

#include "core/base/LocaleSettings.h"
#include "core/files/FileLayer.h"
#include "core/files/FileLock.h"
#include "core/files/FileUtils.h"
#include "core/store/BinaryDataSet.h"
#include "core/store/BinaryTableFile.h"
#include "core/text/DateTime.h"
#include "core/text/FloatText.h"
#include "core/ui/PropertyDialog.h"
#include "queries/TableExport.h"
#include "queries/ui/ExportFrames.h"
#include "tests/project/QueryTestSupport.h"
#include "tests/support/TestPictures.h"

namespace {

// The table of the export tests: Rec No, Station (text) and Number (int).
//   (1, "Lake A", 12), (2, "Lake, north", 7), (3, Pier "B", 5)
MxDBTable* StationsTable(ProjectFixture& f)
{
    // The project is made here, so callers pass a fixture that has none yet. AddTable supplies Rec
    // No itself, which makes Station field 2 and Number field 3 in the checks below.
    f.NewProject();
    auto* table = static_cast<MxDBTable*>(f.Db()->AddTable("Stations", false));
    AddStoredColumn(*table, "Station", ftString, 20);
    AddStoredColumn(*table, "Number", ftInteger);
    // The comma and the quotes inside the names are there for the text export: they show that a
    // separator within a value stays within its quotes, and that inner quotes are written singly.
    AppendRecords(*table, {"Station", "Number"},
                  {{"Lake A", "12"}, {"Lake, north", "7"}, {"Pier \"B\"", "5"}});
    return table;
}

// The text page's answer: Cancel, OK untouched, or OK with a separator
// and the header box set.
struct TextPage
{
    // Rejected is the default, so an export given no page answers Cancel. That does not stop the
    // export: it goes on with tabs and a header line.
    int result = QDialog::Rejected;
    // The value is an index in the separator box. The expected bytes below show 0 as tab and 2 as
    // comma.
    int separator = -1;  // -1: untouched
    bool headers = false;
};

// Queues one answer for the text page. The lambda runs later, when the export opens the dialog, so
// it holds its own copy of the page.
void ExpectTextPage(const TextPage& page)
{
    if (page.result == QDialog::Rejected) {
        Messages().expectDialog(QDialog::Rejected);
        return;
    }
    Messages().expectDialog([page](QDialog& d) {
        // Both casts are unchecked. They hold only if this answer meets the text page, which is
        // why its place in the queue matters.
        auto& dialog = static_cast<TKIVPropFrame&>(d);
        auto* frame = static_cast<TfrmExportTableToAscii*>(dialog.SingleFrame());
        EXPECT_EQ(dialog.windowTitle(), "Text export properties");
        // The box starts unchecked, so OK on an untouched page leaves the header line out, while
        // Cancel keeps it.
        EXPECT_FALSE(frame->IncludeHeaders()->isChecked());
        KeepPicture(dialog.grab(), QStringLiteral("text_export_properties.png"));
        // The header choice counts only together with a separator: a page of {Accepted, -1, true}
        // would still leave the box unchecked.
        if (page.separator >= 0) {
            frame->Separator()->setCurrentIndex(page.separator);
            frame->IncludeHeaders()->setChecked(page.headers);
        }
        dialog.ApplyAndClose();
        return dialog.result();
    });
}

// Runs an export of the query to Destination; the file prompt answers
// Path, the query page OK, the report box OK.
void Export(ProjectFixture& f, IMxQuery* query, ExportDestination destination, const QString& path,
            const TextPage& page = {}, MessageService* during = nullptr)
{
    InstallNodeWidgets();
    InstallRecordHandlerDialogs();
    InstallBlankQueryPage();
    MxQueryManager& manager = QueryManagerOf(f);
    // The destination is preset because the Choose Format answer below accepts the dialog without
    // changing anything in it.
    manager.ExportFormat().Destination = static_cast<int>(destination);
    Messages().expectDialog([](QDialog& d) {
        KeepPicture(d.grab(), QStringLiteral("choose_format.png"));
        return int(QDialog::Accepted);
    });  // Choose Format
    // A clipboard export asks for no file, so its path goes unused here; TextBytes still passes
    // one to check that the file there is left alone.
    if (destination != ExportDestination::Clipboard)
        Messages().expectSaveFile(path);
    // An export to a table file shows neither the text page nor the query page. For the other
    // destinations the text page comes first.
    if (destination != ExportDestination::Morvex) {
        ExpectTextPage(page);
        Messages().expectDialog(QDialog::Accepted);  // the query page
    }
    Messages().expect(MsgAnswer::Ok);  // the report
    // The wrapper in `during` stands in only for the export itself. It is expected to pass calls
    // on to the scripted service, which holds the answers queued above.
    ScriptedMessageService& scripted = Messages();
    if (during)
        MessageService::install(during);
    manager.ExportRecords(query, true);
    MessageService::install(&scripted);
}

// Sees, through look, what the user sees while each box is open (the
// clipboard's text, the bytes of the export's file).
class BoxPeek : public MessageService
{
public:
    // The inner service is kept by reference and must outlive this object.
    BoxPeek(ScriptedMessageService& inner, std::function<QByteArray()> look)
        : m_inner(inner), m_look(std::move(look))
    {
    }
    MsgAnswer ask(MsgKind kind, const QString& text, MsgButtons buttons, const QString& caption) override
    {
        // The look is taken before the box is answered, so it shows the state the user has while
        // reading. File prompts and dialogs pass through unrecorded, which leaves one entry in
        // `seen` for each message box.
        seen << m_look();
        return m_inner.ask(kind, text, buttons, caption);
    }
    std::optional<QString> openFile(const FilePrompt& prompt) override { return m_inner.openFile(prompt); }
    std::optional<QString> saveFile(const FilePrompt& prompt) override { return m_inner.saveFile(prompt); }
    int execDialog(QObject& dialog) override { return m_inner.execDialog(dialog); }
    QList<QByteArray> seen;

private:
    ScriptedMessageService& m_inner;
    std::function<QByteArray()> m_look;
};

// A walk display that, as the export's walk begins, puts a folder where
// the export's file is to go: the file cannot take its name.
class TargetTakenWalkUi : public IWalkUi
{
public:
    explicit TargetTakenWalkUi(QString target) : m_target(std::move(target)) {}
    void BeginWalk(bool, std::function<void()>) override
    {
        // A folder cannot be made under a name that a file still holds, so that file goes first.
        // As this happens when the walk begins, the name is still free when the file prompt is
        // answered.
        QFile::remove(m_target);
        QDir().mkdir(m_target);
    }
    void ShowStatus(const QString&) override {}
    void ProcessEvents() override {}
    void EndWalk() override {}

private:
    QString m_target;
};

}  // namespace

TEST(TableExport, TextBytes)
{
    struct TextCase
    {
        const char* name;
        ExportDestination destination;
        TextPage page;
        QString query;
        bool recNoIncluded;
        QByteArray bytes;
    };
    // In the first case only record 1 has Number 12, so a header line and one row come out, each
    // ended by \r\n. Text is quoted and integers are not. An empty query selects all three
    // records, and a query that selects none still yields the header line.
    const TextCase cases[] = {
        {"Tab, headers after Cancel", ExportDestination::Text, {}, "Field('Number') = 12", true,
         "\"Rec No\"\t\"Station\"\t\"Number\"\r\n1\t\"Lake A\"\t12\r\n"},
        {"comma, no headers, all", ExportDestination::Text, {QDialog::Accepted, 2, false}, "", true,
         "1,\"Lake A\",12\r\n2,\"Lake, north\",7\r\n3,\"Pier \"B\"\",5\r\n"},
        {"OK untouched, Rec No excluded", ExportDestination::Text, {QDialog::Accepted, -1, false},
         "Field('Number') = 12", false, "\"Lake A\"\t12\r\n"},
        {"clipboard, nothing selected", ExportDestination::Clipboard, {}, "Field('Number') = 99", true,
         "\"Rec No\"\t\"Station\"\t\"Number\"\r\n"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectFixture f;
        MxDBTable* table = StationsTable(f);
        MxValidationQuery* query = MakeTextQuery(f, table, c.query);
        // Entry 0 is the Rec No column; without it the row 1, "Lake A", 12 shrinks to "Lake A",
        // 12.
        query->GetWhereEntry(0)->SetIncl(c.recNoIncluded);
        const QString path = f.path("out.txt");
        // A text export has to replace this content, not add to it. A clipboard export has to
        // leave it as it is.
        WriteText(path, "old file");
        // What an export to the same file killed half-way left.
        const QByteArray killed(1 << 20, 'k');
        // The leftover is 1,048,576 bytes, far longer than any expected result, so a scratch file
        // that was reused without being emptied would show up in the compared bytes.
        WriteText(ScratchPath(path), killed);
        QGuiApplication::clipboard()->setText("old");
        BoxPeek peek(Messages(), [] { return QGuiApplication::clipboard()->text().toUtf8(); });
        Export(f, query, c.destination, path, c.page, &peek);
        if (c.destination == ExportDestination::Clipboard) {
            EXPECT_EQ(QGuiApplication::clipboard()->text().toUtf8(), c.bytes);
            // The clipboard still holds the old text while the report box is open; it is filled
            // only after the box is answered. File exports work the other way round, as the next
            // test shows.
            EXPECT_EQ(peek.seen, QList<QByteArray>({"old"}));
            EXPECT_EQ(ReadAll(path), "old file");
            EXPECT_EQ(ReadAll(ScratchPath(path)), killed);
        } else {
            EXPECT_EQ(ReadAll(path), c.bytes);
            EXPECT_EQ(QGuiApplication::clipboard()->text(), "old");
            // The killed export's leftover is gone as well, since it lay under the same scratch
            // name.
            EXPECT_FALSE(QFileInfo::exists(ScratchPath(path)));
        }
    }
}

// The report box comes with the file in place: over an old file, the
// user reading "... affected!" finds the new one.  A file that cannot take
// its name gives no report but the reason, and leaves no scratch file.
TEST(TableExport, TheReportComesOnlyWithTheFileInPlace)
{
    for (const ExportDestination destination : {ExportDestination::Text, ExportDestination::Morvex}) {
        SCOPED_TRACE(ExportDestinationName(destination).toStdString());
        ProjectFixture f;
        MxDBTable* table = StationsTable(f);
        // Numbers 12 and 7 pass and 5 does not, which gives the "2 records from rec. no. 1 to 2"
        // of the report.
        MxValidationQuery* query = MakeTextQuery(f, table, "Field('Number') > 6");
        const QString path = f.path(destination == ExportDestination::Text ? "out.txt" : "out.bds");
        const TextPage page{QDialog::Accepted, -1, false};
        // An existing table file is checked for its fields before it is appended to, so the old
        // file must be a real one. A first export makes it, and the second then changes its bytes
        // by appending.
        if (destination == ExportDestination::Text)
            WriteText(path, "old file");
        else
            Export(f, query, destination, path);
        const QByteArray old = ReadAll(path);
        BoxPeek peek(Messages(), [&] { return ReadAll(path); });
        Export(f, query, destination, path, page, &peek);
        EXPECT_NE(ReadAll(path), old);
        // One entry means one box, and its bytes equal the final file's, so nothing was written
        // after the box opened.
        EXPECT_EQ(peek.seen, QList<QByteArray>({ReadAll(path)}));
        EXPECT_EQ(Messages().askedTexts().last(), "2 records from rec. no. 1 to 2 affected!");

        const QString taken = f.path(destination == ExportDestination::Text ? "taken.txt" : "taken.bds");
        SetWalkUiFactory([&](IStatusDisplay*) { return std::make_unique<TargetTakenWalkUi>(taken); });
        // Drops the report texts of the exports above, so that the check for no boxes further down
        // covers this export alone.
        Messages().clearAsked();
        MxQueryManager& manager = QueryManagerOf(f);
        manager.ExportFormat().Destination = static_cast<int>(destination);
        // No answer is queued for a report box, because none may come.
        Messages().expectDialog(QDialog::Accepted);  // Choose Format
        Messages().expectSaveFile(taken);
        if (destination == ExportDestination::Text) {
            ExpectTextPage(page);
            Messages().expectDialog(QDialog::Accepted);  // the query page
        }
        try {
            manager.ExportRecords(query, true);
            ADD_FAILURE() << "the export reported a file that is not there";
        } catch (const MxException& e) {
            EXPECT_EQ(e.message(), taken + ": " + SystemErrorReason(EISDIR));
        }
        // The factory's lambda refers to `taken`, a local of this loop pass, so it has to be
        // removed before the pass ends.
        SetWalkUiFactory({});
        EXPECT_TRUE(Messages().askedTexts().isEmpty()) << Messages().askedTexts().join("\n").toStdString();
        EXPECT_TRUE(QFileInfo(taken).isDir());
        EXPECT_FALSE(QFileInfo::exists(ScratchPath(taken)));
    }
}

TEST(TableExport, TableFileIsCreatedThenAppendedTo)
{
    ProjectFixture f;
    MxDBTable* table = StationsTable(f);
    MxValidationQuery* query = MakeTextQuery(f, table, "Field('Number') > 6");
    const QString path = f.path("export.bds");
    Export(f, query, ExportDestination::Morvex, path);
    EXPECT_EQ(Messages().askedTexts().last(), "2 records from rec. no. 1 to 2 affected!");
    // Selects only record 3, which the first export left out. The rows read back must then be the
    // first export's two followed by this one.
    query->SetQueryText("Field('Number') = 5");
    Export(f, query, ExportDestination::Morvex, path);

    TBinaryDataSet exported(nullptr, false);
    exported.FileName = path;
    exported.Open();
    QStringList names;
    for (const TFieldDef& def : exported.FieldDefs())
        names << def.Name;
    EXPECT_EQ(names, QStringList({"Rec No", "Station", "Number"}));
    QStringList rows;
    for (exported.First(); !exported.Eof(); exported.Next())
        rows << exported.GetEditText(2) + "|" + exported.GetEditText(3);
    EXPECT_EQ(rows, QStringList({"Lake A|12", "Lake, north|7", "Pier \"B\"|5"}));
    EXPECT_FALSE(QFileInfo::exists(ScratchPath(path)));
}

TEST(TableExport, AnUnfitTargetIsRefusedAndKeptAsItWas)
{
    ProjectFixture f;
    MxDBTable* table = StationsTable(f);
    MxValidationQuery* query = MakeTextQuery(f, table, QString());
    MxQueryManager& manager = QueryManagerOf(f);
    InstallNodeWidgets();
    InstallRecordHandlerDialogs();
    InstallBlankQueryPage();

    // A table file with other fields.
    const QString other = f.path("species.bds");
    {
        // The first field has the same name as in Stations, so the refusal rests on the fields
        // after it. The set is closed before the export, so an open file cannot be the cause.
        TBinaryDataSet species(nullptr, false);
        species.FileName = other;
        species.AddFieldDef("Rec No", ftInteger, 0, 0, true);
        species.AddFieldDef("Code", ftInteger);
        species.AddFieldDef("Latin name", ftString, 30);
        species.CreateTable();
        species.Close();
    }
    const QString own = table->GetFileName();
    // A table file of the same fields that another program writes (a table
    // of its project), held as that program holds it.
    const QString held = f.path("held.bds");
    // A copy of the project's own file has fitting fields, which leaves the lock as the only
    // reason to refuse it. The lock object lives to the end of the test and so covers the loop.
    ASSERT_TRUE(QFile::copy(own, held));
    TFileLock otherProgram;
    ASSERT_TRUE(otherProgram.Acquire(held));
    // A second lock object has to fail to learn who holds the file. If it did get the lock, the
    // result would be empty and the assertion below would end the test.
    const QString holder = [&] {
        TFileLock probe;
        return probe.Acquire(held) ? QString() : probe.Holder();
    }();
    ASSERT_FALSE(holder.isEmpty());
    struct Refusal
    {
        QString path;
        QString text;
    };
    const Refusal refusals[] = {
        {other, "The table file " + other + " has other fields than table Stations. Nothing was exported."},
        {own, "The table file " + own + " belongs to table Stations of this project. Nothing was exported."},
        {held, "The table file " + held + " is open for writing by " + holder + ". Nothing was exported."},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.path.toStdString());
        const QByteArray before = ReadAll(r.path);
        manager.ExportFormat().Destination = static_cast<int>(ExportDestination::Morvex);
        // Only the format dialog and the file prompt are answered: the refusal comes right after
        // the path is chosen.
        Messages().expectDialog(QDialog::Accepted);
        Messages().expectSaveFile(r.path);
        try {
            manager.ExportRecords(query, true);
            ADD_FAILURE() << "no refusal";
        } catch (const MxException& e) {
            EXPECT_EQ(e.message(), r.text);
        }
        EXPECT_EQ(ReadAll(r.path), before);
    }

    // A folder where the text file should go: an error, the folder stays,
    // and MarkRedCode is as it was.
    AMxProjectProperties* properties = f.Project()->GetProperties();
    // Set to true up front so that the last check can tell whether the failed export put it back.
    properties->SetMarkRedCode(true);
    const QString folder = f.path("taken.txt");
    QDir().mkdir(folder);
    manager.ExportFormat().Destination = static_cast<int>(ExportDestination::Text);
    // Here all the dialogs are answered, in the order format, file, text page (cancelled) and
    // query page, and the export fails after that.
    Messages().expectDialog(QDialog::Accepted);
    Messages().expectSaveFile(folder);
    Messages().expectDialog(QDialog::Rejected);
    Messages().expectDialog(QDialog::Accepted);
    EXPECT_THROW(manager.ExportRecords(query, true), MxException);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(properties->GetMarkRedCode());
}

TEST(TableExport, CommaDecimalsAreWrittenAndReadBack)
{
    LocaleSettings comma;
    comma.decimalSeparator = QLatin1Char(',');
    comma.thousandSeparator = QLatin1Char('.');
    // Declared before the fixture, so these settings are in force until the project has been torn
    // down. They also apply when "25,3" is read into the table below.
    ScopedLocaleSettings pin{comma};
    ProjectFixture f;
    f.NewProject();
    auto* table = static_cast<MxDBTable*>(f.Db()->AddTable("Weights", false));
    AddStoredColumn(*table, "Weight", ftFloat);
    AppendRecords(*table, {"Weight"}, {{"25,3"}});
    MxValidationQuery* query = MakeTextQuery(f, table, QString());
    query->GetWhereEntry(0)->SetIncl(false);

    const QString text = f.path("w.txt");
    Export(f, query, ExportDestination::Text, text, {QDialog::Accepted, -1, false});
    EXPECT_EQ(ReadAll(text), "25,3\r\n");

    const QString bds = f.path("w.bds");
    Export(f, query, ExportDestination::Morvex, bds);
    TBinaryDataSet exported(nullptr, false);
    exported.FileName = bds;
    exported.Open();
    exported.First();
    // Weight is still field 2 although Rec No was excluded from the query: the exclusion shortens
    // the text row but not the table file's fields.
    EXPECT_DOUBLE_EQ(exported.GetAsFloat(2), 25.3);
}

// The same stored values exported under C (a fresh Debian root shell),
// en_US and de_DE: the table file's records are the same bytes, and the
// text reads back as the same date and number with the locale's formats.
TEST(TableExport, StoredValuesAreTheSameUnderEveryLocale)
{
    // Filled in the first pass, under "C"; the passes for en_US and de_DE are compared with it.
    QByteArray firstRecords;
    for (const char* locale : {"C", "en_US", "de_DE"}) {
        SCOPED_TRACE(locale);
        ScopedLocaleSettings pin{QString::fromLatin1(locale)};
        ProjectFixture f;
        f.NewProject();
        auto* table = static_cast<MxDBTable*>(f.Db()->AddTable("Catch", false));
        const int date = AddStoredColumn(*table, "Date", ftDate)->GetField();
        const int length = AddStoredColumn(*table, "Length", ftFloat)->GetField();
        KIVBinaryDataSet& ds = *table->GetDataset();
        ds.Append();
        // The values are set as a date and a number instead of as text, so no locale format plays
        // a part in storing them.
        ds.SetValue(date, QDate(2008, 6, 15));
        ds.SetAsFloat(length, 12.5);
        ds.Post();
        MxValidationQuery* query = MakeTextQuery(f, table, QString());
        query->GetWhereEntry(0)->SetIncl(false);  // no Rec No

        const QString text = f.path("catch.txt");
        Export(f, query, ExportDestination::Text, text, {QDialog::Accepted, 0, false});
        // Trimming takes off the closing \r\n, so the single row splits into just the date and the
        // length.
        const QStringList cells = QString::fromUtf8(ReadAll(text)).trimmed().split(QLatin1Char('\t'));
        ASSERT_EQ(cells.size(), 2) << ReadAll(text).toStdString();
        DateTimeValue value = 0;
        // The text itself may differ between locales, so it is parsed under the same settings that
        // wrote it and the values are compared.
        ASSERT_TRUE(TryStrToDate(cells.at(0), value)) << cells.at(0).toStdString();
        EXPECT_EQ(DateOfValue(value), QDate(2008, 6, 15));
        double number = 0;
        ASSERT_TRUE(TryStrToFloatSep(cells.at(1), number, LocaleSettings::current().decimalSeparator));
        EXPECT_DOUBLE_EQ(number, 12.5);

        const QString bds = f.path("catch.bds");
        Export(f, query, ExportDestination::Morvex, bds);
        const QByteArray file = ReadAll(bds);
        // The table has one record and records end the file, so the last recordSize bytes are that
        // record. What comes before it is not compared.
        const QByteArray records = file.right(ds.Layout().recordSize);
        if (firstRecords.isEmpty())
            firstRecords = records;
        EXPECT_EQ(records, firstRecords);
    }
}
