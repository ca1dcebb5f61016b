#pragma once

// Collections: nodes that own a variable number of child nodes.
//
// Writing a collection with a factory:
//   class MxQueryManager : public MxDynamicCollectionImpl
//   {
//   public:
//       AVisibleNodeComponentImpl* CreateChild(const XmlElement& element) override
//       {
//           if (element.tag() != QLatin1String("Query"))
//               return nullptr;                      // "Cms", "View", "Window", unknown: ignored
//           return CreateNode<MxQuery>({.Owner = this, .Node = &element, .ImageIndex = 32,
//                                       .XmlTag = "Query", .HelpContext = ...});
//       }
//       QString GetClipboardFormatName() const override { return ClipboardFormat::QueryItem; }
//       bool CanPaste() const override { return ClipboardHoldsChild(); }
//   };
// CreateNode adds the child to the collection after its creation; the
// children enable Copy and Cut by overriding CanCopy.

#include <QList>

#include "core/nodes/VisibleNode.h"

// The private clipboard formats of copied children, one per kind of
// collection.
namespace ClipboardFormat {
inline const QString DynCol = QStringLiteral("MxDynCol");
inline const QString QueryItem = QStringLiteral("MxQryItem");
inline const QString AxisItem = QStringLiteral("MxAxisItem");
inline const QString DiagramItem = QStringLiteral("MxDgrItem");
inline const QString ChartItem = QStringLiteral("MxChartItem");
inline const QString AnalysisItem = QStringLiteral("MxAnlItem");
}  // namespace ClipboardFormat

class AMxDynamicCollection : public AVisibleNodeComponentImpl
{
    Q_OBJECT
public:
    virtual int GetCount() const = 0;
    // Child Index (0-based); Index must be in range.
    virtual AVisibleNodeComponentImpl* GetItem(int index) const = 0;
    // The first child with that id; nullptr when none.
    virtual AVisibleNodeComponentImpl* FindById(int id) const = 0;
    // Base + " " + n with the smallest n from 1 whose text no child has
    // (compared without case); the number is always appended.
    virtual QString MakeUniqueCaption(const QString& base) const = 0;
    // No child has the caption, compared without regard to case.
    virtual bool IsCaptionUnique(const QString& text) const = 0;
    virtual int IndexOf(const AVisibleNodeComponentImpl* child) const = 0;
    // Takes the child out of the list when present (without freeing it).
    virtual void Remove(AVisibleNodeComponentImpl* child) = 0;
    // Appends the child (once).
    virtual void Add(AVisibleNodeComponentImpl* child) = 0;
    // Puts the child's XML on the clipboard under the collection's format.
    virtual void CopyToClipboard(AVisibleNodeComponentImpl* child) = 0;
    using AVisibleNodeComponentImpl::CopyToClipboard;
    // Reads a child from the clipboard through the factory.
    void PasteFromClipboard() override = 0;
};

class MxDynamicCollectionImpl : public AMxDynamicCollection
{
    Q_OBJECT
public:
    MxDynamicCollectionImpl() = default;

    int GetCount() const override { return static_cast<int>(m_items.size()); }
    AVisibleNodeComponentImpl* GetItem(int index) const override { return m_items.at(index); }
    AVisibleNodeComponentImpl* FindById(int id) const override;
    QString MakeUniqueCaption(const QString& base) const override;
    bool IsCaptionUnique(const QString& text) const override;
    int IndexOf(const AVisibleNodeComponentImpl* child) const override;
    void Remove(AVisibleNodeComponentImpl* child) override;
    void Add(AVisibleNodeComponentImpl* child) override;
    // Moves a child of the list to position index (clamped to the list).
    void MoveItem(AVisibleNodeComponentImpl* child, int index);
    void CopyToClipboard(AVisibleNodeComponentImpl* child) override;
    using AMxDynamicCollection::CopyToClipboard;
    // Parses the clipboard's copy (nothing without the format or for text
    // that is no XML) and passes its root element to CreateChild; the new
    // child is read as from a file (its id renumbered on a clash) and
    // renamed MakeUniqueCaption(caption) when a sibling has its caption.
    void PasteFromClipboard() override;

    // The factory: creates (CreateNode with this as owner) the child an
    // element describes and answers it; nullptr for elements it does not
    // know, which are skipped silently.  Nothing in the base.
    virtual AVisibleNodeComponentImpl* CreateChild(const XmlElement& element);
    // Children with an empty XML tag are shown but not saved.
    virtual bool IsChildSaved(const AVisibleNodeComponentImpl* child) const;
    virtual QString GetClipboardFormatName() const { return ClipboardFormat::DynCol; }

    // Commands not handled by the collection travel to the children in
    // list order.
    int ChildCount() override { return GetCount(); }
    TActionTarget* Child(int index) override;
    // The node's own form, then every child element through CreateChild
    // ("Cms", "View" and "Window" included).
    void Open(const XmlElement& node) override;
    // The node's own form, then one element per saved child in list order.
    void Save(XmlElement& node) override;

protected:
    // The children last to first, then the node's own steps.
    void Teardown() override;
    // The clipboard holds the collection's format (what CanPaste answers in
    // collections that paste).
    bool ClipboardHoldsChild() const;

private:
    QList<AVisibleNodeComponentImpl*> m_items;
};
