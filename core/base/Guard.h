#pragma once

#include <exception>
#include <utility>

#include <QString>

#include "core/base/Error.h"
#include "core/base/MessageService.h"

// The text shown when something other than a std::exception escapes.
QString UnknownErrorText();

// Runs f and shows any exception it raises in an error box, so that no
// exception crosses the event loop.  Every action trigger and every slot
// that runs model code goes through it.  Answers true when f completed.
template <typename F>
bool Guarded(F&& f)
{
    try {
        std::forward<F>(f)();
        return true;
    } catch (const EAbort&) {
        // The user said Cancel: the operation stops without a box.
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowError(UnknownErrorText());
    }
    return false;
}
