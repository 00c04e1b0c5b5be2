// The play-through driver on its own, over a stand-in scene registered here: touches reach the
// engine where the driver says, waits fail with what they waited for, scene changes are seen
// behind the curtain, and the sound and Java records see what the game did.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerTouchAllAtOnce.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/input/Touch.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"
#include "game/shell/Loading.h"
#include "game/shell/PBase.h"
#include "game/shell/PLoader.h"
#include "game/widgets/ScrollDoubleLayer.h"
#include "game/widgets/ScrollDragDir.h"
#include "support/PlayTest.h"
#include "support/StandInScene.h"

namespace {

using engine::Vec2;
using testing_support::PlayDriver;

// The game number the stand-in takes over for a test (the photo wall's): the driver is tested on
// the stand-in's known layout rather than on a real scene.
constexpr GameNumber kStandInNumber = GameP013;

class PlayDriverTest : public testing_support::PlayTest {
  protected:
    // Opens the stand-in scene behind the curtain from the fixture's empty scene.
    GameNumber openStandIn() {
        EXPECT_NE(Loading::gotoScene(kStandInNumber, nullptr), nullptr);
        EXPECT_TRUE(play().enterScene(kStandInNumber));
        return kStandInNumber;
    }

  private:
    testing_support::StandInScene::Override _standIn{kStandInNumber};
};

TEST_F(PlayDriverTest, EntersASceneBehindTheCurtainAndTapsNodesWhereThePlayerSeesThem) {
    const GameNumber number = openStandIn();
    EXPECT_EQ(play().curtain(), nullptr);
    ASSERT_NE(play().scene(), nullptr);
    EXPECT_EQ(play().sceneNumber(), number);

    std::vector<Vec2> began, moved, ended;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&began](engine::Touch* t, engine::Event*) {
        began.push_back(t->getLocation());
        return true;
    };
    listener->onTouchMoved = [&moved](engine::Touch* t, engine::Event*) {
        moved.push_back(t->getLocation());
    };
    listener->onTouchEnded = [&ended](engine::Touch* t, engine::Event*) {
        ended.push_back(t->getLocation());
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, -100);

    engine::Node* room = play().find("room003");
    ASSERT_NE(room, nullptr);
    const Vec2 centre = PlayDriver::centreOf(room);
    ASSERT_TRUE(play().tap("room003"));
    ASSERT_EQ(began.size(), 1u);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_NEAR(began[0].x, centre.x, 0.5f);
    EXPECT_NEAR(began[0].y, centre.y, 0.5f);
    EXPECT_TRUE(moved.empty());

    // A drag moves once a frame along the line; a list drag-out starts 12 points to the left.
    began.clear(), moved.clear(), ended.clear();
    play().dragAt(Vec2(100, 100), Vec2(400, 100), 0.5f);
    EXPECT_EQ(moved.size(), 30u);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_NEAR(ended[0].x, 400, 0.5f);
    moved.clear();
    play().dragOut(room, centre + Vec2(0, 200), 0.25f);
    ASSERT_FALSE(moved.empty());
    EXPECT_NEAR(moved[0].x, centre.x - 12, 0.5f);
    EXPECT_NEAR(moved[0].y, centre.y, 0.5f);

    // Several fingers at once reach an all-at-once listener together.
    size_t most = 0;
    auto* all = engine::EventListenerTouchAllAtOnce::create();
    all->onTouchesMoved = [&most](const std::vector<engine::Touch*>& touches, engine::Event*) {
        most = std::max(most, touches.size());
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(all, -200);
    play().multiTouch({{Vec2(500, 300), Vec2(400, 300)}, {Vec2(700, 300), Vec2(800, 300)}}, 0.2f);
    EXPECT_EQ(most, 2u);
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(all);
}

TEST_F(PlayDriverTest, AWaitThatRunsOutSaysWhatItWaitedFor) {
    std::vector<std::string> failures;
    play().setFailHandler([&failures](const std::string& m) { failures.push_back(m); });
    const long long before = QZUtils::millisecond();
    EXPECT_FALSE(play().waitUntil([] { return false; }, 0.5f, "the moon"));
    EXPECT_NEAR(static_cast<double>(QZUtils::millisecond() - before), 500.0, 20.0);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("waiting for the moon"), std::string::npos) << failures[0];
    EXPECT_FALSE(play().tap("no such node"));
    EXPECT_EQ(play().failures(), 2);

