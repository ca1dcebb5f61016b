/*
 * Keeps one list of the hooks made so far, which scopes and snapshots read by position. Hooks are
 * appended as they are first used, so an index at or past the count remembered at the start
 * belongs to a hook first used later.
 */
#include "core/base/ProcessHooks.h"

#include <algorithm>

namespace {

// In the order the hooks were first used; a hook lives until the process
// ends, so the list only grows.
std::vector<AProcessHook*>& Hooks()
{
    // The first hook's constructor makes this list, so the list outlives the static hooks, whose
    // destructors still use it.
    static std::vector<AProcessHook*> hooks;
    return hooks;
}

}  // namespace

AProcessHook::AProcessHook()
{
    Hooks().push_back(this);
}

AProcessHook::~AProcessHook()
{
    auto& hooks = Hooks();
    hooks.erase(std::remove(hooks.begin(), hooks.end(), this), hooks.end());
}

ScopedProcessHooks::ScopedProcessHooks()
{
    const auto& hooks = Hooks();
    m_known = hooks.size();
    m_keepers.reserve(m_known);
    for (const AProcessHook* hook : hooks)
        m_keepers.push_back(hook->Keeper());
}

ScopedProcessHooks::~ScopedProcessHooks()
{
    const auto& hooks = Hooks();
    // With 3 hooks known and 5 now, hooks 3 and 4 are reset, and the keepers restore the first 3.
    for (std::size_t i = m_known; i < hooks.size(); ++i)
        hooks[i]->Reset();
    for (const auto& keep : m_keepers)
        keep();
}

ProcessHooksSnapshot::ProcessHooksSnapshot()
{
    for (const AProcessHook* hook : Hooks())
        m_bytes.push_back(hook->Bytes());
}

bool ProcessHooksSnapshot::Changed() const
{
    const auto& hooks = Hooks();
    for (std::size_t i = 0; i < hooks.size(); ++i) {
        if (i < m_bytes.size() ? hooks[i]->Bytes() != m_bytes[i] : !hooks[i]->AtInitial())
            return true;
    }
    return false;
}
