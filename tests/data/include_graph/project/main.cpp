// A program belongs to no library: it may include anything.
#include <QApplication>

#include "project/ui/Window.h"
#include "tests/support/Fake.h"
