#pragma once

#include <functional>
#include <memory>

#include <QPointer>

#include "core/nodes/ModelInterfaces.h"
#include "queries/ExpressionLibrary.h"

class MxDBManager;
class MxProjectPropertiesImpl;

// The format of the project file this program writes, and the format of
// the file read last.  LoadedLVer is 0 before any file was read and is not
// reset when a new project is made; tables consult it while they are built.
namespace ProjectFormat {
inline const QString Ever = QStringLiteral("MX2");
constexpr int Lver = 20080328;
// Files up to this date get the built-in library and rebuild the columns
// of tables with a schema record.
constexpr int LastOldLibraryVersion = 20050523;
// Files before this date get their default values reset.
constexpr int FirstDefaultValueVersion = 20050915;

QString LoadedEVer();
int LoadedLVer();
void SetLoaded(const QString& ever, int lver);
}  // namespace ProjectFormat

// One survey: the root node of the project tree, owning the settings, the
// library of named expressions, the data-entry options, the database and
// the analyses.  The analyses are made by the factory the analyses library
// installs (SetAnalysisManagerFactory); without one the project keeps its
// "Analysis" element as read and writes it back.
class MxProject : public AMxProject
{
    Q_OBJECT
public:
    // Pages: "Default chart layout", "Table Layout", "Expressions",
    // "Definitions", "Summary" (no "General").
    MxProject(const QString& fileName, bool keepCaption, bool readOnly = false);
    ~MxProject() override;

    // Makes the project under Owner (the main window: node owner and
    // project parent).  Node is the "Project" element of a file, nullptr
    // for a new project (predefined tables, built-in expressions, title
    // "Project 1").  Raises what the reading raised; nothing is left then,
    // and the owner's caption names no file.
    // ReadOnly: the project is open for writing in another program; its
    // tables are opened read only and nothing of it is written.
    static MxProject* Make(QObject* owner, const XmlElement* node, const QString& fileName,
                             bool keepCaption = false, bool readOnly = false);
    bool IsReadOnly() const { return m_readOnly; }
    // Save As makes a project opened read-only this program's own; the
    // caption follows.
    void SetReadOnly(bool readOnly);

    AMxDBManager* GetDBManager() const override;
    // nullptr while no analysis factory was installed when it was made.
    IMxAnalysisManager* GetAnalysisManager() const override;
    DataSourceEntryOptions* GetEntryOptions() const override { return m_entryOptions; }
    QString GetProjectFileName() const override { return m_fileName; }
    IStatusDisplay* GetStatusDisplay() const override;
    AMxProjectProperties* GetProperties() const override;
    TExpressionList& GetExpressions() override { return m_expressions; }
    // Stores the path; unless KeepCaption, a form owner's caption becomes
    // the program title + " - " + the file name without folder, followed by
    // " (read-only)" for a project opened read-only.
    void SetProjectFileName(const QString& name) override;
    void QueryDeleted(IMxQuery* query) override;
    void QueryTableChanged(IMxQuery* query) override;
    void QueryRenamed(IMxQuery* query) override;

    MxDBManager* Database() const { return m_db; }
    MxProjectPropertiesImpl* Settings() const { return m_properties; }
    // Replaces the library by the ten read-only built-ins.
    void AddBuiltInExpressions();

    // "Cms", "Caption", "Id", the "expr" entries, the settings, then
    // "EntryOptions", "DBManager" and "Analysis".
    void Open(const XmlElement& node) override;
    void Save(XmlElement& node) override;

    // Who imports a project of the DOS version (item 0 of ImportList); until one
    // is installed the item says that the import is not available.
    using DosImport = std::function<void(MxProject&)>;
    static void SetDosImport(DosImport import);

    // Who makes the analysis collection (a node under the project that
    // implements IMxAnalysisManager) from the "Analysis" element (nullptr
    // for a new project); the analyses library installs it.
    using AnalysisManagerFactory = std::function<QObject*(MxProject& project, const XmlElement* element)>;
    static void SetAnalysisManagerFactory(AnalysisManagerFactory factory);

    // ImportList ("Morvex 1 (DOS)") and ProjectProperties; ImportPopup in
    // front of the node's ids.
    void Execute(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void Update(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void GetActionIds(QList<int>& ids) override;
    // The database, then the analyses (when they exist).
    int ChildCount() override;
    TActionTarget* Child(int index) override;
    bool CanDelete() const override { return false; }

protected:
    void Create(const TNodeParams& params) override;

private:
    // The owner's caption from the file name and the read-only state.
    void ShowCaption();

    MxDBManager* m_db = nullptr;
    QString m_fileName;
    MxProjectPropertiesImpl* m_properties = nullptr;
    bool m_keepCaption;
    bool m_readOnly;
    TExpressionList m_expressions;
    DataSourceEntryOptions* m_entryOptions = nullptr;
    std::unique_ptr<XmlElement> m_keptAnalysis;
    QPointer<QObject> m_analysisNode;
    IMxAnalysisManager* m_analysisManager = nullptr;
};
