#pragma once

#include <QString>

// Where a long operation of the model shows how far it is: the main
// window's status line.  Model code (record walks, column deletes, and the
// charts and analyses that compute for long) knows the window only as
// this; it never sees a widget.  The project hands it out
// (AMxProject::GetStatusDisplay), nullptr when no window shows the project.
//
//     if (IStatusDisplay* status = project->GetStatusDisplay())
//         status->SetStatusText(QStringLiteral(".. deleting column .."));
//     ... the work, calling status->ProcessEvents() now and then so that a
//     Cancel click gets through ...
//     status->SetStatusText(QString());
//
// A widget that must sit in the status bar (a walk's Cancel button) asks
// the ui layer for the bar behind the display: core/ui/StatusBarDisplay.h.
class IStatusDisplay
{
public:
    virtual ~IStatusDisplay() = default;
    // Shows the text (empty clears it) and repaints the status line now, so
    // that it shows also inside a loop that gives the event loop no turn.
    virtual void SetStatusText(const QString& text) = 0;
    // Lets the application handle the input that is pending (a click on
    // Cancel) inside a long loop.
    virtual void ProcessEvents() = 0;
};

// The status line of one piece of work: shows Text (none for an empty
// one) while it lives, takes further texts through Show, and clears the
// line when it goes, also when the work raises, so that no "Preparing..."
// stays after the work ended.  Status may be nullptr (no window).
class ScopedStatusText
{
public:
    explicit ScopedStatusText(IStatusDisplay* status, const QString& text = QString()) : m_status(status)
    {
        if (!text.isEmpty())
            Show(text);
    }
    ~ScopedStatusText()
    {
        if (m_status)
            m_status->SetStatusText(QString());
    }
    ScopedStatusText(const ScopedStatusText&) = delete;
    ScopedStatusText& operator=(const ScopedStatusText&) = delete;

    void Show(const QString& text) const
    {
        if (m_status)
            m_status->SetStatusText(text);
    }

private:
    IStatusDisplay* m_status;
};
