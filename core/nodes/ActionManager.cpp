/*
 * Turns XML command set-ups into QAction-based commands and bars, and routes each command to a
 * target for updating and executing. Loading appends to the action and bar lists; menus are later
 * planned from ids, each action being updated through the target before its state is copied into
 * an entry. Execution arrives from a menu entry with its own target or from a triggered action
 * with the default target, and both paths end in RunExecute. Checked state, dynamic items and
 * dynamic index live on the shared action, so they reflect the latest update or execution,
 * whichever target it used. Bars and popups need a binder to be set first.
 */
#include "core/nodes/ActionManager.h"
#include "core/base/WalkState.h"

#include "core/base/DebugOutput.h"
#include "core/base/Error.h"
#include "core/base/Guard.h"
#include "core/nodes/CommandIds.h"
#include "core/nodes/ImageList.h"
#include "core/base/MessageService.h"
#include "core/files/Xml.h"
#include "resources/NamedResources.h"

namespace {

// Keeps document order and duplicates. An empty result matters later: it marks the action as a
// plain command, not a submenu.
QList<int> ReadSubActionIds(const XmlElement& element)
{
    QList<int> ids;
    if (const XmlElement* subs = element.firstChild(QStringLiteral("SubActions"))) {
        for (const auto& child : subs->children()) {
            if (child->tag().compare(QLatin1String("SubAction"), Qt::CaseInsensitive) == 0)
            {
                int id = 0;
                XmlReadAttr(*child, QStringLiteral("Id"), id);
                ids.append(id);
            }
        }
    }
    return ids;
}

bool IsTag(const XmlElement& element, const char* tag)
{
    return element.tag().compare(QLatin1String(tag), Qt::CaseInsensitive) == 0;
}

}  // namespace

QKeySequence ShortcutFromText(const QString& text)
{
    const QKeySequence key = QKeySequence::fromString(text.trimmed(), QKeySequence::PortableText);
    // The empty test must come first, since key[0] needs at least one key. Only the first key of a
    // sequence is tested for being unknown.
    if (key.isEmpty() || key[0].key() == Qt::Key_unknown)
        return {};
    return key;
}

// MxDataAction -------------------------------------------------------------

MxDataAction::MxDataAction(QObject* owner, const TImageList* images)
    : QAction(owner), m_images(images)
{
    // A window-wide key never goes to a widget of another window.
    setShortcutContext(Qt::WindowShortcut);
}

void MxDataAction::SetHint(const QString& hint)
{
    // Splits at the first bar: "Save|Save the file" has bar = 4, so the short hint is the 4
    // characters "Save" and the long one starts at 5. Further bars stay in the long hint.
    const int bar = hint.indexOf(QLatin1Char('|'));
    m_shortHint = bar < 0 ? hint : hint.left(bar);
    m_longHint = bar < 0 ? hint : hint.mid(bar + 1);
    setToolTip(m_shortHint);
    setStatusTip(m_longHint);
}

void MxDataAction::SetImageIndex(int index)
{
    m_imageIndex = index;
    // Without an image list the icon is empty, but the index is still kept, because menu plans
    // copy the index and not the icon.
    setIcon(m_images ? m_images->Icon(index) : QIcon());
}

void MxDataAction::SetChecked(bool checked)
{
    m_checked = checked;
    SyncCheckMark();
}

void MxDataAction::SyncCheckMark()
{
    // The mark changes only while the action is checkable, hence the opposite order of the two
    // branches. An unchecked command ends up non-checkable, so Qt cannot toggle it on the next
    // trigger.
    if (m_checked) {
        setCheckable(true);
        setChecked(true);
    } else {
        setChecked(false);
        setCheckable(false);
    }
}

void MxDataAction::AddDynamicItem(const QString& caption, int imageIndex, bool checked,
                                  const QVariant& data)
{
    m_items.push_back({caption, imageIndex, checked, data});
}

// TActionManager -----------------------------------------------------------

TActionManager::TActionManager(QObject* owner, const TImageList* images,
                               TActionTarget* defaultTarget)
    : QObject(owner), m_images(images), m_defaultTarget(defaultTarget)
{
}

TActionManager::~TActionManager()
{
    // The binder goes first, while the actions it was given pointers to still exist. The actions
    // then go in reverse order of loading.
    m_binder.reset();
    while (!m_actions.empty())
        m_actions.pop_back();
    m_bars.clear();
}

