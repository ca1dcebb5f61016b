#pragma once

#include <functional>

#include <QFont>
#include <QList>
#include <QRect>
#include <QString>

#include "queries/DataSpooler.h"

class QPainter;
class TExtentMapper;

// The keys that scroll a record-number edit: Up and Down by one, Page Up
// and Page Down by the grid's rows, Ctrl+Home to the first, Ctrl+End to
// the last record.
enum class TRecordKey { Up, Down, PageUp, PageDown, First, Last };

// The record number a key leads to from Current, kept within 1..Count.
int RecordAfterKey(int current, TRecordKey key, int count, int rows);

// The text of a range's record count: To - From + 1, or "error" when To
// lies before From.
QString RecordRangeCountText(int from, int to);

// Refuses a range that cannot be run: an inverted one ("'To' must be larger
// than or equal to 'from'!") or one outside the table ("'From' and 'To'
// must lie between 1 and n!").  Answers the edit to focus then: 0 none,
// 1 From, 2 To, with the message.
struct TRangeCheck
{
    int Edit = 0;
    QString Message;
};
TRangeCheck CheckRecordRange(int from, int to, int count);

// A silent walk over a range of records of a table, From..To (record
// numbers), that the table's view shows as marked while the spooler lives:
// the range operations of a table (sort, delete, print) hold one.  Both
// ends start at the data set's current record.
class MxRecordsSpooler : public MxTableSpooler
{
    Q_OBJECT
public:
    // Sets the table's mark mode to MarkMode (1: the view marks the rows
    // from the mark start to the mark end).
    MxRecordsSpooler(QObject* owner, IMxDBTable* table, int markMode);
    // The table's mark mode goes back to 0.
    ~MxRecordsSpooler() override;

    int From() const { return m_from; }
    int To() const { return m_to; }
    void SetFrom(int recNo) { m_from = recNo; }
    void SetTo(int recNo) { m_to = recNo; }

protected:
    int GetFirstRecord() override { return m_from; }
    int GetLastRecord() override { return m_to; }

private:
    int m_from = 1;
    int m_to = 1;
};

// Removes the records From..To in one step.  A range of more records than
// the grid shows is asked for first ("n records will be permanently
// deleted. Continue?", Yes/Cancel); without a view showing the table every
// range is asked for.
class MxDeleteSpooler : public MxRecordsSpooler
{
    Q_OBJECT
public:
    MxDeleteSpooler(QObject* owner, IMxDBTable* table);

    // Asks when needed; false when the user cancelled (nothing deleted).
    bool Confirm();
    // Confirm, then the walk.
    void Spool(bool keepPosition) override;

protected:
    // The walk visits From only and removes the whole range there.
    int GetLastRecord() override { return GetFirstRecord(); }
    bool SpoolRecord() override;
};

// One column of a printout: the field, its width on the screen, the
// alignment of its texts (0 left, 1 right, 2 centred) and its title.
struct TPrintColumn
{
    int FieldNo = 0;
    int Width = 0;
    int Alignment = 0;
    QString Title;
};

// A framed cell of the printout; Sides as DrawFramedText takes them
// (1 left, 2 top, 4 right, 8 bottom).
struct TPrintCell
{
    QRect Rect;
    int Sides = 0;
};

// Where the printout starts on the page, in printer units.
constexpr int kPrintOrigin = 200;

// The cells of one row of the printout at Top: side by side from the
// origin, each as wide as its column (screen widths mapped to the printer),
// as high as the font height + 4.  The header row is framed on every side,
// a record row right and bottom; only the first column draws its left side
// (the others share their neighbour's right side).
QList<TPrintCell> PrintRowCells(const QList<int>& screenWidths, const TExtentMapper& mapper, int top,
                                int fontHeight, bool header);
// The same for widths already in printer units.
QList<TPrintCell> PrintRowCellsOfWidths(const QList<int>& printerWidths, int top, int fontHeight, bool header);

// The least margin between a printed cell's frame and its text.
constexpr int kPrintCellMargin = 2;

// The space between a printed cell's rule and its text: a quarter of the
// font's height, so that neighbouring values never run together on paper
// of any resolution.
int PrintCellPadding(int fontHeight);

