/*
 * Counts the live marks, so the end of an inner walk leaves the outer one in progress.
 */
#include "core/base/WalkState.h"

namespace {

int g_walksInProgress = 0;

}  // namespace

bool WalkInProgress()
{
    return g_walksInProgress > 0;
}

TWalkInProgress::TWalkInProgress()
{
    ++g_walksInProgress;
}

TWalkInProgress::~TWalkInProgress()
{
    --g_walksInProgress;
}