MxDataAction* TActionManager::FindAction(int id) const
{
    for (const auto& action : m_actions) {
        if (action->Id() == id)
            return action.get();
    }
    return nullptr;
}

void TActionManager::SetBinder(std::unique_ptr<IActionBinder> binder)
{
    // Takes ownership and destroys the previous binder. With a null binder, popups, bars and menu
    // updates do nothing.
    m_binder = std::move(binder);
}

void TActionManager::ShowPopup(const QPoint& point, TActionTarget* target, bool includeCopyCut)
{
    if (!target)
        return;
    const QList<int> ids = PopupActionIds(target, includeCopyCut);
    if (ids.isEmpty() || !m_binder)
        return;
    m_binder->ShowPopup(point, target, ids);
}

void TActionManager::BuildBars(QWidget* form)
{
    if (m_binder)
        m_binder->BuildBars(form);
    // Makes the next UpdatedActions call collect its list again, with or without a binder.
    m_updatedValid = false;
}

void TActionManager::UpdateMenu(QAction* item)
{
    if (m_binder)
        m_binder->UpdateMenu(item);
}

void TActionManager::LoadSetup(const QString& resourceName)
{
    if (!NamedResourceExists(resourceName))
        throw MxException(QStringLiteral("The command set-up '%1' is missing.").arg(resourceName));
    LoadSetupData(LoadNamedResource(resourceName), resourceName);
}

// Adds to what earlier set-ups loaded and replaces nothing. Parsing is finished before the lists
// are touched, so a malformed document leaves them unchanged.
void TActionManager::LoadSetupData(const QByteArray& data, const QString& name)
{
    XmlDocument doc;
    try {
        doc = XmlDocument::parse(data);
    } catch (const MxException& e) {
        throw MxException(QStringLiteral("The command set-up '%1' is not well-formed: %2")
                              .arg(name, e.message()));
    }
    const XmlElement* root = doc.root();
    // The root tag must match exactly, while Action and ActionBar tags are matched without regard
    // to case.
    if (!root || root->tag() != QLatin1String("ActionSetup"))
        return;
    if (const XmlElement* actions = root->firstChild(QStringLiteral("Actions"))) {
        for (const auto& child : actions->children()) {
            if (IsTag(*child, "Action"))
                LoadAction(*child);
        }
    }
    if (const XmlElement* bars = root->firstChild(QStringLiteral("ActionBars"))) {
        for (const auto& child : bars->children()) {
            if (!IsTag(*child, "ActionBar"))
                continue;
            // A bar stores ids, not action pointers, so it may name an action that a later set-up
            // loads.
            TActionBar bar;
            XmlReadAttr(*child, QStringLiteral("Id"), bar.Id);
            bar.Name = child->attribute(QStringLiteral("Name"));
            bar.SubActionIds = ReadSubActionIds(*child);
            m_bars.push_back(bar);
        }
    }
    m_updatedValid = false;
}

void TActionManager::LoadAction(const XmlElement& element)
{
    // No QObject parent: m_actions owns the action, and a parent would be a second owner deleting
    // it again.
    auto action = std::make_unique<MxDataAction>(nullptr, m_images);
    action->SetDynamicIndex(-1);
    int id = 0;
    XmlReadAttr(element, QStringLiteral("Id"), id);
    action->SetId(id);
    action->setObjectName(XmlReadAttrDef(element, QStringLiteral("Name"), QString()));
    action->SetCaption(XmlReadAttrDef(element, QStringLiteral("Caption"), QString()));
    action->SetHint(XmlReadAttrDef(element, QStringLiteral("Hint"), QString()));
    action->SetImageIndex(XmlReadInt32Def(element, QStringLiteral("Image"), -1));
    action->SetBeginGroup(XmlReadBoolDef(element, QStringLiteral("BeginGroup"), false));
    action->SetDynamic(XmlReadBoolDef(element, QStringLiteral("Dynamic"), false));
    const QKeySequence key =
        ShortcutFromText(XmlReadAttrDef(element, QStringLiteral("Shortcut"), QString()));
    action->SetShortcutKey(key);
    // A key held by two enabled actions is ambiguous and fires neither: the
    // first action loaded with a key registers it, a later one only shows
    // it as the label of its popup entries.
    if (!key.isEmpty()) {
        // The key list is shared by all loads of this manager, so a key taken in one set-up is
        // also taken for the next.
        if (m_registeredKeys.contains(key)) {
            DebugOutput(QStringLiteral("Shortcut %1 of action %2 is already taken; not registered")
                            .arg(key.toString(QKeySequence::PortableText))
                            .arg(action->Id()));
        } else {
            m_registeredKeys.append(key);
            action->setShortcut(key);
        }
    }
    action->SubActionIds() = ReadSubActionIds(element);
    // Taken before the move empties the unique_ptr. The pointer stays valid when the vector grows,
    // as the action itself does not move.
    MxDataAction* raw = action.get();
    m_actions.push_back(std::move(action));
    // A dynamic action is not connected, because a bare trigger does not say which item was
    // chosen; its items run through ExecuteEntry.
    if (!raw->Dynamic()) {
        connect(raw, &QAction::triggered, this, [this, raw] {
            Guarded([&] { ExecuteFromAction(*raw); });
        });
    }
}

