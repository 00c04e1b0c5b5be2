// The hooks and placed-item stacks of the side panels: the defaults of a new panel, the
// deal-cancel flags, the stack rules a full stack applies to drops and taps, the cancel cell's
// undo, the throw-away of popped sprites, the undo of entries the scene dropped, and the cell
// replacement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ListPanelFixture.h"
#include "engine/base/Log.h"
#include "engine/core/Node.h"
#include "framework/lists/QZScrollItem.h"
#include "framework/lists/QZScrollLayer.h"
#include "framework/nodes/QZSprite.h"
#include "game/tables/ScrollItemTemplate.h"
#include "game/widgets/DecorSprite.h"
#include "game/widgets/ScrollItem.h"
#include "game/widgets/ScrollLayer.h"

using engine::Node;
using engine::Vec2;

namespace {

// Works on a panel of decorations, partly by calling its stack methods and partly through injected
// taps and drags. The sprites pushed here are children of the layout, so getParent tells what the
// panel did with one: still the layout when it was left alone, null when it was thrown away.
// Pushing and placing are separate steps, so a test has to do both.
class ScrollBaseTest : public ListPanelFixture {
  protected:
    // A placed decoration in the layout, as a scene's drop hook would leave it.
    QZSprite* placeSprite(bool decor = false) {
        // The class matters because the panel throws a popped DecorSprite away with a flight and a
        // fade, but takes any other sprite out at once. The picture is the same for both.
        QZSprite* sprite =
            decor ? DecorSprite::create(decorFile()) : QZSprite::create(decorFile().c_str(), true);
        layout->addChild(sprite);
        return sprite;
    }
    static std::string decorFile() {
        // The row has to exist in the table, since the path is read straight through the returned
        // pointer.
        return ConfigDataTemplate<ScrollItemTemplate>::Tem("P004_deco_002")->itemFilePath;
    }
    // A panel of decorations whose first cell is the cancel cell.
    ScrollLayer* decoPanel() { return addPanel("P004_deco_", 12); }
};

}  // namespace

TEST_F(ScrollBaseTest, NewPanelRefusesNothing) {
    ScrollLayer* panel = decoPanel();
    EXPECT_EQ(panel->getStackMaxNum(), 100);
    EXPECT_EQ(panel->getSelectIndex(), -1);
    EXPECT_EQ(panel->getStackIndex(), 0);
    EXPECT_EQ(panel->getDealCancelIndex(), 0);
    // The index is streamed so that a failure tells which flag was set.
    for (int i = 0; i < ScrollBase::kStackCount; ++i) EXPECT_FALSE(panel->getAutoDealCancel(i)) << i;
    EXPECT_EQ(panel->getItemChildCount(), 12);
    // With no hook set, the three questions answer yes and the object factory returns null, which
    // leaves the kind of object to the cell's own drag-out type.
    EXPECT_TRUE(panel->doEventScrollItemTouchAble(nullptr, nullptr, nullptr));
    EXPECT_TRUE(panel->doEventScrollItemMovingCollision(nullptr, nullptr, nullptr));
    EXPECT_TRUE(panel->doEventScrollItemCheckUsedAble(nullptr, nullptr, nullptr));
    EXPECT_EQ(panel->doEventScrollDragOutInitNodeCallBack(nullptr, nullptr, nullptr), nullptr);
}

TEST_F(ScrollBaseTest, DealCancelFlagsAreNamedAfterTheFirstArgument) {
    ScrollLayer* panel = decoPanel();
    panel->setAutoDealCancel(0, 2, -1);
    EXPECT_TRUE(panel->getAutoDealCancel(2));
    EXPECT_FALSE(panel->getAutoDealCancel(0)) << "the first argument is not a flag";
    // Flag 5 stands behind the end mark, so a walk that ran past -1 would set it.
    panel->setAutoDealCancel(0, 4, -1, 5);
    EXPECT_TRUE(panel->getAutoDealCancel(4));
    EXPECT_FALSE(panel->getAutoDealCancel(5)) << "-1 ends the list";
    // Of the values 11, -3 and 6 the first two name no stack, yet neither ends the list; -3 shows
    // that -1 is the end mark, not just a negative number.
    panel->setAutoDealCancel(0, 11, -3, 6);
    EXPECT_TRUE(panel->getAutoDealCancel(6)) << "indices outside the stacks are skipped, the rest set";
    EXPECT_TRUE(engine::Log::contains("no such flag: 11"));
    panel->setAutoDealCancel(0, 7);
    EXPECT_TRUE(panel->getAutoDealCancel(7)) << "without an end mark too";
    // Without arguments flag 0 is set, which was still unset above. This form suits a one-level
    // panel, whose deal-cancel index stays at its default of 0.
    panel->setAutoDealCancel();
    EXPECT_TRUE(panel->getAutoDealCancel(0));

    // One setter gets a value above the range and the other one below it. A refused index leaves
    // the old one in force instead of being clamped.
    panel->setStackIndex(11);
    panel->setDealCancelIndex(-1);
    EXPECT_EQ(panel->getStackIndex(), 0) << "out of range: ignored";
    EXPECT_EQ(panel->getDealCancelIndex(), 0);
}

