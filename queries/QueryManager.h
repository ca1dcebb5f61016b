#pragma once

#include <memory>

#include <QPointer>

#include "core/ModelInterfaces.h"

// The "Queries" node under the database: the home of the project's queries
// and of the active query.  Queries themselves come with the query model;
// until then the node holds none, its active query is disabled (so
// connections find nothing and walks take every record), and the "QryMng"
// element of an opened project is kept as read and written back unchanged
// (a new project writes it empty).
class MxQueryManager : public MxDynamicCollectionImpl, public IMxQueryManager
{
    Q_OBJECT
public:
    // Kept is the "QryMng" element of the project file (nullptr: none).
    MxQueryManager(AMxDBManager* dbManager, const XmlElement* kept);

    // IMxQueryManager
    AMxDBManager* GetDBManager() const override { return m_dbManager; }
    int GetPageFlags() const override { return m_pageFlags; }
    IMxDBTable* GetDefaultTable() const override;
    IMxQuery* GetActiveQuery() const override { return nullptr; }
    bool GetActiveQueryEnabled() const override { return false; }
    void SetPageFlags(int flags) override { m_pageFlags = flags; }
    void SetDefaultTable(IMxDBTable* table) override;
    void SetActiveQueryEnabled(bool) override {}
    void QueryDeleted(IMxQuery* query) override;
    void QueryTableChanged(IMxQuery* query) override;
    void QueryRenamed(IMxQuery* query) override;
    IMxQuery* NewQuery() override { return nullptr; }
    void SelectRecords(IMxQuery*, bool) override {}
    void DeleteRecords(IMxQuery*, bool) override {}
    void UpdateRecords(IMxQuery*, bool) override {}
    void ExportRecords(IMxQuery*, bool) override {}
    int GetQueryCount() const override { return 0; }
    IMxQuery* GetQueryAt(int) const override { return nullptr; }

    bool CanDelete() const override { return false; }
    // The kept element's content, or nothing.
    void Save(XmlElement& node) override;

private:
    AMxDBManager* m_dbManager;
    std::unique_ptr<XmlElement> m_kept;
    QPointer<QObject> m_defaultTable;
    IMxDBTable* m_defaultTableInterface = nullptr;
    int m_pageFlags = 0;
};
