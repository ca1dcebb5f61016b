/*
 * Checks the path of a command from set-up XML to a clicked menu entry: loading actions and bars,
 * asking targets to update or execute, planning and showing menus, and telling listeners that a
 * source is being destroyed. Fixture gives a test a manager loaded from kSetup with a FakeTarget
 * as its root. The ids in the fake's handles are the ones it claims, while its executed and
 * updated lists log what it was asked, claimed or not. Updates write enabled states and dynamic
 * items into the shared actions, and menu plans are made from these.
 */
#include <memory>

#include <QCoreApplication>
#include <QMenu>

#include <gtest/gtest.h>

#include "core/nodes/ActionManager.h"
#include "core/base/Error.h"
#include "core/nodes/CommandIds.h"
#include "core/ui/ActionBinder.h"
#include "tests/support/FakeTargets.h"
#include "tests/support/QtPrinting.h"
#include "tests/support/ScriptedMessageService.h"

namespace {

// A small set-up: a submenu (10) of a plain command (11), a grouped command
// (12), a dynamic list (13) and an id nobody loads (99).
const char* kSetup = R"(<?xml version="1.0"?>
<!DOCTYPE ActionSetup [ <!ENTITY ID_MENU "10"> ]>
<ActionSetup>
  <!-- comments are skipped -->
  <Actions>
    <action Id='&ID_MENU;' Name='Menu' Caption='&#38;Menu'>
      <SubActions>
        <SUBACTION Id='11'/><SubAction Id='99'/><subaction Id='12'/><SubAction Id='13'/>
      </SubActions>
    </action>
    <Action Id='11' Name='Plain' Caption='&#38;Plain' Hint='Plain|Plain command' Shortcut='Bogus'/>
    <Action Id='12' Name='Grouped' Caption='Grouped' BeginGroup='TRUE' Image='5' Shortcut='Ctrl+G'/>
    <Action Id='13' Name='List' Caption='{Nothing}' Dynamic='true' BeginGroup='true'/>
  </Actions>
  <actions><Action Id='50' Name='Ignored'/></actions>
  <ActionBars>
    <actionbar Id='200' Name='Bar'><SubActions><SubAction Id='12'/></SubActions></actionbar>
  </ActionBars>
</ActionSetup>)";

struct Fixture
{
    Fixture() : manager(nullptr, nullptr, &root) { manager.LoadSetupData(QByteArray(kSetup), "Test"); }
    MxDataAction& action(int id) { return *manager.FindAction(id); }

    // Declared before manager because manager is built with its address: members are constructed
    // in this order and destroyed in reverse, so the root outlives the manager.
    FakeTarget root;
    TActionManager manager;
};

TEST(ActionSetupLoading, ReadsElementsAsTheRulesSay)
{
    Fixture f;
    ASSERT_EQ(f.manager.Actions().size(), 4u);  // lowercase "actions" is not "Actions"
    // Unknown id 99 stays in the list, since loading does not check sub-ids; it is skipped only
    // when a menu is planned. The mixed spellings SUBACTION and subaction count too, unlike the
    // lowercase group name.
    EXPECT_EQ(f.action(10).SubActionIds(), (QList<int>{11, 99, 12, 13}));
    EXPECT_EQ(f.action(10).Caption(), "&Menu");
    // The hint "Plain|Plain command" is cut at the bar: the left part is the short hint, the right
    // part the long one.
    EXPECT_EQ(f.action(11).ShortHint(), "Plain");
    EXPECT_EQ(f.action(11).LongHint(), "Plain command");
    // A shortcut that cannot be read as a key leaves the action without one and does not stop the
    // load.
    EXPECT_TRUE(f.action(11).ShortcutKey().isEmpty());
    EXPECT_EQ(f.action(11).ImageIndex(), -1);
    EXPECT_FALSE(f.action(11).BeginGroup());
    EXPECT_TRUE(f.action(12).BeginGroup());
    EXPECT_EQ(f.action(12).ImageIndex(), 5);
    EXPECT_TRUE(f.action(13).Dynamic());
    // Must be an ASSERT, as the next lines index the first bar and would read past the end of an
    // empty list.
    ASSERT_EQ(f.manager.Bars().size(), 1u);
    EXPECT_EQ(f.manager.Bars()[0].Name, "Bar");
    EXPECT_EQ(f.manager.Bars()[0].SubActionIds, QList<int>{12});
}