    int frames = 0;
    EXPECT_TRUE(play().waitUntil([&frames] { return ++frames > 3; }, 1.0f, "three frames"));
    EXPECT_EQ(failures.size(), 2u);
}

TEST_F(PlayDriverTest, RecordsSoundKeysAndJavaCalls) {
    Common::sound.play("Common:button");
    play().step();
    Common::sound.play("Common:button");
    Common::sound.play("Common:close");
    play().step();
    EXPECT_EQ(play().sounds().count("Common:button"), 2);
    EXPECT_TRUE(play().sounds().played("Common:close"));
    EXPECT_FALSE(play().sounds().played("Common:popup"));

    QZUtils::callaction_void(14, "hello");
    const std::vector<std::string> texts = java().textsOf(14);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "hello");
    EXPECT_EQ(QZUtils::getPlatformStoreName(), "Google");
}

TEST_F(PlayDriverTest, TapNextWaitsForTheShownNextButton) {
    openStandIn();
    std::vector<std::string> failures;
    play().setFailHandler([&failures](const std::string& m) { failures.push_back(m); });
    EXPECT_FALSE(play().tapNext(0.5f)) << "no next button shown yet";
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("the next button"), std::string::npos);

    play().scene()->showNextButton(false, 0.5f);
    play().wait(3.0f);  // past the show's pulses: the button pulses for ever now
    play().sounds().clear();
    EXPECT_TRUE(play().tapNext());
    EXPECT_TRUE(play().sounds().played("Common:button"));
}

TEST_F(PlayDriverTest, PanelHelpersWaitForTheSlideAndTapTheCellsIcons) {
    openStandIn();
    bool hints[8] = {};
    ScrollDoubleLayer* panel = ScrollDoubleLayer::create("P001_left_", kScrollDragLeft, 6, true, hints);
    ASSERT_NE(panel, nullptr);
    play().scene()->getLayerJson()->addChild(panel, 100);
    std::vector<std::string> calls;
    panel->setClickMenuScrollItemEvent(
        [&calls](engine::Node*, QZTouchEvent*, QZScrollLayer*) { calls.push_back("menu"); });
    panel->setClickScrollItemEvent(
        [&calls](engine::Node*, QZTouchEvent*, QZScrollLayer*) { calls.push_back("cell"); });
    EXPECT_EQ(play().panel(), panel);

    panel->show(0.5f, 165);
    ASSERT_TRUE(play().tapMenu(panel, 1));
    EXPECT_EQ(panel->getLayerStatus(), kScrollLayerShown) << "tapped only once the panel was in";
    ASSERT_TRUE(play().waitUntil([&calls] { return !calls.empty(); }, 1.0f, "the menu hook"));
    play().wait(2.0f);                      // the item list rebuilt for the category
    ASSERT_TRUE(play().tapCell(panel, 2));  // cell 0 of a category can be its cancel cell
    play().step(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"menu", "cell"}));
}

TEST_F(PlayDriverTest, TheHomeButtonOfAStandInLeavesItsScene) {
    if (!PLoader::getLoader(GameHome)) testing_support::StandInScene::registerFor(GameHome);
    openStandIn();
    play().wait(1.0f);
    ASSERT_TRUE(play().tapHome());
    EXPECT_TRUE(play().enterScene(GameHome));
}

// The 2:1 window: the play area sits between two bars of 86.5 points.
class WidePlayDriverTest : public testing_support::WidePlayTest {
  private:
    testing_support::StandInScene::Override _standIn{kStandInNumber};
};

TEST_F(WidePlayDriverTest, ThePlayAreaSitsBetweenTheBars) {
    const GameNumber number = kStandInNumber;
    ASSERT_NE(Loading::gotoScene(number, nullptr), nullptr);
    ASSERT_TRUE(play().enterScene(number));
    EXPECT_NEAR(play().scene()->getPlayOrigin().x, 86.5f, 0.01f);
}

}  // namespace
