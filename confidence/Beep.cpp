/*
 * Keeps one replaceable function in a static; calling an empty std::function would throw, so Beep
 * tests it first.
 */
#include "confidence/Beep.h"
#include "core/base/ProcessHooks.h"

#include <utility>

namespace pavrel {

namespace {

std::function<void()>& hook()
{
    static ProcessHook<std::function<void()>> fn;
    return *fn;
}

}  // namespace

void Beep()
{
    if (hook())
        hook()();
}

void SetBeepHook(std::function<void()> fn)
{
    hook() = std::move(fn);
}

}  // namespace pavrel