// The printed width of each column: its screen width mapped to the
// printer, widened to its title (TitleWidth, in printer units, plus the
// cell's padding on both sides and its frame), and at most the page width.
QList<int> PrintColumnWidths(const QList<TPrintColumn>& columns, const TExtentMapper& mapper,
                             const std::function<int(const QString&)>& titleWidth, int pageWidth,
                             int padding = kPrintCellMargin);

// The columns First .. First + Count - 1 that share a page; WithKey: the
// first column (the key, "Rec No") is printed again in front of them.
struct TPrintBand
{
    int First = 0;
    int Count = 0;
    bool WithKey = false;
    bool operator==(const TPrintBand&) const = default;
};
// The columns in bands, left to right, each as many as fit the page width
// (at least one): the first band prints on the first page of a page's
// records, the others on the pages after it.  A further band repeats the
// first column in front when that leaves room for its own first column, so
// that every row of a continued page can be told by its key.
QList<TPrintBand> PrintColumnBands(const QList<int>& widths, int pageWidth);

// The printer a print spooler draws on: the ui starts the job on the
// application's printer and hands the painter over.
class IRecordPrintJob
{
public:
    virtual ~IRecordPrintJob() = default;
    // Starts the job (raises when it cannot start); the painter draws on
    // the first page, with the font of the grid.
    virtual QPainter& BeginJob() = 0;
    virtual void NewPage() = 0;
    virtual void EndJob() = 0;
    // The lowest y a row may reach on a page, and the rightmost x a cell
    // may reach.
    virtual int PageBottom() const = 0;
    virtual int PageRight() const = 0;
    virtual const TExtentMapper& Mapper() const = 0;
};

// Prints the records From..To as a table of the grid's columns with
// visible rules: a header row with the column titles in bold, then one row
// per record with the fields' edit texts in the plain font, each padded
// from its rules.  A row that would pass the page's bottom starts a new
// page, which repeats the header.  Each column is as wide as on the screen,
// and at least as wide as its title and every value it prints; the columns
// that do not fit beside the first ones on the page go on further pages,
// with the same records (the records of a page are printed for each band
// of columns in turn, left to right) and the key column in front, so every
// column reaches the paper.  A text wider than the whole page ends in "…".
class MxPrintSpooler : public MxRecordsSpooler
{
    Q_OBJECT
public:
    MxPrintSpooler(QObject* owner, IMxDBTable* table, IRecordPrintJob& job,
                   QList<TPrintColumn> columns);

    int PageCount() const { return m_pages; }

protected:
    void BeginSpool(bool keepPosition) override;
    void EndSpool(bool keepPosition) override;
    bool SpoolRecord() override;

private:
    // The column widths in printer units and the bands of the page width.
    void LayOutColumns();
    // Prints the records kept for the page, one page per band.
    void PrintPage();
    void DrawRow(const TPrintBand& band, int top, const QStringList& texts, bool header);
    // Widens the columns to the values of the page's records.
    void FitPageValues();

    IRecordPrintJob& m_job;
    QList<TPrintColumn> m_columns;
    QPainter* m_painter = nullptr;
    QFont m_titleFont;
    QFont m_valueFont;
    int m_padding = kPrintCellMargin;
    int m_rowHeight = 0;
    int m_pages = 0;
    QList<int> m_widths;
    QList<TPrintBand> m_bands;
    int m_rowsPerPage = 1;
    // The texts of the records of the page being filled.
    QList<QStringList> m_rows;
    bool m_printedAny = false;
};

// The find page's delete: in mode 0 the selected records of the walk go.
// They are noted during the walk and marked only after a walk that ended
// without error, so a query error half way deletes nothing.  The find modes
// delete nothing.
class FindAndDeleteSpooler : public MxTableWithQuerySpooler
{
    Q_OBJECT
public:
    FindAndDeleteSpooler(QObject* owner, IMxDBTable* table);

protected:
    void BeginSpool(bool keepPosition) override;
    void EndSpool(bool keepPosition) override;
    bool SpoolRecord() override;

private:
    QList<qint64> m_hits;
    bool m_failed = false;
};

// The find page's replace: in mode 0 the query writes its where-entry
// values into each selected record; every visited record is written back
// (an unselected one unchanged).
class FindAndReplaceSpooler : public MxTableWithQuerySpooler
{
    Q_OBJECT
public:
    FindAndReplaceSpooler(QObject* owner, IMxDBTable* table);

    bool GetFillRecord() override { return Mode() == AllMode; }

protected:
    bool SpoolRecord() override;
};
