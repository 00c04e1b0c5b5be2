// The snowman scene: the intro's end (the shovel comes in, "P003:008"), Next (slot 7 written with
// the parts in storage order, unplaced parts as -1; the stars queued; the scene disabled so a
// second Next cannot happen; the photo scene 1 s later), and the whole snowman game from the hub
// and back by the scripts, at both window shapes, with a second launch restoring the snowman.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/storage/FileUtils.h"
#include "engine/storage/FileWriteQueue.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZButton.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "game/scenes/P003.h"
#include "game/scenes/P014_Main.h"
#include "game/shell/GameManager.h"
#include "game/shell/GameSaveStarCommand.h"
#include "game/shell/Loading.h"
#include "game/shell/Star.h"
#include "game/shell/ZoomLayer.h"
#include "game/widgets/CreateSnowman.h"
#include "game/widgets/DecoSnowman.h"
#include "game/widgets/MarkDeco.h"
#include "game/widgets/Snowman.h"
#include "game/widgets/Tools.h"
#include "support/PlayScript.h"
#include "support/PlayTest.h"

namespace {

using testing_support::PlayScript;

template <class Fixture>
class P003Play : public Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        DecoSnowman::setHintsForTests(false);
    }
    void TearDown() override {
        DecoSnowman::setHintsForTests(true);
        Fixture::TearDown();
    }
    P003* snowScene() { return dynamic_cast<P003*>(this->play().scene()); }

    // The hub in its map state, then the snowman scene opened as the tour opens it.
    void openSnowmanScene() {
        GameManager::getInstance()->setTitleState(false);
        this->launch();
        ASSERT_TRUE(this->play().enterScene(GameP014Main, 8.0f));
        ASSERT_NE(Loading::gotoScene(GameP003, nullptr), nullptr);
        ASSERT_TRUE(this->play().enterScene(GameP003));
        ASSERT_NE(snowScene(), nullptr);
    }

    void runScript(GameNumber number) {
        const PlayScript* script = PlayScript::find(number);
        ASSERT_NE(script, nullptr);
        script->run(this->play());
        ASSERT_EQ(this->play().failures(), 0) << "the script of game " << number;
    }

    // The launch, the hub, room 3, the snowman built and decorated, the photo and home again.
    void playTheSnowmanGame() {
        this->launch();
        runScript(GameP014Main);
        ASSERT_TRUE(this->play().tap("room003"));
        runScript(GameP003);
        // Eyes, nose and mouth of cell 1 are in slot 7, the rest unplaced.
        CreateSnowman* store = CreateSnowman::getInstance();
        ASSERT_TRUE(store->readSnowmanInfo(CreateSnowman::kCurrentSlot));
        for (int position : {1, 2, 3}) {
            SCOPED_TRACE(position);
            EXPECT_TRUE(store->getPart(position)->placed);
            EXPECT_EQ(store->getPart(position)->index, 1);
        }
        EXPECT_EQ(store->getWandEffect(), "snowmanwand001.plist") << "the wand of cell 1 was waved";
        runScript(GameP003TakePhotoes);
        ASSERT_EQ(this->play().sceneNumber(), GameP014Main);
        // The hub replays the stars (1 for the snowman, 2 for the decoration) and the photo.
        ASSERT_TRUE(this->play().waitUntil([] { return !GameManager::getInstance()->isExistGameCommand(); },
                                           8.0f, "the replay of the stars and the photo"));
        EXPECT_EQ(Star::getTotalStar(), 2);
        int photoSlot = 0;
        engine::FileWriteQueue::getInstance()->waitForWrites();  // the photo's file, written on the worker
        for (int slot = 1; slot < CreateSnowman::kCurrentSlot && !photoSlot; ++slot)
            if (engine::FileUtils::getInstance()->isFileExist(CreateSnowman::snowmanFilePath(slot)))
                photoSlot = slot;
        EXPECT_GT(photoSlot, 0) << "the photo's snowman file";
        expectHubSnowman();
    }

    // The hub's snowman wears the eyes of cell 1.
    void expectHubSnowman() {
        P014_Main* hub = dynamic_cast<P014_Main*>(this->play().scene());
        ASSERT_NE(hub, nullptr);
        auto* snowman = dynamic_cast<QZSkeletonAnimation*>(hub->getMap()->getSubNode("snowman"));
        ASSERT_NE(snowman, nullptr);
        EXPECT_EQ(CreateSnowman::getInstance()->getPart(1)->index, 1);
        EXPECT_TRUE(CreateSnowman::getInstance()->getPart(1)->placed);
    }
};

using P003PlayTest = P003Play<testing_support::PlayTest>;
using P003WidePlayTest = P003Play<testing_support::WidePlayTest>;