void TActionManager::UpdateActionItem(MxDataAction& action, TActionTarget* target)
{
    bool handled = false;
    bool toChildren = true;
    // Cleared before every update so that the target fills an empty list and items do not pile up.
    // It also leaves the list empty during a walk.
    if (action.Dynamic())
        action.DynamicItems().clear();
    // A walk lets the event loop run: nothing may start meanwhile.
    if (WalkInProgress()) {
        action.SetEnabled(false);
        return;
    }
    if (target) {
        try {
            // A target that claims the command must set Enabled itself, otherwise the value of the
            // previous update, perhaps one made during a walk, remains.
            target->Update(action, handled, toChildren);
        } catch (...) {
            // The target may have claimed the command before it threw, so the claim is withdrawn
            // and the unclaimed rules below apply.
            handled = false;
            const QString text = QStringLiteral("Update failed in action %1").arg(action.Id());
            // insert().second is true only the first time an id is added. Without this, a failing
            // command on a toolbar would open a warning at every update pass.
            if (m_failedUpdates.insert(action.Id()).second)
                ShowWarning(text);
            else
                DebugOutput(text);
        }
    }
    if (!handled) {
        action.SetEnabled(!action.SubActionIds().isEmpty());
        // Items may have been added before the target threw or left the command unclaimed; they
        // must not reach a menu.
        if (action.Dynamic()) {
            action.SetEnabled(false);
            action.DynamicItems().clear();
        }
    }
}

void TActionManager::ExecuteEntry(const TActionControlInfo& info, bool entryChecked)
{
    TActionTarget* target = info.Target.get();
    MxDataAction* action = info.Action;
    if (!target || !action || WalkInProgress())
        return;
    // Index, item mark and checked state are set before RunExecute, because the target reads them
    // from the action. The action is not updated again here.
    action->SetDynamicIndex(info.DynamicIndex);
    auto& items = action->DynamicItems();
    // The list may have been rebuilt since the menu was planned, so the index is checked against
    // its present size. A plain entry has index 0 and normally an empty list, so nothing is
    // flipped.
    if (info.DynamicIndex >= 0 && info.DynamicIndex < static_cast<int>(items.size()))
        items[static_cast<size_t>(info.DynamicIndex)].Checked =
            !items[static_cast<size_t>(info.DynamicIndex)].Checked;
    action->SetChecked(entryChecked);
    RunExecute(*action, *target);
}

void TActionManager::ExecuteFromAction(MxDataAction& action)
{
    TActionTarget* target = DefaultTarget();
    // Qt has already toggled a checkable action by now. The mark is restored before the early
    // returns, so it is right even when nothing runs.
    action.SyncCheckMark();
    if (!target || action.Dynamic())
        return;
    // This also covers a running walk: the update then disables the action and the next test
    // returns.
    UpdateActionItem(action, target);
    if (!action.Enabled())
        return;
    RunExecute(action, *target);
}

void TActionManager::RunExecute(MxDataAction& action, TActionTarget& target)
{
    bool handled = false;
    bool toChildren = true;
    try {
        target.Execute(action, handled, toChildren);
    } catch (...) {
        // Listeners hear of a failed command too, since it may have changed something before it
        // threw. The handled flag is not looked at, so an unclaimed command is signalled as well.
        emit commandExecuted();
        throw;
    }
    emit commandExecuted();
}

