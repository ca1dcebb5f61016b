// The same, named as an upward include still to move.
#include "queries/steps/Step.h"

#include "queries/plans/Plan.h"
