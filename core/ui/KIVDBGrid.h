#pragma once

#include <QHeaderView>
#include <QPixmap>
#include <QTableView>

class KIVBinaryDataSet;
class KIVDataSetModel;

// The title row of a data grid: each title in its section's font, and one
// wider than its section ends in "…" as a cell's text does; cut at one
// side it would read as another word ("Rec No" as "No").
class KIVGridHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit KIVGridHeader(QWidget* parent = nullptr);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

// The grid of a table view over a data set.  It paints nothing without a
// data set; before painting it remembers the data set's current record
// number (the appended record's number while appending) and tells the data
// set which rows it shows.  Ctrl+Delete is swallowed.  Choosing a row makes
// its record current; leaving the appended row writes the record when a
// field was typed into it and drops it otherwise, as a data-aware grid does.
// While the data set sorts, the grid shows the picture it showed when the
// sort began and reads nothing of the table; it reads it again after.
class KIVDBGrid : public QTableView
{
    Q_OBJECT

public:
    explicit KIVDBGrid(QWidget* parent = nullptr);

    // Shows the data set through a model of the grid's own (nullptr: none);
    // a data set of more records than a grid lays out is shown without rows,
    // and an information box says so.
    void SetDataset(KIVBinaryDataSet* dataset);
    KIVBinaryDataSet* Dataset() const;
    KIVDataSetModel* DatasetModel() const { return m_model; }

    // The rectangle of a cell (column, row) in viewport coordinates.
    QRect CellRect(int col, int row) const;
    // The data set's record number when the grid last painted (-1 before).
    int PaintedRecNo() const { return m_paintedRecNo; }
    // The number of rows the viewport shows (at least 1).
    int VisibleRowCount() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void sortRunning(bool running);

    KIVDataSetModel* m_model = nullptr;
    int m_paintedRecNo = -1;
    QPixmap m_sortingPicture;
};
