// The one-finger touch pipeline of QZBase, driven through the GL view's touch injection.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "../FrameworkTest.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/input/EventDispatcher.h"

using engine::Node;
using engine::Vec2;

namespace {

// Drives the one-finger path of a QZBase node from press to release with injected touches and a
// wall clock moved by hand. A press is first accepted or refused, and accepting it records the
// finger's id in the shared globalMovingTouchId; movement then decides between click and drag, and
// the end reports the result, restores the look and gives the finger up. Since that id is static,
// a value left behind would affect later touches, so it is reset or checked in many places. The
// later tests cover early ends, cancelling, and nodes that are removed or destroyed in the middle
// of a touch.
struct Recorder {
    std::vector<std::string> calls;
    // The callbacks keep a pointer to this recorder, so it must stay alive and in place while the
    // node can still call them. Setting the click callback also makes the node click-able.
    void attach(QZBase* b) {
        b->setOnClick([this](Node*, QZTouchEvent*) { calls.push_back("click"); });
        b->setOnTouchEnded([this](Node*, QZTouchEvent*) { calls.push_back("ended"); });
    }
    int count(const std::string& name) const {
        int n = 0;
        // The comparison gives a bool, which adds 1 for a match and 0 otherwise.
        for (const auto& c : calls) n += c == name;
        return n;
    }
};

class QZBaseTouchTest : public FrameworkTest {};

}  // namespace

