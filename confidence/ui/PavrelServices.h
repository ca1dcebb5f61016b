#pragma once

#include "core/base/ProcessHooks.h"

namespace pavrel {

// What Pavrel's model code reaches through process-wide hooks: the
// desktop's beep for a refused entry.  Made once in main (a test fixture
// installs its own counter instead); the hooks go back to what they were
// when it ends.
class TPavrelServices
{
public:
    TPavrelServices();

private:
    ScopedProcessHooks m_hooks;
};

}  // namespace pavrel
