#pragma once

#include <QDialog>

#include "core/base/Model.h"
