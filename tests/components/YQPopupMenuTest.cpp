// The popup menu: unfolding towards the middle of the screen, folding with fixed buttons beside
// the main button, the main button's opened texture, auto close and the back key reaching a
// folded button.
#include <gtest/gtest.h>

#include <vector>

#include "components/YQPopupMenu.h"
#include "engine/core/Scene.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZLayer.h"
#include "support/EngineFixture.h"

using engine::EventKeyboard;
using engine::Vec2;

namespace {

constexpr const char* kImage = "img100x50.png";

class YQPopupMenuTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        YQToolbar::resetSharedStateForTests();
    }
    void TearDown() override {
        YQToolbar::resetSharedStateForTests();
        EngineTest::TearDown();
    }
    // Main button at `main`; horizontal row [3105, 109], vertical row [3102, 125] with 125 fixed.
    YQPopupMenu* makeMenu(const Vec2& main) {
        YQPopupMenu* menu = YQPopupMenu::create(
            [this](engine::Node* node, QZTouchEvent*) { clicks.push_back(node ? node->getTag() : -1); });
        menu->setMainButton(kImage, main.x, main.y, YQToolbar::kTagMenuMain, 1, nullptr, nullptr, 0, 0);
        menu->addHorizontalButton(kImage, 3105, 1, nullptr, nullptr, 0);
        menu->addHorizontalButton(kImage, 109, 1, nullptr, nullptr, 0);
        menu->addVerticalButton(kImage, 3102, 1, nullptr, nullptr, 0);
        menu->addFixedVerticalButton(kImage, 125, 1, nullptr, nullptr, 0);
        scene()->addChild(menu, 10);
        return menu;
    }
    // One step along each row: the button space plus the main button's size (the picture's size
    // depends on whether textures are made, so it is read back rather than assumed).
    static float stepX(YQPopupMenu* menu) {
        return 10 + menu->getButtonByTag(YQToolbar::kTagMenuMain)->getContentSize().width;
    }
    static float stepY(YQPopupMenu* menu) {
        return 10 + menu->getButtonByTag(YQToolbar::kTagMenuMain)->getContentSize().height;
    }
    static Vec2 at(YQPopupMenu* menu, int tag) { return menu->getButtonByTag(tag)->getPosition(); }
    static bool shown(YQPopupMenu* menu, int tag) { return menu->getButtonByTag(tag)->isVisible(); }

    std::vector<int> clicks;
};

TEST_F(YQPopupMenuTest, UnfoldsTowardsTheMiddleAndFoldsBehindTheMainButton) {
    YQPopupMenu* menu = makeMenu(Vec2(1200, 700));  // upper right quarter
    const float sx = stepX(menu), sy = stepY(menu);
    // Closed on entry: the fixed 125 one step below, the rest hidden behind the main button.
    EXPECT_FALSE(menu->isOpened());
    EXPECT_EQ(at(menu, 125), Vec2(1200, 700 - sy));
    EXPECT_TRUE(shown(menu, 125));
    for (int tag : {3102, 3105, 109}) {
        EXPECT_EQ(at(menu, tag), Vec2(1200, 700)) << tag;
        EXPECT_FALSE(shown(menu, tag)) << tag;
    }
    EXPECT_EQ(menu->getButtonByTag(3102)->getLocalZOrder(), -1);
    EXPECT_EQ(menu->getButtonByTag(125)->getLocalZOrder(), -2);

    // The main button toggles it and still reports to the click callback.
    QZButton* main = menu->getButtonByTag(YQToolbar::kTagMenuMain);
    menu->onMenuButtonClick(main, nullptr);
    EXPECT_TRUE(menu->isOpened());
    EXPECT_EQ(clicks, std::vector<int>({YQToolbar::kTagMenuMain}));
    EXPECT_EQ(main->getSpriteFileName(), "img100x50_opened.png");
    stepTime(0.25f);
    EXPECT_EQ(at(menu, 3102), Vec2(1200, 700 - sy));
    EXPECT_EQ(at(menu, 125), Vec2(1200, 700 - 2 * sy));
    EXPECT_EQ(at(menu, 3105), Vec2(1200 - sx, 700));
    EXPECT_EQ(at(menu, 109), Vec2(1200 - 2 * sx, 700));
    for (int tag : {3102, 125, 3105, 109}) EXPECT_TRUE(shown(menu, tag)) << tag;

    menu->closeMenu(false, false);
    EXPECT_EQ(main->getSpriteFileName(), kImage);
    stepTime(0.25f);
    EXPECT_EQ(at(menu, 3102), Vec2(1200, 700));
    EXPECT_FALSE(shown(menu, 3102));
    EXPECT_EQ(at(menu, 125), Vec2(1200, 700 - sy));
    EXPECT_TRUE(shown(menu, 125));
    EXPECT_EQ(clicks.size(), 1u) << "no report without notify";

    // Missing buttons take no place.
    menu->removeItem(3105);
    EXPECT_EQ(menu->getButtonByTag(3105), nullptr);
    EXPECT_EQ(menu->getHorizontalButtonCount(), 1);
    menu->openMenu(true);
    stepTime(0.25f);
    EXPECT_EQ(at(menu, 109), Vec2(1200 - sx, 700));
    EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(YQPopupMenuTest, LowerLeftMainButtonUnfoldsRightAndUp) {
    YQPopupMenu* menu = makeMenu(Vec2(100, 100));
    const float sx = stepX(menu), sy = stepY(menu);
    menu->openMenu(false);
    stepTime(0.25f);
    EXPECT_EQ(at(menu, 3105), Vec2(100 + sx, 100));
    EXPECT_EQ(at(menu, 3102), Vec2(100, 100 + sy));
    EXPECT_EQ(at(menu, 125), Vec2(100, 100 + 2 * sy));
}

TEST_F(YQPopupMenuTest, AutoCloseFoldsOnAnyTouchAndLetsItThrough) {
    int below = 0;
    QZLayer* under = QZLayer::create();
    under->setOnClick([&below](engine::Node*, QZTouchEvent*) { ++below; });
    scene()->addChild(under, 0);
    YQPopupMenu* menu = makeMenu(Vec2(1200, 700));
    menu->setAutoCloseMenu(true);
    menu->openMenu(false);
    stepTime(0.25f);
    touchBegin(1, Vec2(400, 300));
    touchEnd(1, Vec2(400, 300));
    EXPECT_FALSE(menu->isOpened());
    EXPECT_EQ(below, 1);
    EXPECT_EQ(clicks, std::vector<int>({YQToolbar::kTagMenuMain})) << "the fold reports the main button";
}

TEST_F(YQPopupMenuTest, BackKeyReachesAFoldedButton) {
    YQPopupMenu* menu = makeMenu(Vec2(1200, 700));
    ASSERT_FALSE(shown(menu, 3105));
    advanceWall(1000);
    key(EventKeyboard::KeyCode::KEY_BACK);
    EXPECT_EQ(clicks, std::vector<int>({3105}));
}

}  // namespace