TEST_F(ScrollBaseTest, StacksPushToTheirMaximumAndEachStackIsItsOwn) {
    ScrollLayer* panel = decoPanel();
    panel->setStackMaxNum(2);
    QZSprite* a = placeSprite();
    QZSprite* b = placeSprite();
    // The maximum is 2 and both sprites still fit after this call, so a refused null takes up no
    // place.
    EXPECT_FALSE(panel->addNodeIntoStack(nullptr));
    EXPECT_TRUE(panel->addNodeIntoStack(a));
    EXPECT_TRUE(panel->addNodeIntoStack(b));
    // The refusal comes from the count and not from a being in the stack already: a stack takes
    // the same sprite twice while it has room.
    EXPECT_FALSE(panel->addNodeIntoStack(a)) << "full";
    EXPECT_EQ(panel->getPutIntoStackNodeNumber(), 2);
    EXPECT_EQ(panel->getStackTopSprite(), b);

    // Count and top are read from the stack the index selects. Stack 3 has had no push, so it
    // reads empty while stack 0 holds two; the index goes back to 0 so that the count after the
    // emptying is that of the filled stack.
    panel->setStackIndex(3);
    EXPECT_EQ(panel->getPutIntoStackNodeNumber(), 0);
    EXPECT_EQ(panel->getStackTopSprite(), nullptr);
    panel->setStackIndex(0);
    panel->setStackEmptyOnly();
    EXPECT_EQ(panel->getPutIntoStackNodeNumber(), 0);
    EXPECT_EQ(a->getParent(), layout) << "emptying touches no sprite";
    EXPECT_FALSE(sounding(ScrollBase::kDeleteSound));
}

TEST_F(ScrollBaseTest, UndoOnEmptyStacksDoesNothing) {
    ScrollLayer* panel = decoPanel();
    panel->deleteNodeFromStackTop(true);
    // On an empty stack a sprite handed in directly is passed over in silence, unlike a stranger
    // handed to a stack that has entries.
    panel->deleteNodeFromInStack(placeSprite(), true);
    panel->deleteNodeFromInStack(nullptr, true);
    panel->cleanWholeNodeFromStack();
    EXPECT_FALSE(sounding(ScrollBase::kDeleteSound));
    // One entry is needed to get past the empty-stack case, so that the null argument itself is
    // put to the test.
    panel->addNodeIntoStack(placeSprite());
    panel->deleteNodeFromInStack(nullptr, true);
    EXPECT_EQ(panel->getPutIntoStackNodeNumber(), 1) << "null is never an entry";
}

