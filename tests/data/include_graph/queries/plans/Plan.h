#pragma once

// A folder above steps/ may include it.
#include "queries/steps/Step.h"
