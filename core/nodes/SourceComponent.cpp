#include "core/nodes/SourceComponent.h"

#include <algorithm>

TSourceComponent::TSourceComponent(QObject* owner) : QObject(owner) {}

TSourceComponent::~TSourceComponent()
{
    TellListenersDestroyed();
}

void TSourceComponent::TellListenersDestroyed()
{
    // Taken out first, so a listener that removes itself (or adds another)
    // while it is told cannot disturb the walk.
    std::vector<Entry> listeners;
    listeners.swap(m_listeners);
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) {
        if (!it->alive.expired())
            it->listener->SourceDestroyed(this);
    }
}

void TSourceComponent::AddListener(ISourceListener* listener)
{
    if (!listener)
        return;
    // Drop entries of listeners that died without removing themselves: a
    // new listener may live at the same address.
    std::erase_if(m_listeners, [](const Entry& e) { return e.alive.expired(); });
    const bool known = std::any_of(m_listeners.begin(), m_listeners.end(),
                                   [listener](const Entry& e) { return e.listener == listener; });
    if (!known)
        m_listeners.push_back({listener, listener->m_alive});
}

void TSourceComponent::RemoveListener(ISourceListener* listener)
{
    auto it = std::find_if(m_listeners.begin(), m_listeners.end(),
                           [listener](const Entry& e) { return e.listener == listener; });
    if (it != m_listeners.end())
        m_listeners.erase(it);
}

int TSourceComponent::ListenerCount() const
{
    return static_cast<int>(std::count_if(m_listeners.begin(), m_listeners.end(),
                                          [](const Entry& e) { return !e.alive.expired(); }));
}
