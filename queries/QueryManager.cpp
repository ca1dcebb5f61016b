#include "queries/QueryManager.h"

MxQueryManager::MxQueryManager(AMxDBManager* dbManager, const XmlElement* kept)
    : m_dbManager(dbManager), m_kept(kept ? kept->clone() : nullptr)
{
}

IMxDBTable* MxQueryManager::GetDefaultTable() const
{
    return m_defaultTable ? m_defaultTableInterface : nullptr;
}

void MxQueryManager::SetDefaultTable(IMxDBTable* table)
{
    m_defaultTable = dynamic_cast<QObject*>(table);
    m_defaultTableInterface = table;
}

void MxQueryManager::QueryDeleted(IMxQuery* query)
{
    if (m_dbManager)
        m_dbManager->QueryDeleted(query);
}

void MxQueryManager::QueryTableChanged(IMxQuery* query)
{
    if (m_dbManager)
        m_dbManager->QueryTableChanged(query);
}

void MxQueryManager::QueryRenamed(IMxQuery* query)
{
    if (m_dbManager)
        m_dbManager->QueryRenamed(query);
}

void MxQueryManager::Save(XmlElement& node)
{
    if (m_kept)
        XmlCopyContent(*m_kept, node);
}
