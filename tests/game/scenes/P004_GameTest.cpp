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
#include "framework/nodes/QZSprite.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "game/scenes/P004_Game.h"
#include "game/scenes/P004_Show.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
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

// The game entered from the hub with bottle 2, and its stages driven by hand.
class P004GamePlayTest : public testing_support::PlayTest {
  protected:
    P004_Game* game() { return dynamic_cast<P004_Game*>(play().scene()); }

    void enterGame() {
        GameManager::getInstance()->setTitleState(false);
        ASSERT_TRUE(launchToHub());
        ASSERT_TRUE(Loading::gotoScene(GameP004Game, new int(2)));
        ASSERT_TRUE(play().enterScene(GameP004Game));
        ASSERT_NE(game(), nullptr);
        ASSERT_EQ(game()->getBottleNumber(), 2);
    }

    // The drag that brings bag i's pouring area onto the mouth (or `offset` beside it).
    void dragBag(int i, const engine::Vec2& offset = engine::Vec2()) {
        QZSkeletonAnimation* bag = game()->getBag(i);
        ASSERT_NE(bag, nullptr);
        engine::Node* area = bag->getChildByName("Panel_rect");
        engine::Node* mouth = game()->getBottleLayout()->getSubNode("bottle_rect");
        ASSERT_TRUE(area && mouth);
        using testing_support::PlayDriver;
        play().drag(
            bag,
            PlayDriver::centreOf(bag) + PlayDriver::centreOf(mouth) - PlayDriver::centreOf(area) + offset,
            0.5f);
    }

    void pour(int i) {
        ASSERT_TRUE(play().waitUntil([this, i] { return game()->getBag(i)->isEnabled(); }, 4.0f, "the bag"));
        dragBag(i);
        const int next = i < P004_Game::kBagCount ? i : -1;
        ASSERT_TRUE(
            play().waitUntil([this, next] { return game()->getColorIndex() == next; }, 6.0f, "the pour"));
    }
};

TEST_F(P004GamePlayTest, BagsPourInTurnAndTheCapClosesForGood) {
    enterGame();
    // Only the current bag takes a finger.
    EXPECT_TRUE(game()->getBag(1)->isEnabled());
    EXPECT_FALSE(game()->getBag(2)->isEnabled());
    EXPECT_FALSE(game()->getBag(3)->isEnabled());
    EXPECT_EQ(game()->getBag(2)->getColor(), engine::Color3B(128, 128, 128));
    EXPECT_FALSE(game()->getFinishedBottle()->isVisible());

    // Released away from the mouth the bag slides back and stays the current one; the cap opened.
    const engine::Vec2 home = game()->getBag(1)->getPosition();
    dragBag(1, engine::Vec2(0, -300));
    play().wait(0.7f);
    EXPECT_EQ(game()->getBag(1)->getPosition(), home);
    EXPECT_EQ(game()->getColorIndex(), 0);
    EXPECT_TRUE(game()->getBag(1)->isEnabled());
    EXPECT_EQ(game()->getCap()->getUserTag(), P004_Game::kCapOpen);

    const float fills[] = {34, 67, 100};
    for (int i = 1; i <= P004_Game::kBagCount; ++i) {
        SCOPED_TRACE(i);
        pour(i);
        EXPECT_NEAR(game()->getFill()->getPercentage(), fills[i - 1], 0.01f);
        EXPECT_EQ(game()->getProgressStarNum(), 1);
        EXPECT_EQ(game()->getFill()->getChildByName(P004_Game::kSandNodeName), nullptr);
    }
    // The third pour closed the cap for good; the finished bottle shows and the panel comes in.
    EXPECT_EQ(game()->getCap()->getUserTag(), P004_Game::kCapSealed);
    EXPECT_TRUE(game()->getFinishedBottle()->isVisible());
    EXPECT_NE(game()->getPanel(), nullptr);
    EXPECT_EQ(play().sounds().count("P004:020"), 1) << "the cap opens once";
    EXPECT_EQ(play().sounds().count("P004:021"), 1) << "and closes once";
}

TEST_F(P004GamePlayTest, PiecesStayInsideTheOutlineOrAreRefused) {
    enterGame();
    for (int i = 1; i <= P004_Game::kBagCount; ++i) pour(i);
    ScrollLayer* panel = game()->getPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(play().panelReady(panel));
    QZSkeletonAnimation* bottle = game()->getBottleSkeleton();

    // A tapped piece lands inside "box01" and earns two stars with its kind.
    ASSERT_TRUE(play().tapCell(panel, 1));
    ASSERT_EQ(panel->getPutIntoStackNodeNumber(), 1);
    QZSprite* piece = panel->getStackTopSprite();
    EXPECT_EQ(piece->getParent(), bottle);
    EXPECT_TRUE(P004_Game::isContainsPoint(bottle, piece->getPosition()));
    EXPECT_EQ(game()->getProgressStarNum(), 2);

    // Dragged out of the outline it goes; the cancel cell takes the newest one.
    ASSERT_TRUE(play().tapCell(panel, 2));
    ASSERT_EQ(panel->getPutIntoStackNodeNumber(), 2);
    play().wait(1.0f);
    QZSprite* second = panel->getStackTopSprite();
    play().drag(second, testing_support::PlayDriver::centreOf(second) + engine::Vec2(0, 400), 0.4f);
    play().wait(1.5f);
    EXPECT_EQ(panel->getPutIntoStackNodeNumber(), 1);
    ASSERT_TRUE(play().tapCell(panel, 0));
    play().wait(1.5f);
    EXPECT_EQ(panel->getPutIntoStackNodeNumber(), 0);
    EXPECT_EQ(game()->getProgressStarNum(), 2) << "removing pieces lowers nothing";

    // A piece dragged out of the list and dropped inside the outline: the bottle keeps a copy.
    const engine::Vec2 inside = bottle->convertToWorldSpace(engine::Vec2(0, 140));
    ASSERT_TRUE(play().dragOut(testing_support::PlayDriver::cellIcon(panel, 4), inside, 0.5f));
    play().wait(0.5f);
    ASSERT_EQ(panel->getPutIntoStackNodeNumber(), 1);
    EXPECT_EQ(panel->getStackTopSprite()->getParent(), bottle);
    EXPECT_EQ(static_cast<int>(panel->getStackTopSprite()->getUserTag()), 4);
    ASSERT_TRUE(play().tapCell(panel, 0));
    play().wait(1.5f);

    // A bottle without its outline has no place for a tapped piece: refused, silent, not stacked.
    ASSERT_TRUE(bottle->setAttachment(P004_Game::kBoxSlot, ""));
    play().sounds().clear();
    ASSERT_TRUE(play().tapCell(panel, 3));
    EXPECT_EQ(panel->getPutIntoStackNodeNumber(), 0);
    EXPECT_FALSE(play().sounds().played("P004:013"));
}

}  // namespace
