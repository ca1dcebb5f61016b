// A ui class may include widgets and the ui layer of what it depends on.
#include <QPushButton>
#include <QtWidgets/QLabel>

#include "core/ui/Dialog.h"
#include "queries/Walk.h"
