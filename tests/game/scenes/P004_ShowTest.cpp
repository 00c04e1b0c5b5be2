// The sand-bottle show: the particle pairs and the bottle's click animations as tables, and the
// show entered with and without the bottle the game hands over.
#include <gtest/gtest.h>

#include <new>

#include "engine/render/ParticleSystem.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZButton.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "game/scenes/P004_Show.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "game/shell/P004BottleCommand.h"
#include "game/shell/ProgressBar.h"
#include "game/widgets/ScrollLayer.h"
#include "support/PlayTest.h"

namespace {

// Two table tests call static functions of P004_Show with no scene running; the play tests drive
// the real scene through enterShow, which walks from the hub to the game and then to the show, and
// queues a bottle command on the way if asked. After that a test sees the show through its
// getters, the recorded sounds and taps. The panel is not there at the moment of entry, so a test
// that taps waits for it first.
TEST(P004ShowRules, FourPairsOfParticles) {
    const struct {
        int index;
        const char *front, *back;
    } cases[] = {{0, "particles/bottle001.plist", "particles/bottleshow001.plist"},
                 {3, "particles/bottle004.plist", "particles/bottleshow004.plist"},
                 {4, "", ""},
                 {-1, "", ""}};
    // The picture number is the index plus one, so 0 gives 001 and 3 gives 004. The indexes 4 and
    // -1 lie just outside the range and must give empty strings on both sides.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(P004_Show::frontParticle(c.index), c.front);
        EXPECT_EQ(P004_Show::backParticle(c.index), c.back);
    }
}

TEST(P004ShowRules, BottleClicksAlternateTheirAnimations) {
    // The tag is only carried from one function to the other, so the test fixes its starting value
    // and the order of the animations, not the values in between.
    float tag = 1;
    const char* const expected[] = {"aniClick1", "aniClick2", "aniClick1", "aniClick2"};
    for (const char* animation : expected) {
        // The tag is read before it is advanced: 1 gives aniClick1, the next tag gives aniClick2,
        // and the third round must be back at the first.
        EXPECT_STREQ(P004_Show::clickAnimation(tag), animation);
        tag = P004_Show::nextClickTag(tag);
    }
}

class P004ShowPlayTest : public testing_support::PlayTest {
  protected:
    // The scene is looked up again at each call, and the cast gives null while another scene is
    // on, so a test checks it for null before using it.
    P004_Show* show() { return dynamic_cast<P004_Show*>(play().scene()); }

    // A failed ASSERT leaves only this helper and the calling test runs on. A non-null `stars`
    // must come from `new`, because the show frees it; null means that no stars are handed over.
    void enterShow(bool withBottle, int* stars) {
        GameManager::getInstance()->setTitleState(false);
        ASSERT_TRUE(launchToHub());
        // From the game, as always: the hub drops every queued command when it is left.
        ASSERT_TRUE(Loading::gotoScene(GameP004Game, nullptr));
        ASSERT_TRUE(play().enterScene(GameP004Game));
        if (withBottle) {
            // The finished bottle as the game leaves it: its layout's "layer_sk".
            QZLayerJson* bottleLayout = QZLayerJson::create("game/json/Layer_bottle2.json");
            ASSERT_NE(bottleLayout, nullptr);
            P004BottleCommand* command = P004BottleCommand::create();
            engine::Node* finished = bottleLayout->getSubNode("layer_sk");
            ASSERT_NE(finished, nullptr);
            finished->setVisible(true);  // shown at the end of the pouring
            command->setBottleNode(finished);
            GameManager::getInstance()->pushGameCommandIntoGame(command, true);
        }
        ASSERT_TRUE(Loading::gotoScene(GameP004Show, stars));
        ASSERT_TRUE(play().enterScene(GameP004Show));
    }
};

TEST_F(P004ShowPlayTest, WithoutTheBottleCommandNothingIsBuiltAndTheStarsStay) {
    enterShow(false, nullptr);
    ASSERT_NE(show(), nullptr);
    // One second is also the longest the other tests wait for the panel, so a null panel after it
    // means never built, not merely late.
    play().wait(1.0f);
    EXPECT_EQ(show()->getPanel(), nullptr);
    EXPECT_EQ(show()->getBottleSkeleton(), nullptr);
    ASSERT_NE(show()->getProgressBar(), nullptr);
    EXPECT_EQ(show()->getProgressStarNum(), 0);
}

