// The star total and its counters, and the star reward: the stars it animates and when it leaves
// for the hub, the commands it queues, the craft picture it stores (slot rotation with the party
// room's slot skipped, the PNG written straight from a render texture on a worker with its keys
// recorded once the file is whole, byte for byte the picture's own PNG save, a failed write
// changing nothing).
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "ShellTestFixture.h"
#include "TestScene.h"
#include "components/YQModalDialog.h"
#include "engine/base/Log.h"
#include "engine/render/FrameBuffer.h"
#include "engine/render/Image.h"
#include "engine/render/Label.h"
#include "engine/render/LayerColor.h"
#include "engine/render/PngPremultiplyOff.h"
#include "engine/render/RenderTexture.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"
#include "framework/nodes/QZSprite.h"
#include "game/shell/GameShowDiyCommand.h"
#include "game/shell/GameStarCommand.h"
#include "game/shell/PLoader.h"
#include "game/shell/ShowStar.h"
#include "game/shell/Star.h"

namespace {

using engine::UserDefault;

const PLoader g_hub(GameP014Main, TestScene<GameP014Main>::createSceneNode, nullptr);

class ShowStarTest : public ShellTest {
  protected:
    // The instance is fetched on every call, so no pointer is kept across
    // UserDefault::resetForTests.
    UserDefault* store() const { return UserDefault::getInstance(); }
    // Read anew on every call, so it follows setWritablePath. File names are appended directly, so
    // the path has to end with a separator.
    std::string folder() const { return engine::FileUtils::getInstance()->getWritablePath(); }
    // Opening for reading is the test: a missing file leaves the stream in a failed state and
    // good() returns false.
    bool exists(const std::string& name) const { return std::ifstream(folder() + name).good(); }
    // Binary mode keeps the bytes untranslated for an exact comparison. A file that cannot be
    // opened gives an empty string, not an error.
    static std::string bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The temporary stream is closed at the end of the statement, so the content is in the file
    // before the caller goes on.
    void writeFile(const std::string& name) const { std::ofstream(folder() + name) << "old"; }
    // A 100 x 60 colour layer: the dream catcher's picture (scale 0.3) is 30 x 18 pixels.
    engine::LayerColor* craft(const engine::Color4B& colour = engine::Color4B(200, 100, 50, 255)) {
        engine::LayerColor* layer = engine::LayerColor::create(colour, 100, 60);
        layer->setPosition(engine::Vec2(300, 200));
        // The scene keeps the layer for the rest of the test. Every call adds another one at the
        // same place.
        scene()->addChild(layer);
        return layer;
    }
};

// The total is stored before the counters are created, so the first label check covers the initial
// read and the later ones cover the redraw.
TEST_F(ShowStarTest, TheTotalPersistsAndEveryCounterRedraws) {
    store()->setIntegerForKey("star", 10);
    Star* first = Star::create();
    Star* second = Star::create();
    ASSERT_NE(first, nullptr);
    scene()->addChild(first);
    scene()->addChild(second);
    EXPECT_EQ(first->getNumberLabel()->getString(), "10");
    EXPECT_FALSE(first->getSubNode("num")->isVisible()) << "only its place is used";
    Star::addStar(3);
    EXPECT_EQ(Star::getTotalStar(), 13);
    EXPECT_EQ(first->getNumberLabel()->getString(), "13");
    EXPECT_EQ(second->getNumberLabel()->getString(), "13");
    UserDefault::resetForTests();  // read back from the file
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("star", 0), 13);

    // A counter that left the scene no longer listens.
    second->removeFromParent();
    // 13 + 1 = 14. Only the first counter is read from here on, because the removed one may no
    // longer exist.
    Star::addStar(1);
    EXPECT_EQ(first->getNumberLabel()->getString(), "14");
}