TEST_F(QZBaseTouchTest, TouchAbleRefusalsAndAcceptance) {
    struct Case {
        const char* name;
        std::function<void(QZTestHost*)> setup;
        Vec2 point;
        bool taken;
    };
    const std::vector<Case> cases = {
        {"plain click node", [](QZTestHost* h) { h->setClickAble(true); }, {150, 150}, true},
        {"only touch-able / ended / cancelled callbacks",
         [](QZTestHost* h) {
             // None of these three callbacks switches an ability on, so the node has no reason to
             // take the touch.
             h->setOnTouchAble([](Node*, QZTouchEvent*) { return true; });
             h->setOnTouchEnded([](Node*, QZTouchEvent*) {});
             h->setOnTouchCancelled([](Node*, QZTouchEvent*) {});
         },
         {150, 150},
         false},
        {"disabled",
         [](QZTestHost* h) {
             h->setClickAble(true);
             h->setEnabled(false);
         },
         {150, 150},
         false},
        {"outside the content", [](QZTestHost* h) { h->setClickAble(true); }, {201, 150}, false},
        {"edge of the content counts", [](QZTestHost* h) { h->setClickAble(true); }, {200, 200}, true},
        {"invisible",
         [](QZTestHost* h) {
             h->setClickAble(true);
             h->setVisible(false);
         },
         {150, 150},
         false},
        {"invisible but invisible-touch-able",
         [](QZTestHost* h) {
             h->setClickAble(true);
             h->setVisible(false);
             h->setInvisibleTouchAble(true);
         },
         {150, 150},
         true},
        {"custom world rectangle outside the content",
         [](QZTestHost* h) {
             h->setClickAble(true);
             // With false the rectangle is in world coordinates and replaces the content area, so
             // a point far outside the node is accepted.
             h->setCustomizeTouchRect(engine::Rect(300, 300, 10, 10), false);
         },
         {305, 305},
         true},
        {"custom node-space rectangle",
         [](QZTestHost* h) {
             h->setClickAble(true);
             // With true the rectangle is in the node's own space: (0, 0, 10, 10) covers 100 to
             // 110 in the world, and 150 lies outside it.
             h->setCustomizeTouchRect(engine::Rect(0, 0, 10, 10), true);
         },
         {150, 150},
         false},
        {"custom rectangle cancelled again",
         [](QZTestHost* h) {
             h->setClickAble(true);
             h->setCustomizeTouchRect(engine::Rect(0, 0, 10, 10), true);
             h->cancelCustomizeTouchRect();
         },
         {150, 150},
         true},
        {"touch-able callback says no",
         [](QZTestHost* h) {
             h->setClickAble(true);
             h->setOnTouchAble([](Node*, QZTouchEvent*) { return false; });
         },
         {150, 150},
         false},
        {"another finger owns a node",
         [](QZTestHost* h) {
             h->setClickAble(true);
             // Stands for a finger 9 that already holds some other node; finger 1 is then refused.
             QZBase::globalMovingTouchId = 9;
         },
         {150, 150},
         false},
        {"another finger owns a node, one-node-once off",
         [](QZTestHost* h) {
             h->setClickAble(true);
             h->setTouchOneNodeOnce(false);
             QZBase::globalMovingTouchId = 9;
         },
         {150, 150},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Position (100, 100) and the default size make the node cover 100 to 200 on both axes, so
        // x = 201 misses while the corner (200, 200) still counts.
        QZTestHost* host = addHost({100, 100});
        c.setup(host);
        touchBegin(1, c.point);
        EXPECT_EQ(host->isTouching(), c.taken);
        if (c.taken) {
            // Ownership passes to finger 1 even where the case had set it to 9.
            EXPECT_EQ(QZBase::globalMovingTouchId, 1);
        }
        touchEnd(1, c.point);
        EXPECT_FALSE(host->isTouching());
        host->removeFromParent();
        // The value -1 means no owner. A refused touch does not clear the 9 set by a case, and the
        // next case would be refused as well.
        QZBase::globalMovingTouchId = -1;
    }
}

TEST_F(QZBaseTouchTest, ClickToleranceAndPressLook) {
    struct Case {
        const char* name;
        std::vector<Vec2> moves;
        bool click;
    };
    // The limit of 15 applies to each axis separately and is exclusive. A move of 14.9 on both
    // axes is about 21 away in a straight line and still clicks, while exactly 15 on one axis does
    // not. Once the limit is reached, coming back does not bring the click back.
    const std::vector<Case> cases = {
        {"no move", {}, true},
        {"14.9 on x and back", {{164.9f, 150}, {150, 150}}, true},
        {"14.9 on both axes", {{135.1f, 135.1f}}, true},
        {"exactly 15 on x", {{165, 150}}, false},
        {"exactly 15 on y downwards", {{150, 135}}, false},
        {"leave and come back", {{170, 150}, {150, 150}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QZTestHost* host = addHost({100, 100});
        Recorder rec;
        rec.attach(host);
        touchBegin(1, {150, 150});
        EXPECT_EQ(host->getColor(), engine::Color3B::gray());
        EXPECT_EQ(host->getOpacity(), 200);
        for (const Vec2& m : c.moves) touchMove(1, m);
        // A pure click node loses its pressed look as soon as the finger leaves the tolerance.
        EXPECT_EQ(host->getOpacity(), c.click ? 200 : 255);
        touchEnd(1, c.moves.empty() ? Vec2(150, 150) : c.moves.back());
        EXPECT_EQ(rec.count("click"), c.click ? 1 : 0);
        // The ended callback comes once per touch, whether or not it was a click.
        EXPECT_EQ(rec.count("ended"), 1);
        EXPECT_EQ(host->getColor(), engine::Color3B::white());
        EXPECT_EQ(host->getOpacity(), 255);
        host->removeFromParent();
        advanceWall(1000);
    }
}

TEST_F(QZBaseTouchTest, DoubleClickGap) {
    struct Case {
        const char* name;
        bool withDoubleCallback;
        std::vector<long long> gaps;  // wall time before each tap after the first
        std::vector<std::string> expected;
    };
    // The limit includes 250 ms itself. A double click does not start the count afresh, so a third
    // quick tap pairs with the second. Without a double-click callback, quick taps stay plain
    // clicks.
    const std::vector<Case> cases = {
        {"250 ms", true, {250}, {"click", "double"}},
        {"251 ms", true, {251}, {"click", "click"}},
        {"no double-click callback", false, {100}, {"click", "click"}},
        {"third quick tap is a double click again", true, {100, 100}, {"click", "double", "double"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QZTestHost* host = addHost({100, 100});
        std::vector<std::string> got;
        host->setOnClick([&](Node*, QZTouchEvent*) { got.push_back("click"); });
        if (c.withDoubleCallback)
            host->setOnDoubleClick([&](Node*, QZTouchEvent*) { got.push_back("double"); });
        tap(1, {150, 150});
        for (long long gap : c.gaps) {
            advanceWall(gap);
            tap(1, {150, 150});
        }
        EXPECT_EQ(got, c.expected);
        host->removeFromParent();
        // Puts a long pause between the cases, so a tap from one cannot count as the first half of
        // a double click in the next.
        advanceWall(10000);
    }
}

TEST_F(QZBaseTouchTest, DraggingWithAxisLocksClampAndModes) {
    struct Case {
        const char* name;
        std::function<void(QZTestHost*)> setup;
        Vec2 expectedPosition;
        Vec2 expectedMovingPoint;  // the record's point at the last moving callback
    };
    // The node starts at (100, 100); the finger goes (150, 150) -> (180, 170) -> (200, 230).
    const std::vector<Case> cases = {
        {"free relative drag", [](QZTestHost*) {}, {150, 180}, {150, 180}},
        {"absolute drag", [](QZTestHost* h) { h->setRelativeMove(false); }, {150, 180}, {150, 180}},
        {"horizontal only", [](QZTestHost* h) { h->setVerticalMove(false); }, {150, 100}, {150, 100}},
        {"vertical only", [](QZTestHost* h) { h->setHorizontalMove(false); }, {100, 180}, {100, 180}},
        {"no axis: node stays, point is the finger",
         [](QZTestHost* h) {
             h->setHorizontalMove(false);
             h->setVerticalMove(false);
         },
         {100, 100},
         {200, 230}},
        {"clamp (100, 100, 0, 50)",
         [](QZTestHost* h) { h->setMoveAbleRect(engine::Rect(100, 100, 0, 50)); },
         {100, 150},
         {100, 150}},
        {"zero clamp rectangle clamps nothing",
         [](QZTestHost* h) { h->setMoveAbleRect(engine::Rect()); },
         {150, 180},
         {150, 180}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QZTestHost* host = addHost({100, 100});
        // A point that the drags below do not produce, so a callback that never ran would show up
        // in the comparison.
        Vec2 moving(-1, -1);
        int moveEnded = 0;
        host->setOnMoving([&](Node*, QZTouchEvent* e) { moving = e->point; });
        host->setOnMoveEnded([&](Node*, QZTouchEvent*) { ++moveEnded; });
        EXPECT_TRUE(host->isMoveAble());
        // The setup comes after the callbacks that switch move-able on, and only narrows how the
        // drag behaves.
        c.setup(host);
        touchBegin(1, {150, 150});
        touchMove(1, {180, 170});
        touchMove(1, {200, 230});
        // The finger travels (50, 80), so the free drag ends at (150, 180). Absolute mode gives
        // the same, which shows that it too keeps the distance between finger and node. The clamp
        // rectangle allows x from 100 to 100 and y from 100 to 150, so 180 is cut to 150.
        EXPECT_EQ(host->getPosition(), c.expectedPosition);
        // The record holds the node's corrected position, except with both axes locked, where it
        // keeps the finger's point.
        EXPECT_EQ(moving, c.expectedMovingPoint);
        touchEnd(1, {200, 230});
        // The end of a drag is reported even if the axis locks kept the node where it was.
        EXPECT_EQ(moveEnded, 1);
        host->removeFromParent();
    }
}

TEST_F(QZBaseTouchTest, WillMoveToVetoesOrRewrites) {
    QZTestHost* host = addHost({100, 100});
    int moving = 0;
    bool allow = false;
    host->setOnMoving([&](Node*, QZTouchEvent*) { ++moving; });
    // The callback runs before the node is moved. Returning false keeps the node in place and also
    // suppresses the moving callback; returning true moves it to whatever the record's point holds
    // by then, here (7, 8).
    host->setOnWillMoveTo([&](Node*, QZTouchEvent* e) {
        if (allow) e->point = Vec2(7, 8);
        return allow;
    });
    touchBegin(1, {150, 150});
    touchMove(1, {170, 150});
    EXPECT_EQ(host->getPosition(), Vec2(100, 100));
    EXPECT_EQ(moving, 0);
    allow = true;
    touchMove(1, {190, 150});
    EXPECT_EQ(host->getPosition(), Vec2(7, 8));
    EXPECT_EQ(moving, 1);
    touchEnd(1, {190, 150});
}

TEST_F(QZBaseTouchTest, ClickOrMoveEndedOnAClickAndMoveNode) {
    // A node that can be both clicked and moved reports exactly one of the two: a shift of 5 ends
    // as a click, a shift of 30 as a move.
    for (bool leave : {false, true}) {
        SCOPED_TRACE(leave ? "released after leaving the tolerance" : "released within the tolerance");
        QZTestHost* host = addHost({100, 100});
        Recorder rec;
        rec.attach(host);
        host->setOnMoveEnded([&](Node*, QZTouchEvent*) { rec.calls.push_back("moveEnded"); });
        touchBegin(1, {150, 150});
        touchMove(1, leave ? Vec2(180, 150) : Vec2(155, 150));
        touchEnd(1, leave ? Vec2(180, 150) : Vec2(155, 150));
        EXPECT_EQ(rec.count("click"), leave ? 0 : 1);
        EXPECT_EQ(rec.count("moveEnded"), leave ? 1 : 0);
        host->removeFromParent();
        advanceWall(1000);
    }
}

TEST_F(QZBaseTouchTest, RecordOffsetsAndDirectionTurns) {
    QZTestHost* host = addHost({100, 100});
    std::vector<QZTouchEvent> records;
    // Each record is copied, because the pointer is only given for the length of the callback and
    // the values are needed after the touch.
    host->setOnMoving([&](Node*, QZTouchEvent* e) { records.push_back(*e); });
    touchBegin(1, {150, 150});
    advanceWall(40);
    touchMove(1, {200, 140});  // right: decisive (> 20)
    touchMove(1, {230, 135});  // right again
    touchMove(1, {190, 138});  // left: a turn at (230, 135), seen from the next record on
    touchMove(1, {170, 140});
    touchEnd(1, {170, 140});
    // The checks below index the vector directly, so the test must stop here if a callback is
    // missing.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].offsetWorld, Vec2(50, -10));
    EXPECT_EQ(records[0].deltaWorld, Vec2(50, -10));
    EXPECT_EQ(records[0].elapsedMs, 40);
    // The largest distance is kept per axis and without sign: 230 - 150 = 80 and 150 - 135 = 15.
    // It does not shrink when the finger comes back, as the next record shows.
    EXPECT_EQ(records[1].maxOffsetWorld, Vec2(80, 15));
    EXPECT_EQ(records[2].maxOffsetWorld, Vec2(80, 15));
    EXPECT_EQ(records[2].offsetWorld, Vec2(40, -12));
    EXPECT_EQ(records[1].turnOffsetWorld, Vec2(80, -15));
    // Still measured from the start of the touch, because a turn takes effect only from the
    // following record.
    EXPECT_EQ(records[2].turnOffsetWorld, Vec2(40, -12));
    // Now measured from the turning point: 170 - 230 = -60 and 140 - 135 = 5.
    EXPECT_EQ(records[3].turnOffsetWorld, Vec2(-60, 5));
}

TEST_F(QZBaseTouchTest, DragOutTests) {
    struct Case {
        Vec2 offset;
        Vec2 maxOffset;
        bool left, right, up, down, any;
    };
    // along 60, across 30 (slope limit 2), distance 50
    const std::vector<Case> cases = {
        {{-60, 10}, {60, 10}, true, false, false, false, true},
        {{60, 0}, {60, 0}, false, true, false, false, true},      // a zero cross offset passes the slope test
        {{60, 40}, {60, 40}, false, false, false, false, false},  // cross offset too large
        {{70, 29}, {70, 29}, false, true, false, false, true},
        {{58, 29}, {58, 29}, false, false, false, false, false},  // slope exactly 2 is not enough
        {{60, 5}, {60, 35}, false, false, false, false, false},   // the largest cross offset counts
        {{0, 70}, {0, 70}, false, false, true, false, true},
        {{5, -70}, {5, -70}, false, false, false, true, true},
        {{29, 55}, {29, 55}, false, false, false, false, false},
        {{40, 0}, {40, 0}, false, false, false, false, false},  // not far enough
    };
    for (const Case& c : cases) {
        // The record is filled by hand; these tests need only the two offsets and no real touch.
        QZTouchEvent e;
        e.offsetWorld = c.offset;
        e.maxOffsetWorld = c.maxOffset;
        SCOPED_TRACE(std::to_string(c.offset.x) + "," + std::to_string(c.offset.y));
        EXPECT_EQ(e.isDragOutLeft(60, 30, 50), c.left);
        EXPECT_EQ(e.isDragOutRight(60, 30, 50), c.right);
        EXPECT_EQ(e.isDragOutUp(60, 30, 50), c.up);
        EXPECT_EQ(e.isDragOutDown(60, 30, 50), c.down);
        EXPECT_EQ(e.isDragOut(60, 30, 50), c.any);
        EXPECT_EQ(e.isDragOutLeftRight(60, 30, 50), c.left || c.right);
        EXPECT_EQ(e.isDragOutUpDown(60, 30, 50), c.up || c.down);
    }
}

TEST_F(QZBaseTouchTest, CancelledTouchGetsTheEndedHandlingToo) {
    QZTestHost* host = addHost({100, 100});
    Recorder rec;
    rec.attach(host);
    host->setOnTouchCancelled([&](Node*, QZTouchEvent*) { rec.calls.push_back("cancelled"); });
    touchBegin(1, {150, 150});
    touchCancel(1, {150, 150});
    // The order is fixed: the cancelled callback runs first, then the normal end handling. As the
    // finger never left the tolerance, that includes a click.
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"cancelled", "click", "ended"}));
    EXPECT_TRUE(engine::Log::contains("touchCancelled: touch cancelled", "QZUtils"));
    EXPECT_EQ(host->getOpacity(), 255);
    EXPECT_EQ(QZBase::globalMovingTouchId, -1);
}

TEST_F(QZBaseTouchTest, FreeStartedEventEndsThePressOneFrameLater) {
    for (bool leftTolerance : {false, true}) {
        SCOPED_TRACE(leftTolerance ? "finger had left the tolerance" : "finger inside the tolerance");
        QZTestHost* host = addHost({100, 100});
        Recorder rec;
        rec.attach(host);
        touchBegin(1, {150, 150});
        // A shift of 40 on y is beyond the tolerance of 15, so the early end must not count as a
        // click.
        if (leftTolerance) touchMove(1, {150, 190});
        engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("_yqGetFreeStartedQZBase");
        // The press is marked as stopped at once, but the callbacks wait for the next frame, which
        // is why the recorder is still empty.
        EXPECT_TRUE(host->isTouchStopped());
        EXPECT_TRUE(rec.calls.empty());
        stepFrames(1);
        EXPECT_EQ(rec.count("click"), leftTolerance ? 0 : 1);
        EXPECT_EQ(rec.count("ended"), 1);
        EXPECT_EQ(host->getOpacity(), 255);
        // The finger is still down as far as the view knows. Its later events must not bring a
        // second ended callback.
        touchMove(1, {160, 160});
        touchEnd(1, {160, 160});  // the real end is ignored
        EXPECT_EQ(rec.count("ended"), 1);
        EXPECT_EQ(QZBase::globalMovingTouchId, -1);
        host->removeFromParent();
        advanceWall(1000);
    }
}

TEST_F(QZBaseTouchTest, CancelThisTouchInsideTouchAbleSwallowsSilently) {
    QZTestHost* below = addHost({100, 100});
    Recorder belowRec;
    belowRec.attach(below);
    QZTestHost* top = addHost({100, 100});
    Recorder rec;
    rec.attach(top);
    // The touch is cancelled while it is still being accepted. Returning true keeps it swallowed,
    // so the node below gets nothing, yet the top node shows no pressed look and makes no
    // callbacks.
    top->setOnTouchAble([&](Node*, QZTouchEvent* e) {
        top->cancelThisTouch(e->touch);
        return true;
    });
    touchBegin(1, {150, 150});
    touchMove(1, {150, 151});
    touchEnd(1, {150, 151});
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_TRUE(belowRec.calls.empty());  // swallowed by the top node
    EXPECT_EQ(top->getOpacity(), 255);
    // Cancelling must also leave the finger unowned, or later touches would be refused.
    EXPECT_EQ(QZBase::globalMovingTouchId, -1);
}

TEST_F(QZBaseTouchTest, OneNodePerFinger) {
    QZTestHost* a = addHost({100, 100});
    QZTestHost* b = addHost({400, 100});
    a->setClickAble(true);
    b->setClickAble(true);
    touchBegin(1, {150, 150});
    touchBegin(2, {450, 150});
    EXPECT_TRUE(a->isTouching());
    EXPECT_FALSE(b->isTouching());  // finger 1 owns a node
    // Lifting the refused finger must not disturb the first one. Only after finger 1 is up as well
    // can finger 2 take a node.
    touchEnd(2, {450, 150});
    touchEnd(1, {150, 150});
    touchBegin(2, {450, 150});
    EXPECT_TRUE(b->isTouching());
    touchEnd(2, {450, 150});
}

TEST_F(QZBaseTouchTest, NodeRemovedAndFreedInsideItsOwnClick) {
    QZTestHost* host = addHost({100, 100});
    // A created object is also held by the autorelease pool until it is drained. Without this, the
    // removal inside the click would not drop the last outside reference, and the case under test
    // would not arise.
    drainPool();  // the scene holds the only reference
    std::vector<std::string> calls;
    const int liveBefore = engine::Ref::liveObjectCount();
    host->setOnClick([&](Node* node, QZTouchEvent*) {
        calls.push_back("click");
        node->removeFromParent();  // the scene held the last reference
    });
    // The callback still uses the node after its removal, so the touch handling has to keep it
    // alive until ended has returned. The text it records shows that the node had already left the
    // tree.
    host->setOnTouchEnded(
        [&](Node* node, QZTouchEvent*) { calls.push_back(node->getParent() ? "ended in tree" : "ended"); });
    tap(1, {150, 150});
    EXPECT_EQ(calls, (std::vector<std::string>{"click", "ended"}));
    EXPECT_EQ(QZBase::globalMovingTouchId, -1);
    // The count is taken after draining, since objects waiting in the pool are still alive.
    drainPool();
    EXPECT_LT(engine::Ref::liveObjectCount(), liveBefore);  // the node and its listeners are gone
    tap(1, {150, 150});                                     // nothing is left to call
}

TEST_F(QZBaseTouchTest, DestroyedNodeLeavesNoListenerOrPendingEnd) {
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    const size_t listenersBefore = dispatcher->getListenerCount();
    QZTestHost* host = addHost({100, 100});
    host->setAutoRegisterTouchEventListener(false);
    // A non-zero priority set before registering gives listeners that do not depend on the node's
    // place in the scene graph.
    host->setTouchPriority(-3);
    host->setClickAble(true);
    host->addTouchEventListener(true, true);
    EXPECT_GT(dispatcher->getListenerCount(), listenersBefore);
    touchBegin(1, {150, 150});
    std::vector<engine::Touch*> touches = engine::Director::getInstance()->getOpenGLView()->getAllTouches();
    // Ending a touch this way only schedules the end for a later frame, so the node is destroyed
    // below while that call is still pending.
    host->endThisTouch(touches.front());
    host->removeFromParent();  // auto register off: the listeners stay until the node dies
    drainPool();
    // The destructor has to take the listeners back here, because leaving the scene did not.
    EXPECT_EQ(dispatcher->getListenerCount(), listenersBefore);
    stepFrames(2);  // the pending end-touch call is gone with the node
    // The finger lifts after its node is gone; nothing may be called, and no owner may remain.
    touchEnd(1, {150, 150});
    EXPECT_EQ(QZBase::globalMovingTouchId, -1);
}