TEST_F(ScrollBaseTest, PoppedSpritesAreThrownAwayByKind) {
    ScrollLayer* panel = decoPanel();
    QZSprite* plain = placeSprite();
    DecorSprite* decor = static_cast<DecorSprite*>(placeSprite(true));
    QZSprite* kept = placeSprite();
    // Pops come in reverse order: first the decoration, then the plain sprite, and last the one
    // that is to be kept.
    panel->addNodeIntoStack(kept);
    panel->addNodeIntoStack(plain);
    panel->addNodeIntoStack(decor);
    // The panel takes these two out of the layout, which could free them; the references keep them
    // readable afterwards. The kept sprite needs none, as the layout goes on holding it.
    engine::RefPtr<QZSprite> holdPlain(plain);
    engine::RefPtr<DecorSprite> holdDecor(decor);

    panel->deleteNodeFromStackTop(true);
    EXPECT_TRUE(sounding(ScrollBase::kDeleteSound));
    // The mark and the disabling take effect at once, while the removal waits for the actions to
    // end.
    EXPECT_EQ(decor->getUserString(), ScrollBase::kThrowUserString);
    EXPECT_FALSE(decor->isEnabled());
    EXPECT_EQ(decor->getParent(), layout) << "a decoration flies first";
    stepTime(1.3f);
    EXPECT_EQ(decor->getParent(), nullptr) << "and goes after the throw and the fade";

    panel->deleteNodeFromStackTop(true);
    EXPECT_FALSE(plain->isVisible());
    EXPECT_EQ(plain->getParent(), nullptr) << "any other sprite goes at once";

    panel->deleteNodeFromStackTop(false);
    EXPECT_EQ(kept->getParent(), layout) << "without the throw the sprite stays where it is";
    EXPECT_TRUE(kept->isVisible());
    EXPECT_EQ(panel->getPutIntoStackNodeNumber(), 0);
}

TEST_F(ScrollBaseTest, DeleteFromInStackRemovesEveryEntryKeepingTheOrder) {
    ScrollLayer* panel = decoPanel();
    QZSprite* a = placeSprite();
    QZSprite* b = placeSprite();
    QZSprite* c = placeSprite();
    // b goes in twice. From a, b, c, b the removal must leave a, c, so c is on top and a comes up
    // after one pop.
    for (QZSprite* s : {a, b, c, b}) panel->addNodeIntoStack(s);
    panel->deleteNodeFromInStack(b, false);
    EXPECT_TRUE(sounding(ScrollBase::kDeleteSound));
    ASSERT_EQ(panel->getPutIntoStackNodeNumber(), 2);
    EXPECT_EQ(panel->getStackTopSprite(), c);
    panel->deleteNodeFromStackTop(false);
    EXPECT_EQ(panel->getStackTopSprite(), a);

    // A sprite that is not in the stack is still played (and so removed), the stack unchanged.
    QZSprite* stranger = placeSprite();
    // Playing the stranger removes it from the layout, its only parent, so a reference is needed
    // to look at it afterwards.
    engine::RefPtr<QZSprite> holdStranger(stranger);
    panel->deleteNodeFromInStack(stranger, true);
    EXPECT_EQ(stranger->getParent(), nullptr);
    EXPECT_EQ(panel->getPutIntoStackNodeNumber(), 1);
}

TEST_F(ScrollBaseTest, UndoSkipsSpritesTheSceneRemovedItself) {
    ScrollLayer* panel = decoPanel();
    QZSprite* below = placeSprite();
    engine::RefPtr<QZSprite> holdBelow(below);
    QZSprite* erased = placeSprite();
    panel->addNodeIntoStack(below);
    panel->addNodeIntoStack(erased);
    erased->removeFromParent();  // the scene's own eraser, without telling the stack
    // Once the pool is drained, no parent holds the erased sprite any more; the stack has to keep
    // it alive itself or its top would point to freed memory.
    drainPool();
    EXPECT_NE(panel->getStackTopSprite(), nullptr) << "the entry is still a live sprite";

    // One call uses up two entries: the erased sprite has no parent and is passed over, then the
    // one below is thrown away, so the count goes from 2 to 0.
    panel->deleteNodeFromStackTop(true);
    EXPECT_EQ(below->getParent(), nullptr) << "the newest sprite still in the scene is undone";
    EXPECT_EQ(panel->getPutIntoStackNodeNumber(), 0);
}

