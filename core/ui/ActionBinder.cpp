/*
 * Puts the action manager's commands into Qt menus, toolbars and popups and keeps their state
 * current. The manager's PlanMenu turns action ids into planned entries, AddEntries turns those
 * into widgets, and a triggered TActionEntry hands its TActionControlInfo back to ExecuteEntry.
 * Toolbars hold the actions themselves and so follow UpdateActions, while menu entries are
 * snapshots that a TActionMenu makes anew when it opens. BuildBars sets m_form, without which
 * neither the update timer nor the key filter has any effect.
 */
#include "core/ui/ActionBinder.h"

#include <type_traits>

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>

#include "core/base/DebugOutput.h"
#include "core/base/Guard.h"
#include "core/nodes/CommandIds.h"
#include "core/nodes/ImageList.h"
#include "core/ui/KeyClaimant.h"

namespace {

const int kToolbarHeight = 26;
const int kUpdateIntervalMs = 250;

// Adds the planned entries to a menu or the menu bar.
template <typename Container>
void AddEntries(Container* container, TActionManager& manager,
                const QList<TMenuEntryPlan>& plan, const QList<int>& ancestors)
{
    const TImageList* images = manager.Images();
    for (const TMenuEntryPlan& entry : plan) {
        switch (entry.kind) {
        case TMenuEntryPlan::Separator:
            container->addSeparator();
            break;
        case TMenuEntryPlan::Submenu: {
            const int id = entry.info.Action->Id();
            // The TActionMenu constructor builds its own entries at once, so building is
            // recursive. If submenu 5 holds 7 and 7 holds 5, menu 7 is built with ancestors {5, 7}
            // and the inner 5 is dropped here.
            if (ancestors.contains(id)) {
                DebugOutput(QStringLiteral("Submenu %1 contains itself; skipped").arg(id));
                break;
            }
            // The container becomes the parent, which is how ClearEntries later recognises the
            // submenu as its own to delete.
            auto* menu = new TActionMenu(manager, entry.subActionIds, entry.info.Target.get(),
                                         container, QList<int>(ancestors) << id);
            menu->setTitle(entry.caption);
            // A menu bar shows an icon in place of the caption: its
            // entries show captions only.
            if (images && !std::is_same_v<Container, QMenuBar>)
                menu->setIcon(images->Icon(entry.imageIndex));
            // addMenu returns the submenu's own action; the state and hints go there because that
            // is what the parent menu shows.
            QAction* action = container->addMenu(menu);
            action->setEnabled(entry.enabled);
            action->setStatusTip(entry.longHint);
            action->setToolTip(entry.shortHint);
            break;
        }
        case TMenuEntryPlan::Leaf:
            container->addAction(new TActionEntry(manager, entry, container));
            break;
        }
    }
}

// Removes a menu's entries; they die later, as one of them may be running.
void ClearEntries(QWidget* container)
{
    // Works on a copy of the list, as removeAction changes the container's own.
    const QList<QAction*> actions = container->actions();
    for (QAction* action : actions) {
        container->removeAction(action);
        // A submenu's action belongs to the submenu and dies with it, so the menu is what has to
        // be deleted. Leaves and separators are children of the container and are caught by the
        // second test.
        if (QMenu* menu = action->menu(); menu && menu->parent() == container)
            menu->deleteLater();
        if (action->parent() == container)
            action->deleteLater();
    }
}

}  // namespace

// TActionEntry -------------------------------------------------------------

TActionEntry::TActionEntry(TActionManager& manager, const TMenuEntryPlan& plan, QObject* parent)
    : QAction(parent), m_manager(&manager), m_info(plan.info), m_shortcut(plan.shortcut)
{
    if (const TImageList* images = manager.Images())
        setIcon(images->Icon(plan.imageIndex));
    setToolTip(plan.shortHint);
    setStatusTip(plan.longHint);
    if (m_info.Action && m_info.Action->Dynamic()) {
        // An entry of a dynamic action stands for one item of its list and carries that item's
        // Data; an index past the end leaves the data unset.
        const auto& items = m_info.Action->DynamicItems();
        if (m_info.DynamicIndex < static_cast<int>(items.size()))
            setData(items[static_cast<size_t>(m_info.DynamicIndex)].Data);
    }
    SetLook(plan.caption, plan.enabled, plan.checked);
    connect(this, &QAction::triggered, this, [this] {
        setChecked(m_checked);  // Qt toggled the mark; the command decides
        if (!m_manager)
            return;
        // Works on copies, so nothing of this entry is read once the command has started: the
        // command may rebuild the menu and have the entry deleted.
        TActionManager* manager = m_manager;
        const TActionControlInfo info = m_info;
        const bool checked = m_checked;
        Guarded([&] { manager->ExecuteEntry(info, checked); });
    });
}

