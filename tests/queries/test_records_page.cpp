#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <list>
#include <map>

#include "core/drawing/ExtentMapper.h"
#include "core/ui/AppPrinter.h"
#include "core/ui/PropertyDialog.h"
#include "queries/RecordsSpooler.h"
#include "queries/ui/RecordsFrame.h"
#include "tests/project/TableWindowSupport.h"
#include "tests/support/TestPictures.h"
#include "tests/support/TextRecordingDevice.h"

namespace {

// A user table "Notes" with an integer N (1..count) and a text S ("s1"...).
MxDBTable* NotesWithRecords(ProjectFixture& f, int count)
{
    return NotesTable(f, count, [](int i) { return QStringLiteral("s%1").arg(i); });
}

// The records (1-based) whose bytes differ between two versions of a table
// file of the same size.
QList<int> ChangedRecords(MxDBTable& table, const QByteArray& before, const QByteArray& after)
{
    const TableLayout& layout = table.GetDataset()->Layout();
    QList<int> changed;
    if (before.size() != after.size()) {
        ADD_FAILURE() << "the file changed its size";
        return changed;
    }
    EXPECT_EQ(before.left(layout.offset0), after.left(layout.offset0));
    for (qint64 at = layout.offset0; at < before.size(); at += layout.recordSize) {
        if (before.mid(at, layout.recordSize) != after.mid(at, layout.recordSize))
            changed.append(static_cast<int>((at - layout.offset0) / layout.recordSize) + 1);
    }
    return changed;
}

}  // namespace

TEST(FindOperations, FindAndDeleteRemovesOnlyTheSelectedRecords)
{
    ProjectFixture f;
    MxDBTable* notes = NotesWithRecords(f, 6);
    KIVBinaryDataSet& ds = *notes->GetDataset();
    notes->SetQuery(MakeTextQuery(f, notes, "(Field('N') = 2) or (Field('N') = 5)"));
    FindAndDeleteSpooler spooler(nullptr, notes);

    // The find modes only move.
    ds.SetRecNo(1);
    EXPECT_TRUE(spooler.FindNext());
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(ds.RecordCount(), 6);

    spooler.SpoolInMode(MxTableWithQuerySpooler::AllMode);
    EXPECT_EQ(ColumnTexts(*notes, "N"), QStringList({"1", "3", "4", "6"}));
    EXPECT_FALSE(ds.DirectMode());
}

TEST(FindOperations, AMarkRangeOutsideTheQueryRangeTouchesNothing)
{
    ProjectFixture f;
    MxDBTable* notes = NotesWithRecords(f, 30);
    MxValidationQuery* query = MakeTextQuery(f, notes, "Field('N') = 20");
    query->SetRecordFrom(20);
    notes->SetQuery(query);
    notes->SetMarkMode(2);
    notes->SetMarkFirst(5);
    notes->SetMarkLast(10);
    const QByteArray before = ReadAll(notes->GetFileName());

    FindAndDeleteSpooler remover(nullptr, notes);
    remover.SpoolInMode(MxTableWithQuerySpooler::AllMode);
    query->GetWhereEntry(notes->FindColumnByCaption("S")->GetField() - 1)->SetExpr("'gone'");
    FindAndReplaceSpooler replacer(nullptr, notes);
    replacer.SpoolInMode(MxTableWithQuerySpooler::AllMode);

    EXPECT_EQ(notes->GetDataset()->RecordCount(), 30);
    EXPECT_EQ(ReadAll(notes->GetFileName()), before);
}

