/*
 * Shows a running walk in the status bar and blocks the rest of that window until it ends.
 * BeginWalk adds the widgets and installs an application-wide event filter, ShowStatus updates the
 * label, and EndWalk undoes both. Silent walks and displays without a status bar fall back on the
 * base class.
 */
#include "queries/ui/StatusBarWalkUi.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>

#include "core/ui/StatusBarDisplay.h"

TStatusBarWalkUi::TStatusBarWalkUi(IStatusDisplay* status) : TPlainWalkUi(status) {}

TStatusBarWalkUi::~TStatusBarWalkUi()
{
    // Removes the filter and widgets if the object goes while a walk is still active.
    EndWalk();
}

void TStatusBarWalkUi::BeginWalk(bool silent, std::function<void()> cancel)
{
    TPlainWalkUi::BeginWalk(silent, cancel);
    QStatusBar* bar = StatusBarOf(Status());
    // Leaving here keeps m_label null, which sends ShowStatus to the plain display.
    if (silent || !bar)
        return;
    m_statusBar = bar;
    m_window = bar->window();
    // A temporary message would hide widgets inserted at the left of a status bar.
    bar->clearMessage();
    m_button = new QPushButton(QStringLiteral("Cancel"), bar);
    m_button->setObjectName(QStringLiteral("WalkCancelButton"));
    m_button->setFixedWidth(106);
    QObject::connect(m_button, &QPushButton::clicked, m_button, [cancel] {
        if (cancel)
            cancel();
    });
    m_label = new QLabel(bar);
    m_label->setObjectName(QStringLiteral("WalkStatusLabel"));
    // The label takes the width the status bar gives it whatever its text,
    // so that a new progress text does not lay out the status bar again.
    m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->insertWidget(0, m_button);
    bar->insertWidget(1, m_label, 1);
    m_button->show();
    m_label->show();
    // Filtering at the application reaches the events of all child widgets, not just those of the
    // window itself.
    qApp->installEventFilter(this);
    m_filtering = true;
}

void TStatusBarWalkUi::ShowStatus(const QString& text)
{
    if (!m_label) {
        TPlainWalkUi::ShowStatus(text);
        return;
    }
    // The event loop paints the label when the walk lets it handle what is
    // pending (every 100 records); a repaint of its own here waited for the
    // display each time.
    if (StatusTextDue(text))
        m_label->setText(text);
}

void TStatusBarWalkUi::EndWalk()
{
    if (!WalkActive())
        return;
    if (m_filtering && qApp)
        qApp->removeEventFilter(this);
    m_filtering = false;
    if (m_statusBar) {
        if (m_button)
            m_statusBar->removeWidget(m_button);
        if (m_label)
            m_statusBar->removeWidget(m_label);
    }
    // removeWidget does not delete the widgets. If the status bar went first and took them along,
    // the pointers are null and the deletes do nothing.
    delete m_button.data();
    delete m_label.data();
    m_statusBar = nullptr;
    m_window = nullptr;
    TPlainWalkUi::EndWalk();
}

// Widgets in another window, such as a dialog, do not belong and keep their input. A shortcut is
// judged by its parent, while an action always counts as the window's.
bool TStatusBarWalkUi::BelongsToWindow(QObject* object) const
{
    if (!m_window)
        return false;
    if (auto* widget = qobject_cast<QWidget*>(object))
        return widget->window() == m_window;
    if (auto* shortcut = qobject_cast<QShortcut*>(object))
        return BelongsToWindow(shortcut->parent());
    // Actions carry the main window's commands and shortcuts.
    return qobject_cast<QAction*>(object) != nullptr;
}

bool TStatusBarWalkUi::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::StatusTip:
        // The Cancel button is exempt, as it must still receive clicks and keys. Status tips are
        // swallowed too, because their message would cover the progress label.
        if (watched != m_button && BelongsToWindow(watched))
            return true;
        break;
    case QEvent::Close:
        if (watched == m_window) {
            // A close event starts out accepted, so swallowing it alone would not keep the window
            // open; it must be ignored explicitly.
            event->ignore();
            return true;
        }
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

void InstallWalkUi()
{
    SetWalkUiFactory([](IStatusDisplay* status) -> std::unique_ptr<IWalkUi> {
        return std::make_unique<TStatusBarWalkUi>(status);
    });
}