TEST(ActionSetupLoading, BadInput)
{
    TActionManager manager(nullptr, nullptr, nullptr);
    // Well-formed XML with another root element loads nothing and raises nothing, even though it
    // holds an Actions group.
    manager.LoadSetupData("<Other><Actions><Action Id='1'/></Actions></Other>");
    EXPECT_TRUE(manager.Actions().empty());
    manager.LoadSetupData("<ActionSetup/>");
    EXPECT_TRUE(manager.Actions().empty());
    EXPECT_TRUE(manager.Bars().empty());
    // An image number that is not a number is an error, while the unreadable shortcut in kSetup is
    // tolerated.
    EXPECT_THROW(manager.LoadSetupData("<ActionSetup><Actions><Action Id='1' Image='x'/>"
                                       "</Actions></ActionSetup>"),
                 EConvertError);
    // Cut-off XML must raise, and the message must carry the name given as second argument, so try
    // and catch are used to look at the text.
    try {
        manager.LoadSetupData("<ActionSetup><Actions>", "Broken");
        ADD_FAILURE() << "no exception";
    } catch (const MxException& e) {
        EXPECT_TRUE(e.message().contains("'Broken'")) << e.what();
    }
    try {
        manager.LoadSetup("NoSuchSetup");
        ADD_FAILURE() << "no exception";
    } catch (const MxException& e) {
        EXPECT_EQ(e.message(), "The command set-up 'NoSuchSetup' is missing.");
    }
}

TEST(ActionTargets, WalkChildrenUntilHandled)
{
    Fixture f;
    // c0 claims nothing, c1 and c2 both claim 11. The walk therefore asks c0, goes on to c1 and
    // stops there, so c2 has an empty log.
    FakeTarget c0, c1({11}), c2({11});
    f.root.children = {&c0, &c1, &c2};
    bool handled = false, toChildren = true;
    f.root.Execute(f.action(11), handled, toChildren);
    EXPECT_TRUE(handled);
    EXPECT_EQ(c0.executed, QList<int>{11});
    EXPECT_EQ(c1.executed, QList<int>{11});
    EXPECT_TRUE(c2.executed.isEmpty());

    handled = false;
    // With toChildren false the root keeps the command to itself, even though handled is still
    // false.
    toChildren = false;
    f.root.Update(f.action(11), handled, toChildren);
    EXPECT_TRUE(c0.updated.isEmpty());

    // The delegation asks its owner, then the owner's children; an owner
    // that walks its children itself makes them hear an unclaimed command
    // twice.
    FakeTarget owner;
    owner.children = {&c0};
    c0.executed.clear();
    TActionTargetOwnerDelegation delegation(&owner);
    EXPECT_EQ(delegation.ChildCount(), 1);
    handled = false;
    toChildren = true;
    delegation.Execute(f.action(12), handled, toChildren);
    EXPECT_FALSE(handled);
    EXPECT_EQ(owner.executed, QList<int>{12});
    // One 12 comes from the owner's own walk over its children, the other from the delegation's
    // walk over the same children after the owner left the command unclaimed.
    EXPECT_EQ(c0.executed, (QList<int>{12, 12}));
}

