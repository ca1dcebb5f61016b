// Model code with a widget header and a ui/ header of its own subsystem.
#include "core/base/Model.h"

#include <QString>
#include <QWidget>

#include "core/ui/Dialog.h"
