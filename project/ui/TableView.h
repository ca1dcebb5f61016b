#pragma once

#include <QList>
#include <QPointer>
#include <QSet>

#include "core/files/Xml.h"
#include "core/nodes/View.h"
#include "core/ui/KIVDBGrid.h"
#include "core/ui/KeyClaimant.h"
#include "project/TableViewRules.h"

class MxDBTable;
class MxTableView;
class TableGridPainter;

// The grid of a table window: Enter walks the record like a form, Del
// clears the cell (the grid keeps Del from the window-wide Delete, and its
// cell editor keeps it to delete a character), Ctrl+wheel zooms the column
// fonts, the wheel moves records, and the mouse picks the cell the title
// commands act on.
class TTableGrid : public KIVDBGrid, public IKeyClaimant
{
    Q_OBJECT
public:
    TTableGrid(MxTableView& view, QWidget* parent);

    bool ClaimsKey(const QKeyEvent& key) const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QPointer<MxTableView> m_view;
    int m_wheelDelta = 0;  // high-resolution wheels give parts of a notch
};

// The view of a table in its window: the grid over the table's data set,
// drawn by a TableGridPainter, and the layout of its columns (one width and
// position per table column, in the project file as "GEN" while the window
// is open).  The layout outlives the window while the program runs.  The
// title row offers the column list, Optimize columns and the properties of
// the column clicked; other commands go to the table.
class MxTableView : public TView, public IDataExchange, public ITableView
{
    Q_OBJECT
public:
    // One entry per table column: the grid column's width in pixels and
    // its position among the grid's columns.  Entries this program saves
    // remember their field, so that a layout still fits after a column
    // went; entries read from a file go by position.
    struct TColumnLayout
    {
        int Width = 0;
        int Index = 0;
        QString FieldName;
    };

    explicit MxTableView(MxDBTable& table);
    ~MxTableView() override;

    MxDBTable* Table() const;
    // The grid while the window is open; nullptr otherwise.
    TTableGrid* Grid() const { return m_grid.data(); }
    TableGridPainter& Painter() const { return *m_painter; }
    const QList<TColumnLayout>& Layout() const { return m_layout; }

    // --- TView ----------------------------------------------------------
    void SetWindow(QWidget* window) override;
    // Visibility of the fields, title alignment, positions from the layout,
    // the column fonts; the grid is repainted.
    void Refresh() override;
    void Invalidate() override;
    // The record-range print over the grid, when it is installed.
    bool CanPrint() override;
    void Print() override;
    // The main window, then the grid, get the focus.
    void SetFocus() override;

    // --- commands -------------------------------------------------------
    // On the title row (also before any click) only the column list,
    // Optimize columns and Properties; otherwise the table's.
    void GetActionIds(QList<int>& ids) override;
    void Update(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    // Properties after a click on a column title: the column's pages;
    // otherwise the table's.  The column list shows or hides a field.
    void Execute(MxDataAction& action, bool& Handled, bool& ToChildren) override;

    // --- IDataExchange: "GEN" with "GCSE" of "GCE" (GCW, GCI) ---------------
    void Open(const XmlElement& node) override;
    void Save(XmlElement& node) override;

    // --- ITableView -------------------------------------------------------
    void SaveColumnLayout() override;
    void RestoreColumnLayout() override;
    // Fits the width to what DrawnWidth measures, and at least to the
    // title.
    void OptimizeColumnWidth(IMxDBColumn* column) override;
    // The width the column's values need as the grid draws them: the rows
    // it shows (the last one too, also when only part of it is in view),
    // each value in the font its row is drawn in and, with SelectedRowsToo
    // while the table has a query, in the bold of the rows it selects; the
    // record numbers to the last record's; a date column the widest date of
    // the years shown.
    int DrawnWidth(IMxDBColumn* column, bool selectedRowsToo);
    // Widths follow what is drawn: when the look of the drawn values changed
    // since the columns were last fitted or laid out (a query connected or
    // disconnected, the red code marked or changed, a column's font or
    // number format, widths read from the file), each shown column
    // narrower than its values or its title grows to them.  Wider columns keep their width, and so does a column
    // the user narrowed below its values (here, or in the widths read:
    // narrower than its title), until Optimize columns.
    void FitColumnsToDrawn();
    // The grid column and its title take the column's font; the grid takes
    // the largest of them (the first among equals), so rows grow with it.
    void ApplyColumnFonts() override;

    void OptimizeAllColumns();
    void SetColumnWidth(IMxDBColumn* column, int width);

    // --- grid events --------------------------------------------------------
    // Enter: the next column to the right, after the last the next record
    // (a new one after the last).
    void EnterKey();
    // Del in browse state: the current cell gets "0" (numbers) or "" (its
    // column's default) and the record is written.
    void DeleteKey();
    // One notch of the wheel: with Ctrl the column fonts one point larger
    // (up) or smaller (down); without, max(1, shown rows div 12) records
    // back (up) or on (down).
    void WheelNotch(bool up, bool control);
    // The cell of the last mouse release: column 0 and row 0 are the grid's
    // indicator and title; columns count the shown columns from 1, rows the
    // shown rows from 1.
    void SetMouseCell(int column, int row) { m_mouseColumn = column; m_mouseRow = row; }
    int MouseColumn() const { return m_mouseColumn; }
    int MouseRow() const { return m_mouseRow; }
    // The code and label of a related field of record index Row ("7 = Perca
    // fluviatilis"); empty without a label.
    QString CodeHintText(int row, int fieldNo);
    // The hint over a viewport point: only for the Data table, with
    // ShowCodeTips on, the grid focused and the data set active.  Errors
    // give no hint.
    QString HintAt(const QPoint& viewportPoint);

    // The fields the grid shows, in their order (the grid's columns).
    QList<int> ShownFields() const;

private:
    // The table's data set while the grid shows it (window open, data set
    // active); nullptr otherwise.
    KIVBinaryDataSet* GridDataset() const;
    IMxDBColumn* ColumnOfField(int fieldNo) const;
    const TColumnLayout* EntryFor(int columnIndex) const;
    void ApplyLayoutPositions();
    // Keeps the layout when the grid's model is reset (see the .cpp).
    void KeepLayoutAcrossResets();
    // The grid's current cell follows the data set's current record.
    void FollowCurrentRecord();
    void LayoutChangedByUser();
    // The user sized the field's column: narrower than its values, it
    // keeps that width when the look changes.
    void ColumnSizedByUser(int fieldNo, int width);
    // The width the title of the field needs in the title row.
    int TitleWidth(int fieldNo) const;
    // What the widths depend on besides the records: whether the rows a
    // query selects are drawn bold, the red code redundant data are drawn
    // as, and each column's font and format.
    QString DrawnLook() const;

    QPointer<MxDBTable> m_tableObject;
    QPointer<TTableGrid> m_grid;
    TableGridPainter* m_painter;
    QList<TColumnLayout> m_layout;
    int m_mouseColumn = 0;
    int m_mouseRow = 0;
    bool m_applyingLayout = false;
    // The look the widths were last fitted to; empty before the first fit.
    QString m_fittedLook;
    // The field names of the columns the user made narrower than their
    // values.
    QSet<QString> m_narrowedByUser;
};

// Registers the table view with the tables.
void InstallTableViews();
