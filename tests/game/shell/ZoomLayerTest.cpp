// The hub map on injected touches and the virtual clock: vertical swipes and their flings (factor,
// clamps, the 30-point threshold), a drag refused below the minimum y, a touch stopping a fling, a
// click, two fingers with zoom off and on (limits, a refused zoom-out, the anchor coming back),
// and the two-axis fling against its bounds.
#include <cmath>
#include <string>

#include "ShellServicesTest.h"
#include "engine/actions/Action.h"
#include "engine/core/Director.h"
#include "game/shell/ZoomLayer.h"

using engine::Vec2;

namespace {

constexpr const char* kMap = "fixtures/hubservices/map.json";  // 2000 x 2000

class ZoomLayerTest : public ShellServicesTest {
  protected:
    // The map as the hub sets it up: vertical moves only, zoom off, clickable.
    ZoomLayer* addHubMap(float y) {
        ZoomLayer* map = ZoomLayer::create(kMap);
        EXPECT_NE(map, nullptr);
        map->setZoomAble(false);
        map->setRotateAble(false);
        map->setTouchSwallowsTouches(false);
        map->setClickAble(true);
        map->setVerticalMove(true);
        map->setHorizontalMove(false);
        map->noClickMoveEffect();
        map->setPosition(Vec2(win().width / 2, y));
        map->setCustomizeTouchRect(engine::Rect(Vec2(), map->getContentSize()), true);
        scene()->addChild(map, 2);
        stepFrames(1);
        return map;
    }
    // A free map: both axes, zoom on.
    ZoomLayer* addFreeMap() {
        ZoomLayer* map = ZoomLayer::create(kMap);
        EXPECT_NE(map, nullptr);
        map->setCustomizeTouchRect(engine::Rect(Vec2(), map->getContentSize()), true);
        scene()->addChild(map, 2);
        stepFrames(1);
        return map;
    }
    static engine::Size win() { return engine::Director::getInstance()->getWinSize(); }
    // One finger from `from` by `by` in `ms` milliseconds, lifted there.
    void swipe(const Vec2& from, const Vec2& by, long long ms) {
        advanceWall(1000);
        touchBegin(1, from);
        advanceWall(ms);
        touchMove(1, from + by);
        touchEnd(1, from + by);
    }
    static bool flinging(ZoomLayer* map) {
        return map->getActionByTag(ZoomLayer::kFlingActionTag) != nullptr;
    }
};

TEST_F(ZoomLayerTest, VerticalSwipesFlingByTheirSpeedWithinTheMargins) {
    struct Case {
        float startY;
        float dy;
        long long ms;
        bool fling;
        float endY;
    };
    const Case cases[] = {
        {300, 100, 50, true, 800},    // k = 4: 400 points further than the drag
        {300, 100, 250, true, 400},   // k = 0: glides back to where it was released
        {300, 100, 150, true, 500},   // k = 1
        {300, 30, 50, false, 330},    // exactly 30 points: no swipe
        {300, 31, 50, true, 455},     // 31 points: k = 4
        {300, 100, 300, false, 400},  // too slow
        {300, -100, 50, true, 150},   // below the minimum y: 80 + 70
        {700, 200, 20, true, 930},    // past half the height: 1000 - 70
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.startY) + " by " + std::to_string(c.dy) + " in " +
                     std::to_string(c.ms));
        ZoomLayer* map = addHubMap(c.startY);
        swipe(Vec2(600, 400), Vec2(0, c.dy), c.ms);
        EXPECT_FLOAT_EQ(map->getPositionY(), c.startY + c.dy) << "the drag itself";
        EXPECT_EQ(flinging(map), c.fling);
        stepTime(0.55f);
        EXPECT_NEAR(map->getPositionY(), c.endY, 1e-3);
        EXPECT_FLOAT_EQ(map->getPositionX(), win().width / 2);
        map->removeFromParent();
    }
}

TEST_F(ZoomLayerTest, ADragThatWouldGoBelowTheMinimumStopsTheMap) {
    ZoomLayer* map = addHubMap(150);
    touchBegin(1, Vec2(600, 400));
    touchMove(1, Vec2(600, 350));  // 100: allowed
    EXPECT_FLOAT_EQ(map->getPositionY(), 100);
    touchMove(1, Vec2(600, 320));  // 70 < 80: refused
    EXPECT_FLOAT_EQ(map->getPositionY(), 100);
    advanceWall(1000);
    touchEnd(1, Vec2(600, 320));
    EXPECT_FALSE(flinging(map));

    // Upwards the window must stay covered at the bottom: position y at most 1000.
    map->setPosition(Vec2(win().width / 2, 990));
    touchBegin(1, Vec2(600, 400));
    touchMove(1, Vec2(600, 420));
    EXPECT_FLOAT_EQ(map->getPositionY(), 990);
    touchCancel(1, Vec2(600, 420));
}

TEST_F(ZoomLayerTest, ATouchStopsAFlingAndATapIsAClickWithoutFling) {
    ZoomLayer* map = addHubMap(300);
    int clicks = 0;
    map->setOnClick([&clicks](engine::Node*, QZTouchEvent*) { ++clicks; });
    swipe(Vec2(600, 400), Vec2(0, 100), 50);
    ASSERT_TRUE(flinging(map));
    stepTime(0.1f);
    const float y = map->getPositionY();
    touchBegin(1, Vec2(600, 400));
    EXPECT_FALSE(flinging(map));
    stepTime(0.3f);
    EXPECT_FLOAT_EQ(map->getPositionY(), y) << "stopped where it was touched";
    advanceWall(50);
    touchEnd(1, Vec2(600, 400));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(flinging(map));
}

