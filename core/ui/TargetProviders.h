#pragma once

class TActionTarget;

// How the main window finds the object a routed command goes to.

// A widget whose selection is a command target (the project tree).  The
// main window asks it when it, or its viewport, has the focus.
class ISelectedTargetProvider
{
public:
    virtual ~ISelectedTargetProvider() = default;
    // The selected item's node when it is a command target, else nullptr.
    virtual TActionTarget* SelectedTarget() = 0;
};

// An MDI child window that shows a node's view.
class IMdiChildTarget
{
public:
    virtual ~IMdiChildTarget() = default;
    // The view when it is a command target, else nullptr.
    virtual TActionTarget* ViewTarget() = 0;
    // The image of the window's node (-1 for none).
    virtual int NodeImageIndex() = 0;
};
