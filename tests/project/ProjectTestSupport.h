#pragma once

// Fixtures for the project tests: a shell that records what the session
// asks of the main window, an owner that is node owner and status display,
// and helpers to make, save and reopen projects in a temporary folder.

#include <functional>
#include <memory>

#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "core/base/StatusDisplay.h"
#include "core/store/KIVBinaryDataSet.h"
#include "core/files/Xml.h"
#include "project/DBColumn.h"
#include "project/DBManager.h"
#include "project/DBTable.h"
#include "project/MorvexSession.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/ProjectProperties.h"
#include "tests/core/NodeTestSupport.h"
#include "tests/support/ScopedDataHome.h"
#include "tests/support/ScriptedMessageService.h"

// The main window as the project sees it: the tree (logged; like the tree
// it asks every node it is told about for its image), the windows
// (records) and a status text.
class FakeProjectOwner : public FakeNodeOwner, public IStatusDisplay
{
public:
    FakeProjectOwner() { host = &windows; }
    void NodeAdded(IVisibleNodeComponent* node, IVisibleNodeComponent* parent, bool select) override
    {
        node->GetImageIndex();
        FakeNodeOwner::NodeAdded(node, parent, select);
    }
    void NodeChanged(IVisibleNodeComponent* node) override
    {
        node->GetImageIndex();
        FakeNodeOwner::NodeChanged(node);
    }
    void SetStatusText(const QString& text) override { statusTexts << text; }
    void ProcessEvents() override
    {
        ++eventTurns;
        QCoreApplication::processEvents();
    }

    FakeWindowHost windows;
    QStringList statusTexts;
    int eventTurns = 0;
};

// The shell of the session: Close releases without asking unless a test
// sets `close`.
class FakeShell : public IProjectShell
{
public:
    QObject* ProjectOwner() override { return &owner; }
    bool CloseProject() override
    {
        ++closeCalls;
        if (close)
            return close();
        if (session && session->IsOpen())
            session->ReleaseProject();
        return true;
    }
    void AddRecentFile(const QString& path) override { recent.prepend(path); }
    void ProjectCreated() override { ++created; }
    bool AskSaveAsOptions(bool& copy) override
    {
        ++saveAsAsked;
        if (!saveAsAccepted)
            return false;
        copy = saveAsCopy;
        return true;
    }
    void SetActiveWindowState(int state) override { windowStates << state; }
    void SetGridFont(const QFont& font) override { fonts << font; }

    FakeProjectOwner owner;
    TMorvexSession* session = nullptr;
    std::function<bool()> close;
    QStringList recent;
    int closeCalls = 0;
    int created = 0;
    int saveAsAsked = 0;
    bool saveAsAccepted = true;
    bool saveAsCopy = true;
    QList<int> windowStates;
    QList<QFont> fonts;
};

// A session over a fake shell, in a temporary folder, with the default
// font pinned (the project file stores it) and the INI file of the file
// prompts in a temporary data folder.
class ProjectFixture
{
public:
    ProjectFixture()
    {
        auto fake = std::make_unique<FakeShell>();
        shell = fake.get();
        session = std::make_unique<TMorvexSession>(std::move(fake));
        shell->session = session.get();
        QGuiApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        ProjectFormat::SetLoaded(QString(), 0);
    }
    ~ProjectFixture()
    {
        session->ReleaseProject();
        QGuiApplication::setFont(m_savedFont);
    }

    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    // A new project at <tmp>/<name>, saved.
    MxProject* NewProject(const QString& name = QStringLiteral("Lake.mx2"))
    {
        MxProject* project = session->CreateProject(path(name), nullptr);
        session->SaveProjectFile();
        return project;
    }
    MxProject* Project() const { return session->Project(); }
    MxDBManager* Db() const { return Project()->Database(); }
    MxDBTable* Table(const QString& caption) const
    {
        return static_cast<MxDBTable*>(Db()->FindTable(caption));
    }
    // Releases the project and opens the file again.
    MxProject* Reopen(const QString& file)
    {
        session->ReleaseProject();
        session->LoadFile(file);
        return Project();
    }

    QTemporaryDir dir;
    ScopedDataHome dataHome;
    FakeShell* shell = nullptr;
    std::unique_ptr<TMorvexSession> session;

private:
    QFont m_savedFont = QGuiApplication::font();
};

inline QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

inline void WriteText(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// The document of a file, edited by a function and written back.
inline void EditProjectFile(const QString& path, const std::function<void(XmlElement& root)>& edit)
{
    XmlDocument document = XmlDocument::parseFile(path);
    edit(*document.root());
    WriteText(path, document.toByteArray());
}

// The table element of a saved project by its caption.
inline XmlElement* TableElement(XmlElement& root, const QString& caption)
{
    XmlElement* db = root.firstChild(QStringLiteral("Project"))->firstChild(QStringLiteral("DBManager"));
    for (const auto& child : db->children()) {
        if (child->attribute(QStringLiteral("Caption")) == caption)
            return child.get();
    }
    return nullptr;
}

// Appends a record through the columns' text handlers (field order; a
// missing text leaves the field's default).
inline void AppendRecord(MxDBTable& table, const QStringList& texts)
{
    KIVBinaryDataSet& ds = *table.GetDataset();
    ds.Append();
    for (int i = 0; i < texts.size(); ++i) {
        if (!texts.at(i).isNull())
            ds.SetFieldText(i + 2, texts.at(i));
    }
    ds.Post();
}

// The first stored number field of a table: the key the crash tests and
// their child program sort by.
inline int KeyField(const TBinaryDataSet& ds)
{
    for (int f = 1; f <= ds.FieldCount(); ++f) {
        const TFieldDef& def = ds.FieldDef(f);
        if (!def.InternalCalc && !def.Synthetic && IsNumericFieldType(def.DataType))
            return f;
    }
    return 0;
}
