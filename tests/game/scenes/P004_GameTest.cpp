// The sand-bottle game: its rules as tables (the bottle a parameter names, the fill of each pour,
// the stars of the decoration kinds), and the whole sand-bottle chain from the hub and back: the
// choice, the three pours, three pieces, the bottle handed over to the show, the star dialog and
// the craft stored, at both window shapes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/ProgressTimer.h"
#include "engine/storage/UserDefault.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "game/scenes/P004_Game.h"
#include "game/scenes/P004_Show.h"
#include "game/shell/GameManager.h"
#include "game/shell/Star.h"
#include "game/widgets/ScrollLayer.h"
#include "support/PlayScript.h"
#include "support/PlayTest.h"

namespace {

TEST(P004GameRules, TheParameterNamesABottleOfTheSeven) {
    const struct {
        bool given;
        int value, bottle;
    } cases[] = {{false, 0, 1}, {true, 1, 1}, {true, 4, 4}, {true, 7, 7},
                 {true, 0, 1},  {true, 8, 7}, {true, -5, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(P004_Game::bottleFromParameter(c.given ? &c.value : nullptr), c.bottle);
    }
}

TEST(P004GameRules, EachPourFillsToItsThird) {
    EXPECT_EQ(P004_Game::fillPercentAfterPour(0), 34);
    EXPECT_EQ(P004_Game::fillPercentAfterPour(1), 67);
    EXPECT_EQ(P004_Game::fillPercentAfterPour(2), 100);
}

TEST(P004GameRules, DecorationKindsEarnTwoThenThreeStars) {
    const struct {
        std::vector<int> kinds;
        std::vector<int> stars;
    } cases[] = {
        {{1, 2, 3}, {2, 0, 3}},
        {{1, 1, 1, 2, 3}, {2, 2, 2, 0, 3}},  // one kind again keeps its two stars
        {{5, 6, 7, 8}, {2, 0, 3, 0}},        // past three kinds nothing more is recorded
    };
    for (const auto& c : cases) {
        std::vector<int> recorded;
        for (size_t i = 0; i < c.kinds.size(); ++i)
            EXPECT_EQ(P004_Game::recordKind(recorded, c.kinds[i]), c.stars[i]) << "piece " << i;
        EXPECT_LE(recorded.size(), 3u);
    }
}

template <class Fixture>
class P004Play : public Fixture {
  protected:
    void run(GameNumber number) {
        const testing_support::PlayScript* script = testing_support::PlayScript::find(number);
        ASSERT_NE(script, nullptr);
        script->run(this->play());
        ASSERT_EQ(this->play().failures(), 0) << script->name();
    }

    void playTheChain() {
        this->launch();
        run(GameP014Main);
        ASSERT_TRUE(this->play().tap("room004"));
        ASSERT_TRUE(this->play().enterScene(GameP004Select));
        run(GameP004Select);
        auto* game = dynamic_cast<P004_Game*>(this->play().scene());
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->getBottleNumber(), 1);

        // Pouring: the fill rises to 34, 67 and 100 %, the cap is closed for good at the end.
        run(GameP004Game);
        EXPECT_TRUE(this->play().sounds().played("P004:024"));
        EXPECT_TRUE(this->play().sounds().played("P004:013"));

        auto* show = dynamic_cast<P004_Show*>(this->play().scene());
        ASSERT_NE(show, nullptr);
        ASSERT_TRUE(this->play().waitUntil([show] { return show->getBottleSkeleton() != nullptr; }, 2.0f,
                                           "the bottle in the show"));
        EXPECT_FALSE(GameManager::getInstance()->isExistGameCommand())
            << "the show replayed the bottle command";
        // The handed-over bottle carries its three pieces and keeps animating in the show.
        QZSkeletonAnimation* bottle = show->getBottleSkeleton();
        EXPECT_EQ(bottle->getChildrenCount(), 3u);
        EXPECT_EQ(show->getProgressStarNum(), 3);
        EXPECT_EQ(show->getShownPair(), 0);
        const std::string before = bottle->getPlayingAnimationName(0);
        this->play().wait(1.0f);
        EXPECT_EQ(bottle->getPlayingAnimationName(0), "aniIdle") << "was " << before;

        run(GameP004Show);
        EXPECT_TRUE(this->play().sounds().played("P004:014"));
        EXPECT_EQ(this->play().sceneNumber(), GameP014Main);
        EXPECT_EQ(GameManager::getInstance()->getSavedCraftSum(kDiySaveBottle), 1);
        EXPECT_FALSE(GameManager::getInstance()->getSavedCraftFileName(kDiySaveBottle, 1).empty());
        ASSERT_TRUE(this->play().waitUntil([] { return Star::getTotalStar() == 3; }, 8.0f, "the stars home"));
    }
};

using P004PlayTest = P004Play<testing_support::PlayTest>;
using P004WidePlayTest = P004Play<testing_support::WidePlayTest>;

TEST_F(P004PlayTest, FromTheHubThroughTheBottleAndBack) {
    playTheChain();
}

TEST_F(P004WidePlayTest, FromTheHubThroughTheBottleAndBack) {
    playTheChain();
}

}  // namespace
