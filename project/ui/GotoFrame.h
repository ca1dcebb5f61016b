#pragma once

#include <QWidget>

#include "core/nodes/VisibleNode.h"

class MxDBTable;
class QLineEdit;

// Record-number edits ("Reord no:", "Insert After:"): only digits, '-' and
// backspace are typed, and Up, Down, Page Up, Page Down, Ctrl+Home and
// Ctrl+End write the record number they give (kept within 1..count, a page
// being the rows the table's grid shows) into the edit.
void InstallRecordNumberKeys(QLineEdit* edit, MxDBTable& table);

// "Goto record": every change of the number moves the table's current
// record there (a text that is no number moves to 0, which the data set
// ignores).
class TfrmGoto : public QWidget, public IFrame
{
    Q_OBJECT
public:
    TfrmGoto(QWidget* parent, MxDBTable& table);

    void Apply() override {}
    QLineEdit* RecNoEdit() const { return m_recNo; }

private:
    MxDBTable& m_table;
    QLineEdit* m_recNo;
};

// The page in the property dialog with a single Close button (help 5000).
void ShowGotoRecord(MxDBTable& table);
