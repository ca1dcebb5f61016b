#pragma once

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>

#include "core/nodes/ActionManager.h"

class QMainWindow;

// A menu entry made from a set-up action: it remembers its target, its
// action and the dynamic index it stands for.  A shortcut is shown as a
// label after a tab, never registered (the action itself holds the key).
class TActionEntry : public QAction
{
    Q_OBJECT
public:
    TActionEntry(TActionManager& manager, const TMenuEntryPlan& plan, QObject* parent);

    const TActionControlInfo& Info() const { return m_info; }
    bool EntryChecked() const { return m_checked; }
    // Takes the action's Enabled, Checked and Caption.
    void Refresh();

private:
    void SetLook(const QString& caption, bool enabled, bool checked);

    QPointer<TActionManager> m_manager;
    TActionControlInfo m_info;
    QKeySequence m_shortcut;
    bool m_checked = false;
};

// A menu of set-up actions for one target.  It rebuilds its entries each
// time it opens: leaf entries updated, dynamic lists refilled from the
// target's items.
class TActionMenu : public QMenu
{
    Q_OBJECT
public:
    TActionMenu(TActionManager& manager, const QList<int>& ids, TActionTarget* target,
                QWidget* parent = nullptr, const QList<int>& ancestors = {});

    const QList<int>& Ids() const { return m_ids; }
    // Rebuilds the entries (what opening the menu does).
    void Rebuild();

private:
    QPointer<TActionManager> m_manager;
    QList<int> m_ids;
    QList<int> m_ancestors;  // ids of the submenus above, against cycles
    TargetRef m_target;
};

// The Qt side of the action manager: the menu bar and toolbars of the main
// window, popups, and keeping toolbar buttons and shortcuts current.
class TActionBinder : public QObject, public IActionBinder
{
    Q_OBJECT
public:
    explicit TActionBinder(TActionManager& manager);
    ~TActionBinder() override;

    void BuildBars(QWidget* form) override;
    void ShowPopup(const QPoint& point, TActionTarget* target, const QList<int>& ids) override;
    void UpdateMenu(QAction* item) override;

    QMenuBar* MenuBar() const { return m_menuBar; }
    QList<QToolBar*> Toolbars() const;
    // The popup menu shown last (until the next one replaces it).
    TActionMenu* CurrentPopup() const { return m_popup; }
    QTimer& UpdateTimer() { return m_timer; }

    // A set-up action's key wins over the focused widget of the form while
    // the action is enabled; a disabled one leaves the key to the widget.
    // A focused widget that claims the key (IKeyClaimant, asked from the
    // widget up to its window) keeps it in any case.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateActions();

    TActionManager& m_manager;
    QPointer<QWidget> m_form;
    QPointer<QMenuBar> m_menuBar;
    QList<QPointer<QToolBar>> m_toolbars;
    QPointer<TActionMenu> m_popup;
    QTimer m_timer;
};

// Creates the binder of a manager (the manager owns it).
TActionBinder& InstallActionBinder(TActionManager& manager);
