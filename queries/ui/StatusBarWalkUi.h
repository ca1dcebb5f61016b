#pragma once

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>

#include "queries/WalkUi.h"

// The walk display of the main window: while a walk that is not silent
// runs, a "Cancel" button of 106 pixels sits at the left of the status bar
// with the progress text beside it, and the main window takes no input but
// the button's (no keys, clicks, shortcuts, status hints or closing).  The
// hourglass shows for every walk.  The status bar is the one behind the
// walk's status display (StatusBarOf); a display without one gets the
// plain display.
class TStatusBarWalkUi : public QObject, public TPlainWalkUi
{
    Q_OBJECT
public:
    explicit TStatusBarWalkUi(IStatusDisplay* status);
    ~TStatusBarWalkUi() override;

    void BeginWalk(bool silent, std::function<void()> cancel) override;
    void ShowStatus(const QString& text) override;
    void EndWalk() override;

    QPushButton* CancelButton() const { return m_button; }
    QLabel* StatusLabel() const { return m_label; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool BelongsToWindow(QObject* object) const;

    QPointer<QStatusBar> m_statusBar;
    QPointer<QWidget> m_window;
    QPointer<QPushButton> m_button;
    QPointer<QLabel> m_label;
    bool m_filtering = false;
};

// Makes the main window's walk display the one walks use.
void InstallWalkUi();