TEST_F(ScrollBaseTest, FullStackWithItsFlagRefusesDropsAndClicks) {
    ScrollLayer* panel = decoPanel();
    recordHooks(panel);
    // This sets flag 0, the one the panel looks at while its deal-cancel index is 0. The loop then
    // fills the stack to the default maximum of 100.
    panel->setAutoDealCancel();
    std::vector<engine::RefPtr<QZSprite>> placed;
    for (int i = 0; i < 100; ++i) {
        placed.emplace_back(placeSprite());
        ASSERT_TRUE(panel->addNodeIntoStack(placed.back().get()));
    }

    // A drop over a target fails and the object flies back.
    const Vec2 held = startDragOut(panel, 1);
    // A full stack does not stop the drag-out itself; it is the drop that fails.
    ASSERT_NE(cellOf(panel, 1)->getDragObject(), nullptr);
    touchMove(1, held + Vec2(-100, 0));
    touchEnd(1, held + Vec2(-100, 0));
    EXPECT_EQ(calls.back(), "touchEnded");
    EXPECT_NE(std::find(calls.begin(), calls.end(), "failed"), calls.end());
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "movingCollision"), calls.end())
        << "the scene's target test is not even asked";
    // The flight back takes 0.35 s, so it is over before the next touch begins.
    stepTime(0.5f);

    // A tap bounces, selects and posts, but does not click.
    calls.clear();
    tap(2, iconPoint(panel, 2));
    EXPECT_EQ(calls, (std::vector<std::string>{"touchAble", "usedAble", "select"}));
    EXPECT_EQ(panel->getSelectIndex(), 2);

    // One cancel-cell tap undoes the newest sprite itself: both work again.
    calls.clear();
    tap(3, iconPoint(panel, 0));
    // The undo leaves 99 of 100 entries, one below the maximum, which is what lets the later tap
    // click again.
    EXPECT_EQ(placed.back()->getParent(), nullptr);
    EXPECT_EQ(panel->getPutIntoStackNodeNumber(), 99);
    EXPECT_EQ(calls, (std::vector<std::string>{"touchAble"})) << "no click-cancel hook with the flag";
    stepTime(0.2f);
    calls.clear();
    tap(4, iconPoint(panel, 2));
    EXPECT_EQ(calls, (std::vector<std::string>{"touchAble", "usedAble", "select", "click"}));
}

TEST_F(ScrollBaseTest, CancelCellWithoutTheFlagCallsTheSceneEvenOnAnEmptyStack) {
    ScrollLayer* panel = decoPanel();
    recordHooks(panel);
    tap(1, iconPoint(panel, 0));
    EXPECT_EQ(calls, (std::vector<std::string>{"touchAble", "clickCancel"}));
    EXPECT_TRUE(sounding(ScrollItem::kCancelSound));

    calls.clear();
    panel->setAutoDealCancel();
    stepTime(1);
    tap(2, iconPoint(panel, 0));
    // The same cell now stops at the panel: the pop finds no entry, so neither the scene's hook
    // nor the delete sound follows.
    EXPECT_EQ(calls, (std::vector<std::string>{"touchAble"})) << "the flag: the panel pops, and pops nothing";
    EXPECT_FALSE(sounding(ScrollBase::kDeleteSound));
}

TEST_F(ScrollBaseTest, ReplacingACellKeepsTheListAndTheCountsRight) {
    ScrollLayer* panel = decoPanel();
    ScrollItem* old = cellOf(panel, 3);
    // Both new cells carry index 3 like the old one but are not in the list, so a lookup by index
    // instead of by cell would wrongly find a match.
    ScrollItem* stranger = ScrollItem::create(panel, "P004_deco_", 3, kScrollDragLeft, true);
    ScrollItem* replacement = ScrollItem::create(panel, "P004_deco_", 3, kScrollDragLeft, true);
    engine::RefPtr<ScrollItem> holdStranger(stranger);
    const unsigned oldCount = old->getReferenceCount();
    const unsigned strangerCount = stranger->getReferenceCount();

    // The first argument is the cell to look for and the second the one to take its place. The
    // lookup fails here, and the unchanged counts show that nothing was retained or released on
    // the way.
    panel->replaceScrollItem(replacement, stranger);
    EXPECT_EQ(panel->getItemFromIndex(3), old) << "an unknown cell changes nothing";
    EXPECT_EQ(old->getReferenceCount(), oldCount);
    EXPECT_EQ(stranger->getReferenceCount(), strangerCount);

    QZScrollLayer* list = dynamic_cast<QZScrollLayer*>(old->getParent());
    ASSERT_NE(list, nullptr);
    // The order matters: place and hooks are copied while the old cell still has them, the new
    // cell joins the list before the pool is drained, and the records are switched before the old
    // cell leaves.
    old->cloneEventTo(replacement);
    list->addChild(replacement);
    panel->replaceScrollItem(old, replacement);
    old->removeFromParent();
    drainPool();
    EXPECT_EQ(panel->getItemFromIndex(3), replacement);
    EXPECT_EQ(list->getItem(3)->getContentNode(), replacement) << "the list's record follows";
    EXPECT_EQ(replacement->getTag(), 3);
}