TEST(ActionUpdate, UnclaimedAndClaimedCommands)
{
    Fixture f;
    // Nobody claims: a plain command goes off, a submenu stays on, a list
    // shows its placeholder off and empty.
    f.action(13).AddDynamicItem("stale");
    // Switched on first so that the false expected below can only come from the update.
    f.action(11).SetEnabled(true);
    for (int id : {10, 11, 13})
        f.manager.UpdateActionItem(f.action(id), &f.root);
    EXPECT_TRUE(f.action(10).Enabled());
    EXPECT_FALSE(f.action(11).Enabled());
    EXPECT_FALSE(f.action(13).Enabled());
    EXPECT_TRUE(f.action(13).DynamicItems().empty());

    f.root.handles = {11, 13};
    f.root.onUpdate = [](MxDataAction& a) {
        if (a.Id() == 13) {
            a.AddDynamicItem("one", 3);
            a.AddDynamicItem("two", 4, true);
        }
    };
    // Claiming is enough to switch action 11 on: the callback does nothing for that id.
    f.manager.UpdateActionItem(f.action(11), &f.root);
    f.manager.UpdateActionItem(f.action(13), &f.root);
    f.manager.UpdateActionItem(f.action(13), &f.root);  // refilled, not appended
    EXPECT_TRUE(f.action(11).Enabled());
    ASSERT_EQ(f.action(13).DynamicItems().size(), 2u);

    // The menu: unknown 99 skipped, separators only after the first entry,
    // one entry per dynamic item.
    const QList<TMenuEntryPlan> plan = f.manager.PlanMenu({12, 10, 99, 13}, &f.root);
    QStringList shape;
    for (const TMenuEntryPlan& e : plan)
        shape << (e.kind == TMenuEntryPlan::Separator ? QStringLiteral("---")
                  : e.kind == TMenuEntryPlan::Submenu ? e.caption + QStringLiteral(" >")
                                                      : e.caption);
    // Grouped begins a group but comes first, so no line precedes it; the list also begins a group
    // and gets one line before its first item, not one per item.
    EXPECT_EQ(shape, (QStringList{"Grouped", "&Menu >", "---", "one", "two"}));
    // The plan index and the dynamic index differ: entries 0 to 2 are Grouped, the submenu and the
    // separator, so item 0 of the list is plan entry 3.
    EXPECT_EQ(plan[3].info.DynamicIndex, 0);
    EXPECT_EQ(plan[4].info.DynamicIndex, 1);
    EXPECT_TRUE(plan[4].checked);
    EXPECT_EQ(plan[4].imageIndex, 4);
}

// A dynamic item captioned "-" (the groups of "Insert analysis") is a
// separator line in the menu, not an entry that can be clicked.
TEST(ActionUpdate, ADynamicDashIsASeparator)
{
    Fixture f;
    f.root.handles = {13};
    f.root.onUpdate = [](MxDataAction& a) {
        a.AddDynamicItem("one");
        a.AddDynamicItem("-");
        a.AddDynamicItem("two");
    };
    const QList<TMenuEntryPlan> plan = f.manager.PlanMenu({13}, &f.root);
    ASSERT_EQ(plan.size(), 3);
    EXPECT_EQ(plan[1].kind, TMenuEntryPlan::Separator);
    EXPECT_EQ(plan[2].caption, "two");
    // The dash uses up index 1, so "two" keeps its position in the item list, which is what the
    // target receives when the entry is clicked.
    EXPECT_EQ(plan[2].info.DynamicIndex, 2);

    TActionMenu menu(f.manager, {13}, &f.root, nullptr, {});
    const QList<QAction*> entries = menu.actions();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_TRUE(entries[1]->isSeparator());
    EXPECT_EQ(entries[2]->text(), "two");
    entries[2]->trigger();
    EXPECT_EQ(f.root.executedIndexes, QList<int>{2});
}

