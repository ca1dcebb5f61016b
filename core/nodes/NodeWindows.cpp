/*
 * Postpones opening node windows until the outermost read scope ends, when Complete opens the
 * queue and a bare destructor drops it.
 */
#include "core/nodes/NodeWindows.h"

#include "core/nodes/VisibleNode.h"

ANodeWindowHost::~ANodeWindowHost() = default;

void ANodeWindowHost::QueueWindow(AVisibleNodeComponentImpl& node, const XmlElement& element)
{
    m_queued.push_back({QPointer<AVisibleNodeComponentImpl>(&node), element.clone()});
}

void ANodeWindowHost::BeginRead()
{
    ++m_readDepth;
}

void ANodeWindowHost::EndRead(bool openQueued)
{
    // From depth 2, the first call leaves 1 and returns, the second goes on; an unmatched call
    // changes nothing.
    if (m_readDepth <= 0 || --m_readDepth > 0)
        return;
    std::vector<QueuedWindow> queued;
    // Emptied before opening, so a raising CreateWindow leaves no stale entries.
    queued.swap(m_queued);
    if (!openQueued)
        return;
    for (QueuedWindow& entry : queued) {
        AVisibleNodeComponentImpl* node = entry.node.data();
        if (node && !node->IsTornDown())
            node->CreateWindow(entry.element.get());
    }
}

TNodeReadScope::TNodeReadScope(IVisibleNodeOwner* owner)
    : m_host(owner ? owner->GetWindowHost() : nullptr)
{
    if (m_host)
        m_host->BeginRead();
}

TNodeReadScope::~TNodeReadScope()
{
    if (m_host && !m_done)
        m_host->EndRead(false);
}

void TNodeReadScope::Complete()
{
    if (m_done)
        return;
    // Set before EndRead, which may raise, so the destructor cannot end the scope twice.
    m_done = true;
    if (m_host)
        m_host->EndRead(true);
}
