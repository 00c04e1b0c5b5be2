/*
 * Sends simulated touches, keys and custom events through the director's dispatcher and checks who
 * receives them and in what order. The fixture's listeners append "name.phase" to a shared log, so
 * both the order of calls and the absence of one show up in a single comparison. Listeners are
 * registered either with a fixed priority or bound to a node, and for bound ones the node's draw
 * order and running state decide when and whether they are called. Each simulated touch has an id
 * that links its begin, move and end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerCustom.h"
#include "engine/input/EventListenerKeyboard.h"
#include "engine/input/EventListenerTouchAllAtOnce.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/input/Touch.h"
#include "support/EngineFixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Fixture holding the log that the listener callbacks write to. They capture the fixture itself,
// so they must not be called after it is gone.
class DispatchTest : public EngineTest {
  protected:
    EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }
    std::vector<std::string> log;

    // A one-by-one listener that records every phase and claims when `claim` is true.
    EventListenerTouchOneByOne* oneByOne(const std::string& name, bool claim, bool swallow) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // The return value is the claim: only a listener that returned true here gets the moved,
        // ended or cancelled calls for that touch.
        l->onTouchBegan = [this, name, claim](Touch*, Event*) {
            log.push_back(name + ".began");
            return claim;
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + ".moved"); };
        l->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + ".ended"); };
        l->onTouchCancelled = [this, name](Touch*, Event*) { log.push_back(name + ".cancelled"); };
        return l;
    }
    // Adds the node to the running scene, so that a listener bound to it is active at once. Nodes
    // with equal z are told apart by the order of these calls.
    Node* child(int z = 0, float globalZ = 0) {
        Node* n = Node::create();
        n->setGlobalZOrder(globalZ);
        scene()->addChild(n, z);
        return n;
    }
};

// Registration order is deliberately mixed, so only priorities and draw order can produce the
// expected list. Fixed priority 0 counts as positive and comes after the nodes. Nobody claims, so
// every listener sees the touch begin.
TEST_F(DispatchTest, OrderIsNegativeFixedThenFrontMostNodesThenPositiveFixed) {
    Node* back = child(0);
    Node* front = child(5);
    Node* sameZLater = child(0);     // visited after `back`: in front of it
    Node* onTop = child(-3, 10.0f);  // behind by local z but on top by global z
    dispatcher()->addEventListenerWithFixedPriority(oneByOne("fixed+2", false, false), 2);
    dispatcher()->addEventListenerWithFixedPriority(oneByOne("fixed0", false, false), 0);
    dispatcher()->addEventListenerWithSceneGraphPriority(oneByOne("back", false, false), back);
    dispatcher()->addEventListenerWithSceneGraphPriority(oneByOne("front", false, false), front);
    dispatcher()->addEventListenerWithSceneGraphPriority(oneByOne("later", false, false), sameZLater);
    dispatcher()->addEventListenerWithSceneGraphPriority(oneByOne("top", false, false), onTop);
    dispatcher()->addEventListenerWithFixedPriority(oneByOne("fixed-1", false, false), -1);
    dispatcher()->addEventListenerWithFixedPriority(oneByOne("fixed-5", false, false), -5);
    touchBegin(1, Vec2(10, 10));
    EXPECT_EQ(log, (std::vector<std::string>{"fixed-5.began", "fixed-1.began", "top.began", "front.began",
                                             "later.began", "back.began", "fixed0.began", "fixed+2.began"}));
    // Nobody claimed this touch, so ending it reaches no listener; it only closes id 1.
    touchEnd(1, Vec2(10, 10));
}

// Claiming and swallowing are separate: a claim earns the later phases, while swallowing also
// hides the touch from the listeners behind. All-at-once listeners come after the one-by-one ones
// even when a priority is given.
TEST_F(DispatchTest, ClaimingListenerAloneGetsTheRestAndSwallowingStopsLowerOnes) {
    Node* front = child(1);
    Node* back = child(0);
    auto* all = EventListenerTouchAllAtOnce::create();
    all->onTouchesBegan = [this](const std::vector<Touch*>& t, Event*) {
        log.push_back("all.began" + std::to_string(t.size()));
    };
    all->onTouchesEnded = [this](const std::vector<Touch*>& t, Event*) {
        log.push_back("all.ended" + std::to_string(t.size()));
    };
    dispatcher()->addEventListenerWithFixedPriority(all, 1);
    auto* frontListener = oneByOne("front", true, false);
    dispatcher()->addEventListenerWithSceneGraphPriority(frontListener, front);
    dispatcher()->addEventListenerWithSceneGraphPriority(oneByOne("back", true, false), back);

    // Not swallowing: both claim; the all-at-once listener still sees the touch.
    touchBegin(1, Vec2(5, 5));
    touchMove(1, Vec2(6, 6));
    touchEnd(1, Vec2(6, 6));
    EXPECT_EQ(log, (std::vector<std::string>{"front.began", "back.began", "all.began1", "front.moved",
                                             "back.moved", "front.ended", "back.ended", "all.ended1"}));
    // Swallowing switched on after registration: lower listeners and all-at-once lose the touch.
    log.clear();
    // The flag is read when a touch is dispatched, so changing it on a registered listener works.
    // Swallowing lasts for the whole touch: "all" gets neither its beginning nor its end.
    frontListener->setSwallowTouches(true);
    touchBegin(2, Vec2(5, 5));
    touchEnd(2, Vec2(5, 5));
    EXPECT_EQ(log, (std::vector<std::string>{"front.began", "front.ended"}));
    // A fixed listener with a negative priority comes before scene-graph ones and swallows them.
    log.clear();
    dispatcher()->addEventListenerWithFixedPriority(oneByOne("guard", true, true), -10);
    touchBegin(3, Vec2(5, 5));
    // Cancelling replaces the end, and it too goes only to the listener that claimed the touch.
    touchCancel(3, Vec2(5, 5));
    EXPECT_EQ(log, (std::vector<std::string>{"guard.began", "guard.cancelled"}));
}

TEST_F(DispatchTest, ListenersOfNodesNotRunningAreInactiveUntilTheyEnter) {
    Node* n = Node::create();
    // An own reference keeps n alive on its way into and out of the scene; the matching release
    // below lets the drain destroy it.
    n->retain();
    dispatcher()->addEventListenerWithSceneGraphPriority(oneByOne("n", true, true), n);
    touchBegin(1, Vec2());
    touchEnd(1, Vec2());
    EXPECT_TRUE(log.empty());
    scene()->addChild(n);
    touchBegin(2, Vec2());
    touchEnd(2, Vec2());
    EXPECT_EQ(log, (std::vector<std::string>{"n.began", "n.ended"}));
    n->pause();
    touchBegin(3, Vec2());
    touchEnd(3, Vec2());
    // Still the two earlier entries: pausing a node silences its listener without unregistering
    // it.
    EXPECT_EQ(log.size(), 2u);
    n->resume();
    n->removeFromParent();
    n->release();
    drainPool();  // destroyed: its listener goes with it
    EXPECT_EQ(dispatcher()->getListenerCount(), 0u);
}

// "second" stands behind "first", so removing it from within first's callback must keep it from
// seeing that same touch. "added" would sort ahead of both, yet must wait for the next touch.
TEST_F(DispatchTest, RemovalDuringDispatchIsImmediateAndAdditionsWaitForTheNextEvent) {
    Node* a = child(2);
    Node* b = child(1);
    auto* second = oneByOne("second", false, false);
    auto* first = EventListenerTouchOneByOne::create();
    first->onTouchBegan = [this, second](Touch*, Event*) {
        log.push_back("first.began");
        dispatcher()->removeEventListener(second);
        dispatcher()->addEventListenerWithFixedPriority(oneByOne("added", false, false), -1);
        return false;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(first, a);
    dispatcher()->addEventListenerWithSceneGraphPriority(second, b);
    touchBegin(1, Vec2());
    EXPECT_EQ(log, (std::vector<std::string>{"first.began"}));
    touchEnd(1, Vec2());
    // Otherwise its callback would run again on the next touch and register another "added".
    dispatcher()->removeEventListener(first);
    touchBegin(2, Vec2());
    touchEnd(2, Vec2());
    EXPECT_EQ(log, (std::vector<std::string>{"first.began", "added.began"}));
    // A listener removing itself while handling its own claimed touch is safe.
    auto* self = EventListenerTouchOneByOne::create();
    self->onTouchBegan = [](Touch*, Event*) { return true; };
    // The listener leaves the dispatcher while its own callback is running, in the middle of a
    // claimed touch. "added" is still registered and also sees touch 3, but the log is no longer
    // compared.
    self->onTouchEnded = [this, self](Touch*, Event*) { dispatcher()->removeEventListener(self); };
    dispatcher()->addEventListenerWithFixedPriority(self, 3);
    touchBegin(3, Vec2());
    touchEnd(3, Vec2());
    EXPECT_FALSE(self->isRegistered());
}

// Both changes take effect without registering again. l2 moves from 3 to -2 and so ahead of the
// node; l1 moves from 5 to 0, which still lies behind it.
TEST_F(DispatchTest, PriorityCanChangeAlsoToZero) {
    auto* l1 = oneByOne("l1", false, false);
    auto* l2 = oneByOne("l2", false, false);
    dispatcher()->addEventListenerWithFixedPriority(l1, 5);
    dispatcher()->addEventListenerWithFixedPriority(l2, 3);
    dispatcher()->addEventListenerWithSceneGraphPriority(oneByOne("node", false, false), child());
    dispatcher()->setPriority(l1, 0);
    dispatcher()->setPriority(l2, -2);
    touchBegin(1, Vec2());
    EXPECT_EQ(log, (std::vector<std::string>{"l2.began", "node.began", "l1.began"}));
    touchEnd(1, Vec2());
}

TEST_F(DispatchTest, TouchLocationsAreInGLPointsAndTheViewListsLiveTouches) {
    Vec2 began, prev, start;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [](Touch*, Event*) { return true; };
    // Runs on a move, so `began` receives the current location rather than the one where the touch
    // started; that one goes into `start`.
    l->onTouchMoved = [&](Touch* t, Event*) {
        began = t->getLocation();
        prev = t->getPreviousLocation();
        start = t->getStartLocation();
    };
    dispatcher()->addEventListenerWithFixedPriority(l, 1);
    touchBegin(4, Vec2(100, 700));
    touchBegin(5, Vec2(1, 1));
    GLView* view = Director::getInstance()->getOpenGLView();
    ASSERT_EQ(view->getAllTouches().size(), 2u);
    // Live touches are listed in the order they began, so id 4 comes first.
    EXPECT_TRUE(view->getAllTouches()[0]->getLocation().fuzzyEquals(Vec2(100, 700), 1e-3f));
    // The raw injection takes screen pixels with y down.
    view->handleTouchesMove({4}, {Vec2(120, 48)});
    // The raw y of 48 counts from the top and comes out as 720 from the bottom, which corresponds
    // to a view 768 high. x is unchanged.
    EXPECT_TRUE(began.fuzzyEquals(Vec2(120, 720), 1e-3f));
    EXPECT_TRUE(prev.fuzzyEquals(Vec2(100, 700), 1e-3f));
    EXPECT_TRUE(start.fuzzyEquals(Vec2(100, 700), 1e-3f));
    touchEnd(4, Vec2());
    touchCancel(5, Vec2());
    EXPECT_EQ(view->getTouchCount(), 0u);
    // Two ids but only one point: the mismatch is reported in the log.
    view->handleTouchesBegin({1, 2}, {Vec2()});
    EXPECT_TRUE(Log::contains("touch ids"));
}

// Keys cannot be claimed: each listener gets both. Node-bound listeners run front to back, and the
// fixed one with priority 1 follows them.
TEST_F(DispatchTest, EveryKeyReachesEveryKeyboardListenerFrontToBack) {
    Node* back = child(0);
    Node* front = child(1);
    auto keyListener = [this](const std::string& name) {
        auto* l = EventListenerKeyboard::create();
        l->onKeyReleased = [this, name](EventKeyboard::KeyCode code, Event*) {
            // Every code other than KEY_BACK is logged as ".menu", so this helper suits only the
            // two keys sent below. The part before the dot is the listener, so "front.back" is the
            // back key reaching the front node's listener.
            log.push_back(name + (code == EventKeyboard::KeyCode::KEY_BACK ? ".back" : ".menu"));
        };
        return l;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(keyListener("back"), back);
    dispatcher()->addEventListenerWithSceneGraphPriority(keyListener("front"), front);
    dispatcher()->addEventListenerWithFixedPriority(keyListener("fixed"), 1);
    key(EventKeyboard::KeyCode::KEY_BACK);
    key(EventKeyboard::KeyCode::KEY_MENU);
    EXPECT_EQ(log, (std::vector<std::string>{"front.back", "back.back", "fixed.back", "front.menu",
                                             "back.menu", "fixed.menu"}));
}

// The payload travels as a bare pointer and arrives with the same address, so the sender must keep
// it alive during the dispatch. Names must match: the second event leaves the count at 1, as does
// the first name once the listener is removed.
TEST_F(DispatchTest, CustomEventsByNameCarryTheirPayload) {
    int payload = 42;
    void* seen = nullptr;
    int calls = 0;
    auto* l = dispatcher()->addCustomEventListener("AsyncPreloadStartNotification", [&](EventCustom* e) {
        seen = e->getUserData();
        ++calls;
    });
    ASSERT_NE(l, nullptr);
    dispatcher()->dispatchCustomEvent("AsyncPreloadStartNotification", &payload);
    dispatcher()->dispatchCustomEvent("AsyncPreloadCompleteNotification", nullptr);
    EXPECT_EQ(seen, &payload);
    EXPECT_EQ(calls, 1);
    dispatcher()->removeEventListener(l);
    dispatcher()->dispatchCustomEvent("AsyncPreloadStartNotification", &payload);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(dispatcher()->addCustomEventListener("", [](EventCustom*) {}), nullptr);
    // A null node is refused with false, since the listener would have nothing to take its order
    // from.
    EXPECT_FALSE(
        dispatcher()->addEventListenerWithSceneGraphPriority(EventListenerTouchOneByOne::create(), nullptr));
}

}  // namespace