TEST(FindOperations, AQueryErrorHalfWayDeletesNothing)
{
    ProjectFixture f;
    MxDBTable* notes = NotesWithRecords(f, 6);
    AddStoredColumn(*notes, "Z", ftInteger);
    KIVBinaryDataSet& ds = *notes->GetDataset();
    // Z is 1 in the first three records and 0 from record 4 on: the
    // division fails at record 4, after records 1-3 were selected.
    for (int recNo = 1; recNo <= 3; ++recNo) {
        ds.SetRecNo(recNo);
        ds.Edit();
        ds.SetFieldText(notes->FindColumnByCaption("Z")->GetField(), "1");
        ds.Post();
    }
    notes->SetQuery(MakeTextQuery(f, notes, "(Field('N') div Field('Z')) > 0"));
    const QByteArray before = ReadAll(notes->GetFileName());
    Messages().expect(MsgAnswer::Ok);  // the query's own error box

    FindAndDeleteSpooler spooler(nullptr, notes);
    EXPECT_ANY_THROW(spooler.SpoolInMode(MxTableWithQuerySpooler::AllMode));
    EXPECT_EQ(Messages().askedTexts(), QStringList({"There are errors in the query, please correct!"}));
    EXPECT_EQ(ds.RecordCount(), 6);
    EXPECT_EQ(ReadAll(notes->GetFileName()), before);
    EXPECT_FALSE(ds.DirectMode());
}

TEST(FindOperations, FindAndReplaceWritesOnlyIntoSelectedRecords)
{
    ProjectFixture f;
    MxDBTable* notes = NotesWithRecords(f, 6);
    MxValidationQuery* query = MakeQuery(f, notes);
    AMxWhereEntry* n = query->GetWhereEntry(notes->FindColumnByCaption("N")->GetField() - 1);
    n->SetMin("2");
    n->SetMax("4");
    n->SetEq(true);
    query->GetWhereEntry(notes->FindColumnByCaption("S")->GetField() - 1)->SetExpr("'new'");
    query->SetQueryText(QString());
    notes->SetQuery(query);
    KIVBinaryDataSet& ds = *notes->GetDataset();
    const QByteArray before = ReadAll(notes->GetFileName());
    FindAndReplaceSpooler spooler(nullptr, notes);

    // A find writes the found record back unchanged.
    ds.SetRecNo(1);
    EXPECT_TRUE(spooler.FindNext());
    EXPECT_EQ(ReadAll(notes->GetFileName()), before);

    spooler.SpoolInMode(MxTableWithQuerySpooler::AllMode);
    EXPECT_EQ(ColumnTexts(*notes, "S"), QStringList({"s1", "new", "new", "new", "s5", "s6"}));
    EXPECT_EQ(ChangedRecords(*notes, before, ReadAll(notes->GetFileName())), QList<int>({2, 3, 4}));
}

// --- the records page ------------------------------------------------------------------

namespace {

// A user table "Notes" of Count records with N = 1..Count, in its window.
MxDBTable* NotesInWindow(TableWindowTest& test, MxProject* project, int count)
{
    auto* notes = static_cast<MxDBTable*>(project->Database()->AddTable("Notes", false));
    AddStoredColumn(*notes, "N", ftInteger);
    QList<QStringList> rows;
    for (int i = 1; i <= count; ++i)
        rows.append({QString::number(i)});
    AppendRecords(*notes, {"N"}, rows);
    Q_UNUSED(test);
    return notes;
}

void PressKey(QWidget* edit, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(edit, &event);
}

// Sets the range in the records dialog and presses OK.
void ScriptRange(const QString& from, const QString& to)
{
    Messages().expectDialog([from, to](QDialog& d) {
        auto& dialog = static_cast<TKIVPropFrame&>(d);
        auto* page = static_cast<TfrmRecords*>(dialog.SingleFrame());
        page->FromEdit()->setText(from);
        page->ToEdit()->setText(to);
        dialog.ApplyAndClose();
        return dialog.result();
    });
}

}  // namespace

class RecordsPageTest : public TableWindowTest
{
};