QList<int> TActionManager::PopupActionIds(TActionTarget* target, bool includeCopyCut) const
{
    QList<int> ids;
    if (!target)
        return ids;
    target->GetActionIds(ids);
    if (!includeCopyCut) {
        ids.removeOne(CommandId::Cut);
        ids.removeOne(CommandId::Copy);
    }
    // The filter keeps the target's order and duplicates. If no id is left, ShowPopup opens no
    // menu.
    QList<int> known;
    for (int id : ids) {
        if (FindAction(id))
            known.append(id);
        else
            DebugOutput(QStringLiteral("Popup command %1 names no loaded action; skipped").arg(id));
    }
    return known;
}

QList<TMenuEntryPlan> TActionManager::PlanMenu(const QList<int>& ids, TActionTarget* target)
{
    QList<TMenuEntryPlan> plan;
    for (int id : ids) {
        MxDataAction* action = FindAction(id);
        if (!action) {
            DebugOutput(QStringLiteral("Menu command %1 names no loaded action; skipped").arg(id));
            continue;
        }
        // A plan that is still empty gets no group separator, so a menu does not begin with one.
        if (action->BeginGroup() && !plan.isEmpty()) {
            TMenuEntryPlan separator;
            separator.kind = TMenuEntryPlan::Separator;
            plan.append(separator);
        }
        // Must precede the copying below, because the target may change caption, checked state and
        // items.
        UpdateActionItem(*action, target);
        TMenuEntryPlan entry;
        entry.info.Target = TargetRef(target);
        entry.info.Action = action;
        entry.shortHint = action->ShortHint();
        entry.longHint = action->LongHint();
        if (action->Dynamic() && !action->DynamicItems().empty()) {
            const auto& items = action->DynamicItems();
            for (size_t j = 0; j < items.size(); ++j) {
                // An item captioned "-" is a separator line between groups
                // of items, never an entry of its own.
                if (items[j].Caption == QLatin1String("-")) {
                    TMenuEntryPlan separator;
                    separator.kind = TMenuEntryPlan::Separator;
                    plan.append(separator);
                    continue;
                }
                TMenuEntryPlan item = entry;
                // The index counts separators too: captions "A", "-", "B" give entries with
                // indexes 0 and 2, which ExecuteEntry uses on the same list.
                item.info.DynamicIndex = static_cast<int>(j);
                item.caption = items[j].Caption;
                item.imageIndex = items[j].ImageIndex;
                item.checked = items[j].Checked;
                item.enabled = true;
                plan.append(item);
            }
            continue;
        }
        entry.caption = action->Caption();
        entry.imageIndex = action->ImageIndex();
        entry.shortcut = action->ShortcutKey();
        entry.checked = action->Checked();
        if (action->Dynamic()) {
            // The list is empty: its placeholder, disabled.
            entry.enabled = false;
        } else {
            entry.enabled = action->Enabled();
            if (!action->SubActionIds().isEmpty()) {
                entry.kind = TMenuEntryPlan::Submenu;
                // Only the ids are handed on; the submenu's own entries are not planned or updated
                // here.
                entry.subActionIds = action->SubActionIds();
            }
        }
        plan.append(entry);
    }
    return plan;
}

const QList<MxDataAction*>& TActionManager::UpdatedActions()
{
    if (!m_updatedValid) {
        m_updated.clear();
        // Drops ids without an action, dynamic actions and repeats, so a command on two toolbars
        // is updated once per pass.
        auto add = [this](MxDataAction* action) {
            if (action && !action->Dynamic() && !m_updated.contains(action))
                m_updated.append(action);
        };
        for (const TActionBar& bar : m_bars) {
            if (bar.Id == CommandBarId::MenuBar)
                continue;
            for (int id : bar.SubActionIds)
                add(FindAction(id));
        }
        for (const auto& action : m_actions) {
            // Tests the registered shortcut, not ShortcutKey: an action whose key was already
            // taken has none and is not listed for it.
            if (!action->shortcut().isEmpty())
                add(action.get());
        }
        m_updatedValid = true;
    }
    return m_updated;
}

void TActionManager::UpdateActions()
{
    TActionTarget* target = DefaultTarget();
    // Without a default target nothing is claimed, so the pass disables every listed action that
    // has no sub-actions.
    for (MxDataAction* action : UpdatedActions())
        UpdateActionItem(*action, target);
}
