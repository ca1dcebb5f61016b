#pragma once

#include <QPointer>
#include <QWidget>

#include "core/nodes/VisibleNode.h"

class IMxDBTable;
class MxRecordsSpooler;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPrinter;
class TView;

// The page of the range operations of a table: From, To and "All i&n
// table".  While it is open the table's view marks the range and moves to
// the edited end; Apply checks the range and, with RunOnApply, runs the
// spooler over it.  The table's mark mode goes back to 0 when the page goes.
class TfrmRecords : public QWidget, public IFrame
{
    Q_OBJECT
public:
    TfrmRecords(QWidget* parent, MxRecordsSpooler& spooler, IMxDBTable& table, bool runOnApply,
                bool keepPosition);
    ~TfrmRecords() override;

    // Raises EControlError for a range that cannot run (nothing runs).
    void Apply() override;

    QLineEdit* FromEdit() const { return m_from; }
    QLineEdit* ToEdit() const { return m_to; }
    QLabel* CountLabel() const { return m_count; }
    QCheckBox* AllInTable() const { return m_all; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EditChanged(bool fromChanged);
    void AllToggled(bool checked);
    int RecordCount() const;

    MxRecordsSpooler& m_spooler;
    IMxDBTable& m_table;
    QPointer<QObject> m_tableObject;
    bool m_runOnApply;
    bool m_keepPosition;
    QLineEdit* m_from;
    QLineEdit* m_to;
    QLabel* m_count;
    QCheckBox* m_all;
};

// The grid's columns of a range of records on the printer, after the print
// dialog, in the dialog "Print " + caption + " records"; true when it
// printed, on the application's printer.
bool PrintTableRecords(TView* view, IMxDBTable& table, QWidget* grid);
// The dialog "Delete " + caption + " records" over a range of records.
void DeleteTableRecords(IMxDBTable& table);
