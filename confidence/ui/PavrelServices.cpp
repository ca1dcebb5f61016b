/*
 * Sends the model's process-wide beep to the desktop via Qt.
 */
#include "confidence/ui/PavrelServices.h"

#include <QApplication>

#include "confidence/Beep.h"

namespace pavrel {

TPavrelServices::TPavrelServices()
{
    SetBeepHook([] { QApplication::beep(); });
}

}  // namespace pavrel
