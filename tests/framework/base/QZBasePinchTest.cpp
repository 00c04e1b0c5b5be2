// Two-finger zoom, rotation and pinch at centre of QZBase.
#include <cmath>
#include <string>
#include <vector>

#include "../FrameworkTest.h"
#include "engine/core/Director.h"

using engine::Node;
using engine::Vec2;

namespace {

class QZBasePinchTest : public FrameworkTest {
  protected:
    // A 400 x 400 host centred at (600, 400) with anchor (0.5, 0.5).
    QZTestHost* addCentredHost() {
        // The position names the anchor's place, so once the anchor is set to the middle the host
        // covers x 400 to 800 and y 200 to 600. First touches must fall inside that area.
        QZTestHost* host = addHost({600, 400}, engine::Size(400, 400));
        host->setAnchorPoint(Vec2(0.5f, 0.5f));
        return host;
    }
};

}  // namespace

TEST_F(QZBasePinchTest, ZoomFollowsTheFingerDistance) {
    // Half the window width is the unit of zoom: from scale 1, the scale changes by growth /
    // halfWidth, so the expected values do not depend on the window size.
    const float halfWidth = engine::Director::getInstance()->getWinSize().width / 2;
    struct Case {
        const char* name;
        float startScale;
        float baseX;   // second finger after the first two-finger move (first finger at x 500)
        float growth;  // change of the finger distance in the scoring step
        float expected;
    };
    // Clamping works on the size of the scale, between 0.5 and 2. Shrinking by 0.8 from 1 would
    // give 0.2 and is raised to 0.5; from -1 it ends at -0.5, so the mirroring survives. The
    // shrinking cases start with the second finger at x 1300 to leave room for it to come closer.
    const std::vector<Case> cases = {
        {"half the window width doubles", 1.0f, 700, halfWidth, 2.0f},
        {"quarter width gives 1.5", 1.0f, 700, halfWidth / 2, 1.5f},
        {"clamped at the maximum", 1.5f, 700, halfWidth, 2.0f},
        {"a tenth of the width shrinks to 0.9", 1.0f, 1300, -halfWidth / 10, 0.9f},
        {"clamped at the minimum", 1.0f, 1300, -halfWidth * 0.8f, 0.5f},
        {"a mirrored node keeps its sign at the minimum", -1.0f, 1300, -halfWidth * 0.8f, -0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QZTestHost* host = addCentredHost();
        host->setZoomAble(true);
        EXPECT_TRUE(host->isClickAble());
        host->setScale(c.startScale);
        touchBegin(1, {500, 400});
        touchBegin(2, {600, 400});
        touchMove(2, {c.baseX, 400});  // first two-finger move: only the distance is kept
        EXPECT_FLOAT_EQ(host->getScaleX(), c.startScale);
        touchMove(2, {c.baseX + c.growth, 400});
        EXPECT_NEAR(host->getScaleX(), c.expected, 1e-4);
        EXPECT_NEAR(host->getScaleY(), c.expected, 1e-4);
        touchEnd(2, {c.baseX + c.growth, 400});
        touchEnd(1, {500, 400});
        // Each case needs a fresh host, and an old one left at the same place could take the next
        // case's touches.
        host->removeFromParent();
    }
}

TEST_F(QZBasePinchTest, RotationFromTheThirdMoveOn) {
    struct Case {
        const char* name;
        Vec2 third;
        float expected;
    };
    // The first finger rests at (600, 400); the second move sets the angle 45 degrees.
    const std::vector<Case> cases = {
        {"straight left counts as 0", {500, 400}, 45}, {"straight below counts as 90", {600, 300}, 315},
        {"straight above is 90", {600, 500}, 315},     {"up-left 135", {500, 500}, 270},
        {"45 again changes nothing", {650, 450}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QZTestHost* host = addCentredHost();
        host->setRotateAble(true);
        touchBegin(1, {600, 400});
        touchBegin(2, {700, 400});
        touchMove(2, {710, 400});  // distance only
        touchMove(2, {700, 500});  // angle 45 stored, no rotation yet
        EXPECT_FLOAT_EQ(host->getRotation(), 0);
        touchMove(2, c.third);
        EXPECT_NEAR(host->getRotation(), c.expected, 1e-3);
        touchEnd(2, c.third);
        touchEnd(1, {600, 400});
        host->removeFromParent();
    }
}

TEST_F(QZBasePinchTest, FingersOnOnePointSkipTheRotationStep) {
    QZTestHost* host = addCentredHost();
    host->setRotateAble(true);
    touchBegin(1, {600, 400});
    touchBegin(2, {700, 400});
    touchMove(2, {710, 400});
    // Both fingers are now at (600, 400), so there is no direction to take an angle from. The step
    // must leave the rotation at 0 and not turn it into NaN.
    touchMove(2, {600, 400});
    EXPECT_FALSE(std::isnan(host->getRotation()));
    EXPECT_FLOAT_EQ(host->getRotation(), 0);
    touchEnd(2, {600, 400});
    touchEnd(1, {600, 400});
}

TEST_F(QZBasePinchTest, PinchKillsTheClickAndDraggingResumesAfterIt) {
    QZTestHost* host = addCentredHost();
    host->setZoomAble(true);
    int clicks = 0, moved = 0;
    host->setOnClick([&](Node*, QZTouchEvent*) { ++clicks; });
    host->setOnMoving([&](Node*, QZTouchEvent*) { ++moved; });
    touchBegin(1, {600, 400});
    touchBegin(2, {700, 400});
    touchMove(1, {605, 400});  // first finger moves during the pinch: the node does not move
    EXPECT_EQ(moved, 0);
    touchEnd(2, {700, 400});
    // Dragging continues from the first finger's last place in the pinch, x 605, and not from its
    // press at 600: 620 - 605 = 15 moves the node from 600 to 615.
    touchMove(1, {620, 400});
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(host->getPosition(), Vec2(615, 400));
    touchBegin(3, {800, 400});  // no new pinch before the first finger lifts
    touchMove(3, {900, 400});
    // Two moves are needed here, because a new pinch would use the first one only to store the
    // distance and would change the scale on the second.
    touchMove(3, {1300, 400});
    EXPECT_FLOAT_EQ(host->getScaleX(), 1);
    touchEnd(3, {1300, 400});
    touchEnd(1, {620, 400});
    EXPECT_EQ(clicks, 0);
}

TEST_F(QZBasePinchTest, PinchAtCentreMovesTheAnchorBetweenTheFingers) {
    QZTestHost* host = addHost({200, 100}, engine::Size(400, 400));
    host->setZoomAble(true, true);
    touchBegin(1, {300, 200});
    // The second press alone shifts the anchor; no finger has to move.
    touchBegin(2, {500, 400});
    // Midpoint (400, 300) in world = (200, 200) in node space.
    EXPECT_EQ(host->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // The position moves along with the anchor to hold the picture still: 200 + 0.5 * 400 = 400
    // and 100 + 0.5 * 400 = 300.
    EXPECT_EQ(host->getPosition(), Vec2(400, 300));
    EXPECT_EQ(host->convertToWorldSpace(Vec2()), Vec2(200, 100));  // the picture stays in place
    touchEnd(2, {500, 400});
    touchEnd(1, {300, 200});
}

TEST_F(QZBasePinchTest, PinchAtCentreOnAZeroSizeNodeKeepsItsAnchor) {
    QZTestHost* host = addHost({200, 100}, engine::Size(0, 0));
    host->setZoomAble(true, true);
    // A node without size offers no area to hit, so a separate touch rectangle lets both presses
    // reach it.
    host->setCustomizeTouchRect(engine::Rect(0, 0, 800, 800), false);
    touchBegin(1, {300, 200});
    touchBegin(2, {500, 400});
    // Shows that the presses arrived; otherwise the unchanged anchor would prove nothing. An
    // anchor is a fraction of the content size, which cannot be worked out for a size of 0.
    EXPECT_TRUE(host->isTouching());
    EXPECT_EQ(host->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(host->getPosition(), Vec2(200, 100));
    touchEnd(2, {500, 400});
    touchEnd(1, {300, 200});
}
