#pragma once

// Whether a record walk that lets the event loop run is in progress.  While
// one is, commands stay disabled and the main window refuses to close, so
// that nothing the walk reads can be freed or changed under it.
bool WalkInProgress();

// Marks a walk in progress while it lives (walks may nest).
class TWalkInProgress
{
public:
    TWalkInProgress();
    ~TWalkInProgress();
    TWalkInProgress(const TWalkInProgress&) = delete;
    TWalkInProgress& operator=(const TWalkInProgress&) = delete;
};
