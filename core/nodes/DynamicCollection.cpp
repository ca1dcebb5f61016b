/*
 * Keeps an ordered list of child node pointers, builds it from XML, saves it and passes single
 * children through the clipboard. Opening and pasting both hand an element to the CreateChild
 * factory and rely on it to put the child in the list; neither appends anything itself. Saving and
 * copying run the other way, each writing a child under its own XML tag. Lookups walk the list
 * from the front, so the order set by Add and MoveItem decides which match comes first.
 */
#include "core/nodes/DynamicCollection.h"

#include <algorithm>

#include "core/base/ClipboardStreams.h"
#include "core/base/Error.h"

namespace {

// Neither letter case nor blanks at the ends, which the tree does not
// show, tell two captions apart.
bool CollectionCaptionsEqual(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

}  // namespace

AVisibleNodeComponentImpl* MxDynamicCollectionImpl::FindById(int id) const
{
    for (AVisibleNodeComponentImpl* child : m_items) {
        if (child->GetId() == id)
            return child;
    }
    return nullptr;
}

bool MxDynamicCollectionImpl::IsCaptionUnique(const QString& text) const
{
    for (const AVisibleNodeComponentImpl* child : m_items) {
        if (CollectionCaptionsEqual(child->GetCaption(), text))
            return false;
    }
    return true;
}

QString MxDynamicCollectionImpl::MakeUniqueCaption(const QString& base) const
{
    // Ends because the list is finite and each number tried needs another child to block it. With
    // "Map 1" and " map 2" present, base "Map" gives "Map 3".
    for (int n = 1;; ++n) {
        const QString caption = base + QLatin1Char(' ') + QString::number(n);
        if (IsCaptionUnique(caption))
            return caption;
    }
}

int MxDynamicCollectionImpl::IndexOf(const AVisibleNodeComponentImpl* child) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i) == child)
            return i;
    }
    return -1;
}

void MxDynamicCollectionImpl::Remove(AVisibleNodeComponentImpl* child)
{
    const int index = IndexOf(child);
    if (index >= 0)
        m_items.removeAt(index);
}

void MxDynamicCollectionImpl::Add(AVisibleNodeComponentImpl* child)
{
    // Listing a child once keeps IndexOf unambiguous and stops Teardown from freeing it twice.
    if (child && IndexOf(child) < 0)
        m_items.append(child);
}

void MxDynamicCollectionImpl::MoveItem(AVisibleNodeComponentImpl* child, int index)
{
    const int from = IndexOf(child);
    if (from < 0)
        return;
    m_items.removeAt(from);
    // The index counts positions after the removal: in A B C, moving A to 1 gives B A C, and 2 or
    // more puts it last.
    m_items.insert(std::clamp(index, 0, static_cast<int>(m_items.size())), child);
}

TActionTarget* MxDynamicCollectionImpl::Child(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

AVisibleNodeComponentImpl* MxDynamicCollectionImpl::CreateChild(const XmlElement& element)
{
    Q_UNUSED(element);
    return nullptr;
}

bool MxDynamicCollectionImpl::IsChildSaved(const AVisibleNodeComponentImpl* child) const
{
    return !child->GetXmlTag().isEmpty();
}

void MxDynamicCollectionImpl::Open(const XmlElement& node)
{
    AMxDynamicCollection::Open(node);
    for (const auto& element : node.children())
        CreateChild(*element);
}

void MxDynamicCollectionImpl::Save(XmlElement& node)
{
    AMxDynamicCollection::Save(node);
    // A copy: a child's Save must not disturb the walk.
    const QList<AVisibleNodeComponentImpl*> items = m_items;
    for (AVisibleNodeComponentImpl* child : items) {
        if (IsChildSaved(child))
            child->Save(node.appendChild(child->GetXmlTag()));
    }
}

void MxDynamicCollectionImpl::Teardown()
{
    // Each child leaves the list before it is freed, so a Remove for it during the freeing finds
    // nothing and the loop still ends.
    while (!m_items.isEmpty()) {
        AVisibleNodeComponentImpl* child = m_items.takeLast();
        FreeChildNode(child);
    }
    AMxDynamicCollection::Teardown();
}

bool MxDynamicCollectionImpl::ClipboardHoldsChild() const
{
    return ClipboardHasFormat(GetClipboardFormatName());
}

void MxDynamicCollectionImpl::CopyToClipboard(AVisibleNodeComponentImpl* child)
{
    if (!child || child->GetXmlTag().isEmpty())
        return;
    // The root takes the child's own tag, so CreateChild sees the same kind of element on paste as
    // on Open.
    XmlDocument document(child->GetXmlTag());
    child->Save(*document.root());
    PutStreamOnClipboard(GetClipboardFormatName(), document.toByteArray());
}

void MxDynamicCollectionImpl::PasteFromClipboard()
{
    QByteArray data;
    if (!GetStreamFromClipboard(GetClipboardFormatName(), data))
        return;
    XmlDocument document;
    try {
        document = XmlDocument::parse(data);
    } catch (const MxException&) {
        return;
    }
    if (!document.root())
        return;
    AVisibleNodeComponentImpl* child = CreateChild(*document.root());
    if (!child || child->IsTornDown())
        return;
    const QString caption = child->GetCaption();
    for (const AVisibleNodeComponentImpl* other : m_items) {
        // The new child may already be in the list and would clash with itself, hence the pointer
        // test. Pasting "Catch 1" beside "catch 1" gives "Catch 1 1", since the number is appended
        // to the whole caption.
        if (other != child && CollectionCaptionsEqual(other->GetCaption(), caption)) {
            child->SetCaption(MakeUniqueCaption(caption));
            break;
        }
    }
}
