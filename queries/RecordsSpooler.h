#pragma once

#include "queries/DataSpooler.h"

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