TEST_F(ShowStarTest, ADamagedTotalReadsAsNoStarsAndIsWrittenAnew) {
    // Text that starts with digits tells a strict read from a lenient one: a parser that stops at
    // the first letter would return 12, not 0.
    store()->setStringForKey("star", "12abc");
    // Emptied first, so that the message found below can only come from this read of the total.
    engine::Log::clear();
    EXPECT_EQ(Star::getTotalStar(), 0);
    EXPECT_TRUE(engine::Log::contains("star"));
    // The sum starts from the 0 that was read, so 0 + 2 = 2 replaces the damaged text.
    Star::addStar(2);
    EXPECT_EQ(Star::getTotalStar(), 2);
}

// Times count from show: each star takes 0.8 s, so two end at 1.6 s and the reward leaves 3 s
// later, at 4.6 s. The steps below stop just before and just after these moments.
TEST_F(ShowStarTest, TwoStarsAnimateThenTheRewardLeavesForTheHub) {
    TestScene<GameP002>* base = openScene<GameP002>();
    base->setProgressStarNum(2, false, false);
    ShowStar* dialog = ShowStar::create(base->getProgressStarNum(), true, GameHome);
    ASSERT_NE(dialog, nullptr);
    // This number comes back as getStarGameNumber in the queued star command.
    dialog->setNowGameNumber(GameP002);
    dialog->show(base, PBase::kZStarDialog);
    EXPECT_FALSE(base->isEnabled()) << "the scene is disabled under the reward";
    EXPECT_EQ(dialog->getModalDialog()->getParent(), base);
    EXPECT_EQ(dialog->getModalDialog()->getLocalZOrder(), PBase::kZStarDialog);
    ASSERT_TRUE(dialog->saveItem(kDiySaveDreamCatcher, craft()));

    engine::Node* star1 = dialog->getSubNode("star01");
    engine::Node* star2 = dialog->getSubNode("star02");
    engine::Node* star3 = dialog->getSubNode("star03");
    // At 0.32 s star01 is near its largest scale, while star02 has not started and still has scale
    // 1.
    stepTime(0.32f);
    EXPECT_NEAR(star1->getScale(), 1.8f, 0.05f);
    EXPECT_FLOAT_EQ(star2->getScale(), 1.0f);
    // At 0.92 s star02 is 0.12 s into its own animation.
    stepTime(0.6f);  // star01 ends at 0.8 s
    EXPECT_GT(star2->getScale(), 1.0f);
    stepTime(0.7f);  // star02 ends at 1.6 s
    EXPECT_FLOAT_EQ(star3->getScale(), 1.0f) << "two stars: star03 never animates";
    // The clock stands at 0.32 + 0.6 + 0.7 + 2.9 = 4.52 s, which is 0.08 s before the reward
    // leaves, so nothing may be queued yet.
    stepTime(2.9f);
    EXPECT_FALSE(Loading::s_isLoading);
    EXPECT_FALSE(GameManager::getInstance()->isExistGameCommand());
    stepTime(0.15f);  // 3 s after star02 ended
    EXPECT_TRUE(Loading::s_isLoading);

    GameManager* state = GameManager::getInstance();
    // The commands form a chain: the stars come first and the saved craft hangs on them as the
    // next command. A command of another type makes the cast null and stops the test at the
    // assert.
    auto* stars = dynamic_cast<GameStarCommand*>(state->getFirstGameCommand());
    ASSERT_NE(stars, nullptr);
    EXPECT_EQ(stars->getStarNum(), 2);
    EXPECT_EQ(stars->getStarGameNumber(), GameP002);
    auto* shown = dynamic_cast<GameShowDiyCommand*>(stars->getNextCommand());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getDiySaveKey(), "dream1");
    EXPECT_EQ(shown->getDiyType(), kDiySaveDreamCatcher);
}

// With no star to animate the three seconds run from show itself: 2.95 s is still before the
// change and 3.05 s after it. No craft is saved either, so the queue stays empty.
TEST_F(ShowStarTest, NoStarsLeaveAfterThreeSecondsAndQueueNothing) {
    TestScene<GameP002>* base = openScene<GameP002>();
    ShowStar* dialog = ShowStar::create(0, true, GameHome);
    dialog->show(base, PBase::kZStarDialog);
    stepTime(2.95f);
    EXPECT_FALSE(Loading::s_isLoading);
    stepTime(0.1f);
    EXPECT_TRUE(Loading::s_isLoading);
    EXPECT_FALSE(GameManager::getInstance()->isExistGameCommand());
}