TEST(ActionUpdate, FailingUpdateWarnsOnceAndCountsAsUnclaimed)
{
    Fixture f;
    f.root.handles = {11};
    f.root.throwOnUpdate = {11};
    // Only one answer is scripted for four failing passes, since the warning is to appear once.
    Messages().expect(MsgAnswer::Ok);
    for (int pass = 0; pass < 4; ++pass) {
        // Switched on again in each pass, so each one shows that the failed update turned the
        // action off, including the passes that give no warning.
        f.action(11).SetEnabled(true);
        f.manager.UpdateActionItem(f.action(11), &f.root);
        EXPECT_FALSE(f.action(11).Enabled());
    }
    EXPECT_EQ(Messages().askedTexts(), QStringList{"Update failed in action 11"});
    EXPECT_EQ(Messages().asked()[0].kind, MsgKind::Warning);
}

TEST(ActionExecute, EntriesSetTheDynamicIndexAndToggleTheirItem)
{
    Fixture f;
    f.root.handles = {13};
    f.root.onUpdate = [](MxDataAction& a) {
        a.AddDynamicItem("a");
        a.AddDynamicItem("b", -1, true);
        a.AddDynamicItem("c");
    };
    f.manager.UpdateActionItem(f.action(13), &f.root);
    f.manager.ExecuteEntry({TargetRef(&f.root), &f.action(13), 1}, true);
    EXPECT_EQ(f.root.executed, QList<int>{13});
    EXPECT_EQ(f.root.executedIndexes, QList<int>{1});
    // Item "b" was added checked, so running its entry clears the mark.
    EXPECT_FALSE(f.action(13).DynamicItems()[1].Checked);
    EXPECT_TRUE(f.action(13).Checked());

    // A toolbar button or key keeps the last index; an action that comes
    // out disabled from its update does nothing.
    f.manager.ExecuteFromAction(f.action(12));
    // The root claims only 13 here, so the update leaves 12 disabled and the log does not grow.
    EXPECT_EQ(f.root.executed, QList<int>{13});
    f.root.handles = {12};
    f.manager.ExecuteFromAction(f.action(12));
    EXPECT_EQ(f.root.executed, (QList<int>{13, 12}));
    // Action 12 has not been run from a menu entry, so its index is still -1; the 1 used for
    // action 13 does not carry over.
    EXPECT_EQ(f.root.executedIndexes.last(), -1);

    // An entry whose target is gone does nothing.
    auto gone = std::make_unique<FakeTarget>(QSet<int>{11});
    const TActionControlInfo info{TargetRef(gone.get()), &f.action(11), 0};
    gone.reset();
    f.manager.ExecuteEntry(info, false);
    // Still 13 and 12: the command of the dead target is not passed on to the root either.
    EXPECT_EQ(f.root.executed.size(), 2);
}

TEST(Popups, IdsWithoutCopyAndCut)
{
    using namespace CommandId;
    TActionManager manager(nullptr, nullptr, nullptr);
    manager.LoadSetup("MxMorvexSetup");
    manager.LoadSetup("StdCommandSetup");
    FakeTarget target;
    const struct
    {
        QList<int> offered;
        bool includeCopyCut;
        QList<int> shown;
    } cases[] = {
        {{Copy, Cut}, false, {}},
        {{Paste, Copy, Cut, Delete, Properties}, false, {Paste, Delete, Properties}},
        {{Paste, Copy, Cut, Delete, Properties}, true, {Paste, Copy, Cut, Delete, Properties}},
        {{Copy, Copy, Cut, Cut}, false, {Copy, Cut}},
        {{Delete, 424242, Properties}, false, {Delete, Properties}},
    };
    for (const auto& c : cases) {
        target.popupIds = c.offered;
        // Without copy and cut, one occurrence of each is taken out, not all: Copy, Copy, Cut, Cut
        // leaves Copy, Cut. The unknown id 424242 is dropped as well.
        EXPECT_EQ(manager.PopupActionIds(&target, c.includeCopyCut), c.shown) << c.offered.size();
    }
}

QStringList MenuTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("---") : a->text());
    return texts;
}

