// The garland: the play-through from the hub (room 6) through the cuts and the swipe into the
// wreath scene, which replays the garland's star, at both window shapes; and the intro's end
// without its optional line.
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "game/scenes/P006_Deco.h"
#include "game/scenes/P006_Garland.h"
#include "game/shell/GameManager.h"
#include "game/shell/SoundTable.h"
#include "game/widgets/GarlandLayer.h"
#include "game/widgets/Scissor.h"
#include "support/PlayScript.h"
#include "support/PlayTest.h"

namespace {

// The window fixture is a template parameter, so the same steps run at both window shapes. Because
// the base depends on that parameter, its members are reached through this->.
template <class Fixture>
class P006GarlandPlay : public Fixture {
  protected:
    // Stops at the garland's opening, before any cut, so that a test can take either the script or
    // its own steps from there.
    void toGarland() {
        this->launch();
        const testing_support::PlayScript* hub = testing_support::PlayScript::find(GameP014Main);
        ASSERT_NE(hub, nullptr);
        hub->run(this->play());
        ASSERT_TRUE(this->play().tap("room006"));
        ASSERT_TRUE(this->play().enterScene(GameP006Garland));
        // The script's run returns nothing that is checked here; its failed steps show up in the
        // driver's count, which must still be zero.
        ASSERT_EQ(this->play().failures(), 0);
    }
    void playIntoTheWreath() {
        toGarland();
        const testing_support::PlayScript* script = testing_support::PlayScript::find(GameP006Garland);
        ASSERT_NE(script, nullptr);
        script->run(this->play());
        ASSERT_EQ(this->play().failures(), 0);
        EXPECT_TRUE(this->play().sounds().played("P006:010")) << "a cut";
        EXPECT_TRUE(this->play().sounds().played("P006:012")) << "the garland rolled up";
        // The cast is also the check of where the script ended: it gives null when the scene
        // reached is not the wreath.
        auto* wreath = dynamic_cast<P006_Deco*>(this->play().scene());
        ASSERT_NE(wreath, nullptr);
        // The wreath replays the garland's star at once.
        EXPECT_TRUE(this->play().waitUntil([] { return !GameManager::getInstance()->isExistGameCommand(); },
                                           3.0f, "the star command replayed"));
        // Read after the command queue is empty, since the star comes with the replayed command.
        EXPECT_EQ(wreath->getProgressStarNum(), 1);
    }
};

using P006GarlandPlayTest = P006GarlandPlay<testing_support::PlayTest>;
using P006GarlandWidePlayTest = P006GarlandPlay<testing_support::WidePlayTest>;

TEST_F(P006GarlandPlayTest, FromTheHubThroughTheCutsAndTheSwipeIntoTheWreath) {
    playIntoTheWreath();
}

TEST_F(P006GarlandWidePlayTest, FromTheHubThroughTheCutsAndTheSwipeIntoTheWreath) {
    playIntoTheWreath();
}

TEST_F(P006GarlandPlayTest, TheIntroEndsWithItsLineWhenTheTableHasItAndRaisesTheScissors) {
    toGarland();
    // The line is optional, so its row is checked first; the expectation below that it was played
    // rests on it.
    ASSERT_TRUE(hasSoundKey(P006_Garland::kIntroSound)) << "the table's row";
    ASSERT_TRUE(play().skipTalk());
    auto* scene = dynamic_cast<P006_Garland*>(play().scene());
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->getScissor(), nullptr);
    EXPECT_TRUE(play().sounds().played(P006_Garland::kIntroSound));
    QZSkeletonAnimation* cut = scene->getScissor()->getCut();
    // The height is taken before the wait, so the rise is measured as a difference and does not
    // depend on the layout's own coordinates.
    const float before = cut->getPositionY();
    // The wait covers the scissors' delay and leaves 2.5 s for the rise itself.
    play().wait(P006_Garland::kScissorsDelay + 2.5f);
    EXPECT_GT(cut->getPositionY(), before + 100) << "the scissors rose";
    EXPECT_TRUE(cut->isEnabled());
}

}  // namespace
