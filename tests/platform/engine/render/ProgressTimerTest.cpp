// The bar progress timer: the shown share as a table, and drawn, read back from the screen, while
// ProgressTo runs it.

#include <gtest/gtest.h>

#include "GLTestEnvironment.h"
#include "RenderNodeFixture.h"
#include "engine/actions/ProgressTo.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/ProgressTimer.h"
#include "engine/render/Sprite.h"

using namespace engine;

namespace {

TEST(ProgressTimerRules, TheShownShareGrowsFromTheMidpoint) {
    const struct {
        Vec2 midpoint, rate;
        float percentage;
        Rect shown;
    } cases[] = {
        {{0.5f, 0}, {0, 1}, 0, {0, 0, 1, 0}},  // upwards from the bottom
        {{0.5f, 0}, {0, 1}, 34, {0, 0, 1, 0.34f}},
        {{0.5f, 0}, {0, 1}, 100, {0, 0, 1, 1}},
        {{0.5f, 0}, {0, 1}, 150, {0, 0, 1, 1}},         // clamped
        {{0, 0.5f}, {1, 0}, 50, {0, 0, 0.5f, 1}},       // rightwards from the left
        {{1, 0.5f}, {1, 0}, 25, {0.75f, 0, 0.25f, 1}},  // leftwards from the right
        {{0.5f, 0.5f}, {1, 1}, 50, {0.25f, 0.25f, 0.5f, 0.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percentage);
        const Rect r = ProgressTimer::shownFraction(c.midpoint, c.rate, c.percentage);
        EXPECT_NEAR(r.origin.x, c.shown.origin.x, 1e-5f);
        EXPECT_NEAR(r.origin.y, c.shown.origin.y, 1e-5f);
        EXPECT_NEAR(r.size.width, c.shown.size.width, 1e-5f);
        EXPECT_NEAR(r.size.height, c.shown.size.height, 1e-5f);
    }
}

class ProgressTimerTest : public render_test::RenderNodeTest {};

TEST_F(ProgressTimerTest, ABarFillsUpwardsOnScreen) {
    // 40 x 100, red in the lower half of the picture and green in the upper (rows y down).
    const std::string pic = writePng("bar.png", 40, 100, [](int, int y) {
        return y >= 50 ? Color4B(255, 0, 0, 255) : Color4B(0, 255, 0, 255);
    });
    Sprite* sprite = Sprite::create(pic);
    ASSERT_NE(sprite, nullptr);
    ProgressTimer* bar = ProgressTimer::create(sprite);
    ASSERT_NE(bar, nullptr);
    bar->setMidpoint(Vec2(0.5f, 0));
    bar->setBarChangeRate(Vec2(0, 1));
    bar->setPosition(100, 100);  // centred: the picture spans 80 ... 120 by 50 ... 150
    scene()->addChild(bar);
    EXPECT_EQ(bar->getContentSize(), Size(40, 100));

    frame();
    EXPECT_EQ(screen(100, 52), Color4B(0, 0, 0, 255)) << "nothing at 0 %";

    bar->runAction(ProgressTo::create(1.0f, 75));
    for (int i = 0; i < 60; ++i) Director::getInstance()->stepFrame(1.0f / 60);
    EXPECT_NEAR(bar->getPercentage(), 75, 0.01f);
    frame();
    // The bottom three quarters show the picture's own rows in place: red, then green above the
    // middle, and nothing above 75 %.
    EXPECT_EQ(screen(100, 60), Color4B(255, 0, 0, 255));
    EXPECT_EQ(screen(100, 115), Color4B(0, 255, 0, 255));
    EXPECT_EQ(screen(100, 130), Color4B(0, 0, 0, 255));
    EXPECT_EQ(screen(70, 60), Color4B(0, 0, 0, 255));
}

}  // namespace