void TActionEntry::SetLook(const QString& caption, bool enabled, bool checked)
{
    m_checked = checked;
    // Qt's menus draw what follows the tab in the shortcut column.
    QString text = caption;
    if (!m_shortcut.isEmpty())
        text += QLatin1Char('\t') + m_shortcut.toString(QKeySequence::NativeText);
    setText(text);
    setEnabled(enabled);
    // Checkable only while checked, so that an unchecked entry shows no empty mark.
    setCheckable(checked);
    setChecked(checked);
}

void TActionEntry::Refresh()
{
    MxDataAction* action = m_info.Action;
    // A dynamic entry keeps the look its plan gave it until the menu is rebuilt.
    if (!action || action->Dynamic())
        return;
    SetLook(action->Caption(), action->Enabled(), action->Checked());
}

// TActionMenu --------------------------------------------------------------

TActionMenu::TActionMenu(TActionManager& manager, const QList<int>& ids, TActionTarget* target,
                         QWidget* parent, const QList<int>& ancestors)
    : QMenu(parent), m_manager(&manager), m_ids(ids), m_ancestors(ancestors), m_target(target)
{
    // Opening rebuilds the entries, but they are also built once now, so that ShowPopup can see
    // whether the menu would be empty.
    connect(this, &QMenu::aboutToShow, this, [this] { Guarded([this] { Rebuild(); }); });
    Rebuild();
}

void TActionMenu::Rebuild()
{
    // Cleared before the checks, so a menu whose manager or target is gone ends up empty instead
    // of showing stale entries.
    ClearEntries(this);
    TActionTarget* target = m_target.get();
    if (!m_manager || !target)
        return;
    // m_ancestors includes this menu's own id: submenus 16 levels deep are still filled, the 17th
    // stays empty.
    if (m_ancestors.size() > 16) {
        DebugOutput(QStringLiteral("Submenus nested too deep; not built"));
        return;
    }
    AddEntries(this, *m_manager, m_manager->PlanMenu(m_ids, target), m_ancestors);
}

// TActionBinder ------------------------------------------------------------

TActionBinder::TActionBinder(TActionManager& manager) : m_manager(manager)
{
    m_timer.setInterval(kUpdateIntervalMs);
    // Polls the action states four times a second, but not while another window is active.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_form && m_form->isActiveWindow())
            UpdateActions();
    });
    connect(&m_manager, &TActionManager::commandExecuted, this, &TActionBinder::UpdateActions);
}

TActionBinder::~TActionBinder()
{
    // The application object may already be gone when the binder dies.
    if (qApp)
        qApp->removeEventFilter(this);
    // The members are QPointers: a bar that its form has already destroyed reads as null, and
    // deleting null does nothing.
    delete m_popup;
    delete m_menuBar;
    for (const auto& toolbar : m_toolbars)
        delete toolbar;
}

void TActionBinder::UpdateActions()
{
    Guarded([this] { m_manager.UpdateActions(); });
}

QList<QToolBar*> TActionBinder::Toolbars() const
{
    QList<QToolBar*> result;
    for (const auto& toolbar : m_toolbars) {
        if (toolbar)
            result.append(toolbar);
    }
    return result;
}

