/*
 * Runs table views against a real session, form and project file instead of fakes. The fixture's
 * constructor pins the font, shows the form and saves a new project in a temporary folder; a test
 * then fills a table, opens its window and inspects cells by record index and field number. The
 * destructor releases the project while the form and services still exist.
 */
#pragma once

// A table window in an offscreen main window over a real project: the
// fixture of the table view tests.

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QHeaderView>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "core/nodes/CommandIds.h"
#include "project/DBColumn.h"
#include "project/DBManager.h"
#include "project/DBTable.h"
#include "project/MorvexSession.h"
#include "project/Project.h"
#include "project/ProjectProperties.h"
#include "project/ui/MorvexForm.h"
#include "project/ui/MorvexShell.h"
#include "project/ui/TableView.h"
#include "tests/project/QueryTestSupport.h"
#include "tests/support/ScopedDataHome.h"
#include "tests/support/ScriptedMessageService.h"
#include "project/ui/MorvexServices.h"

// A text-mode Selection query on Table (no dialog), connected to it.
inline MxValidationQuery* ConnectTextQuery(MxDBTable& table, const QString& text)
{
    auto* manager = static_cast<MxDBManager*>(table.GetDBManager())->QueryManager();
    MxValidationQuery* query = MxValidationQuery::Make(manager, QueryKind::Selection, nullptr);
    query->SetTable(&table);
    query->SetTextMode(true);
    query->SetQueryText(text);
    // Connected last, so that the table receives a query that already has its table, mode and
    // text.
    table.SetQuery(query);
    return query;
}

// Twelve Data records in four samples (Station and Date change).
inline void AppendSampleRecords(MxDBTable& data)
{
    // AppendRecords pairs names and texts by position, so each row below must keep this order.
    const QStringList fields = {"Date", "Station", "Gear", "Mesh", "Relative effort", "Species",
                                "Number", "Length", "Weight", "Sex"};
    QList<QStringList> rows;
    const char* species[] = {"5", "7", "5", "9", "7", "5", "7", "7", "0", "5", "9", "7"};
    const char* sex[] = {"F", "M", "X", "F", "M", "F", "J", "M", "X", "F", "M", "F"};
    for (int i = 0; i < 12; ++i) {
        // Integer division makes samples of three: i = 0 to 2 gives 0, and 9 to 11 gives 3.
        const int sample = i / 3;
        // Row i = 4 is sample 1: date 02/06/2007, station 2, mesh 50, length 128, weight 16. Rows
        // 6 to 8 carry mesh -99, and row 8 also has species 0, the two special values
        // FieldDataSource looks for. Lengths and weights differ in each row, so either one
        // identifies a record.
        rows.append({QStringLiteral("0%1/06/2007").arg(sample + 1), QString::number(sample + 1), "N",
                     sample == 2 ? "-99" : "50", "1", species[i], "1",
                     QString::number(100 + 7 * i), QString::number(10 + 1.5 * i), sex[i]});
    }
    AppendRecords(data, fields, rows);
}

class TableWindowTest : public ::testing::Test
{
protected:
    // Points: the size of the application's font while the project is
    // made (its layouts take it).
    explicit TableWindowTest(int points = 9)
    {
        QGuiApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), points));
        ProjectFormat::SetLoaded(QString(), 0);
        form.SetTerminateHook([](int) {});
        session = &InstallProjectSession(form);
        // A fixed size keeps the room for cells independent of the form's default size.
        form.resize(1100, 700);
        form.show();
        // Qt gives keyboard focus only to widgets of the active window, and OpenWindow relies on
        // that for the grid.
        QApplication::setActiveWindow(&form);
        session->CreateProject(path(QStringLiteral("Lake.mx2")), nullptr);
        session->SaveProjectFile();
    }
    ~TableWindowTest() override
    {
        // Must come before the members are destroyed; the events this leaves queued then run while
        // the form is still there.
        session->ReleaseProject();
        QApplication::processEvents();
        QGuiApplication::setFont(m_savedFont);
    }

    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    MxProject* Project() const { return session->Project(); }
    MxDBTable* Table(const QString& caption) const
    {
        return static_cast<MxDBTable*>(Project()->Database()->FindTable(caption));
    }
    AMxProjectProperties* Properties() const { return Project()->GetProperties(); }

    // The Data table with AppendSampleRecords' records in its window.
    MxTableView* OpenSampleData()
    {
        MxDBTable* data = Table(QStringLiteral("Data"));
        // The records go in first, so the view opens on a filled table.
        AppendSampleRecords(*data);
        return OpenWindow(data);
    }
    // Opens the table's window (View) and answers its view.
    MxTableView* OpenWindow(MxDBTable* table)
    {
        table->ShowView();
        if (QMdiSubWindow* window = form.MdiArea()->currentSubWindow())
            window->showMaximized();
        // Lets the maximised window lay itself out before the grid takes the focus; the second
        // call below delivers the focus events.
        QApplication::processEvents();
        // Null when the table's view is of another class, so callers should check the result.
        auto* view = dynamic_cast<MxTableView*>(table->GetView());
        if (view && view->Grid())
            view->Grid()->setFocus();
        QApplication::processEvents();
        return view;
    }
    // The cell of record index Row and field FieldNo.
    static QModelIndex Cell(TTableGrid* grid, int row, int fieldNo)
    {
        // Field numbers start at 1 and model columns at 0: field 3 is column 2.
        return grid->model()->index(row, fieldNo - 1);
    }
    static QColor PixelInside(TTableGrid* grid, int row, int fieldNo)
    {
        // Scrolling comes first because visualRect is relative to the viewport, and a cell out of
        // sight would lie outside the grabbed image.
        grid->scrollTo(Cell(grid, row, fieldNo));
        const QImage image = grid->viewport()->grab().toImage();
        const QRect r = grid->visualRect(Cell(grid, row, fieldNo));
        // One pixel in from the cell's last column and row: a cell 80 wide starting at 0 has
        // right() 79 and is read at 78. Cell and image coordinates agree at a device pixel ratio
        // of 1.
        return image.pixelColor(r.right() - 1, r.bottom() - 1);
    }

    // Members are built in this order and destroyed in reverse: the data folder is in place before
    // the services and form exist, and outlives them.
    ScopedDataHome dataHome;
    QTemporaryDir dir;
    TMorvexServices services;
    TMorvexForm form;
    TMorvexSession* session = nullptr;

private:
    // Read before the constructor's body runs, so it holds the font from before the pinned one.
    QFont m_savedFont = QGuiApplication::font();
};


