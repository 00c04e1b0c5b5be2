// The loading curtain as one timeline on the virtual clock: the curtain's phases with their eases
// and timings, the old scene removed with cleanup, the new scene created through the registry and
// shown after the last preload completion and never before the 500 ms floor, the back key off
// throughout, the sound reset and the destination's sound groups, the refusals, the video-closed
// fast path and the curtain shown without a change.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "DrawCounter.h"
#include "ShellTestFixture.h"
#include "components/YQToolbar.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/EventCustom.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/FileUtils.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/layout/QZLayerJsonPreload.h"
#include "framework/nodes/QZLayer.h"
#include "framework/skeleton/QZSkeletonDataCache.h"
#include "framework/utils/QZUtils.h"
#include "framework/utils/QZUtilsTimer.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "game/shell/NpcTalking.h"
#include "game/shell/PLoader.h"
#include "game/shell/ShowStar.h"
#include "game/shell/SoundTable.h"
#include "java/InProcessJavaPort.h"
#include "java/JavaBridge.h"

namespace {

using engine::Director;

// A destination that remembers when it was built and entered and the parameter it was given.
class ProbeScene : public QZLayer {
  public:
    static std::vector<ProbeScene*> s_created;
    static long long s_lastEnterMs;
    static void* s_lastParameter;
    static bool s_failNext;

    static engine::Node* createSceneNode(void* parameter) {
        if (s_failNext) {
            s_failNext = false;
            return nullptr;
        }
        s_lastParameter = parameter;
        ProbeScene* scene = engine::createAndInit<ProbeScene>();
        s_created.push_back(scene);
        return scene;
    }
    bool init() override { return QZLayer::init(); }
    void onEnter() override {
        QZLayer::onEnter();
        s_lastEnterMs = QZUtils::millisecond();
    }
    ~ProbeScene() override {
        for (auto& s : s_created)
            if (s == this) s = nullptr;
    }
};
std::vector<ProbeScene*> ProbeScene::s_created;
long long ProbeScene::s_lastEnterMs = -1;
void* ProbeScene::s_lastParameter = nullptr;
bool ProbeScene::s_failNext = false;

// The party room's preload queues three layouts: the preloader posts one start event per task
// inside the queuing call.
void preloadThree() {
    for (int i = 0; i < 3; ++i)
        Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(
            QZLayerJsonPreload::kStartNotification);
}
// A preload that finds nothing to queue.
void preloadNothing() {}
// The real preloader with two of the pack's layouts (the dialogue layout nests nothing).
void preloadLayouts() {
    QZLayerJsonPreload::getInstance()->asyncPreload("fixtures/shell/scene.json", nullptr, nullptr);
    QZLayerJsonPreload::getInstance()->asyncPreload("game/json/dia.json", nullptr, nullptr);
}

const PLoader g_plain(GameP002, ProbeScene::createSceneNode, nullptr);
const PLoader g_preloaded(GameP005, ProbeScene::createSceneNode, preloadThree);
const PLoader g_emptyPreload(GameP001, ProbeScene::createSceneNode, preloadNothing);
const PLoader g_noGroup(GameP006Deco, ProbeScene::createSceneNode, nullptr);
const PLoader g_hub(GameP014Main, ProbeScene::createSceneNode, nullptr);
const PLoader g_realPreload(GameP008, ProbeScene::createSceneNode, preloadLayouts);
// Destinations whose parameter is a heap int and a heap pair.
const PLoader g_intParameter(GameP004Game, ProbeScene::createSceneNode, nullptr);
const PLoader g_pairParameter(GameP010Cover, ProbeScene::createSceneNode, nullptr);
// A room's first scene with the intro talk: its files come from the scenes' table alone.
const PLoader g_tablePreload(GameP004Select, ProbeScene::createSceneNode, nullptr);
// The group photo, whose set-up builds a cast of characters.
const PLoader g_castScene(GameP003TakePhotoes, ProbeScene::createSceneNode, nullptr);

// A picture scene (the colouring): its layout follows the parameter, which the layout's name is
// read from; the scenes' table adds the colouring's box skeleton.
void* g_layoutAskedFor = reinterpret_cast<void*>(intptr_t{-1});
std::string pictureLayout(void* parameter) {
    g_layoutAskedFor = parameter;
    return reinterpret_cast<intptr_t>(parameter) == 2 ? "fixtures/shell/scene.json" : "";
}
const PLoader g_pictureScene(GameP011Draw, ProbeScene::createSceneNode, nullptr);
const bool g_pictureLayout = PLoader::registerParameterLayout(GameP011Draw, pictureLayout);

// A destination whose build leaves three steps behind the curtain, each noting whether the scene
// was shown when it ran, and a shown and a hidden draw counter.
struct SteppedScene {
    static std::vector<bool> s_shownAtStep;
    static DrawCounter* s_shownPart;
    static DrawCounter* s_hiddenPart;
    static engine::Node* create(void* parameter) {
        engine::Node* node = ProbeScene::createSceneNode(parameter);
        s_shownPart = DrawCounter::create();
        s_hiddenPart = DrawCounter::create();
        s_hiddenPart->setVisible(false);
        node->addChild(s_shownPart);
        node->addChild(s_hiddenPart);
        for (int i = 0; i < 3; ++i)
            Loading::runBehindCurtain(node,
                                      [node] { s_shownAtStep.push_back(node->getParent() != nullptr); });
        return node;
    }
};
std::vector<bool> SteppedScene::s_shownAtStep;
DrawCounter* SteppedScene::s_shownPart = nullptr;
DrawCounter* SteppedScene::s_hiddenPart = nullptr;
const PLoader g_stepped(GameP003, SteppedScene::create, nullptr);
const PLoader g_steppedAfterPreload(GameP007MakeUp, SteppedScene::create, preloadThree);

class LoadingTest : public ShellTest {
  protected:
    void SetUp() override {
        QZLayerJsonPreload::getInstance();  // lives for the process: made before objects are counted
        ShellTest::SetUp();
        ProbeScene::s_created.clear();
        ProbeScene::s_lastEnterMs = -1;
        ProbeScene::s_lastParameter = nullptr;
        SteppedScene::s_shownAtStep.clear();
        SteppedScene::s_shownPart = SteppedScene::s_hiddenPart = nullptr;
        oldScene = QZLayer::create();
        keepOldScene = oldScene;  // to see it leave
        scene()->addChild(oldScene, 0, 7);
        oldScene->schedule([this](float) { ++oldSceneTicks; }, 0, "probe");
        stepFrames(1);
    }

