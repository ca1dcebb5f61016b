#pragma once

#include <QString>

class QStatusBar;

// The main window as the project sees it: long operations write their
// progress to the status bar through it.
class IProjectParent
{
public:
    virtual ~IProjectParent() = default;
    virtual QStatusBar* GetStatusBar() = 0;
    // Shows the text in the status bar (empty clears it) at once, also
    // inside a long loop.
    virtual void SetStatusText(const QString& text) = 0;
};
