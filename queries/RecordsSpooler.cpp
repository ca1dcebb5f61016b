#include "queries/RecordsSpooler.h"

#include "core/store/KIVBinaryDataSet.h"

MxRecordsSpooler::MxRecordsSpooler(QObject* owner, IMxDBTable* table, int markMode)
    : MxTableSpooler(owner, table, true)
{
    KIVBinaryDataSet* dataset = Dataset();
    m_from = dataset && dataset->Active() ? dataset->RecNo() : 1;
    m_to = m_from;
    if (table)
        table->SetMarkMode(markMode);
}

MxRecordsSpooler::~MxRecordsSpooler()
{
    if (IMxDBTable* table = Table())
        table->SetMarkMode(0);
}