    Loading* curtain() const { return dynamic_cast<Loading*>(scene()->getChildByTag(Loading::kCurtainTag)); }
    float layoutY() const {
        return curtain() && curtain()->getLayout() ? curtain()->getLayout()->getPositionY() : -1;
    }
    bool shown(engine::Node* node) const { return node && node->getParent() == scene(); }
    // Steps frames until `done` holds, at most `seconds`; the wall milliseconds it took.
    template <class F>
    long long stepUntil(F done, float seconds) {
        const long long start = QZUtils::millisecond();
        for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) stepFrames(1);
        return QZUtils::millisecond() - start;
    }

    void TearDown() override {
        keepOldScene = nullptr;
        Loading::setSoundFrameBudgetForTests(Loading::kSoundFrameBudgetMs);
        ShellTest::TearDown();
    }

    // Frames with a millisecond between them (the preloader's workers run on real time) until
    // `done` holds or five seconds have passed.
    template <class F>
    void stepRealTimeUntil(F done) {
        for (int i = 0; i < 5000 && !done(); ++i) {
            stepFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    QZLayer* oldScene = nullptr;
    engine::RefPtr<QZLayer> keepOldScene;
    int oldSceneTicks = 0;
};

TEST_F(LoadingTest, ASceneChangeRunsItsPhasesOnOneTimeline) {
    const float win = Director::getInstance()->getWinSize().height;
    int parameter = 5;
    const long long start = QZUtils::millisecond();
    Loading* loading = Loading::gotoScene(GameP002, &parameter);
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(curtain(), loading);
    EXPECT_EQ(loading->getLocalZOrder(), Loading::kCurtainZOrder);
    EXPECT_TRUE(Loading::s_isLoading);
    EXPECT_FALSE(YQToolbar::isBackKeyEnabled());
    ASSERT_NE(loading->getLayout(), nullptr) << "the pack holds " << Loading::kLayoutFile;
    EXPECT_FLOAT_EQ(layoutY(), win) << "the curtain starts above the screen";
    EXPECT_TRUE(loading->isTouchSwallowsTouches());

    // A second change while this one runs is refused and leaves it undisturbed.
    int other = 9;
    EXPECT_EQ(Loading::gotoScene(GameP005, &other), nullptr);

    // Phase 0: down in 0.5 s with a back-out ease, which overshoots below the screen's bottom.
    stepTime(0.1f);
    EXPECT_LT(layoutY(), win);
    EXPECT_GT(layoutY(), 0);
    float lowest = layoutY();
    while (QZUtils::millisecond() - start < 490) {
        stepFrames(1);
        lowest = std::min(lowest, layoutY());
    }
    EXPECT_LT(lowest, 0) << "back-out overshoots";
    EXPECT_TRUE(shown(oldScene));
    stepTime(0.03f);
    EXPECT_FLOAT_EQ(layoutY(), 0);
    EXPECT_EQ(loading->getPhase(), Loading::kPhaseLoading);
    EXPECT_FALSE(shown(oldScene)) << "the old scene leaves when the curtain is down";
    const int ticks = oldSceneTicks;

    // Phase 1: a 0.1 s pause, then the release and the new scene, shown at the 500 ms floor.
    stepTime(0.2f);
    EXPECT_EQ(oldSceneTicks, ticks) << "removed with cleanup: its timers are gone";
    ASSERT_EQ(ProbeScene::s_created.size(), 1u);
    EXPECT_EQ(ProbeScene::s_lastParameter, &parameter);
    ProbeScene* next = ProbeScene::s_created[0];
    EXPECT_FALSE(shown(next)) << "created, not shown before the floor";
    const long long shownAfter =
        stepUntil([&] { return shown(next); }, 1.0f) + (QZUtils::millisecond() - start);
    (void)shownAfter;
    EXPECT_TRUE(shown(next));
    // Preloaded a frame's budget at a time behind the curtain, and the rest when it shows.
    EXPECT_NE(Common::sound.findConParam("Common:button"), nullptr) << "the common groups are preloaded";
    EXPECT_NE(Common::sound.findConParam(YQAudioTable<SoundTemplate>::groupKeys("P002").front()), nullptr);
    const long long loadPhase = ProbeScene::s_lastEnterMs - start;
    EXPECT_GE(loadPhase, 500 + 500 - 20) << "0.5 s down, then at least 500 ms of loading";
    EXPECT_LE(loadPhase, 1000 + 40);
    EXPECT_EQ(loading->getPhase(), Loading::kPhaseCurtainOut);
    EXPECT_TRUE(Loading::s_isLoading);
    EXPECT_FALSE(YQToolbar::isBackKeyEnabled());

    // Phase 2: up in 0.5 s with a sine-out ease (no overshoot), then the curtain removes itself.
    stepTime(0.25f);
    EXPECT_GT(layoutY(), 0);
    EXPECT_LE(layoutY(), win);
    stepTime(0.3f);
    EXPECT_EQ(curtain(), nullptr);
    EXPECT_FALSE(Loading::s_isLoading);
    EXPECT_TRUE(YQToolbar::isBackKeyEnabled());
    EXPECT_TRUE(shown(next));

    // After the curtain has gone up a new change is accepted.
    EXPECT_NE(Loading::gotoScene(GameP006Deco, nullptr), nullptr);
    stepTime(2.0f);
    EXPECT_EQ(ProbeScene::s_created[0], nullptr) << "the first destination left and was freed";
    ASSERT_EQ(ProbeScene::s_created.size(), 2u);
    EXPECT_TRUE(shown(ProbeScene::s_created[1]));
}

TEST_F(LoadingTest, TheNewSceneWaitsForTheLastPreloadCompletion) {
    ASSERT_NE(Loading::gotoScene(GameP005, nullptr), nullptr);
    stepTime(0.62f);  // down and past the 0.1 s pause: three tasks queued
    ASSERT_NE(curtain(), nullptr);
    EXPECT_EQ(curtain()->getPreloadCounter(), 3);
    EXPECT_TRUE(ProbeScene::s_created.empty());

    stepTime(1.0f);
    dispatch(QZLayerJsonPreload::kCompleteNotification);
    dispatch(QZLayerJsonPreload::kCompleteNotification);
    stepTime(0.1f);
    EXPECT_TRUE(ProbeScene::s_created.empty()) << "two of three completions";
    dispatch(QZLayerJsonPreload::kCompleteNotification);
    ASSERT_EQ(ProbeScene::s_created.size(), 1u);
    stepFrames(1);
    EXPECT_TRUE(shown(ProbeScene::s_created[0])) << "the floor has long passed: shown at once";
    // A stray completion after the change is not counted.
    dispatch(QZLayerJsonPreload::kCompleteNotification);
    EXPECT_EQ(ProbeScene::s_created.size(), 1u);
    stepTime(0.6f);
    EXPECT_FALSE(Loading::s_isLoading);
    EXPECT_NE(Common::sound.findConParam(YQAudioTable<SoundTemplate>::groupKeys("P005").front()), nullptr);
}

TEST_F(LoadingTest, TheRealPreloaderIsWaitedFor) {
    int completions = 0;
    engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        QZLayerJsonPreload::kCompleteNotification, [&](engine::EventCustom*) { ++completions; });
    ASSERT_NE(Loading::gotoScene(GameP008, nullptr), nullptr);
    stepTime(0.62f);
    ASSERT_NE(curtain(), nullptr);
    EXPECT_EQ(curtain()->getPreloadCounter(), 2) << "one start per layout, posted as they were queued";
    // The workers run on real time: frames with a millisecond between them until the scene shows.
    // The build may wait a few frames more for the destination's sound keys.
    for (int i = 0; i < 5000 && ProbeScene::s_created.empty(); ++i) {
        stepFrames(1);
        if (!ProbeScene::s_created.empty()) {
            EXPECT_EQ(completions, 2) << "not built before the last completion";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(ProbeScene::s_created.size(), 1u);
    EXPECT_EQ(completions, 2);
    for (int i = 0; i < 5000 && !QZLayerJsonPreload::getInstance()->isIdle(); ++i) {
        stepFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stepTime(1.1f);  // what is left of the 500 ms floor, then the curtain goes up
    EXPECT_FALSE(Loading::s_isLoading);
    EXPECT_TRUE(shown(ProbeScene::s_created[0]));
    engine::Director::getInstance()->getEventDispatcher()->removeCustomEventListeners(
        QZLayerJsonPreload::kCompleteNotification);
}

TEST_F(LoadingTest, ThePicturesLayoutIsReadAheadForTheChangesParameter) {
    EXPECT_TRUE(g_pictureLayout);
    EXPECT_FALSE(PLoader::registerParameterLayout(GameP011Draw, pictureLayout)) << "the first one wins";
    EXPECT_FALSE(PLoader::registerParameterLayout(GameP009Line, nullptr));
    EXPECT_EQ(PLoader::getParameterLayout(GameP009Line, nullptr), "") << "none registered";
    PLoader::setScenePreloadsEnabled(true);
    const PLoader::ScenePreloads table = PLoader::getScenePreloads(GameP011Draw);
    const int tableFiles = static_cast<int>(table.layouts.size() + table.skeletons.size());
    ASSERT_GT(tableFiles, 0);
    void* const picture = reinterpret_cast<void*>(intptr_t{2});
    ASSERT_NE(Loading::gotoScene(GameP011Draw, picture), nullptr);
    stepTime(0.62f);
    ASSERT_NE(curtain(), nullptr);
    EXPECT_EQ(g_layoutAskedFor, picture);
    EXPECT_EQ(curtain()->getPreloadCounter(), tableFiles + 1) << "the picture's layout is queued too";
    EXPECT_TRUE(ProbeScene::s_created.empty()) << "built once the layout is read";
    stepRealTimeUntil([] { return !ProbeScene::s_created.empty(); });
    ASSERT_EQ(ProbeScene::s_created.size(), 1u);
    EXPECT_EQ(ProbeScene::s_lastParameter, picture) << "the scene still gets the parameter";
    stepRealTimeUntil([] { return QZLayerJsonPreload::getInstance()->isIdle(); });
    stepTime(1.1f);
    EXPECT_FALSE(Loading::s_isLoading);

    // Another picture without a layout of its own queues the table's files alone.
    ProbeScene::s_created.clear();
    ASSERT_NE(Loading::gotoScene(GameP011Draw, reinterpret_cast<void*>(intptr_t{3})), nullptr);
    stepTime(0.62f);
    ASSERT_NE(curtain(), nullptr);
    EXPECT_EQ(curtain()->getPreloadCounter(), tableFiles);
    stepRealTimeUntil([] { return !ProbeScene::s_created.empty(); });
    EXPECT_EQ(ProbeScene::s_created.size(), 1u);
    stepRealTimeUntil([] { return QZLayerJsonPreload::getInstance()->isIdle(); });
    stepTime(1.1f);
    EXPECT_FALSE(Loading::s_isLoading);
}

TEST_F(LoadingTest, EveryScenesListedFilesAreInThePack) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::set<int> talks = {2, 3, 5, 8, 9, 11, 12, 13, 15, 18, 21};
    // Every scene whose play ends with the star reward.
    const std::set<int> starDialogs = {GameP002,     GameP003TakePhotoes, GameP004Show, GameP005,
                                       GameP006Deco, GameP007MakeUp,      GameP008,     GameP009Line,
                                       GameP010Post, GameP011Show,        GameP012Show};
    for (int n = GameNumberFirst; n <= GameNumberLast; ++n) {
        const PLoader::ScenePreloads preloads = PLoader::getScenePreloads(static_cast<GameNumber>(n));
        for (const std::string& layout : preloads.layouts)
            EXPECT_TRUE(files->isFileExist(layout)) << n << " " << layout;
        for (const auto& skeleton : preloads.skeletons) {
            EXPECT_TRUE(files->isFileExist(skeleton.first)) << n << " " << skeleton.first;
            EXPECT_TRUE(files->isFileExist(skeleton.second)) << n << " " << skeleton.second;
        }
        for (const auto& skeleton : preloads.cast) {
            EXPECT_TRUE(files->isFileExist(skeleton.first)) << n << " " << skeleton.first;
            EXPECT_TRUE(files->isFileExist(skeleton.second)) << n << " " << skeleton.second;
        }
        for (const std::string& picture : preloads.pictures)
            EXPECT_TRUE(files->isFileExist(picture)) << n << " " << picture;
        for (const std::string& particle : preloads.particles)
            EXPECT_NE(engine::ParticleSystem::getTextureFileOf(particle), "") << n << " " << particle;
        const bool talkLayout = std::find(preloads.layouts.begin(), preloads.layouts.end(),
                                          NpcTalking::kDialogueFile) != preloads.layouts.end();
        EXPECT_EQ(talkLayout, talks.count(n) == 1) << n;
        const bool starLayout = std::find(preloads.layouts.begin(), preloads.layouts.end(),
                                          ShowStar::kLayoutFile) != preloads.layouts.end();
        EXPECT_EQ(starLayout, starDialogs.count(n) == 1) << n;
        if (talks.count(n)) {
            // The heroine and at least one guest of the room's three turns, as skeletons of their
            // own or with the room's cast.
            EXPECT_GE(preloads.skeletons.size() + preloads.cast.size(), 2u) << n;
        }
    }
    EXPECT_TRUE(PLoader::getScenePreloads(static_cast<GameNumber>(0)).layouts.empty());
    EXPECT_TRUE(PLoader::getScenePreloads(static_cast<GameNumber>(25)).skeletons.empty());
}

TEST_F(LoadingTest, ACastsAtlasPagesAreDecodedBeforeTheSceneIsBuilt) {
    PLoader::setScenePreloadsEnabled(true);
    const PLoader::ScenePreloads preloads = PLoader::getScenePreloads(GameP003TakePhotoes);
    const std::vector<std::string> pages = PLoader::getAtlasPages(preloads.cast);
    // The two guests' pages and the two animals': the guests sharing a skeleton share its page.
    ASSERT_EQ(pages.size(), 4u);
    ASSERT_NE(Loading::gotoScene(GameP003TakePhotoes, nullptr), nullptr);
    std::vector<std::string> missingAtBuild;
    bool built = false;
    stepRealTimeUntil([&] {
        if (!built && !ProbeScene::s_created.empty()) {
            built = true;
            for (const std::string& page : pages)
                if (!engine::TextureCache::getInstance()->getTextureForKey(page))
                    missingAtBuild.push_back(page);
        }
        return built;
    });
    ASSERT_TRUE(built);
    EXPECT_TRUE(missingAtBuild.empty()) << missingAtBuild.front() << " was not decoded before the build";
    // The cast's skeleton text is the build's to read (the load phase dropped what nothing
    // holds): the workers leave it.
    for (const auto& skeleton : preloads.cast)
        EXPECT_EQ(QZSkeletonDataCache::getInstance()->getSkeletonData(skeleton.first.c_str()), nullptr)
            << skeleton.first;
    stepRealTimeUntil([] { return QZLayerJsonPreload::getInstance()->isIdle(); });
    stepTime(1.1f);
    EXPECT_FALSE(Loading::s_isLoading);
}

TEST_F(LoadingTest, AnAtlasPagesListHasEveryPageOnceAndNothingForAnAtlasThatCannotBeRead) {
    const std::vector<std::pair<std::string, std::string>> skeletons = {
        {"game/skeleton/mguest/mguest.json", "game/skeleton/mguest/mguest.atlas"},
        {"game/skeleton/mguest/mguest.json", "game/skeleton/mguest/mguest.atlas"},
        {"game/skeleton/none.json", "game/skeleton/none.atlas"},
        {"game/skeleton/cat/cat.json", "game/skeleton/cat/cat.atlas"},
    };
    const std::vector<std::string> expected = {"game/skeleton/mguest/mguest.png",
                                               "game/skeleton/cat/cat.png"};
    EXPECT_EQ(PLoader::getAtlasPages(skeletons), expected);
    EXPECT_TRUE(PLoader::getAtlasPages({}).empty());
}

TEST_F(LoadingTest, AScenesItemListsAreListedForEveryStage) {
    auto listed = [](GameNumber number, const std::string& picture) {
        const std::vector<std::string> pictures = PLoader::getScenePreloads(number).pictures;
        return std::find(pictures.begin(), pictures.end(), picture) != pictures.end();
    };
    // The dream catcher's later stages rebuild its one panel: their icons are listed too.
    EXPECT_TRUE(listed(GameP002, "game/03_minigame/p002/ui/drop/026.png"));
    EXPECT_TRUE(listed(GameP002, "game/03_minigame/p002/deco/001.png")) << "an ornament it hands out";
    // The party room's two-level menu: the picture a second-level cell hands out.
    EXPECT_TRUE(listed(GameP005, "game/03_minigame/p005/wallpaper/005.png"));
    EXPECT_TRUE(PLoader::getScenePreloads(GameP014Main).pictures.empty());
    // The wreath's flowers are skeletons: read after the build, so the curtain never waits for them.
    const PLoader::ScenePreloads wreath = PLoader::getScenePreloads(GameP006Deco);
    const std::pair<std::string, std::string> flower("game/skeleton/p006/flower01.json",
                                                     "game/skeleton/p006/flower01.atlas");
    EXPECT_NE(std::find(wreath.playSkeletons.begin(), wreath.playSkeletons.end(), flower),
              wreath.playSkeletons.end());
    EXPECT_EQ(std::find(wreath.skeletons.begin(), wreath.skeletons.end(), flower), wreath.skeletons.end());
    // The play's pictures come after the build, its effects' pictures with them.
    PLoader::setScenePreloadsEnabled(true);
    const std::vector<std::string> play = PLoader::getPlayPictures(GameP002);
    EXPECT_NE(std::find(play.begin(), play.end(), "game/03_minigame/p002/ui/drop/026.png"), play.end());
    EXPECT_GT(play.size(), PLoader::getScenePreloads(GameP002).pictures.size()) << "the effects' pictures";
    PLoader::setScenePreloadsEnabled(false);
    EXPECT_TRUE(PLoader::getPlayPictures(GameP002).empty());
    PLoader::preloadPlayFiles(GameP006Deco);
    EXPECT_EQ(QZLayerJsonPreload::getInstance()->getTaskCount(), 0) << "scene preloads off: nothing queued";
}

TEST_F(LoadingTest, AScenesListedFilesAreLoadedBeforeItIsBuilt) {
    PLoader::setScenePreloadsEnabled(true);
    int completions = 0;
    engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        QZLayerJsonPreload::kCompleteNotification, [&](engine::EventCustom*) { ++completions; });
    const PLoader::ScenePreloads preloads = PLoader::getScenePreloads(GameP004Select);
    ASSERT_NE(Loading::gotoScene(GameP004Select, nullptr), nullptr);
    stepTime(0.62f);
    ASSERT_NE(curtain(), nullptr);
    const int queued = curtain()->getPreloadCounter();
    EXPECT_GE(queued, static_cast<int>(preloads.layouts.size() + preloads.skeletons.size()));
    int completionsAtBuild = -1;
    stepRealTimeUntil([&] {
        if (!ProbeScene::s_created.empty() && completionsAtBuild < 0) completionsAtBuild = completions;
        return !ProbeScene::s_created.empty();
    });
    ASSERT_EQ(ProbeScene::s_created.size(), 1u);
    EXPECT_GE(completionsAtBuild, queued) << "built only after the last completion";
    for (const auto& skeleton : preloads.skeletons)
        EXPECT_NE(QZSkeletonDataCache::getInstance()->getSkeletonData(skeleton.first.c_str()), nullptr)
            << skeleton.first << " read by the workers";
    stepRealTimeUntil([] { return QZLayerJsonPreload::getInstance()->isIdle(); });
    stepTime(1.1f);
    EXPECT_FALSE(Loading::s_isLoading);
    engine::Director::getInstance()->getEventDispatcher()->removeCustomEventListeners(
        QZLayerJsonPreload::kCompleteNotification);
}

TEST_F(LoadingTest, TheChangeOwnsItsHeapParameterUntilTheDestinationTakesIt) {
    struct Case {
        GameNumber number;
        void* (*make)();
    };
    const Case cases[] = {
        {GameP004Game, [] { return static_cast<void*>(new int(4)); }},
        {GameP010Cover, [] { return static_cast<void*>(new std::pair<int, int>(2, 1)); }},
    };
    for (const Case& c : cases) {
        // A curtain that goes before its load phase frees the parameter (the leak checker sees it).
        ASSERT_NE(Loading::gotoScene(c.number, c.make()), nullptr) << c.number;
        stepTime(0.2f);
        ASSERT_NE(curtain(), nullptr);
        curtain()->removeFromParentAndCleanup(true);
        EXPECT_EQ(Loading::getRunningCurtain(), nullptr);
        Loading::s_isLoading = false;  // the change ended without its curtain
        EXPECT_TRUE(ProbeScene::s_created.empty()) << c.number;

        // One that hands it to the destination does not free it as well (a double free would show).
        void* parameter = c.make();
        ASSERT_NE(Loading::gotoScene(c.number, parameter), nullptr) << c.number;
        stepTime(1.7f);
        EXPECT_FALSE(Loading::s_isLoading);
        EXPECT_EQ(ProbeScene::s_lastParameter, parameter);
        PLoader::freeParameter(c.number, parameter);  // what the real destination does
        ProbeScene::s_created.clear();
    }
    YQToolbar::setBackKeyEnabled(true);
}

TEST_F(LoadingTest, APreloadThatQueuesNothingStillKeepsTheFloor) {
    const long long start = QZUtils::millisecond();
    ASSERT_NE(Loading::gotoScene(GameP001, nullptr), nullptr);
    stepTime(0.65f);
    ASSERT_EQ(ProbeScene::s_created.size(), 1u) << "created at once";
    ProbeScene* next = ProbeScene::s_created[0];
    EXPECT_FALSE(shown(next));
    stepUntil([&] { return shown(next); }, 1.0f);
    EXPECT_GE(ProbeScene::s_lastEnterMs - start, 1000 - 20);
}

TEST_F(LoadingTest, TheSoundKeysAreRegisteredBeforeTheBuildAndNeverInItsFrame) {
    // The preloads of a change can end before the per-frame preload of its sound keys has gone
    // through them. The set-up may ask for their states, so the build waits for the keys left, a
    // frame's budget at a time (a key read for the first time reads its files through), and
    // never shares a frame with them; near the floor the keys left are registered at once, so
    // the scene still shows at the floor.
    std::vector<std::string> keys = Common::getCommonEffectKeys();
    const std::vector<std::string> room = YQAudioTable<SoundTemplate>::groupKeys("P005");
    keys.insert(keys.end(), room.begin(), room.end());
    auto registered = [&keys] {
        return static_cast<size_t>(std::count_if(keys.begin(), keys.end(), [](const std::string& key) {
            return Common::sound.findConParam(key) != nullptr;
        }));
    };
    // One key a frame takes longer than the floor allows for these keys.
    const size_t framesBeforeFloorGuard =
        static_cast<size_t>((Loading::kMinLoadMs - Loading::kSoundWaitBeforeFloorMs) * 60 / 1000);
    ASSERT_GT(keys.size(), framesBeforeFloorGuard + 2);
    const struct {
        const char* what;
        double budgetMs;
    } cases[] = {{"a frame's budget", Loading::kSoundFrameBudgetMs}, {"one key a frame", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeScene::s_created.clear();
        Loading::setSoundFrameBudgetForTests(c.budgetMs);
        const long long start = QZUtils::millisecond();
        ASSERT_NE(Loading::gotoScene(GameP005, nullptr), nullptr);
        stepTime(0.62f);  // down and past the 0.1 s pause: three tasks queued, a few keys preloaded
        ASSERT_EQ(curtain()->getPreloadCounter(), 3);
        ASSERT_LT(registered(), keys.size());
        const size_t atCompletion = registered();
        for (int i = 0; i < 3; ++i) dispatch(QZLayerJsonPreload::kCompleteNotification);
        EXPECT_TRUE(ProbeScene::s_created.empty()) << "the build waits for the keys left";
        EXPECT_EQ(registered(), atCompletion) << "not all at once in the frame of the last completion";

        size_t mostInAFrame = 0;
        for (int frame = 0; frame < 60 && ProbeScene::s_created.empty(); ++frame) {
            const size_t before = registered();
            const long long loadingFor = QZUtils::millisecond() - start - 500;
            stepFrames(1);
            const size_t after = registered();
            if (!ProbeScene::s_created.empty()) {
                EXPECT_EQ(before, keys.size()) << "every key registered before the build's frame";
                EXPECT_EQ(after, before) << "none in the build's frame";
            } else if (c.budgetMs == 0 &&
                       loadingFor < Loading::kMinLoadMs - Loading::kSoundWaitBeforeFloorMs - 20) {
                EXPECT_LE(after - before, 1u) << "one key a frame while the floor is well ahead";
            }
            mostInAFrame = std::max(mostInAFrame, after - before);
        }
        ASSERT_EQ(ProbeScene::s_created.size(), 1u);
        if (c.budgetMs == 0) {
            EXPECT_GT(mostInAFrame, 1u) << "the keys left near the floor at once";
        }
        ProbeScene* next = ProbeScene::s_created[0];
        stepUntil([&] { return shown(next); }, 1.0f);
        ASSERT_TRUE(shown(next));
        EXPECT_LE(ProbeScene::s_lastEnterMs - start, 1000 + 20) << "shown at the floor";
        stepUntil([] { return !Loading::s_isLoading; }, 1.0f);
    }
}

TEST_F(LoadingTest, SoundGroupsByDestination) {
    const struct {
        GameNumber number;
        const char* group;
    } cases[] = {
        {GameP001, "P001"},        {GameP003TakePhotoes, "P003"},
        {GameP004Show, "P004"},    {GameP005, "P005"},
        {GameP006Garland, "P006"}, {GameP006Deco, nullptr},
        {GameP007MakeUp, "P007"},  {GameP010Post, "P010"},
        {GameP011Show, "P011"},    {GameP012Show, "P012"},
        {GameP013, "P013"},        {GameP014Main, nullptr},
    };
    for (const auto& c : cases) {
        const char* group = Loading::getSceneSoundGroup(c.number);
        EXPECT_STREQ(group ? group : "", c.group ? c.group : "") << c.number;
    }
    // Going to the hub preloads only "Common" and "Home". The keys are read a frame's budget at a
    // time, so a slow build (a sanitizer's) reads one a frame: the change's end has them all.
    ASSERT_NE(Loading::gotoScene(GameP014Main, nullptr), nullptr);
    stepUntil([] { return !Loading::s_isLoading; }, 3.0f);
    ASSERT_FALSE(Loading::s_isLoading);
    EXPECT_NE(Common::sound.findConParam(YQAudioTable<SoundTemplate>::groupKeys("Home").front()), nullptr);
    for (const char* group : {"P001", "P002", "P005", "P013"})
        EXPECT_EQ(Common::sound.findConParam(YQAudioTable<SoundTemplate>::groupKeys(group).front()), nullptr)
            << group;
}

TEST_F(LoadingTest, TheReleaseResetsTheSoundController) {
    Common::sound.play("Common:button");
    ASSERT_NE(Common::sound.findConParam("Common:button"), nullptr);
    ASSERT_NE(Loading::gotoScene(GameP006Deco, nullptr), nullptr);
    EXPECT_EQ(Common::sound.findConParam("Common:button")->state, YQAudioController::kStateIdle)
        << "every sound stops when the change starts";
    stepTime(0.55f);
    EXPECT_NE(Common::sound.findConParam("Common:button"), nullptr);
    stepTime(0.06f);  // past the 0.1 s pause: reset
    // The frames after it preload the shared groups anew, a few keys each.
    for (int i = 0; i < 30 && !Common::sound.findConParam("Common:button"); ++i) stepFrames(1);
    const YQAudioController::ConParam* state = Common::sound.findConParam("Common:button");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->state, YQAudioController::kStateStartNow) << "a fresh state, not the played one";
}

TEST_F(LoadingTest, RefusalsChangeNothing) {
    engine::Log::clear();
    // An unregistered number: logged, no curtain, the back key stays on.
    EXPECT_EQ(Loading::gotoScene(GameP009Line, nullptr), nullptr);
    EXPECT_EQ(Loading::gotoScene(static_cast<GameNumber>(25), nullptr), nullptr);
    EXPECT_EQ(curtain(), nullptr);
    EXPECT_FALSE(Loading::s_isLoading);
    EXPECT_TRUE(YQToolbar::isBackKeyEnabled());
    EXPECT_TRUE(engine::Log::contains("no scene registered for game number"));

    // A refused request during the last phase does not silence the new scene's music.
    ASSERT_NE(Loading::gotoScene(GameP002, nullptr), nullptr);
    stepTime(1.1f);
    ASSERT_NE(curtain(), nullptr);
    ASSERT_EQ(curtain()->getPhase(), Loading::kPhaseCurtainOut);
    const int music = QZUtils::playBackgroundMusic("sound/BGM_001.mp3", 1);
    EXPECT_EQ(Loading::gotoScene(GameP005, nullptr), nullptr);
    EXPECT_EQ(QZUtils::getBackgroundMusicId(), music);
}

TEST_F(LoadingTest, TheBackKeyIsOffUntilTheCurtainHasGoneUp) {
    int presses = 0;
    YQToolbar* backKey = YQToolbar::createBackKey([&] { ++presses; });
    scene()->addChild(backKey);
    stepFrames(1);
    advanceWall(1000);  // past the debounce of the launch's time stamp
    key(engine::EventKeyboard::KeyCode::KEY_BACK);
    EXPECT_EQ(presses, 1);
    ASSERT_NE(Loading::gotoScene(GameP002, nullptr), nullptr);
    // Presses 850 ms apart, past the toolbars' shared 800 ms debounce; the old scene's handler left
    // with it at 0.5 s and the new scene brings its own.
    stepTime(0.8f);
    scene()->addChild(YQToolbar::createBackKey([&] { ++presses; }), 1);
    stepTime(0.05f);
    key(engine::EventKeyboard::KeyCode::KEY_BACK);
    stepTime(0.6f);
    ASSERT_TRUE(Loading::s_isLoading) << "the curtain is still going up";
    key(engine::EventKeyboard::KeyCode::KEY_BACK);
    EXPECT_EQ(presses, 1);
    stepTime(0.15f);
    ASSERT_FALSE(Loading::s_isLoading);
    key(engine::EventKeyboard::KeyCode::KEY_BACK);
    EXPECT_EQ(presses, 2);
}

TEST_F(LoadingTest, VideoClosedShowsThePendingSceneOnce) {
    port.scriptReturn(52, "1");  // the video is ready
    ASSERT_NE(Loading::gotoScene(GameP002, nullptr), nullptr);
    int videos = 0;
    for (const auto& call : port.calls()) videos += call.action == 51;
    EXPECT_EQ(videos, 1) << "entering a room from the hub offers the video";

    stepTime(0.65f);
    ASSERT_EQ(ProbeScene::s_created.size(), 1u);
    ProbeScene* next = ProbeScene::s_created[0];
    EXPECT_FALSE(shown(next));
    dispatch(Loading::kVideoClosedEvent);
    EXPECT_TRUE(shown(next)) << "the closed video shows the waiting scene at once";
    EXPECT_EQ(curtain()->getPhase(), Loading::kPhaseCurtainOut);
    stepTime(0.45f);  // the delayed show finds nothing pending
    EXPECT_EQ(next->getParent(), scene());
    dispatch(Loading::kVideoClosedEvent);
    stepTime(0.6f);
    EXPECT_EQ(ProbeScene::s_created.size(), 1u);
    EXPECT_FALSE(Loading::s_isLoading);
}

TEST_F(LoadingTest, TheBuildsStepsRunOneAFrameBehindTheCurtainBeforeTheSceneShows) {
    // With no change building a scene a step runs at once.
    int ran = 0;
    Loading::runBehindCurtain(nullptr, [&] { ++ran; });
    EXPECT_EQ(ran, 1);
    const long long start = QZUtils::millisecond();
    ASSERT_NE(Loading::gotoScene(GameP003, nullptr), nullptr);
    Loading::runBehindCurtain(nullptr, [&] { ++ran; });
    EXPECT_EQ(ran, 2) << "nor while the curtain falls";

    stepUntil([] { return !ProbeScene::s_created.empty(); }, 1.0f);
    ASSERT_EQ(ProbeScene::s_created.size(), 1u);
    ProbeScene* next = ProbeScene::s_created[0];
    EXPECT_TRUE(SteppedScene::s_shownAtStep.empty()) << "none in the build's frame";
    EXPECT_EQ(curtain()->getPendingStepCount(), 3u);
    for (size_t i = 1; i <= 3; ++i) {
        stepFrames(1);
        EXPECT_EQ(SteppedScene::s_shownAtStep.size(), i) << "one a frame";
    }
    EXPECT_EQ(SteppedScene::s_shownAtStep, std::vector<bool>(3, false)) << "all before the scene shows";
    EXPECT_FALSE(shown(next)) << "the floor still holds it";

    // The frames left until the floor draw the scene off screen, its hidden part never.
    stepUntil([&] { return shown(next); }, 1.0f);
    ASSERT_TRUE(shown(next));
    EXPECT_GE(ProbeScene::s_lastEnterMs - start, 1000 - 20) << "at the floor, not before";
    EXPECT_LE(ProbeScene::s_lastEnterMs - start, 1000 + 40);
    EXPECT_EQ(SteppedScene::s_shownPart->drawsBeforeRunning, 1);
    EXPECT_EQ(SteppedScene::s_hiddenPart->draws, 0);
    stepTime(0.6f);
    EXPECT_FALSE(Loading::s_isLoading);
    EXPECT_EQ(SteppedScene::s_shownPart->drawsBeforeRunning, 1) << "no off-screen draw once shown";
}

TEST_F(LoadingTest, StepsLeftAtTheFloorHoldTheSceneUntilTheyAreDone) {
    ASSERT_NE(Loading::gotoScene(GameP007MakeUp, nullptr), nullptr);
    stepTime(1.2f);  // the floor passes while the preloads run
    for (int i = 0; i < 3; ++i) dispatch(QZLayerJsonPreload::kCompleteNotification);
    ASSERT_EQ(ProbeScene::s_created.size(), 1u);
    ProbeScene* next = ProbeScene::s_created[0];
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(shown(next)) << "step " << i << " not run yet";
        stepFrames(1);
    }
    EXPECT_EQ(SteppedScene::s_shownAtStep, std::vector<bool>(3, false));
    EXPECT_FALSE(shown(next)) << "the frame that shows it runs no step";
    stepFrames(1);
    EXPECT_TRUE(shown(next));
    EXPECT_EQ(curtain()->getPhase(), Loading::kPhaseCurtainOut);
}

TEST_F(LoadingTest, TheClosedVideoRunsTheStepsLeftBeforeShowing) {
    ASSERT_NE(Loading::gotoScene(GameP003, nullptr), nullptr);
    stepUntil([] { return !ProbeScene::s_created.empty(); }, 1.0f);
    stepFrames(1);
    ASSERT_EQ(SteppedScene::s_shownAtStep.size(), 1u);
    dispatch(Loading::kVideoClosedEvent);
    EXPECT_TRUE(shown(ProbeScene::s_created[0]));
    EXPECT_EQ(SteppedScene::s_shownAtStep, std::vector<bool>(3, false)) << "the rest at once, first";
}

TEST_F(LoadingTest, ACurtainThatGoesDropsItsStepsAndTheirOwners) {
    engine::RefPtr<engine::Node> owner(engine::Node::create());
    drainPool();
    const unsigned references = owner->getReferenceCount();
    ASSERT_NE(Loading::gotoScene(GameP003, nullptr), nullptr);
    stepUntil([] { return !ProbeScene::s_created.empty(); }, 1.0f);
    int ran = 0;
    Loading::runBehindCurtain(owner.get(), [&] { ++ran; });
    EXPECT_EQ(owner->getReferenceCount(), references + 1u) << "kept for its step";
    curtain()->removeFromParentAndCleanup(true);
    drainPool();
    Loading::s_isLoading = false;  // the change ended without its curtain
    YQToolbar::setBackKeyEnabled(true);
    EXPECT_EQ(owner->getReferenceCount(), references);
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(SteppedScene::s_shownAtStep.empty());
}

TEST_F(LoadingTest, VideoRuleByDestination) {
    for (int n = GameP001; n <= GameP013; ++n) {
        const bool fromHub = n == 1 || n == 2 || n == 3 || n == 5 || n == 8 || n == 9 || n == 11 || n == 12 ||
                             n == 13 || n == 15 || n == 18 || n == 21 || n == 23;
        EXPECT_EQ(Loading::shouldDisplayVideoAds(static_cast<GameNumber>(n)), fromHub) << n;
    }
    GameManager* state = GameManager::getInstance();
    EXPECT_FALSE(Loading::shouldDisplayVideoAds(GameP014Main)) << "title state at launch";
    state->setTitleState(false);
    state->setHubEntryCounter(1);
    EXPECT_TRUE(Loading::shouldDisplayVideoAds(GameP014Main));
    state->setHubEntryCounter(2);
    EXPECT_FALSE(Loading::shouldDisplayVideoAds(GameP014Main));
    port.scriptReturn(78, "Quenda");
    QZUtils::resetBridgeForTests();
    EXPECT_TRUE(Loading::shouldDisplayVideoAds(GameP014Main));
}

TEST_F(LoadingTest, ASceneThatCannotBeBuiltFallsBackToTheHub) {
    ProbeScene::s_failNext = true;
    ASSERT_NE(Loading::gotoScene(GameP002, nullptr), nullptr);
    stepTime(1.7f);
    ASSERT_EQ(ProbeScene::s_created.size(), 1u) << "the hub's create function";
    EXPECT_TRUE(shown(ProbeScene::s_created[0]));
    EXPECT_FALSE(Loading::s_isLoading);
    EXPECT_TRUE(engine::Log::contains("back to the hub"));
}

TEST_F(LoadingTest, TheCurtainWithoutAChange) {
    Loading::showLoading();
    Loading* shownCurtain = curtain();
    ASSERT_NE(shownCurtain, nullptr);
    EXPECT_FALSE(Loading::s_isLoading);
    EXPECT_EQ(shownCurtain->getLocalZOrder(), Loading::kCurtainZOrder);
    stepTime(0.7f);
    EXPECT_TRUE(shown(oldScene)) << "nothing else changes";
    EXPECT_EQ(curtain(), shownCurtain);
    stepTime(0.45f);
    EXPECT_EQ(curtain(), nullptr);
    EXPECT_TRUE(shown(oldScene));
    EXPECT_TRUE(YQToolbar::isBackKeyEnabled());

    // A change started while such a curtain is down keeps its own protection when that curtain ends.
    Loading::showLoading();
    stepTime(0.2f);
    ASSERT_NE(Loading::gotoScene(GameP002, nullptr), nullptr);
    EXPECT_EQ(Loading::getRunningCurtain()->getPhase(), Loading::kPhaseCurtainIn);
    stepTime(1.0f);  // the plain curtain ends inside the change
    EXPECT_TRUE(Loading::s_isLoading);
    EXPECT_FALSE(YQToolbar::isBackKeyEnabled());
    EXPECT_EQ(Loading::gotoScene(GameP005, nullptr), nullptr);
    stepTime(1.0f);
    EXPECT_FALSE(Loading::s_isLoading);
    Loading::s_isLoading = true;
    Loading::showLoading();
    EXPECT_EQ(curtain(), nullptr) << "refused while a change runs";
    Loading::s_isLoading = false;
}

}  // namespace