TEST_F(P003PlayTest, TheIntroEndBringsTheShovelAndItsVoice) {
    openSnowmanScene();
    Tools* tools = snowScene()->getTools();
    ASSERT_NE(tools, nullptr);
    ASSERT_NE(tools->getShovel(), nullptr);
    const float restX = tools->getShovel()->getPositionX();
    ASSERT_TRUE(play().skipTalk());
    EXPECT_TRUE(play().sounds().played(P003::kIntroEndSound));
    play().wait(P003::kShovelDelay - 0.1f);
    EXPECT_EQ(tools->getShovel()->getPositionX(), restX) << "the shovel waits 1.2 s";
    play().wait(0.7f);
    EXPECT_LT(tools->getShovel()->getPositionX(), restX) << "then slides in";
    EXPECT_TRUE(
        play().waitUntil([tools] { return tools->getShovel()->isEnabled(); }, 2.0f, "the shovel ready"));
}

TEST_F(P003PlayTest, NextWritesSlotSevenQueuesTheStarsAndOpensThePhotoSceneOnce) {
    std::remove(CreateSnowman::snowmanFilePath(CreateSnowman::kCurrentSlot).c_str());
    openSnowmanScene();
    ASSERT_TRUE(play().skipTalk());
    play().wait(1.0f);
    snowScene()->setProgressStarNum(1, false, false);
    snowScene()->showNextButton(false, 0);
    play().sounds().clear();
    ASSERT_TRUE(play().tapNext());
    EXPECT_FALSE(snowScene()->isEnabled()) << "the whole scene is disabled at the first Next";
    // A second tap meets a disabled button.
    play().tap(snowScene()->getNextButton(), "the next button again");
    EXPECT_EQ(play().sounds().count("Common:button"), 1);

    // Nothing was placed: every part is written, unplaced, with index -1.
    CreateSnowman* store = CreateSnowman::getInstance();
    ASSERT_TRUE(store->readSnowmanInfo(CreateSnowman::kCurrentSlot));
    for (int i = 0; i < CreateSnowman::kPartCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(store->getPart(i)->placed);
        EXPECT_EQ(store->getPart(i)->index, -1);
        EXPECT_EQ(store->getPart(i)->name, CreateSnowman::partName(i));
    }
    EXPECT_TRUE(GameManager::getInstance()->isExistGameCommand());
    play().wait(P003::kNextSceneDelay - 0.1f);
    EXPECT_EQ(play().curtain(), nullptr) << "the change waits 1 s";
    ASSERT_TRUE(play().enterScene(GameP003TakePhotoes));
    // The photo scene runs the queue at once: the star of the snowman scene is on its bar.
    ASSERT_TRUE(play().waitUntil([this] { return play().scene()->getProgressStarNum() == 1; }, 2.0f,
                                 "the star replayed"));
}

// Next's write runs on the file writer's worker: the photo scene, built before it lands, shows the
// snowman of Next, not the older one on disk; the write then lands whole, and the next launch
// reads it back.
TEST_F(P003PlayTest, TheSnowmanOfNextIsThePhotoScenesBeforeItsWriteLandsAndAfterARelaunch) {
    openSnowmanScene();
    CreateSnowman* store = CreateSnowman::getInstance();
    const std::string path = CreateSnowman::snowmanFilePath(CreateSnowman::kCurrentSlot);
    auto onDisk = [&path] {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    // An older snowman on disk, every part placed.
    store->loadDefaultSnowman();
    ASSERT_TRUE(store->writeSnowmanInfo(store->getParts().data(), CreateSnowman::kCurrentSlot));
    engine::FileWriteQueue* writer = engine::FileWriteQueue::getInstance();
    ASSERT_TRUE(writer->waitForWrites());
    const std::string old = onDisk();

    ASSERT_TRUE(play().skipTalk());
    play().wait(1.0f);
    snowScene()->setProgressStarNum(1, false, false);
    snowScene()->showNextButton(false, 0);
    writer->holdWritesForTests(true);
    ASSERT_TRUE(play().tapNext());
    ASSERT_TRUE(play().enterScene(GameP003TakePhotoes));
    EXPECT_EQ(onDisk(), old) << "held: not landed yet";
    for (int i = 0; i < CreateSnowman::kPartCount; ++i)
        EXPECT_FALSE(store->getPart(i)->placed) << i << ": the photo scene built the snowman of Next";

    writer->holdWritesForTests(false);
    ASSERT_TRUE(writer->waitForWrites());
    const std::string landed = onDisk();
    EXPECT_NE(landed, old);
    relaunch();
    ASSERT_TRUE(store->readSnowmanInfo(CreateSnowman::kCurrentSlot));
    for (int i = 0; i < CreateSnowman::kPartCount; ++i) {
        EXPECT_FALSE(store->getPart(i)->placed) << i;
        EXPECT_EQ(store->getPart(i)->name, CreateSnowman::partName(i)) << i;
    }
    EXPECT_EQ(onDisk(), landed) << "read back as it landed";
}

TEST_F(P003PlayTest, TheSnowmanGameFromTheHubAndBackAndASecondLaunch) {
    playTheSnowmanGame();
    relaunch();
    ASSERT_TRUE(play().enterScene(GameP014Main, 8.0f));
    EXPECT_EQ(Star::getTotalStar(), 2);
    expectHubSnowman();
}

TEST_F(P003WidePlayTest, TheSnowmanGameFromTheHubAndBack) {
    playTheSnowmanGame();
}

}  // namespace
