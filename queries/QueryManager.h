#pragma once

#include <functional>
#include <memory>

#include <QPointer>

#include "core/nodes/ModelInterfaces.h"
#include "queries/ExportProperties.h"
#include "queries/Query.h"

// The "Queries" node under the database: the project's queries (each an
// MxValidationQuery of kind Selection or Validation, written as
// "Selection" and "Validation" elements inside the database's "QryMng"
// element), the default table of new queries (the Data table), the page
// flags of new query pages, and the active query: a Validation query on the
// Data table that is no child and is not saved, combined with every query
// test while ActiveQueryEnabled is set (false at first).
//
// Queries tell it when they are deleted, moved to another table or
// renamed; it passes that on to the database.  The record operations over
// a query's records come with the record handlers.
class MxQueryManager : public MxDynamicCollectionImpl, public IMxQueryManager
{
    Q_OBJECT
public:
    // Element is the "QryMng" element of the project file (nullptr: none).
    MxQueryManager(AMxDBManager* dbManager, const XmlElement* element);
    ~MxQueryManager() override;

    // IMxQueryManager
    AMxDBManager* GetDBManager() const override { return m_dbManager; }
    int GetPageFlags() const override { return m_pageFlags; }
    IMxDBTable* GetDefaultTable() const override;
    IMxQuery* GetActiveQuery() const override;
    bool GetActiveQueryEnabled() const override { return m_activeQueryEnabled; }
    void SetPageFlags(int flags) override { m_pageFlags = flags; }
    void SetDefaultTable(IMxDBTable* table) override;
    void SetActiveQueryEnabled(bool enabled) override { m_activeQueryEnabled = enabled; }
    void QueryDeleted(IMxQuery* query) override;
    void QueryTableChanged(IMxQuery* query) override;
    void QueryRenamed(IMxQuery* query) override;
    // A new Selection query (selected, its properties shown).
    IMxQuery* NewQuery() override;
    // The record operations over the records Query selects; Direct when
    // the command comes from the query's own node (no query page unless the
    // operation needs one).  A select always leaves the query connected to
    // its table.
    void SelectRecords(IMxQuery* query, bool direct) override;
    void DeleteRecords(IMxQuery* query, bool direct) override;
    void UpdateRecords(IMxQuery* query, bool direct) override;
    // Runs the installed export (nothing until one is installed).
    void ExportRecords(IMxQuery* query, bool direct) override;
    // The export destination chosen last.
    TChooseExternalFormatProperties& ExportFormat();
    int GetQueryCount() const override { return GetCount(); }
    IMxQuery* GetQueryAt(int index) const override;

    // A new Validation query on the Data table.
    IMxQuery* NewValidationQuery();
    // A Selection query with that caption on Table for one operation: no
    // child, no tree item, never saved, and no renaming notice reaches the
    // connections.  The caller frees it.
    MxValidationQuery* MakeTemporaryQuery(const QString& caption, IMxDBTable* table);

    // The export of a query's records (the record handlers install it);
    // until one is installed the export commands stay unhandled.
    using RecordsExport = std::function<void(MxQueryManager& manager, IMxQuery& query, bool direct)>;
    static void SetRecordsExport(RecordsExport exporter);
    static bool HasRecordsExport();
    MxValidationQuery* ActiveQuery() const;

    // --- node --------------------------------------------------------------
    // "Selection" and "Validation" elements; others are skipped.
    AVisibleNodeComponentImpl* CreateChild(const XmlElement& element) override;
    // The active query never joins the list.
    void Add(AVisibleNodeComponentImpl* child) override;
    QString GetClipboardFormatName() const override { return ClipboardFormat::QueryItem; }
    bool CanPaste() const override { return ClipboardHoldsChild(); }
    bool CanDelete() const override { return false; }
    // NewQueryPopup in front; no Delete.
    void GetActionIds(QList<int>& ids) override;
    // QueryList: "Selection", and "Validation" while the default table is
    // the Data table.
    void Update(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void Execute(MxDataAction& action, bool& Handled, bool& ToChildren) override;

protected:
    void Create(const TNodeParams& params) override;
    void Teardown() override;

private:
    AMxDBManager* m_dbManager;
    std::unique_ptr<XmlElement> m_element;
    QPointer<QObject> m_defaultTable;
    IMxDBTable* m_defaultTableInterface = nullptr;
    int m_pageFlags = 0;
    QPointer<MxValidationQuery> m_activeQuery;
    bool m_activeQueryEnabled = false;
    bool m_makingActiveQuery = false;  // the query being made joins no list
    QPointer<TChooseExternalFormatProperties> m_exportFormat;
};
