#pragma once

#include <functional>

namespace pavrel {

// The warning sound of a refused entry.  Model code asks for it here; the
// program installs the desktop's beep at start-up and tests count calls.
// Without a hook nothing sounds.
void Beep();
void SetBeepHook(std::function<void()> hook);

}  // namespace pavrel
