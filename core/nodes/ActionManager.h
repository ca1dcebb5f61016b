#pragma once

#include <memory>
#include <set>
#include <vector>

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QPoint>
#include <QString>
#include <QVariant>

#include "core/nodes/ActionTarget.h"

class QWidget;
class TImageList;
class XmlElement;

// One entry of a dynamic list, supplied by a target at every update.
struct TDynamicItem
{
    QString Caption;
    int ImageIndex = -1;
    bool Checked = false;
    QVariant Data;  // whatever the target needs to know the entry; never owned
};

// A command of the set-ups.  The QAction carries the caption (text), the
// short hint (tool tip), the long hint (status tip), the icon, the
// registered shortcut and the enabled state.
class MxDataAction : public QAction
{
    Q_OBJECT
public:
    MxDataAction(QObject* owner, const TImageList* images);

    int Id() const { return m_id; }
    void SetId(int id) { m_id = id; }
    QString Name() const { return objectName(); }

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
    QString ShortHint() const { return m_shortHint; }
    QString LongHint() const { return m_longHint; }
    // "short|long"; without a bar the whole text is both.
    void SetHint(const QString& hint);

    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index);

    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool enabled) { setEnabled(enabled); }
    // The command's checked state.  The QAction shows it but never toggles
    // it by itself: entries are not auto-checked.
    bool Checked() const { return m_checked; }
    void SetChecked(bool checked);
    // Puts the shown check mark back to the command's state (Qt toggles a
    // checkable action when it is triggered).
    void SyncCheckMark();

    bool BeginGroup() const { return m_beginGroup; }
    void SetBeginGroup(bool value) { m_beginGroup = value; }
    bool Dynamic() const { return m_dynamic; }
    void SetDynamic(bool value) { m_dynamic = value; }
    const QList<int>& SubActionIds() const { return m_subActionIds; }
    QList<int>& SubActionIds() { return m_subActionIds; }

    // The key of the set-up's "Shortcut" text, also when another command
    // holds the key and this one registers none (it then only labels popup
    // entries).
    const QKeySequence& ShortcutKey() const { return m_shortcutKey; }
    void SetShortcutKey(const QKeySequence& key) { m_shortcutKey = key; }

    std::vector<TDynamicItem>& DynamicItems() { return m_items; }
    const std::vector<TDynamicItem>& DynamicItems() const { return m_items; }
    void AddDynamicItem(const QString& caption, int imageIndex = -1, bool checked = false,
                        const QVariant& data = {});
    int DynamicIndex() const { return m_dynamicIndex; }
    void SetDynamicIndex(int index) { m_dynamicIndex = index; }

private:
    const TImageList* m_images;
    QString m_shortHint;
    QString m_longHint;
    int m_id = 0;
    int m_imageIndex = -1;
    bool m_checked = false;
    bool m_beginGroup = false;
    bool m_dynamic = false;
    QList<int> m_subActionIds;
    QKeySequence m_shortcutKey;
    std::vector<TDynamicItem> m_items;
    int m_dynamicIndex = -1;
};

// A bar of the set-up: CommandBarId::MenuBar is the menu bar, every other
// id a toolbar.
struct TActionBar
{
    int Id = 0;
    QString Name;
    QList<int> SubActionIds;
};

// What a menu entry remembers: the target that supplied it (weakly), its
// action and the dynamic index it stands for (0 for plain entries).
struct TActionControlInfo
{
    TargetRef Target;
    MxDataAction* Action = nullptr;
    int DynamicIndex = 0;
};

// One entry of a menu as the set-up and the target make it.
struct TMenuEntryPlan
{
    enum Kind { Separator, Leaf, Submenu };
    Kind kind = Leaf;
    TActionControlInfo info;
    QString caption;
    QString shortHint;
    QString longHint;
    int imageIndex = -1;
    QKeySequence shortcut;  // shown as a label only
    bool enabled = false;
    bool checked = false;
    QList<int> subActionIds;
};

// The widget side of the command framework (menus, toolbars, popups).
class IActionBinder
{
public:
    virtual ~IActionBinder() = default;
    virtual void BuildBars(QWidget* form) = 0;
    virtual void ShowPopup(const QPoint& point, TActionTarget* target, const QList<int>& ids) = 0;
    virtual void UpdateMenu(QAction* item) = 0;
};