TEST(Popups, EntriesGoToThePopupTargetOnly)
{
    using namespace CommandId;
    FakeTarget root;
    TActionManager manager(nullptr, nullptr, &root);
    TActionBinder& binder = InstallActionBinder(manager);
    manager.LoadSetup("MxMorvexSetup");
    manager.LoadSetup("StdCommandSetup");

    auto target = std::make_unique<FakeTarget>(QSet<int>{Paste, Delete, InsertGear});
    target->popupIds = {Copy, Cut};
    manager.ShowPopup(QPoint(10, 10), target.get(), false);
    // Taking out Copy and Cut leaves no ids, and then no popup is opened at all.
    EXPECT_EQ(binder.CurrentPopup(), nullptr);

    target->popupIds = {Paste, Copy, Cut, Delete, Properties, InsertGear};
    manager.ShowPopup(QPoint(10, 10), target.get(), false);
    // A QPointer, because the popup is deleted later in this test and the pointer must then turn
    // null.
    QPointer<TActionMenu> popup = binder.CurrentPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(MenuTexts(popup),
              (QStringList{"&Paste", "&Delete...\tDel", "---", "&Properties...\tAlt+Return",
                           "&Insert gear into data\tIns"}));
    const QList<QAction*> entries = popup->actions();
    EXPECT_TRUE(entries[0]->isEnabled());
    EXPECT_FALSE(entries[3]->isEnabled());  // Properties: nobody claims it
    // The keys shown after the tab are only part of the text; the entries themselves own no
    // shortcut.
    for (QAction* entry : entries)
        EXPECT_TRUE(entry->shortcut().isEmpty());

    entries[1]->trigger();
    EXPECT_EQ(target->executed, QList<int>{Delete});
    EXPECT_TRUE(root.executed.isEmpty());

    // The target dies while its popup is open: choosing does nothing.
    target.reset();
    entries[0]->trigger();
    EXPECT_TRUE(root.executed.isEmpty());

    // The next popup replaces the previous one.
    FakeTarget other({Paste});
    other.popupIds = {Paste};
    manager.ShowPopup(QPoint(0, 0), &other, false);
    // No event loop runs here, so pending deleteLater calls are carried out by hand before the old
    // popup is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popup.isNull());
    ASSERT_NE(binder.CurrentPopup(), nullptr);
    EXPECT_EQ(MenuTexts(binder.CurrentPopup()), QStringList{"&Paste"});
}

TEST(SourceComponent, TellsListenersLastAddedFirst)
{
    struct Listener : ISourceListener
    {
        Listener(QStringList& log, QString name) : log(log), name(std::move(name)) {}
        void SourceDestroyed(ISource* source) override
        {
            log << name;
            seen = source;
        }
        QStringList& log;
        QString name;
        ISource* seen = nullptr;
    };
    QStringList log;
    Listener a(log, "A"), b(log, "B");
    auto gone = std::make_unique<Listener>(log, "gone");
    // Kept only to compare addresses; the source is gone by the time it is used, so it must not be
    // dereferenced.
    ISource* address = nullptr;
    {
        TSourceComponent source;
        address = &source;
        source.AddListener(&a);
        source.AddListener(gone.get());
        source.AddListener(&b);
        // Adding A again changes nothing: the count stays 3, and A keeps its first place and so is
        // told last, after B.
        source.AddListener(&a);
        EXPECT_EQ(source.ListenerCount(), 3);
        gone.reset();  // died without removing itself: never called
        EXPECT_EQ(source.ListenerCount(), 2);
    }
    EXPECT_EQ(log, (QStringList{"B", "A"}));
    EXPECT_EQ(a.seen, address);

    log.clear();
    {
        TSourceComponent source;
        source.AddListener(&a);
        source.AddListener(&b);
        source.RemoveListener(&a);
        // Removing a listener that is no longer registered is harmless, and B is still told.
        source.RemoveListener(&a);
    }
    EXPECT_EQ(log, QStringList{"B"});
}

}  // namespace
