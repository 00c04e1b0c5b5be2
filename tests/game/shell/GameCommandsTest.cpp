// The deferred game commands replayed in the next scene: stars flying from the last room into the
// counter, the craft shown and flown into the party room, progress stars carried over, and the
// chain's end (the callback once, the scene enabled, the queue empty, each command exactly once).
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "ShellTestFixture.h"
#include "TestScene.h"
#include "components/YQModalDialog.h"
#include "engine/render/Label.h"
#include "engine/storage/UserDefault.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZSprite.h"
#include "game/shell/GameSaveStarCommand.h"
#include "game/shell/GameShowDiyCommand.h"
#include "game/shell/GameStarCommand.h"
#include "game/shell/PUtils.h"
#include "game/shell/ProgressBar.h"
#include "game/shell/ShowDiyDialog.h"
#include "game/shell/Star.h"
#include "support/TestPaths.h"

namespace {

using engine::Vec2;

// Fills the command queue by hand, replays it in an opened scene and watches the result by
// stepping time. The helpers find the flying stars and the craft viewer among the scene's direct
// children.
class GameCommandsTest : public ShellTest {
  protected:
    // The craft picture of slot 4, stored as the star dialog would have stored it.
    void storeCraft() {
        // Both halves are needed: the file in the writable folder and its name under the
        // dreamcatcher's slot 4. That slot's key is "dream4", the one the craft command carries.
        const std::string name = "dream_4_AbCdEf.png";
        std::ifstream in(testing_support::assetDir() + "/fixtures/shell/craft.png", std::ios::binary);
        std::ofstream(writablePath() + name, std::ios::binary) << in.rdbuf();
        GameManager::getInstance()->setSavedCraftFileName(kDiySaveDreamCatcher, 4, name);
    }
    // The craft viewer in the scene, or null.
    static ShowDiyDialog* viewerIn(PBase* base) {
        for (engine::Node* child : base->getChildren())
            if (auto* viewer = dynamic_cast<ShowDiyDialog*>(child)) return viewer;
        return nullptr;
    }
    static GameStarCommand* starCommand(int stars) {
        // The command comes back autoreleased, so it has to be pushed into the queue before the
        // pool is next drained. The same holds for the craft command below.
        GameStarCommand* command = GameStarCommand::create();
        command->setStarNum(stars);
        return command;
    }
    static GameShowDiyCommand* craftCommand(const std::string& key) {
        GameShowDiyCommand* command = GameShowDiyCommand::create();
        command->setDiySaveKey(key);
        command->setDiyType(kDiySaveDreamCatcher);
        return command;
    }
    // The flying stars: sprites of the star picture directly in the scene.
    static std::vector<engine::Node*> flyingStars(PBase* base) {
        // Stars are recognised by their z-order alone, which keeps the scene's other children out
        // of the count.
        std::vector<engine::Node*> stars;
        for (engine::Node* child : base->getChildren())
            if (child->getLocalZOrder() == GameStarCommand::kStarZOrder) stars.push_back(child);
        return stars;
    }
    // Steps `seconds`, collecting the distinct effects started for `key`.
    void stepCollecting(float seconds, const char* key, std::set<int>& ids) {
        // One sound state per key holds a single effect id, so a later start hides an earlier one.
        // Looking after every frame catches each id in turn, and the set keeps one that lasts
        // several frames from counting twice.
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            stepFrames(1);
            if (const auto* state = Common::sound.findConParam(key))
                if (state->effectId >= 0) ids.insert(state->effectId);
        }
    }
};