class IActionManager
{
public:
    virtual ~IActionManager() = default;
    // The first loaded action with that id, or nullptr.
    virtual MxDataAction* FindAction(int id) const = 0;
    // The popup menu of the target's commands at a screen point.
    virtual void ShowPopup(const QPoint& point, TActionTarget* target, bool includeCopyCut) = 0;
    // The menu bar and toolbars on a main window.
    virtual void BuildBars(QWidget* form) = 0;
    // Loads one command set-up from the named resources.
    virtual void LoadSetup(const QString& resourceName) = 0;
    // Updates a menu entry and all its sub-entries, depth first.
    virtual void UpdateMenu(QAction* item) = 0;
};

// Loads the command set-ups and keeps the actions and bars; decides how a
// command is executed and updated, what a menu or popup holds.  The widgets
// come from the binder (core/ui).
class TActionManager : public QObject, public IActionManager
{
    Q_OBJECT
public:
    TActionManager(QObject* owner, const TImageList* images, TActionTarget* defaultTarget);
    ~TActionManager() override;

    MxDataAction* FindAction(int id) const override;
    void ShowPopup(const QPoint& point, TActionTarget* target, bool includeCopyCut) override;
    void BuildBars(QWidget* form) override;
    void LoadSetup(const QString& resourceName) override;
    void UpdateMenu(QAction* item) override;

    // Loads a set-up document (raises MxException when it is not
    // well-formed; a document without "ActionSetup" loads nothing).
    void LoadSetupData(const QByteArray& data, const QString& name = QString());

    void SetBinder(std::unique_ptr<IActionBinder> binder);
    IActionBinder* Binder() const { return m_binder.get(); }

    const std::vector<std::unique_ptr<MxDataAction>>& Actions() const { return m_actions; }
    const std::vector<TActionBar>& Bars() const { return m_bars; }
    TActionTarget* DefaultTarget() const { return m_defaultTarget.get(); }
    const TImageList* Images() const { return m_images; }

    // Updates an action through a target: a claimed command takes what the
    // target set; an unclaimed one is disabled unless it is a submenu, and
    // an unclaimed dynamic list loses its items.  A target whose Update
    // raises leaves the command unclaimed; the first failure of an id is
    // shown in a warning box, later ones are only logged.  While a record
    // walk is in progress every command is disabled.
    void UpdateActionItem(MxDataAction& action, TActionTarget* target);
    // Executes a menu entry: the action's dynamic index becomes the entry's,
    // the chosen item's Checked is inverted and the action's Checked becomes
    // the state the entry showed.  Nothing happens when the entry's target
    // is gone or a record walk is in progress.  Exceptions from the target
    // pass on.
    void ExecuteEntry(const TActionControlInfo& info, bool entryChecked);
    // Executes an action from a toolbar button or a shortcut through the
    // default target, updated first: nothing happens when it comes out
    // disabled (the focus may have moved).  The dynamic index stays.
    void ExecuteFromAction(MxDataAction& action);

    // The ids of the target's popup: without IncludeCopyCut the first Cut
    // and the first Copy are removed; ids no action has are skipped.
    QList<int> PopupActionIds(TActionTarget* target, bool includeCopyCut) const;
    // The entries of a menu of these ids for the target, each updated.
    QList<TMenuEntryPlan> PlanMenu(const QList<int>& ids, TActionTarget* target);

    // The actions that toolbars and shortcuts show; kept current by
    // UpdateActions.
    const QList<MxDataAction*>& UpdatedActions();
    // One update pass over UpdatedActions through the default target.
    void UpdateActions();

signals:
    // After a command ran (toolbar, shortcut, menu or popup).
    void commandExecuted();

private:
    void LoadAction(const XmlElement& element);
    void RunExecute(MxDataAction& action, TActionTarget& target);

    const TImageList* m_images;
    TargetRef m_defaultTarget;
    std::vector<std::unique_ptr<MxDataAction>> m_actions;
    std::vector<TActionBar> m_bars;
    std::unique_ptr<IActionBinder> m_binder;
    std::set<int> m_failedUpdates;
    QList<QKeySequence> m_registeredKeys;
    QList<MxDataAction*> m_updated;
    bool m_updatedValid = false;
};

// The key of a set-up's shortcut text; empty for unknown text ("Bogus").
QKeySequence ShortcutFromText(const QString& text);