TEST_F(RecordsPageTest, RangeEditsKeysAndRefusals)
{
    MxDBTable* notes = NotesInWindow(*this, Project(), 250);
    OpenWindow(notes);
    KIVBinaryDataSet& ds = *notes->GetDataset();
    ds.SetRecNo(1);
    MxRecordsSpooler spooler(nullptr, notes, 1);
    TfrmRecords page(nullptr, spooler, *notes, false, false);
    page.resize(260, 120);
    KeepPicture(page.grab(), QStringLiteral("records_page.png"));

    page.FromEdit()->setText("10");
    page.ToEdit()->setText("5");
    EXPECT_EQ(page.CountLabel()->text(), "error");
    try {
        page.Apply();
        ADD_FAILURE() << "an inverted range was applied";
    } catch (const EControlError& e) {
        EXPECT_EQ(e.message(), "'To' must be larger than or equal to 'from'!");
    }
    page.FromEdit()->setText("5");
    page.ToEdit()->setText("10");
    EXPECT_EQ(page.CountLabel()->text(), "6");
    EXPECT_EQ(notes->GetMarkFirst(), 5);
    EXPECT_EQ(notes->GetMarkLast(), 10);
    EXPECT_EQ(ds.RecNo(), 10);

    // Keys: Ctrl+End drags To along; Up stops at 1; Page Down adds the rows.
    PressKey(page.FromEdit(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(page.FromEdit()->text(), "250");
    EXPECT_EQ(page.ToEdit()->text(), "250");
    PressKey(page.FromEdit(), Qt::Key_Home, Qt::ControlModifier);
    PressKey(page.FromEdit(), Qt::Key_Up);
    EXPECT_EQ(page.FromEdit()->text(), "1");
    PressKey(page.FromEdit(), Qt::Key_PageDown);
    EXPECT_EQ(page.FromEdit()->text(), QString::number(1 + ds.GetBufferCount()));
    EXPECT_GT(ds.GetBufferCount(), 1);

    // Typed numbers outside the table are refused, nothing applied.
    struct Typed
    {
        QString from, to;
    };
    for (const Typed& t : {Typed{"0", "5"}, Typed{"3", "99999"}}) {
        page.FromEdit()->setText(t.from);
        page.ToEdit()->setText(t.to);
        EXPECT_THROW(page.Apply(), EControlError);
    }
    EXPECT_EQ(spooler.From(), 1);
    EXPECT_EQ(spooler.To(), 1);

    page.AllInTable()->setChecked(true);
    EXPECT_TRUE(page.FromEdit()->isReadOnly());
    EXPECT_EQ(page.FromEdit()->text() + "-" + page.ToEdit()->text(), "1-250");
}

TEST_F(RecordsPageTest, DeleteARangeAsksOnlyBeyondTheVisibleRows)
{
    MxDBTable* notes = NotesInWindow(*this, Project(), 500);
    OpenWindow(notes);
    KIVBinaryDataSet& ds = *notes->GetDataset();
    ds.SetRecNo(7);
    const int rows = ds.GetBufferCount();
    ASSERT_GT(rows, 2);
    ASSERT_LT(rows, 500);

    // A range larger than the rows shown asks; Cancel deletes nothing.
    const QByteArray before = ReadAll(notes->GetFileName());
    ScriptRange("1", "500");
    Messages().expect(MsgAnswer::Cancel);
    DeleteTableRecords(*notes);
    EXPECT_EQ(Messages().askedTexts(), QStringList({"500 records will be permanently deleted. Continue?"}));
    EXPECT_EQ(Messages().asked().last().buttons, MsgButtons::YesCancel);
    EXPECT_EQ(ReadAll(notes->GetFileName()), before);
    EXPECT_EQ(notes->GetMarkMode(), 0);

    // Two records go at once, without a question.
    Messages().clearAsked();
    ds.SetRecNo(7);
    ScriptRange("3", "4");
    DeleteTableRecords(*notes);
    EXPECT_TRUE(Messages().askedTexts().isEmpty());
    EXPECT_EQ(ds.RecordCount(), 498);
    QStringList first;
    for (qint64 i = 0; i < 4; ++i)
        first << ds.RecordEditText(i, notes->FindColumnByCaption("N")->GetField());
    EXPECT_EQ(first, QStringList({"1", "2", "5", "6"}));
    EXPECT_LE(std::abs(ds.RecNo() - 5), 2);  // near where it was, not at the range
}

TEST(RecordPrint, CellLayout)
{
    // Widths 50 and 80 mapped twice as large; font height 20, rows 24.
    TExtentMapper mapper(nullptr, 96, 96, 192, 192);
    const QList<TPrintCell> header = PrintRowCells({50, 80}, mapper, 200, 20, true);
    ASSERT_EQ(header.size(), 2);
    EXPECT_EQ(header[0].Rect, QRect(QPoint(200, 200), QSize(100, 24)));
    EXPECT_EQ(header[0].Sides, 15);
    EXPECT_EQ(header[1].Rect, QRect(QPoint(300, 200), QSize(160, 24)));
    EXPECT_EQ(header[1].Sides, 14);
    const QList<TPrintCell> row = PrintRowCells({50, 80}, mapper, 224, 20, false);
    EXPECT_EQ(row[0].Rect, QRect(QPoint(200, 224), QSize(100, 24)));
    EXPECT_EQ(row[0].Sides, 13);
    EXPECT_EQ(row[1].Sides, 12);
}

namespace {

// Pages of a printout as images; each page notes the texts drawn in its
// first row.
class ImagePrintJob : public IRecordPrintJob
{
public:
    ImagePrintJob() : m_mapper(nullptr, 96, 96, 96, 96) {}
    QPainter& BeginJob() override
    {
        m_pages.emplace_back(600, 1200, QImage::Format_RGB32);
        m_pages.back().fill(Qt::white);
        m_painter.begin(&m_pages.back());
        return m_painter;
    }
    void NewPage() override
    {
        m_painter.end();
        m_pages.emplace_back(600, 1200, QImage::Format_RGB32);
        m_pages.back().fill(Qt::white);
        m_painter.begin(&m_pages.back());
    }
    void EndJob() override { m_painter.end(); }
    int PageBottom() const override { return 1200; }
    int PageRight() const override { return 600; }
    const TExtentMapper& Mapper() const override { return m_mapper; }
    std::list<QImage> m_pages;

private:
    TExtentMapper m_mapper;
    QPainter m_painter;
};

// Prints the records of a Notes table of Count records, its columns N and
// S as wide as given on the screen; answers the spooler's page count.
int PrintNotes(ImagePrintJob& job, int count, int nWidth, int sWidth)
{
    ProjectFixture f;
    MxDBTable* notes = NotesWithRecords(f, count);
    const int nField = notes->FindColumnByCaption("N")->GetField();
    MxPrintSpooler spooler(nullptr, notes, job, {{nField, nWidth, 1, "N"}, {nField + 1, sWidth, 0, "S"}});
    spooler.SetFrom(1);
    spooler.SetTo(count);
    spooler.Spool(true);
    return spooler.PageCount();
}

}  // namespace

TEST(RecordPrint, RowsBreakIntoPagesThatRepeatTheHeader)
{
    ImagePrintJob job;
    const int pages = PrintNotes(job, 200, 80, 120);
    EXPECT_GE(pages, 2);
    EXPECT_EQ(static_cast<int>(job.m_pages.size()), pages);
    // Every page starts with the framed header at the origin.
    for (const QImage& page : job.m_pages)
        EXPECT_NE(page.pixelColor(kPrintOrigin, kPrintOrigin + 5), QColor(Qt::white));
    KeepPicture(job.m_pages.front(), QStringLiteral("records_print_page1.png"));
}

// Columns wider together than the page go on further pages with the same
// records, so every column reaches the paper; every column is at least as
// wide as its title in its frame, so no title overflows its cell.
TEST(RecordPrint, ColumnsBeyondThePageWidthGoOnFurtherPagesWithWholeTitles)
{
    TExtentMapper mapper(nullptr, 96, 96, 96, 96);
    const auto tenPerCharacter = [](const QString& title) { return 10 * static_cast<int>(title.size()); };
    const QList<TPrintColumn> columns{{1, 150, 0, "A"},
                                      {2, 20, 0, "Relative effort"},
                                      {3, 150, 0, "C"},
                                      {4, 300, 0, "D"},
                                      {5, 500, 0, "E"}};
    // 15 characters: 150 + 2 x 2 of margins + 2 of frame = 156; 500 is cut
    // at the page's 400.
    const QList<int> widths = PrintColumnWidths(columns, mapper, tenPerCharacter, 400);
    EXPECT_EQ(widths, (QList<int>{150, 156, 150, 300, 400}));
    // A further band repeats the first (key) column where it leaves room.
    EXPECT_EQ(PrintColumnBands(widths, 400),
              (QList<TPrintBand>{{0, 2, false}, {2, 1, true}, {3, 1, false}, {4, 1, false}}));
    EXPECT_EQ(PrintColumnBands({}, 400), QList<TPrintBand>());

    // The printout of 60 records in two bands: each page of records twice.
    ImagePrintJob job;
    const int pages = PrintNotes(job, 60, 150, 300);
    QImage probe(1, 1, QImage::Format_RGB32);
    QPainter painter(&probe);
    const int rowHeight = painter.fontMetrics().height() + 4;
    painter.end();
    const int rowsPerPage = (1200 - kPrintOrigin) / rowHeight - 1;
    const int pagesOfRecords = (60 + rowsPerPage - 1) / rowsPerPage;
    EXPECT_EQ(pages, 2 * pagesOfRecords);
    ASSERT_EQ(static_cast<int>(job.m_pages.size()), pages);
    // Every page has its header and its first record framed at the origin.
    for (const QImage& page : job.m_pages) {
        EXPECT_NE(page.pixelColor(kPrintOrigin, kPrintOrigin + 5), QColor(Qt::white));
        EXPECT_NE(page.pixelColor(kPrintOrigin + 5, kPrintOrigin + 2 * rowHeight), QColor(Qt::white));
    }
    KeepPicture(*std::next(job.m_pages.begin()), QStringLiteral("records_print_second_band.png"));
}

TEST_F(RecordsPageTest, PrintsARangeToAPdf)
{
    MxDBTable* notes = NotesInWindow(*this, Project(), 40);
    MxTableView* view = OpenWindow(notes);
    QPrinter& printer = ApplicationPrinter();
    const QString pdf = path("records.pdf");
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    Messages().expectDialog(QDialog::Accepted);  // the print dialog
    ScriptRange("1", "40");
    EXPECT_TRUE(PrintTableRecords(view, *notes, view->Grid()));
    printer.setOutputFileName(QString());
    EXPECT_TRUE(ReadAll(pdf).startsWith("%PDF"));
    EXPECT_EQ(notes->GetMarkMode(), 0);
}

namespace {

// Pages of a printout at 600 dpi kept as drawn texts and rules.
class RecordingPrintJob : public IRecordPrintJob
{
public:
    RecordingPrintJob() : m_mapper(nullptr, 96, 96, 600, 600) {}
    QPainter& BeginJob() override
    {
        m_pages.emplace_back(kWidth, kHeight, 600);
        m_painter.begin(&m_pages.back());
        m_painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 9, QFont::Bold));
        return m_painter;
    }
    void NewPage() override
    {
        const QFont font = m_painter.font();
        const QPen pen = m_painter.pen();
        m_painter.end();
        m_pages.emplace_back(kWidth, kHeight, 600);
        m_painter.begin(&m_pages.back());
        m_painter.setFont(font);
        m_painter.setPen(pen);
    }
    void EndJob() override { m_painter.end(); }
    int PageBottom() const override { return kHeight; }
    int PageRight() const override { return kWidth; }
    const TExtentMapper& Mapper() const override { return m_mapper; }

    static constexpr int kWidth = 1500;
    static constexpr int kHeight = 2000;
    std::list<TextRecordingDevice> m_pages;

private:
    TExtentMapper m_mapper;
    QPainter m_painter;
};

}  // namespace