// Follows two chained commands against the clock: the craft may not appear before the stars are
// done, and the callback may not come before the craft is.
TEST_F(GameCommandsTest, StarsThenTheCraftReplayInTheHub) {
    auto* hub = openScene<GameP014Main>();
    GameManager* state = GameManager::getInstance();
    state->setLastRoom(5);
    engine::UserDefault::getInstance()->setIntegerForKey("star", 10);
    hub->getStar()->refreshNumber();
    // The first push clears the queue and the second appends, so the stars lead and the craft
    // follows them.
    state->pushGameCommandIntoGame(starCommand(3), true);
    state->pushGameCommandIntoGame(craftCommand("dream4"), false);
    storeCraft();
    int done = 0;
    hub->executeCommand(0.5f, false, [&] { ++done; });

    std::set<int> starSounds;
    // Stops just after the 0.5 s delay, when the stars have been made but have not yet left the
    // room's position.
    stepCollecting(0.55f, "Common:008", starSounds);
    auto stars = flyingStars(hub);
    ASSERT_EQ(stars.size(), 3u);
    const Vec2 room = PUtils::getPositionWorld(hub->getLayerJson()->getSubNode("room005"), hub);
    EXPECT_EQ(stars[0]->getPosition(), room) << "from the room last opened";
    EXPECT_FALSE(hub->isEnabled());
    stepCollecting(0.65f, "Common:008", starSounds);  // the first star has arrived (0.6 s)
    EXPECT_EQ(Star::getTotalStar(), 11);
    EXPECT_EQ(starSounds.size(), 1u);
    // The first star lands 1.1 s after the start, the others at 1.4 s and 1.7 s. This step ends at
    // 1.8 s, so the total is 10 and 3.
    stepCollecting(0.6f, "Common:008", starSounds);
    EXPECT_EQ(Star::getTotalStar(), 13) << "one star each, 0.3 s apart";
    EXPECT_EQ(starSounds.size(), 3u);
    EXPECT_EQ(hub->getStar()->getNumberLabel()->getString(), "13");
    EXPECT_EQ(viewerIn(hub), nullptr) << "the craft waits for the last star to fade";

    // The last star fades until 2.0 s and the scroll ends at 2.5 s, so at 2.7 s the viewer must be
    // open.
    stepTime(0.9f);  // the last fade (0.3 s), then the 0.5 s scroll
    ShowDiyDialog* viewer = viewerIn(hub);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->getDiySaveKey(), "dream4");
    EXPECT_EQ(viewer->getDiyType(), kDiySaveDreamCatcher);
    EXPECT_EQ(viewer->getLocalZOrder(), GameShowDiyCommand::kViewerZOrder);
    EXPECT_EQ(done, 0);
    stepTime(0.6f);
    engine::Node* picture = viewer->getDiySprite();
    ASSERT_NE(picture, nullptr) << "the stored craft";
    // The picture leaves the viewer and later the layout too; this reference keeps it valid for
    // the last parent check.
    engine::RefPtr<engine::Node> flying(picture);
    viewer->close(-1);
    EXPECT_EQ(picture->getParent(), hub->getLayerJson()) << "the picture flies in the layout";
    stepTime(0.7f);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(hub->isEnabled());
    EXPECT_FALSE(state->isExistGameCommand());
    // A further second lets the picture finish its fade and would reveal a callback, a star or a
    // command run a second time.
    stepTime(1.0f);
    EXPECT_EQ(picture->getParent(), nullptr) << "gone after its fade";
    EXPECT_EQ(done, 1);
    EXPECT_EQ(Star::getTotalStar(), 13) << "each command once";
    EXPECT_TRUE(flyingStars(hub).empty());
}

// A command with nothing to show must still hand over to the next one. If either kept the chain,
// the callback would not come and the scene would stay disabled.
TEST_F(GameCommandsTest, EmptyCraftKeysAndZeroStarsPassStraightOn) {
    auto* hub = openScene<GameP014Main>();
    GameManager* state = GameManager::getInstance();
    state->pushGameCommandIntoGame(starCommand(0), true);
    state->pushGameCommandIntoGame(craftCommand(""), false);
    int done = 0;
    hub->executeCommand(0, false, [&] { ++done; });
    stepFrames(2);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(viewerIn(hub), nullptr);
    EXPECT_TRUE(hub->isEnabled());
    EXPECT_FALSE(state->isExistGameCommand());
    EXPECT_EQ(Star::getTotalStar(), 0);
}

// The key is valid but no file name is stored for it, so the viewer opens without a picture and
// has to end the chain on its own.
TEST_F(GameCommandsTest, ACraftWhosePictureIsGoneStillEndsTheChain) {
    auto* hub = openScene<GameP014Main>();
    GameManager::getInstance()->pushGameCommandIntoGame(craftCommand("dream2"), true);  // nothing stored
    int done = 0;
    hub->executeCommand(0, false, [&] { ++done; });
    // Past the 0.5 s scroll, so the viewer is already open.
    stepTime(0.7f);
    ASSERT_NE(viewerIn(hub), nullptr);
    EXPECT_EQ(viewerIn(hub)->getDiySprite(), nullptr);
    EXPECT_EQ(done, 0);
    // Ends 3.9 s after the start; the viewer, open since about 0.5 s, has closed by about 3.5 s.
    stepTime(3.2f);  // the viewer closes by itself after 3 s
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(hub->isEnabled());
    EXPECT_FALSE(GameManager::getInstance()->isExistGameCommand());
}

TEST_F(GameCommandsTest, SavedStarsShowInTheNextStepsProgressBar) {
    auto* next = openScene<GameP003TakePhotoes>();
    GameSaveStarCommand* carried = GameSaveStarCommand::create();
    carried->setStarNum(2);
    GameManager::getInstance()->pushGameCommandIntoGame(carried, true);
    // Run without a callback, which the end of the chain has to accept.
    next->executeCommand(0, true, nullptr);
    stepFrames(2);
    EXPECT_EQ(next->getProgressStarNum(), 2);
    // Two carried stars must show on the bar itself, not just in the scene's count.
    EXPECT_TRUE(next->getProgressBar()->getSubNode("star2")->isVisible());
    EXPECT_FALSE(GameManager::getInstance()->isExistGameCommand());
}

}  // namespace
