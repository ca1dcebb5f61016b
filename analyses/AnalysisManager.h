#pragma once

// The project's analyses: the node "Analysis" in the project tree.  It
// makes analyses of the kinds of the kind table (charts/table/VarId.h), re-creates
// them from the project file by their element names, offers the kinds to
// insert (4050) and the analyses to view (3110), passes query changes on to
// every analysis and copies and pastes them under "MxAnlItem".
//
// The project makes it through the factory InstallAnalysisManager puts in
// place:
//   InstallAnalysisManager();            // once, before a project opens
//   auto* manager = dynamic_cast<MxAnalysisManager*>(project->GetAnalysisManager());
//   MxCatchAnalysis* a = manager->CreateAnalysisOfKind(0, nullptr);   // preset, window open
//
// A kind is made by the maker registered for it (RegisterKindMaker); the
// general analysis (kind 0) is registered here.  Kinds with no maker are
// not offered; their elements in a project file are kept as read and
// written back in their place.

#include <functional>
#include <memory>
#include <vector>

#include "core/nodes/DynamicCollection.h"
#include "core/nodes/ModelInterfaces.h"

class MxCatchAnalysis;
class MxAnalysisManager;

class MxAnalysisManager : public MxDynamicCollectionImpl, public IMxAnalysisManager
{
    Q_OBJECT
public:
    // Element: the project file's "Analysis" element, or nullptr.
    MxAnalysisManager(AMxProject* project, const XmlElement* element);
    ~MxAnalysisManager() override;

    // The collection node under Project, its analyses read from Element.
    static MxAnalysisManager* Make(AMxProject* project, const XmlElement* element);

    // IMxAnalysisManager: each query notice reaches every analysis in order.
    AMxProject* GetProject() const override { return m_project; }
    void QueryDeleted(IMxQuery* query) override;
    void QueryTableChanged(IMxQuery* query) override;
    void QueryRenamed(IMxQuery* query) override;

    // An analysis of the kind made under this collection: a new one
    // (Element nullptr) gets its defaults, preset and open window.  Nothing
    // for a kind outside 0..10 or one without a maker.
    MxCatchAnalysis* CreateAnalysisOfKind(int kind, const XmlElement* element);
    // The kind whose element name is Tag (case-sensitive); -1 when none.
    static int AnalysisKindOfTag(const QString& tag);

    // Makes the analysis of one kind under the collection (CreateNode with
    // the collection as owner and as the analysis' manager).
    using KindMaker = std::function<MxCatchAnalysis*(MxAnalysisManager& manager, const XmlElement* element)>;
    // Answers the maker it replaces.
    static KindMaker RegisterKindMaker(int kind, KindMaker maker);
    static bool HasKindMaker(int kind);

    // The entries of the insert list for the project's columns: kind
    // numbers in order, -1 for a separator.
    QList<int> InsertableKinds() const;

    // --- node --------------------------------------------------------------
    AVisibleNodeComponentImpl* CreateChild(const XmlElement& element) override;
    QString GetClipboardFormatName() const override { return ClipboardFormat::AnalysisItem; }
    bool CanPaste() const override { return ClipboardHoldsChild(); }
    bool CanDelete() const override { return false; }
    void Remove(AVisibleNodeComponentImpl* child) override;
    void Open(const XmlElement& node) override;
    // The node's own form, then the analyses and the kept elements in order.
    void Save(XmlElement& node) override;
    void GetActionIds(QList<int>& ids) override;
    void Update(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void Execute(MxDataAction& action, bool& Handled, bool& ToChildren) override;

protected:
    void Create(const TNodeParams& params) override;

private:
    // An element of a kind this program does not make, and the analysis it
    // follows (nullptr: before the first).
    struct KeptElement
    {
        AVisibleNodeComponentImpl* After = nullptr;
        std::unique_ptr<XmlElement> Element;
    };

    AMxProject* m_project;
    std::unique_ptr<XmlElement> m_element;
    std::vector<KeptElement> m_kept;
    bool m_reading = false;
};

// Puts the analysis collection into every project made from now on
// (MxProject::SetAnalysisManagerFactory).
void InstallAnalysisManager();
// Takes it out again: projects keep their "Analysis" element as read.
void UninstallAnalysisManager();