// What a printed table shows: titles alone in bold, every value whole and
// padded from its neighbours, rules of a visible width, and the key column
// in front of the columns continued on a further page.
TEST(RecordPrint, CellsArePaddedRuledWholeAndContinuedPagesKeepTheKey)
{
    ScopedLocaleSettings pin{QStringLiteral("C")};
    ProjectFixture f;
    f.NewProject();
    MxDBTable* data = f.Table("Data");
    AppendRecords(*data, {"Date", "Station", "Mesh", "Relative effort", "Species"},
                  {{"14/10/1992", "1", "15", "1", "BLG"}, {"15/7/2008", "15", "1", "0.5", "OREO"}});
    const auto field = [&](const char* caption) { return data->FindColumnByCaption(caption)->GetField(); };
    // Screen widths far too small for the values: the values widen them.
    const QList<TPrintColumn> columns = {{1, 5, 1, "Rec No"},
                                         {field("Date"), 5, 0, "Date"},
                                         {field("Station"), 5, 1, "Station"},
                                         {field("Mesh"), 5, 1, "Mesh"},
                                         {field("Relative effort"), 5, 1, "Relative effort"},
                                         {field("Species"), 5, 0, "Species"}};
    RecordingPrintJob job;
    MxPrintSpooler spooler(nullptr, data, job, columns);
    spooler.SetFrom(1);
    spooler.SetTo(2);
    spooler.Spool(true);
    ASSERT_GE(spooler.PageCount(), 2);
    ASSERT_EQ(static_cast<int>(job.m_pages.size()), spooler.PageCount());

    const int padding = PrintCellPadding(QFontMetrics(QFont("DejaVu Sans", 9, QFont::Bold), &job.m_pages.front()).height());
    EXPECT_GE(padding, 10);  // a quarter of a 9 pt line at 600 dpi
    QStringList allTexts;
    int page = 0;
    for (const TextRecordingDevice& device : job.m_pages) {
        SCOPED_TRACE(page++);
        // Rows by their top; in each, texts left to right.
        std::map<int, std::vector<TDrawnText>> rows;
        for (const TDrawnText& t : device.Texts()) {
            allTexts << t.Text;
            EXPECT_FALSE(t.Text.contains(QChar(0x2026))) << t.Text.toStdString();
            // Whole: inside the clip of its cell.
            EXPECT_GE(t.Box.left(), t.Clip.left() - 0.5) << t.Text.toStdString();
            EXPECT_LE(t.Box.right(), t.Clip.right() + 0.5) << t.Text.toStdString();
            rows[qRound(t.Clip.top())].push_back(t);
        }
        ASSERT_EQ(rows.size(), 3u);  // the titles and two records
        bool titleRow = true;
        for (auto& [top, texts] : rows) {
            std::sort(texts.begin(), texts.end(),
                      [](const TDrawnText& a, const TDrawnText& b) { return a.Box.left() < b.Box.left(); });
            for (size_t i = 0; i < texts.size(); ++i) {
                EXPECT_EQ(texts[i].Font.bold(), titleRow) << texts[i].Text.toStdString();
                if (i > 0) {
                    EXPECT_GE(texts[i].Box.left() - texts[i - 1].Box.right(), 2 * padding)
                        << texts[i - 1].Text.toStdString() << " | " << texts[i].Text.toStdString();
                }
            }
            // Every page, the continued ones too, starts with the key.
            if (titleRow) {
                EXPECT_EQ(texts.front().Text, "Rec No");
            }
            titleRow = false;
        }
        ASSERT_FALSE(device.Lines().empty());
        for (const auto& line : device.Lines()) {
            EXPECT_GE(line.Pen.width(), 4);
            EXPECT_EQ(line.Pen.color(), QColor(Qt::black));
        }
    }
    for (const char* text : {"Relative effort", "Station", "15", "BLG", "OREO", "0.5"})
        EXPECT_TRUE(allTexts.contains(text)) << text;
}