void TActionBinder::BuildBars(QWidget* form)
{
    m_form = form;
    auto* window = qobject_cast<QMainWindow*>(form);
    TActionTarget* target = m_manager.DefaultTarget();
    for (const TActionBar& bar : m_manager.Bars()) {
        if (bar.Id == CommandBarId::MenuBar) {
            auto* menuBar = new QMenuBar(form);
            menuBar->setObjectName(bar.Name);
            AddEntries(menuBar, m_manager, m_manager.PlanMenu(bar.SubActionIds, target), {});
            // The new bar takes its place before the old one is deleted; on the first build
            // m_menuBar is null.
            if (window)
                window->setMenuBar(menuBar);
            delete m_menuBar;
            m_menuBar = menuBar;
            continue;
        }
        auto* toolbar = new QToolBar(bar.Name, form);
        toolbar->setObjectName(bar.Name);
        toolbar->setIconSize(QSize(16, 16));
        toolbar->setFixedHeight(kToolbarHeight);
        toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        toolbar->setStyleSheet(QStringLiteral("QToolBar::separator { width: 8px; }"));
        for (int k = 0; k < bar.SubActionIds.size(); ++k) {
            MxDataAction* action = m_manager.FindAction(bar.SubActionIds[k]);
            if (!action)
                continue;
            if (action->BeginGroup() && k > 0)
                toolbar->addSeparator();
            // The button is the action itself, not a copy, so a change to the action shows at
            // once.
            toolbar->addAction(action);
        }
        if (window)
            window->addToolBar(Qt::TopToolBarArea, toolbar);
        m_toolbars.append(toolbar);
    }
    // Every key works although no bar shows its action.
    for (const auto& action : m_manager.Actions()) {
        if (!action->shortcut().isEmpty() && !action->Dynamic())
            form->addAction(action.get());
    }
    // Installed on the application to see the keys of all widgets. Calling BuildBars again doubles
    // neither this filter, which Qt moves instead of adding twice, nor the unique connection
    // below.
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &TActionBinder::UpdateActions,
            Qt::UniqueConnection);
    m_timer.start();
    UpdateActions();
}

void TActionBinder::ShowPopup(const QPoint& point, TActionTarget* target, const QList<int>& ids)
{
    auto* menu = new TActionMenu(m_manager, ids, target);
    // With nothing to show, the popup shown before stays the current one.
    if (menu->actions().isEmpty()) {
        delete menu;
        return;
    }
    if (m_popup) {
        m_popup->hide();
        // Deleted later, because the command that opens the new popup may have been started from
        // an entry of the old one.
        m_popup->deleteLater();
    }
    // The menu has no parent; the binder keeps it until the next popup or its own end.
    m_popup = menu;
    menu->popup(point);
}

void TActionBinder::UpdateMenu(QAction* item)
{
    if (!item)
        return;
    // Goes down to the leaves first; the action of a submenu is no TActionEntry and is itself left
    // alone.
    if (QMenu* menu = item->menu()) {
        for (QAction* sub : menu->actions())
            UpdateMenu(sub);
    }
    if (auto* entry = qobject_cast<TActionEntry*>(item)) {
        if (MxDataAction* action = entry->Info().Action; action && !action->Dynamic()) {
            // The action is brought up to date before the entry copies its caption and state from
            // it.
            m_manager.UpdateActionItem(*action, m_manager.DefaultTarget());
            entry->Refresh();
        }
    }
}

bool TActionBinder::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends ShortcutOverride to the focused widget before the key press; a widget that accepts
    // it keeps the key from the shortcuts.
    if (event->type() != QEvent::ShortcutOverride || !m_form)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Widgets in other windows, such as dialogs, keep their keys.
    if (!widget || widget->window() != m_form->window())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // A widget that gives the key its own meaning keeps it (the grid's Del
    // clears a cell, its cell editor's Del deletes a character).
    for (QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (auto* claimant = dynamic_cast<IKeyClaimant*>(w); claimant && claimant->ClaimsKey(*key))
            return false;
    }
    // Holds a single key combination, so a shortcut of several strokes never equals it.
    const QKeySequence pressed(key->keyCombination());
    for (const auto& action : m_manager.Actions()) {
        if (action->isEnabled() && !action->shortcut().isEmpty() && action->shortcut() == pressed) {
            // Not accepted: the key goes to the shortcut, not to the widget.
            key->ignore();
            return true;
        }
    }
    return false;
}

TActionBinder& InstallActionBinder(TActionManager& manager)
{
    auto binder = std::make_unique<TActionBinder>(manager);
    // Taken before the move: the pointer changes hands, the binder stays where it is.
    TActionBinder& ref = *binder;
    manager.SetBinder(std::move(binder));
    return ref;
}
