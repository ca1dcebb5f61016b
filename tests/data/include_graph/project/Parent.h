#pragma once

#include "queries/Walk.h"
