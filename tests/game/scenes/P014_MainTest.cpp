// The hub: its rules as tables (rooms to games and codes, the snow and pose cycles, the entry
// counter's interstitial), and the play-through from the launch: splash, title, play, the map, a
// room into its first scene and back home to the map state, at both window shapes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/nodes/QZButton.h"
#include "game/scenes/P014_Main.h"
#include "game/shell/GameManager.h"
#include "game/shell/ZoomLayer.h"
#include "support/PlayScript.h"
#include "support/PlayTest.h"

namespace {

TEST(P014MainRules, RoomsOpenTheirFirstScenes) {
    const struct {
        int tag;
        GameNumber game;
        const char* code;
    } cases[] = {
        {1, GameP001, "P001"},        {2, GameP002, "P002"},        {3, GameP003, "P003"},
        {4, GameP004Select, "P004"},  {5, GameP005, "P005"},        {6, GameP006Garland, "P006"},
        {7, GameP007MakeUp, "P007"},  {8, GameP008, "P008"},        {9, GameP009Choose, "P009"},
        {10, GameP010Inside, "P010"}, {11, GameP011Choose, "P011"}, {12, GameP012, "P012"},
        {13, GameP013, "P013"},       {0, GameP014Main, nullptr},   {14, GameP014Main, nullptr},
        {-3, GameP014Main, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(P014_Main::firstGameOfRoom(c.tag), c.game);
        const char* code = P014_Main::roomCode(c.tag);
        if (c.code) {
            ASSERT_NE(code, nullptr);
            EXPECT_STREQ(code, c.code);
        } else {
            EXPECT_EQ(code, nullptr);
        }
    }
}

TEST(P014MainRules, SnowAndPosesCycle) {
    const int snow[] = {0, 1, 2, 0, 1};
    for (int i = 0; i + 1 < 5; ++i) EXPECT_EQ(P014_Main::nextSnowPhase(snow[i]), snow[i + 1]);
    const int poses[] = {1, 2, 3, 1, 2};
    for (int i = 0; i + 1 < 5; ++i) EXPECT_EQ(P014_Main::nextPose(poses[i]), poses[i + 1]);
}

TEST(P014MainRules, EveryThirdEntryAsksForTheInterstitialFromTheFourthOn) {
    // The counter starts at -1 at launch: entries 1-3 show none, the 4th does, then every 3rd.
    int counter = -1;
    const bool expected[] = {false, false, false, true, false, false, true, false, false, true};
    for (size_t i = 0; i < sizeof(expected) / sizeof(expected[0]); ++i) {
        bool shown = false;
        counter = P014_Main::nextEntryCounter(counter, &shown);
        EXPECT_EQ(shown, expected[i]) << "entry " << i + 1;
    }
    // After the popup's home button the counter is 0: the third entry after it shows one.
    counter = 0;
    bool shown = false;
    counter = P014_Main::nextEntryCounter(counter, &shown);
    EXPECT_FALSE(shown);
    counter = P014_Main::nextEntryCounter(counter, &shown);
    EXPECT_FALSE(shown);
    P014_Main::nextEntryCounter(counter, &shown);
    EXPECT_TRUE(shown);
}

// The launch to a room and back, by the hub's script and then a room tap.
template <class Fixture>
class P014MainPlay : public Fixture {
  protected:
    P014_Main* hub() { return dynamic_cast<P014_Main*>(this->play().scene()); }

    void playToRoomAndBack() {
        this->standIn(GameP001);
        this->launch();
        const testing_support::PlayScript* script = testing_support::PlayScript::find(GameP014Main);
        ASSERT_NE(script, nullptr);
        script->run(this->play());
        ASSERT_EQ(this->play().failures(), 0);
        ASSERT_NE(hub(), nullptr);
        EXPECT_TRUE(hub()->isMapEnabled());
        EXPECT_FALSE(GameManager::getInstance()->isTitleState());
        EXPECT_TRUE(this->play().sounds().played("Home:005"));
        EXPECT_TRUE(this->play().sounds().played("Home:001"));

        // The map rests with its rooms in the window.
        engine::Node* room = this->play().find("room001");
        ASSERT_NE(room, nullptr);
        const engine::Vec2 centre = testing_support::PlayDriver::centreOf(room);
        EXPECT_GT(centre.y, 0);
        EXPECT_LT(centre.y, 768);

        ASSERT_TRUE(this->play().tap(room, "room001"));
        EXPECT_TRUE(this->play().sounds().played("Common:015"));
        ASSERT_TRUE(this->play().enterScene(GameP001));
        EXPECT_EQ(GameManager::getInstance()->getLastRoom(), 1);

        this->play().wait(1.0f);
        ASSERT_TRUE(this->play().tapHome());
        ASSERT_TRUE(this->play().enterScene(GameP014Main));
        // A later entry is in the map state at once, at the map position it left.
        ASSERT_NE(hub(), nullptr);
        EXPECT_EQ(hub()->getPlayButton(), nullptr);
        EXPECT_TRUE(hub()->isMapEnabled());
        EXPECT_EQ(hub()->getMap()->getPosition().y, GameManager::getInstance()->getMapPosition().y);
    }
};

using P014MainPlayTest = P014MainPlay<testing_support::PlayTest>;
using P014MainWidePlayTest = P014MainPlay<testing_support::WidePlayTest>;

TEST_F(P014MainPlayTest, FromTheSplashThroughTheTitleIntoARoomAndBack) {
    playToRoomAndBack();
}

TEST_F(P014MainWidePlayTest, FromTheSplashThroughTheTitleIntoARoomAndBack) {
    playToRoomAndBack();
}

TEST_F(P014MainPlayTest, TheSnowAndThePosesFollowTheClock) {
    GameManager::getInstance()->setTitleState(false);
    launch();
    ASSERT_TRUE(play().enterScene(GameP014Main, 8.0f));
    ASSERT_NE(hub(), nullptr);
    EXPECT_EQ(hub()->getSnowPhase(), 0);
    EXPECT_EQ(hub()->getPose(), 1);
    play().wait(P014_Main::kSnowSeconds + 0.1f);
    EXPECT_EQ(hub()->getSnowPhase(), 1);
    EXPECT_EQ(hub()->getPose(), 2);
    play().wait(P014_Main::kSnowSeconds);
    EXPECT_EQ(hub()->getSnowPhase(), 2);
    EXPECT_EQ(hub()->getPose(), 3);
}

}  // namespace
