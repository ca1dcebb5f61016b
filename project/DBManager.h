#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QPointer>

#include "core/nodes/ModelInterfaces.h"

class MxDBTable;
class MxPeriodsAndEffortSummary;
class MxQueryManager;
struct MxTableInfo;

// The "Database" node: the project's tables in creation order, the query
// manager ("Queries", the tables' tree parent) and the periods-and-effort
// summary.  A new project gets the seven predefined tables.
class MxDBManager : public AMxDBManager
{
    Q_OBJECT
public:
    // Pages: the node's, then "Database".
    explicit MxDBManager(AMxProject* project);
    ~MxDBManager() override;

    // Node is the "DBManager" element, nullptr for a new project.
    static MxDBManager* Make(AMxProject* project, const XmlElement* node);

    AMxProject* GetProject() const override { return m_project; }
    int GetTableCount() const override { return GetCount(); }
    IMxDBTable* GetTable(int index) const override;
    IMxDBTable* FindTable(const QString& caption) const override;
    TDataSourceTable* GetDataSourceTable() const override;
    IMxQueryManager* GetQueryManager() const override;
    QString GetLogFileName() const override { return m_logFileName; }
    void SetLogFileName(const QString& name) override { m_logFileName = name; }
    QString TableFileName(const QString& caption) const override;
    int IndexOfTable(const IMxDBTable* table) const override;
    bool IsTableReferenced(const IMxDBTable* table) const override;
    // The project (query-deleted), every table, then the effort summary.
    void QueryDeleted(IMxQuery* query) override;
    // The project gets a query-deleted notice; the tables and the summary a
    // table change.
    void QueryTableChanged(IMxQuery* query) override;
    void QueryRenamed(IMxQuery* query) override;
    void ResolveAllColumnLinks() override;
    // A user table: an Id table gets "<caption> Id" (small integer key shown
    // through "Name") and "Name" (64 characters).  Refuses, touching
    // nothing, a caption equal (ignoring case) to a table's, one holding
    // '/' or '\', an Id table's caption longer than 24 characters (its key
    // field's name would pass the table file's 27), and one whose table
    // file already exists.  An empty caption becomes "Table n".
    IMxDBTable* AddTable(const QString& caption, bool isIdTable) override;

    // A table of the project file whose file could not be opened (missing,
    // or outside the project's folder): the reading of the project ends
    // with one box that lists them all.
    void ReportUnopenedTable(const QString& text);
    // Whether a file the project file names outside the project's folder
    // may be used (a project saved with linked table files names them): the
    // first asks the user once for the whole project, naming the file.
    bool AllowOutsideFile(const QString& path);

    MxDBTable* TableAt(int index) const;
    // The table named "Data" (nullptr when the project has none).
    MxDBTable* DataTable() const { return m_dataTable; }
    MxQueryManager* QueryManager() const { return m_queryManager; }
    MxPeriodsAndEffortSummary* EffortSummary() const { return m_effortSummary; }
    // False while the project is being built: links between columns are
    // resolved only once every table exists.
    bool LinksResolvable() const { return m_linksResolvable; }

    // Only tables join the collection (the query manager is a child node
    // but no item).
    void Add(AVisibleNodeComponentImpl* child) override;
    AVisibleNodeComponentImpl* CreateChild(const XmlElement& element) override;
    void Open(const XmlElement& node) override;
    void Save(XmlElement& node) override;
    // ViewTableList views table i; AddTable opens the "Add table" dialog.
    void Execute(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void Update(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void GetActionIds(QList<int>& ids) override;
    // The tables, then the query manager.
    int ChildCount() override;
    TActionTarget* Child(int index) override;
    bool CanDelete() const override { return false; }

    // The dialog of the AddTable command (installed by the widget layer).
    using AddTableDialog = std::function<void(MxDBManager& database)>;
    static void SetAddTableDialog(AddTableDialog dialog);

protected:
    void Create(const TNodeParams& params) override;

private:
    // One table: new (no element: caption made unique from Name when
    // empty, file named after the caption) or read from its element.
    MxDBTable* CreateTable(const XmlElement* node, QString caption, const QString& name,
                           const MxTableInfo* schema);
    void CreateSubNodes(const XmlElement* node);
    void ShowUnopenedTables();

    AMxProject* m_project;
    MxDBTable* m_dataTable = nullptr;
    MxQueryManager* m_queryManager = nullptr;
    MxPeriodsAndEffortSummary* m_effortSummary = nullptr;
    QString m_logFileName;
    bool m_linksResolvable = false;
    QStringList m_unopenedTables;
    std::optional<bool> m_outsideAllowed;
};