TEST_F(P004ShowPlayTest, TheFirstPairShowsAtOnceAndATapChoosesAnother) {
    enterShow(true, new int(2));
    ASSERT_NE(show(), nullptr);
    EXPECT_EQ(show()->getProgressStarNum(), 2);
    EXPECT_EQ(show()->getSceneParameter(), nullptr) << "the show freed the heap int";
    ASSERT_TRUE(play().waitUntil([this] { return show()->getPanel() != nullptr; }, 1.0f, "the panel"));
    QZSkeletonAnimation* bottle = show()->getBottleSkeleton();
    ASSERT_NE(bottle, nullptr);
    EXPECT_EQ(bottle->getParent(), show()->getBottleLayer());
    EXPECT_FLOAT_EQ(bottle->getScale(), 1.1f);

    // Pair 0 at once, without the choice's sound or the next button.
    auto shown = [this](const std::string& name) {
        // A missing particle system counts as hidden here, so only a true answer proves that the
        // node exists.
        engine::Node* system = show()->getLayerJson()->getChildByName(name);
        return system && system->isVisible();
    };
    EXPECT_EQ(show()->getShownPair(), 0);
    EXPECT_TRUE(shown(P004_Show::frontParticle(0)));
    EXPECT_TRUE(shown(P004_Show::backParticle(0)));
    // These two checks must stand before the tap below, which plays this very sound and brings the
    // next button.
    EXPECT_FALSE(play().sounds().played("P004:014"));
    EXPECT_NE(show()->getNextButton()->getUserTag(), PBase::kNextShown);
    // The bottle is sandwiched between its pair: the front system one step above its layer, the
    // back one a step below.
    const int z = show()->getBottleLayer()->getLocalZOrder();
    EXPECT_EQ(show()->getLayerJson()->getChildByName(P004_Show::frontParticle(0))->getLocalZOrder(), z + 1);
    EXPECT_EQ(show()->getLayerJson()->getChildByName(P004_Show::backParticle(0))->getLocalZOrder(), z - 1);

    ASSERT_TRUE(play().tapCell(show()->getPanel(), 2));
    EXPECT_TRUE(play().sounds().played("P004:014"));
    EXPECT_EQ(show()->getNextButton()->getUserTag(), PBase::kNextShown);
    EXPECT_EQ(show()->getShownPair(), 2);
    // Going over all pairs also proves that pair 0, visible since the entry, was hidden when pair
    // 2 was chosen.
    for (int i = 0; i < P004_Show::kParticlePairs; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown(P004_Show::frontParticle(i)), i == 2);
        EXPECT_EQ(shown(P004_Show::backParticle(i)), i == 2);
    }
}

TEST_F(P004ShowPlayTest, ASecondClickDuringTheAnimationOnlySoundsAndTheNextPlaysTheOther) {
    enterShow(true, nullptr);
    ASSERT_TRUE(play().waitUntil([this] { return show()->getPanel() != nullptr; }, 1.0f, "the panel"));
    QZSkeletonAnimation* bottle = show()->getBottleSkeleton();
    ASSERT_NE(bottle, nullptr);
    // Past the choice's own click animation.
    ASSERT_TRUE(play().waitUntil([bottle] { return bottle->getPlayingAnimationName(0) == "aniIdle"; }, 2.0f,
                                 "the bottle idle"));
    // The count further down is exact, so sounds from the entry must not be in it.
    play().sounds().clear();
    ASSERT_TRUE(play().tap(bottle, "the bottle"));
    EXPECT_EQ(bottle->getPlayingAnimationName(0), "aniClick1");
    ASSERT_TRUE(play().tap(bottle, "the bottle again"));
    EXPECT_EQ(bottle->getPlayingAnimationName(0), "aniClick1");
    EXPECT_EQ(play().sounds().count("P004:018"), 2);
    ASSERT_TRUE(play().waitUntil([bottle] { return bottle->getPlayingAnimationName(0) == "aniIdle"; }, 2.0f,
                                 "the bottle idle again"));
    // The second click turned the tag back: the next accepted click plays the other animation.
    ASSERT_TRUE(play().tap(bottle, "the bottle a third time"));
    EXPECT_EQ(bottle->getPlayingAnimationName(0), "aniClick1");
    // The third click's animation has to end first; a tap during it would only sound and turn the
    // tag once more, and aniClick2 would not come.
    play().wait(1.0f);
    ASSERT_TRUE(play().tap(bottle, "the bottle a fourth time"));
    EXPECT_EQ(bottle->getPlayingAnimationName(0), "aniClick2");
}

}  // namespace
