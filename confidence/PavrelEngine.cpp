/*
 * Sets up the engine's starting state, with the keys that trigger a field check, the trace output
 * and the source of bootstrap seeds.
 */
#include "confidence/PavrelEngine.h"

#include <chrono>

#include "core/base/DebugOutput.h"

namespace pavrel {

PavrelSettings::PavrelSettings()
{
    // Enter, Esc, Up and Down check an input field.
    for (int key : {13, 27, 38, 40})
        CheckKeys.set(static_cast<std::size_t>(key));
}

PavrelEngine::PavrelEngine()
    : m_traceSink([](const QString& text) { DebugOutput(text); }), m_seedSource(ClockSeed)
{
}

std::uint32_t PavrelEngine::NextSeed() const
{
    // Calling an empty std::function would throw, so the clock steps in.
    return m_seedSource ? m_seedSource() : ClockSeed();
}

std::uint32_t ClockSeed()
{
    const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    // The unsigned cast keeps the low 32 bits, which repeat about every 4.3 seconds.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ticks));
}

}  // namespace pavrel
