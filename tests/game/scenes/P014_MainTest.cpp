// The hub: its rules as tables (rooms to games and codes, the snow and pose cycles, the entry
// counter's interstitial), and the play-through from the launch: splash, title, play, the map, a
// room into its first scene and back home to the map state, at both window shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/core/Scene.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/FileUtilsDelegate.h"
#include "engine/storage/UserDefault.h"
#include "framework/layout/QZLayerJsonPreload.h"
#include "framework/nodes/QZButton.h"
#include "framework/skeleton/QZSkeletonDataCache.h"
#include "game/scenes/P014_Main.h"
#include "game/shell/DailyBonus.h"
#include "game/shell/GameManager.h"
#include "game/shell/GameStarCommand.h"
#include "game/shell/Star.h"
#include "game/shell/ZoomLayer.h"
#include "game/widgets/CreateSnowman.h"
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

// The launch to a room and back, by the hub's script and then a room tap; the room queues two
// stars, as its star dialog would, and the hub replays them on the way back.
template <class Fixture>
class P014MainPlay : public Fixture {
  protected:
    P014_Main* hub() { return dynamic_cast<P014_Main*>(this->play().scene()); }

    // Steps frames until the preloader has nothing left; the workers get a millisecond of real
    // time per frame.
    bool stepUntilPreloaderIdle() {
        QZLayerJsonPreload* preloader = QZLayerJsonPreload::getInstance();
        for (int i = 0; i < 5000 && !preloader->isIdle(); ++i) {
            this->stepFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return preloader->isIdle();
    }

    void runHubScript() {
        const testing_support::PlayScript* script = testing_support::PlayScript::find(GameP014Main);
        ASSERT_NE(script, nullptr);
        script->run(this->play());
        ASSERT_EQ(this->play().failures(), 0);
        ASSERT_NE(hub(), nullptr);
        EXPECT_TRUE(hub()->isMapEnabled());
    }

    void playToRoomAndBack() {
        this->standIn(GameP001);
        this->launch();
        runHubScript();
        EXPECT_FALSE(GameManager::getInstance()->isTitleState());
        EXPECT_TRUE(this->play().sounds().played("Home:005"));
        EXPECT_TRUE(this->play().sounds().played("Home:001"));
        // The first launch offered the gift of day 1; declining it still decides the day.
        EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey(DailyBonus::kDaysKey, 0), 1);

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
        const auto events = this->java().calls();
        const bool analytics = std::any_of(events.begin(), events.end(), [](const auto& c) {
            return c.text.find("playGame") != std::string::npos && c.text.find("P001") != std::string::npos;
        });
        EXPECT_TRUE(analytics) << "the room's analytics event reaches the Java side";

        GameStarCommand* stars = GameStarCommand::create();
        stars->setStarNum(2);
        stars->setStarGameNumber(GameP001);
        GameManager::getInstance()->pushGameCommandIntoGame(stars, true);
        this->play().wait(1.0f);
        ASSERT_TRUE(this->play().tapHome());
        ASSERT_TRUE(this->play().enterScene(GameP014Main));
        // A later entry is in the map state at once, at the map position it left, and replays the
        // queue instead of offering the daily bonus.
        ASSERT_NE(hub(), nullptr);
        EXPECT_EQ(hub()->getPlayButton(), nullptr);
        EXPECT_EQ(hub()->getMap()->getPosition().y, GameManager::getInstance()->getMapPosition().y);
        ASSERT_TRUE(this->play().waitUntil(
            [this] { return !GameManager::getInstance()->isExistGameCommand() && hub()->isMapEnabled(); },
            6.0f, "the star replay"));
        EXPECT_EQ(Star::getTotalStar(), 2);
        EXPECT_EQ(this->play().template findFirst<DailyBonus>(), nullptr);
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

// Records the main thread's whole-file reads of particle plists (thread-safe).
class MainThreadReads : public engine::FileUtilsDelegate {
  public:
    struct Log {
        std::mutex mutex;
        std::vector<std::string> files;
    };
    MainThreadReads(std::shared_ptr<Log> log, std::thread::id main) : _log(std::move(log)), _main(main) {}
    bool readFile(const std::string& fullPath, std::vector<unsigned char>& out) override {
        const bool plist = fullPath.size() > 6 && fullPath.compare(fullPath.size() - 6, 6, ".plist") == 0;
        if (plist && std::this_thread::get_id() == _main) {
            std::lock_guard<std::mutex> guard(_log->mutex);
            _log->files.push_back(fullPath.substr(fullPath.rfind('/') + 1));
        }
        return engine::FileUtils::readFileFromDisk(fullPath, out);
    }

  private:
    std::shared_ptr<Log> _log;
    std::thread::id _main;
};

// The hub's preload function reads what the title-state build loads: the layout's and the code's
// particle plists and every picture of the texture cache (the scene base's interface, the star
// counter, the title's buttons and toolbar, the fairy, the snowman, the particles'), so the build,
// the one call of the splash's frame, decodes no such picture, reads no particle plist and reads
// no skeleton.
TEST_F(P014MainPlayTest, AfterItsPreloadTheTitleBuildReadsNoParticleFileAndDecodesNoPicture) {
    GameManager::getInstance()->setTitleState(true);
    engine::ParticleSystem::purgeCachedFiles();  // as at a launch: no plist read yet
    auto reads = std::make_shared<MainThreadReads::Log>();
    engine::FileUtils::setDelegate(std::make_unique<MainThreadReads>(reads, std::this_thread::get_id()));
    P014_Main::asyncLoadSceneResource();
    ASSERT_TRUE(stepUntilPreloaderIdle());
    engine::TextureCache* textures = engine::TextureCache::getInstance();
    const size_t pictures = textures->getTextureCount();
    const size_t skeletons = QZSkeletonDataCache::getInstance()->getSkeletonDataCount();
    reads->files.clear();

    engine::RefPtr<engine::Scene> prepared(engine::Scene::create());
    engine::Node* built = P014_Main::createSceneNode(nullptr);
    engine::FileUtils::setDelegate(nullptr);
    ASSERT_NE(dynamic_cast<P014_Main*>(built), nullptr);
    prepared->addChild(built);
    int particleSystems = 0;
    std::vector<const engine::Node*> open{built};
    while (!open.empty()) {
        const engine::Node* node = open.back();
        open.pop_back();
        particleSystems += dynamic_cast<const engine::ParticleSystem*>(node) != nullptr;
        for (const engine::Node* child : node->getChildren()) open.push_back(child);
    }
    EXPECT_GE(particleSystems, 7) << "the map's six and the fairy's trail";
    EXPECT_EQ(textures->getTextureCount(), pictures);
    EXPECT_EQ(reads->files, std::vector<std::string>{});
    EXPECT_EQ(QZSkeletonDataCache::getInstance()->getSkeletonDataCount(), skeletons);
    // Never run: the actions its build started hold its nodes until they are cleaned up.
    prepared->removeAllChildrenWithCleanup(true);
}

// The title state offers the daily bonus only after the play flow, but its pictures are read
// with the hub's preload, so none of them is uploaded in a frame of the intro or of the flow.
TEST_F(P014MainPlayTest, TheTitlesPreloadReadsTheDueDailyBonus) {
    GameManager::getInstance()->setTitleState(true);
    const int day = DailyBonus::dueDay();
    ASSERT_GE(day, 1) << "a first launch has a gift due";
    engine::TextureCache* textures = engine::TextureCache::getInstance();
    ASSERT_EQ(textures->getTextureForKey(DailyBonus::getGiftPicture(day)), nullptr);
    P014_Main::asyncLoadSceneResource();
    ASSERT_TRUE(stepUntilPreloaderIdle());
    EXPECT_NE(textures->getTextureForKey(DailyBonus::kPresentFile), nullptr);
    EXPECT_NE(textures->getTextureForKey(DailyBonus::getGiftPicture(day)), nullptr);
}

TEST_F(P014MainPlayTest, ASecondLaunchKeepsWhatTheFirstSaved) {
    playToRoomAndBack();
    relaunch();
    ASSERT_TRUE(play().enterScene(GameP014Main, 8.0f));
    // A new launch starts in the title state again, with the stars of the first and no second
    // gift on the same day.
    ASSERT_NE(hub(), nullptr);
    EXPECT_NE(hub()->getPlayButton(), nullptr);
    EXPECT_EQ(Star::getTotalStar(), 2);
    ASSERT_TRUE(
        play().waitUntil([this] { return hub()->getPlayButton()->isEnabled(); }, 6.0f, "the play button"));
    play().tap(hub()->getPlayButton(), "the play button");
    ASSERT_TRUE(play().waitUntil([this] { return hub()->isMapEnabled(); }, 9.0f, "the map enabled"));
    play().wait(2.5f);
    EXPECT_EQ(play().findFirst<DailyBonus>(), nullptr);
}

// A damaged save of any kind at launch: the game starts with the defaults of that save alone,
// says so in its log, and keeps every other save.
TEST_F(P014MainPlayTest, ADamagedSaveStartsWithItsDefaultsAndKeepsTheRest) {
    const std::string snowman = CreateSnowman::snowmanFilePath(CreateSnowman::kCurrentSlot);
    const std::string store = engine::UserDefault::getXMLFilePath();
    const struct {
        const char* name;
        bool damageStore, damageSnowman;
    } cases[] = {{"the snowman", false, true}, {"the user defaults", true, false}, {"both", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::UserDefault::getInstance()->setIntegerForKey(Star::kTotalKey, 9);
        engine::UserDefault::getInstance()->waitForFlushes();  // none of the game's lands after the damage
        engine::UserDefault::getInstance()->flush();
        if (c.damageStore)
            std::ofstream(store, std::ios::binary | std::ios::trunc) << "<?xml <userDefault><star";
        if (c.damageSnowman)
            std::ofstream(snowman, std::ios::binary | std::ios::trunc) << "\x01\x02 not a snowman";
        const std::string craft = writablePath() + "dream_1_abcdef.png";
        std::ofstream(craft, std::ios::binary) << "craft";
        engine::Log::clear();
        relaunch();
        ASSERT_TRUE(play().enterScene(GameP014Main, 8.0f));
        ASSERT_NE(hub(), nullptr);
        EXPECT_NE(hub()->getMap()->getSubNode("snowman"), nullptr) << "a snowman stands in the hub";
        EXPECT_EQ(engine::Log::contains("the default snowman stands in the hub"), c.damageSnowman);
        EXPECT_EQ(engine::Log::contains("is damaged"), c.damageStore);
        EXPECT_EQ(Star::getTotalStar(), c.damageStore ? 0 : 9);
        EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(craft)) << "other saves stay";
        std::remove(snowman.c_str());
    }
}

TEST_F(P014MainPlayTest, TheAlbumIconOpensThePhotoWallOnlyWithAPhotoStored) {
    standIn(GameP013);
    for (const bool photo : {false, true}) {
        SCOPED_TRACE(photo);
        if (photo) {
            std::ofstream(writablePath() + "photos_1_abcdef.png", std::ios::binary) << "png";
            engine::UserDefault::getInstance()->setStringForKey("photos1", "photos_1_abcdef.png");
            engine::UserDefault::getInstance()->flush();
        }
        relaunch();
        GameManager::getInstance()->setTitleState(false);  // a later entry, in the map state
        ASSERT_TRUE(play().enterScene(GameP014Main, 8.0f));
        ASSERT_NE(hub(), nullptr);
        ASSERT_NE(hub()->getAlbumIcon(), nullptr);
        EXPECT_EQ(play().isShown(hub()->getAlbumIcon()), photo);
        if (!photo) continue;
        // Past the daily bonus (it keeps the map disabled while it is up).
        if (DailyBonus* bonus = play().findFirst<DailyBonus>()) {
            play().wait(1.0f);
            play().tap(bonus->getLayerJson()->getSubNode("no"), "the daily bonus's no");
        }
        ASSERT_TRUE(play().waitUntil([this] { return hub()->isMapEnabled(); }, 4.0f, "the map enabled"));
        ASSERT_TRUE(play().tap(hub()->getAlbumIcon(), "the album icon"));
        EXPECT_TRUE(play().sounds().played("Home:003"));
        EXPECT_TRUE(play().enterScene(GameP013));
    }
}

TEST_F(P014MainPlayTest, TheForParentsButtonFollowsTheStoreChannel) {
    const struct {
        const char* channel;
        const char* moreGames;
        bool shown;
    } cases[] = {
        {"Google", "1", true}, {"Ardent_Wave", "1", false}, {"Google", "0", false}, {"Quenda", "1", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.channel) + " " + c.moreGames);
        java().scriptReturn(testing_support::PlayJavaSide::kStoreChannelAction, c.channel);
        java().scriptReturn(testing_support::PlayJavaSide::kMoreGamesAction, c.moreGames);
        relaunch();
        ASSERT_TRUE(play().enterScene(GameP014Main, 8.0f));
        ASSERT_NE(hub(), nullptr);
        ASSERT_NE(hub()->getForParentsButton(), nullptr);
        ASSERT_TRUE(play().waitUntil([this] { return hub()->getPlayButton()->isEnabled(); }, 6.0f, "play"));
        play().wait(0.6f);
        EXPECT_EQ(play().isShown(hub()->getForParentsButton()), c.shown);
        if (!c.shown) continue;
        java().clearCalls();
        play().tap(hub()->getForParentsButton(), "the for-parents button");
        EXPECT_TRUE(play().sounds().played("Common:button"));
        EXPECT_FALSE(java().calls().empty()) << "the for-parents dialog is asked of the Java side";
    }
}

TEST_F(P014MainPlayTest, TheLeafShakesAgainOnlyOnceItsShakeHasEnded) {
    GameManager::getInstance()->setTitleState(false);
    launch();
    ASSERT_TRUE(play().enterScene(GameP014Main, 8.0f));
    if (DailyBonus* bonus = play().findFirst<DailyBonus>()) {
        play().wait(1.0f);
        play().tap(bonus->getLayerJson()->getSubNode("no"), "the daily bonus's no");
    }
    ASSERT_TRUE(play().waitUntil([this] { return hub()->isMapEnabled(); }, 4.0f, "the map enabled"));
    engine::Node* leaf = play().find("leaf");
    ASSERT_NE(leaf, nullptr);
    // The pose cycle shakes the leaf silently every 6 s: tap in between.
    play().tap(leaf, "the leaf");
    play().tap(leaf, "the leaf");  // during the shake: nothing
    EXPECT_EQ(play().sounds().count("Home:004"), 1);
    play().wait(0.6f);  // the stand-in shake lasts 0.5 s
    play().tap(leaf, "the leaf");
    EXPECT_EQ(play().sounds().count("Home:004"), 2);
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
