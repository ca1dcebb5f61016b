#pragma once

#include <QMainWindow>

#include "project/Parent.h"
#include "queries/ui/WalkFrame.h"