TEST_F(ZoomLayerTest, TwoFingersOnTheHubMapGiveNoZoomClickOrFling) {
    ZoomLayer* map = addHubMap(300);
    int clicks = 0;
    map->setOnClick([&clicks](engine::Node*, QZTouchEvent*) { ++clicks; });
    touchBegin(1, Vec2(500, 400));
    touchBegin(2, Vec2(800, 400));
    touchMove(2, Vec2(1000, 400));
    touchMove(2, Vec2(1200, 400));
    advanceWall(50);
    touchEnd(2, Vec2(1200, 400));
    touchMove(1, Vec2(500, 500));  // the first finger swipes on after the second lifted
    touchEnd(1, Vec2(500, 500));
    EXPECT_EQ(clicks, 0);
    EXPECT_FLOAT_EQ(map->getScale(), 1);
    EXPECT_FALSE(flinging(map));

    // The next gesture is a plain one again.
    swipe(Vec2(600, 400), Vec2(0, 100), 50);
    EXPECT_TRUE(flinging(map));
}

TEST_F(ZoomLayerTest, APinchZoomsWithinTheLimitsAndNeverUncoversTheWindow) {
    ZoomLayer* map = addFreeMap();
    const Vec2 centre(win().width / 2, win().height / 2);
    touchBegin(1, centre - Vec2(150, 0));
    touchBegin(2, centre + Vec2(150, 0));
    touchMove(2, centre + Vec2(100, 0));  // the first distance only
    EXPECT_FLOAT_EQ(map->getScale(), 1);
    touchMove(1, centre - Vec2(50, 0));  // the tracked finger alone zooms nothing
    EXPECT_FLOAT_EQ(map->getScale(), 1);
    // From 250 to 100 points apart around the centre: 1 - 300 / 1363 leaves 1560 x 1560.
    touchMove(2, centre + Vec2(50, 0));
    const float zoomedOut = 1 - 300.0f / win().width;
    EXPECT_NEAR(map->getScale(), zoomedOut, 1e-4);
    const engine::Rect box = map->getBoundingBox();
    EXPECT_LE(box.getMinX(), 0);
    EXPECT_GE(box.getMaxX(), win().width);
    // To 10 points apart: 1355 points of width would uncover the window, around the centre and
    // around the corner alike, so the step is dropped.
    map->setZoomMinScale(0.3f);
    touchMove(2, centre - Vec2(40, 0));
    EXPECT_NEAR(map->getScale(), zoomedOut, 1e-4);
    // Wide apart: the scale stops at the maximum.
    touchMove(2, centre + Vec2(1200, 0));
    EXPECT_FLOAT_EQ(map->getScale(), map->getZoomMaxScale());

    const Vec2 shown = map->convertToWorldSpace(Vec2(1000, 1000));
    touchEnd(2, centre + Vec2(1200, 0));
    EXPECT_EQ(map->getAnchorPoint(), Vec2(0.5f, 0.5f));
    const Vec2 after = map->convertToWorldSpace(Vec2(1000, 1000));
    EXPECT_NEAR(after.x, shown.x, 1e-2);
    EXPECT_NEAR(after.y, shown.y, 1e-2);
    advanceWall(50);
    touchEnd(1, centre - Vec2(50, 0));
    EXPECT_FALSE(flinging(map)) << "a pinch never ends in a fling";
}

TEST_F(ZoomLayerTest, TheTwoAxisFlingKeepsInsideItsBounds) {
    ZoomLayer* map = addFreeMap();
    EXPECT_FLOAT_EQ(map->getMaxXFromScale(), 1000);
    EXPECT_FLOAT_EQ(map->getMinXFromScale(), win().width - 1000);
    EXPECT_FLOAT_EQ(map->getMaxYFromScale(), 1000);
    EXPECT_FLOAT_EQ(map->getMinYFromScale(), win().height - 1000);

    // 200 points right in 20 ms: k = 10 would put x at 2881.5, past the bound of 1000.
    swipe(Vec2(600, 400), Vec2(200, 0), 20);
    ASSERT_TRUE(flinging(map));
    stepTime(0.55f);
    EXPECT_NEAR(map->getPositionX(), 950, 1e-3);
    EXPECT_NEAR(map->getPositionY(), win().height / 2, 1e-3);

    // Diagonally down-left: both axes clamp to their other bounds.
    swipe(Vec2(900, 600), Vec2(-300, -200), 20);
    stepTime(0.55f);
    EXPECT_NEAR(map->getPositionX(), win().width - 1000 + 50, 1e-3);
    EXPECT_NEAR(map->getPositionY(), win().height - 1000 + 50, 1e-3);
    EXPECT_EQ(ZoomLayer::flingFactor(0), -1);
    EXPECT_EQ(ZoomLayer::flingFactor(-5), -1) << "a clock set back is no swipe";
    EXPECT_EQ(ZoomLayer::flingFactor(1), 200);
    EXPECT_EQ(ZoomLayer::flingFactor(101), 1);
}

TEST_F(ZoomLayerTest, AMissingLayoutGivesNoMap) {
    EXPECT_EQ(ZoomLayer::create("fixtures/hubservices/none.json"), nullptr);
}

}  // namespace
