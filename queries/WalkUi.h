#pragma once

#include <functional>
#include <memory>

#include <QElapsedTimer>
#include <QString>

class IStatusDisplay;

// What a record walk shows while it runs: a progress text in the main
// window's status bar (shown at once), the hourglass, and unless the walk
// is silent a "Cancel" button at the left of the status bar while the main
// window takes no other input.  The widget layer installs the window's
// own; without it texts go to IStatusDisplay::SetStatusText.
class IWalkUi
{
public:
    virtual ~IWalkUi() = default;
    // Cancel is called when the user clicks the button.
    virtual void BeginWalk(bool silent, std::function<void()> cancel) = 0;
    virtual void ShowStatus(const QString& text) = 0;
    // Lets the application handle what is pending (the Cancel click).
    virtual void ProcessEvents() = 0;
    // Undoes BeginWalk and clears the status text.
    virtual void EndWalk() = 0;
};

// Makes the walk display for a window's status line (which may be nullptr).
using WalkUiFactory = std::function<std::unique_ptr<IWalkUi>(IStatusDisplay* status)>;

// Installs the factory walks use; an empty one restores the plain display.
void SetWalkUiFactory(WalkUiFactory factory);
std::unique_ptr<IWalkUi> CreateWalkUi(IStatusDisplay* status);

// The plain display: the status text and the processing of events through
// the window's status line (without one, the application's events), and the
// hourglass.
class TPlainWalkUi : public IWalkUi
{
public:
    explicit TPlainWalkUi(IStatusDisplay* status);
    ~TPlainWalkUi() override;

    void BeginWalk(bool silent, std::function<void()> cancel) override;
    void ShowStatus(const QString& text) override;
    void ProcessEvents() override;
    void EndWalk() override;

protected:
    IStatusDisplay* Status() const { return m_status; }
    // Whether a progress text is shown now: an empty text (the end of the
    // walk) always is; a progress text at most about 20 times a second,
    // which is as often as a reader can follow it.  A walk asks for one every
    // 100 records, thousands of times a second, and showing each made the
    // display cost many times the walk itself.
    bool StatusTextDue(const QString& text);
    // Between BeginWalk and EndWalk.
    bool WalkActive() const { return m_cursor != nullptr; }

private:
    IStatusDisplay* m_status;
    struct Cursor;
    std::unique_ptr<Cursor> m_cursor;
    QElapsedTimer m_lastStatus;
    QElapsedTimer m_lastEvents;
};