// The slot follows from the stored sum as sum % 6 + 1: 8 gives slot 3 and 11 gives slot 6. If the
// party room shows that slot, the next one is taken and the sum grows by 2: 6 would give slot 1,
// but the store goes to slot 2 and the sum becomes 8.
TEST_F(ShowStarTest, CraftSlotsRotateAndSkipTheOneThePartyRoomShows) {
    GameManager* state = GameManager::getInstance();
    const struct {
        const char* name;
        int sum;
        const char* shown;  // the party room's dream-catcher choice
        int slot;
        int newSum;
    } cases[] = {
        {"first craft", 0, "", 1, 1},
        {"seventh replaces slot 1", 6, "", 1, 7},
        {"seventh skips the shown slot 1", 6, "P005_catcher_003", 2, 8},
        {"eighth after a skip", 8, "", 3, 9},
        {"twelfth wraps to slot 6", 11, "", 6, 12},
        {"shown slot 6 skips to 1", 11, "P005_catcher_008", 1, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The game state lives on between cases, so each pass fills all six slots again with a
        // real file and its name. That lets the checks see which old picture went and which
        // stayed.
        for (int slot = 1; slot <= 6; ++slot) {
            const std::string old = "dream_old" + std::to_string(slot) + ".png";
            writeFile(old);
            state->setSavedCraftFileName(kDiySaveDreamCatcher, slot, old);
        }
        state->setSavedCraftSum(kDiySaveDreamCatcher, c.sum);
        state->saveP005ItemWhenChoosed("dreamcatcher", c.shown);
        int calledKind = 0, calledSlot = 0;
        ShowStar* dialog = ShowStar::create(1, true, GameHome);
        dialog->setSaveDiyItemCallBack([&](DiySaveType kind, int slot) {
            calledKind = kind;
            calledSlot = slot;
        });
        ASSERT_TRUE(dialog->saveItem(kDiySaveDreamCatcher, craft()));
        // Brings the store to its end here, without stepping frames, so that the file and the keys
        // can be checked at once.
        dialog->finishSave();

        const std::string name = state->getSavedCraftFileName(kDiySaveDreamCatcher, c.slot);
        // Searching from position 0 only makes this a prefix check. The number in the name is the
        // old sum plus one even when a slot is skipped: with sum 6 the file is number 7 while the
        // new sum is 8.
        EXPECT_EQ(name.rfind("dream_" + std::to_string(c.sum + 1) + "_", 0), 0u) << name;
        // For sum 0 this is 6 + 1 + 1 + 6 + 4 = 18 characters. For sum 11 the number 12 has two
        // digits and the length is 19.
        EXPECT_EQ(name.size(), std::string("dream_").size() + std::to_string(c.sum + 1).size() + 1 + 6 + 4);
        EXPECT_TRUE(exists(name));
        EXPECT_EQ(dialog->getDiySaveKey(), "dream" + std::to_string(c.slot));
        EXPECT_EQ(state->getSavedCraftSum(kDiySaveDreamCatcher), c.newSum);
        EXPECT_EQ(calledKind, kDiySaveDreamCatcher);
        EXPECT_EQ(calledSlot, c.slot);
        EXPECT_TRUE(state->getDiyFileIsNeedPlayParticleWithIndex(kDiySaveDreamCatcher, c.slot));
        const std::string replaced = "dream_old" + std::to_string(c.slot) + ".png";
        // Below a sum of 6 the slot counts as not yet used, so the file placed there stays. From 6
        // on it is a reused slot.
        EXPECT_EQ(exists(replaced), c.sum < 6) << "the old picture of a reused slot is deleted";
        if (std::string(c.shown) == "P005_catcher_003") {
            EXPECT_TRUE(exists("dream_old1.png")) << "the shown one stays";
        }
        // Several cases end in the same slot. A flag left set would let a later case pass without
        // its own store having set it.
        state->setDiyFileIsNeedPlayParticleWithIndex(kDiySaveDreamCatcher, c.slot, false);
    }
}

TEST_F(ShowStarTest, ThePictureIsWrittenStraightAtTheSaveScale) {
    ShowStar* dialog = ShowStar::create(1, true, GameHome);
    // A picture of (200, 100, 50) at alpha 128, premultiplied when it loads, as crafts are.
    QZSprite* node = QZSprite::create("fixtures/shell/craft_half.png", true);
    ASSERT_NE(node, nullptr);
    node->setPosition(engine::Vec2(300, 200));
    scene()->addChild(node);
    const engine::Vec2 before = node->getPosition();
    ASSERT_TRUE(dialog->saveItem(kDiySaveDreamCatcher, node));
    EXPECT_EQ(node->getPosition(), before) << "the node stands where it stood";
    EXPECT_FLOAT_EQ(node->getScale(), 1.0f);
    dialog->finishSave();

    const std::string path =
        folder() + GameManager::getInstance()->getSavedCraftFileName(kDiySaveDreamCatcher, 1);
    // The test owns this reference and gives it back with release below.
    engine::Image* image = new engine::Image();
    {
        // Applies while the guard lives, so the braces limit it to this one load.
        engine::PngPremultiplyOff keepAsStored;
        ASSERT_TRUE(image->initWithImageFile(path));
    }
    EXPECT_EQ(image->getWidth(), 30);
    EXPECT_EQ(image->getHeight(), 18);
    // Row 9, column 15 of a 30 x 18 picture with four bytes per pixel: the middle, at byte (270 +
    // 15) * 4 = 1140, away from the edges.
    const unsigned char* p = image->getData() + (9 * 30 + 15) * 4;
    // Premultiplied red would read about 200 * 128 / 255 = 100, far outside the tolerance.
    EXPECT_NEAR(p[0], 200, 3) << "straight colour, not premultiplied";
    EXPECT_NEAR(p[1], 100, 3);
    EXPECT_NEAR(p[2], 50, 3);
    EXPECT_NEAR(p[3], 128, 2);
    image->release();

    // The bytes of the picture drawn and saved at once, as the store wrote it before it drew the
    // picture a frame later.
    engine::RenderTexture* now = ShowStar::visitNode(kDiySaveDreamCatcher, node);
    ASSERT_NE(now, nullptr);
    ASSERT_TRUE(now->getFrameBuffer()->savePng(folder() + "now.png", false));
    EXPECT_EQ(bytes(path), bytes(folder() + "now.png"));
    // Two unreadable files would also compare equal, as two empty strings, so the content itself
    // has to be there.
    EXPECT_FALSE(bytes(path).empty());
}

TEST_F(ShowStarTest, TheKeysFollowTheFileOnceItIsWholeAndStoresGoInTurn) {
    GameManager* state = GameManager::getInstance();
    TestScene<GameP002>* base = openScene<GameP002>();
    ShowStar* dialog = ShowStar::create(1, true, GameHome);
    ASSERT_NE(dialog, nullptr);
    dialog->show(base, PBase::kZStarDialog);
    std::vector<int> slots;
    // The callback writes to the local list, which therefore has to outlive every store, including
    // the one that ends when the dialog is removed.
    dialog->setSaveDiyItemCallBack([&](DiySaveType, int slot) { slots.push_back(slot); });

    ASSERT_TRUE(dialog->saveItem(kDiySaveDreamCatcher, craft()));
    EXPECT_TRUE(dialog->isSaving()) << "the outcome waits for a frame, or for the next store";
    EXPECT_EQ(state->getSavedCraftSum(kDiySaveDreamCatcher), 0);
    EXPECT_TRUE(state->getSavedCraftFileName(kDiySaveDreamCatcher, 1).empty());
    // A second store while the first runs: the first is recorded before the second takes its
    // number, so the two never share a slot.
    ASSERT_TRUE(dialog->saveItem(kDiySaveDreamCatcher, craft(engine::Color4B(0, 80, 160, 255))));
    // Already true when the second saveItem returns, with no frame stepped: that call finished the
    // first store itself.
    EXPECT_EQ(slots, std::vector<int>{1});
    // The worker runs in real time while stepFrames moves the virtual clock, so each round also
    // sleeps 1 ms. The limit of 600 rounds turns a store that never ends into a failed check, not
    // a hang.
    for (int frame = 0; frame < 600 && dialog->isSaving(); ++frame) {
        stepFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(dialog->isSaving()) << "the worker's outcome comes back in a later frame";
    EXPECT_EQ(slots, (std::vector<int>{1, 2}));
    EXPECT_EQ(state->getSavedCraftSum(kDiySaveDreamCatcher), 2);
    EXPECT_EQ(dialog->getDiySaveKey(), "dream2");
    const std::string first = state->getSavedCraftFileName(kDiySaveDreamCatcher, 1);
    const std::string second = state->getSavedCraftFileName(kDiySaveDreamCatcher, 2);
    EXPECT_EQ(first.rfind("dream_1_", 0), 0u) << first;
    EXPECT_EQ(second.rfind("dream_2_", 0), 0u) << second;
    EXPECT_TRUE(exists(first) && exists(second));

    // The scene going while a store runs: the keys and the scene's callback come before it goes.
    ASSERT_TRUE(dialog->saveItem(kDiySaveDreamCatcher, craft()));
    // Removing the modal dialog can drop the last other reference to the reward. This one keeps it
    // alive for the calls that follow.
    engine::RefPtr<ShowStar> keep(dialog);
    dialog->getModalDialog()->removeFromParent();
    EXPECT_FALSE(dialog->isSaving());
    EXPECT_EQ(slots, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(state->getSavedCraftSum(kDiySaveDreamCatcher), 3);
    EXPECT_TRUE(exists(state->getSavedCraftFileName(kDiySaveDreamCatcher, 3)));
}

TEST_F(ShowStarTest, ASaveThatCannotBeWrittenChangesNothing) {
    GameManager* state = GameManager::getInstance();
    state->setSavedCraftSum(kDiySaveDreamCatcher, 3);
    // With a sum of 3 the next store would take slot 4, so this is the name a failed write could
    // have replaced.
    state->setSavedCraftFileName(kDiySaveDreamCatcher, 4, "keep.png");
    bool called = false;
    ShowStar* dialog = ShowStar::create(1, true, GameHome);
    dialog->setSaveDiyItemCallBack([&](DiySaveType, int) { called = true; });

    // A folder that cannot take files (a file stands where the folder should be).
    const std::string real = folder();
    writeFile("notAFolder");
    // A path below a regular file cannot be opened for writing. The real path is set back right
    // after the save, before the checks, because later reads and tests use it.
    engine::FileUtils::getInstance()->setWritablePath(real + "notAFolder/");
    engine::Log::clear();
    const bool saved = dialog->saveItem(kDiySaveDreamCatcher, craft());
    engine::FileUtils::getInstance()->setWritablePath(real);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(engine::Log::contains("could not be written"));
    EXPECT_EQ(state->getSavedCraftSum(kDiySaveDreamCatcher), 3);
    EXPECT_EQ(state->getSavedCraftFileName(kDiySaveDreamCatcher, 4), "keep.png");
    EXPECT_TRUE(dialog->getDiySaveKey().empty());
    EXPECT_FALSE(called);
    EXPECT_FALSE(state->getDiyFileIsNeedPlayParticleWithIndex(kDiySaveDreamCatcher, 4));

    // Kind 7, a null node and a node of no size store nothing either.
    EXPECT_FALSE(dialog->saveItem(kDiySaveNone, craft()));
    EXPECT_FALSE(dialog->saveItem(kDiySaveDreamCatcher, nullptr));
    engine::LayerColor* tiny = craft();
    tiny->setContentSize(engine::Size(2, 2));
    EXPECT_FALSE(dialog->saveItem(kDiySaveDreamCatcher, tiny)) << "0.6 x 0.6 pixels";
    // Still 3 after all four refused saves: the unwritable folder, the kind without a store, the
    // null node and the tiny one.
    EXPECT_EQ(state->getSavedCraftSum(kDiySaveDreamCatcher), 3);
    EXPECT_FALSE(called);
}

}  // namespace
