#pragma once

// A folder below plans/ that reaches up to it.
#include "queries/plans/Plan.h"
