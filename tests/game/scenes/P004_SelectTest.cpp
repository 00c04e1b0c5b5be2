// The sand bottle's choice: every bottle opens the game with its own number, a second tap sends
// nothing, and a refused change leaves no parameter behind.
#include <gtest/gtest.h>

#include "framework/skeleton/QZSkeletonAnimation.h"
#include "game/scenes/P004_Game.h"
#include "game/scenes/P004_Select.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "game/shell/NpcTalking.h"
#include "support/PlayTest.h"

namespace {

TEST(P004SelectRules, BottlesAreNamedByOneDigit) {
    const struct {
        int n;
        const char* name;
    } cases[] = {{1, "YQSpine_1"}, {4, "YQSpine_4"}, {7, "YQSpine_7"}};
    for (const auto& c : cases) EXPECT_EQ(P004_Select::bottleName(c.n), c.name);
}

class P004SelectPlayTest : public testing_support::PlayTest {
  protected:
    P004_Select* select() { return dynamic_cast<P004_Select*>(play().scene()); }

    void enterChoice() {
        ASSERT_TRUE(Loading::gotoScene(GameP004Select, nullptr));
        ASSERT_TRUE(play().enterScene(GameP004Select));
        ASSERT_TRUE(play().skipTalk());
        // The dialogue takes every touch until it has gone.
        ASSERT_TRUE(
            play().waitUntil([this] { return !play().findFirst<NpcTalking>(); }, 4.0f, "the talk gone"));
    }
};

TEST_F(P004SelectPlayTest, EachBottleOpensTheGameWithItsNumberOnce) {
    GameManager::getInstance()->setTitleState(false);
    ASSERT_TRUE(launchToHub());
    for (int bottle : {1, 4, 7}) {
        SCOPED_TRACE(bottle);
        enterChoice();
        // All seven idle, each at its own phase.
        for (int i = 1; i <= P004_Select::kBottleCount; ++i) {
            ASSERT_NE(select()->getBottle(i), nullptr);
            EXPECT_EQ(select()->getBottle(i)->getPlayingAnimationName(0), "aniIdle");
        }
        ASSERT_TRUE(play().tap(select()->getBottle(bottle), "the bottle"));
        EXPECT_TRUE(play().sounds().played("P004:008"));
        EXPECT_EQ(select()->getBottle(bottle)->getPlayingAnimationName(0), "aniClick1");
        // The scene takes no second tap.
        play().tap(select()->getBottle(bottle == 1 ? 2 : 1), "another bottle");
        ASSERT_TRUE(play().enterScene(GameP004Game));
        auto* game = dynamic_cast<P004_Game*>(play().scene());
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->getBottleNumber(), bottle);
        EXPECT_EQ(game->getSceneParameter(), nullptr) << "the game freed the heap int";
        ASSERT_TRUE(Loading::gotoScene(GameHome, nullptr));
        ASSERT_TRUE(play().enterScene(GameHome));
    }
}

// While a change runs a second one is refused; the heap int of the refused one is freed (the
// leak checker of the asan build sees it otherwise).
TEST_F(P004SelectPlayTest, ARefusedChangeFreesItsBottleNumber) {
    GameManager::getInstance()->setTitleState(false);
    ASSERT_TRUE(launchToHub());
    ASSERT_TRUE(P004_Select::gotoGame(3));
    EXPECT_FALSE(P004_Select::gotoGame(5));
    ASSERT_TRUE(play().enterScene(GameP004Game));
    auto* game = dynamic_cast<P004_Game*>(play().scene());
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getBottleNumber(), 3);
}

}  // namespace
