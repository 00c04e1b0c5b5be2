// The rules of the connect-the-stars scenes over the stand-in asset pack on the virtual clock with
// injected touches: the picture menu and its hand-over, the drawing scene's set-up by picture
// number, the first star, the stars and hints by line, the completion run, the animal's debounce,
// and a line drawn by a finger, read back from where it is drawn. The play-through from the hub
// and back is P009PlayTest.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/Image.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/layout/QZLayerJsonPreload.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZSprite.h"
#include "framework/shaders/QZSpriteShaderBlurQuick.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "game/scenes/P009_Choose.h"
#include "game/scenes/P009_Line.h"
#include "game/shell/Loading.h"
#include "game/shell/NoviceFinger.h"
#include "game/shell/NpcTalking.h"
#include "game/shell/PLoader.h"
#include "game/shell/PUtils.h"
#include "game/shell/ProgressBar.h"
#include "game/shell/ShellTestFixture.h"
#include "game/widgets/LineLayer.h"

namespace {

using engine::Node;
using engine::Vec2;

constexpr float kClick = 0.3f;
constexpr float kReveal = 0.4f;

class P009Test : public ShellTest {
  protected:
    void SetUp() override {
        QZSpriteShaderBlurQuick::getShader();  // the intro talk's, kept for the run
        // Made once for the process (it is never freed), before the leak check counts objects.
        QZLayerJsonPreload::getInstance();
        ShellTest::SetUp();
    }
    void TearDown() override {
        PLoader::setScenePreloadsEnabled(false);
        waitForPreloads();
        ShellTest::TearDown();
    }
    // The preloader's workers run on real time.
    void waitForPreloads() {
        for (int i = 0; i < 5000 && !QZLayerJsonPreload::getInstance()->isIdle(); ++i) {
            stepFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(QZLayerJsonPreload::getInstance()->isIdle());
    }
    template <class T>
    T* open(void* parameter) {
        auto* node = static_cast<T*>(T::createSceneNode(parameter));
        scene()->addChild(node);
        stepFrames(1);
        return node;
    }
    P009_Line* openLine(intptr_t picture) { return open<P009_Line>(reinterpret_cast<void*>(picture)); }

    // The scene layer of game `n` in the running engine scene once no curtain covers it.
    PBase* running(GameNumber n) const {
        Node* root = engine::Director::getInstance()->getRunningScene();
        if (!root || root->getChildByTag(Loading::kCurtainTag)) return nullptr;
        for (Node* child : root->getChildren()) {
            auto* base = dynamic_cast<PBase*>(child);
            if (base && base->getGameNumber() == n) return base;
        }
        return nullptr;
    }
    // Steps frames until `done` holds; false after `seconds`.
    bool waitUntil(const std::function<bool()>& done, float seconds) {
        for (int frames = static_cast<int>(seconds * 60); frames > 0; --frames) {
            if (done()) return true;
            stepFrames(1);
        }
        return done();
    }
    static Vec2 worldOf(Node* node) { return node->getParent()->convertToWorldSpace(node->getPosition()); }
    void tapNode(Node* node) {
        ASSERT_NE(node, nullptr);
        tap(worldOf(node));
        stepFrames(1);
    }
    // The audio id of the last effect of a sound key; -1 while it never played.
    static int effectOf(const std::string& key) {
        const auto* param = Common::sound.findConParam(key);
        return param ? param->effectId : -1;
    }
    // Particle systems among the node's children; the pack gives the scene's effects durations
    // of their own ("click" 0.3 s, "starover002" 0.4 s), 0 counts every system.
    static int particlesIn(Node* parent, float duration = 0) {
        int n = 0;
        for (Node* child : parent->getChildren())
            if (auto* p = dynamic_cast<engine::ParticleSystem*>(child))
                n += duration == 0 || std::fabs(p->getDuration() - duration) < 1e-4f;
        return n;
    }
    // Pixels with some alpha in a line's picture, read back from where it is drawn.
    static int drawnPixels(LineLayer* line) {
        engine::Image* image = line->newPictureImage();
        if (!image) return 0;
        int n = 0;
        for (int y = 0; y < image->getHeight(); ++y)
            for (int x = 0; x < image->getWidth(); ++x) n += image->getPixel(x, y).a > 0;
        image->release();
        return n;
    }
    // Alpha at the middle of a line's track, halfway between its stars.
    static int middleAlpha(LineLayer* line) {
        engine::Image* image = line->newPictureImage();
        if (!image) return 0;
        const int y = static_cast<int>((line->getStartPoint().y + line->getEndPoint().y) / 2);
        const int a = image->getPixel(100, y).a;
        image->release();
        return a;
    }
    // Taps the intro talk's skip button and waits until the talk has left the scene.
    void skipTalk(PBase* base) {
        Node* skip = base->getUILayer()->getChildByTag(PBase::kTagSkipButton);
        ASSERT_NE(skip, nullptr) << "the scene opens with the intro talk";
        tapNode(skip);
        ASSERT_TRUE(waitUntil(
            [base] {
                for (Node* child : base->getChildren())
                    if (dynamic_cast<NpcTalking*>(child)) return false;
                return true;
            },
            3));
    }
};

TEST_F(P009Test, TheMenuPulsesAPictureAndATapOpensItsConstellation) {
    auto* menu = open<P009_Choose>(nullptr);
    ASSERT_NE(menu->getLayerJson(), nullptr);
    for (int n = 1; n <= P009_Choose::kPictures; ++n) {
        QZBase* picture = QZBase::convertToQZBase(menu->getPicture(n));
        ASSERT_NE(picture, nullptr) << n;
        EXPECT_EQ(picture->getUserTag(), n);
        EXPECT_TRUE(picture->isClickAble());
    }
    // The talk comes first; skipping it starts the idle pulses and voices.
    const int welcome = effectOf("P009:007");
    skipTalk(menu);
    stepTime(1.6f);
    EXPECT_NE(effectOf("P009:007"), welcome) << "2 s after the talk";
    stepTime(1.0f);
    int pulsing = 0;
    for (int n = 1; n <= P009_Choose::kPictures; ++n)
        pulsing += menu->getPicture(n)->getActionByTag(PUtils::kTagScalePulse) != nullptr;
    EXPECT_EQ(pulsing, 1) << "one picture drawn at random every 3 s";

    Node* fifth = menu->getPicture(5);
    const int tapSound = effectOf("P009:019");
    const Vec2 at = fifth->getPosition();
    tapNode(fifth);
    EXPECT_FALSE(menu->isEnabled()) << "disabled from the tap on";
    EXPECT_NE(effectOf("P009:019"), tapSound);
    EXPECT_EQ(particlesIn(fifth->getParent()), 1);
    tapNode(menu->getPicture(2));
    EXPECT_EQ(fifth->getPosition(), at) << "a picture never moves";
    stepTime(0.9f);
    EXPECT_EQ(Loading::getRunningCurtain(), nullptr) << "the change waits a second";
    stepTime(0.15f);
    ASSERT_NE(Loading::getRunningCurtain(), nullptr);
    EXPECT_EQ(Loading::getRunningCurtain()->getGameNumber(), GameP009Line);
    ASSERT_TRUE(waitUntil([this] { return running(GameP009Line) != nullptr; }, 3));
    auto* game = static_cast<P009_Line*>(running(GameP009Line));
    EXPECT_EQ(game->getSceneParameter(), reinterpret_cast<void*>(5)) << "the number in the pointer itself";
    EXPECT_EQ(game->getStarCount(), 10);
}

TEST_F(P009Test, ThePictureNumberPicksTheLayoutAndTheStarCount) {
    struct Case {
        intptr_t parameter;
        const char* layout;
        int stars;
    };
    const Case cases[] = {
        {1, "game/json/p009_001.json", 9},
        {4, "game/json/p009_004.json", 9},
        {5, "game/json/p009_005.json", 10},
        // Null (the test menu) is the first picture; values no chooser passes stay in range.
        {0, "game/json/p009_001.json", 9},
        {-3, "game/json/p009_001.json", 9},
        {6, "game/json/p009_005.json", 10},
        {1000, "game/json/p009_005.json", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameter);
        P009_Line* game = openLine(c.parameter);
        ASSERT_NE(game->getLayerJson(), nullptr);
        EXPECT_EQ(game->getLayerJson()->getJsonFileName(), c.layout);
        ASSERT_EQ(game->getStarCount(), c.stars);
        ASSERT_EQ(static_cast<int>(game->getLines().size()), c.stars);
        for (int i = 1; i <= c.stars; ++i) {
            LineLayer* line = game->getLines().at(static_cast<size_t>(i - 1));
            EXPECT_EQ(line->getLineIndex(), i);
            EXPECT_EQ(line->getStar1(), game->getStarSprite(i));
            EXPECT_EQ(line->getStar2(), game->getStarSprite(i == c.stars ? 1 : i + 1))
                << "the last closes on 1";
            EXPECT_EQ(line->getNextLine(), game->getLines().at(static_cast<size_t>(i % c.stars)));
            EXPECT_EQ(line->getIsFinalLine(), i == c.stars);
            EXPECT_FALSE(line->getIsDrawedAble());
            EXPECT_EQ(line->getLocalZOrder(), P009_Line::kLineZ);
            EXPECT_EQ(game->getStarSprite(i)->getLocalZOrder(), P009_Line::kStarZ);
            EXPECT_EQ(game->getStarSprite(i)->isVisible(), i == 1) << "only the first star shows";
        }
        EXPECT_EQ(game->getFirstLine(), game->getLines().at(0));
        EXPECT_EQ(game->getStarSprite(c.stars + 1), nullptr);
        ASSERT_NE(game->getAnimal(), nullptr);
        stepFrames(2);
        EXPECT_FALSE(game->getAnimal()->isVisible()) << "the animal waits for the end";
        EXPECT_EQ(game->getUILayer()->getChildByTag(PBase::kTagSkipButton), nullptr) << "no intro talk";
        game->removeFromParentAndCleanup(true);
    }
}

// Behind the curtain the lines are made three a frame after the build and the ring closed with
// their sheet in the frame after; the scene shows with the whole ring, as when it is built on its
// own.
TEST_F(P009Test, TheLinesAreMadeAFewAFrameBehindTheCurtain) {
    ASSERT_NE(Loading::gotoScene(GameP009Line, reinterpret_cast<void*>(5)), nullptr);
    P009_Line* game = nullptr;
    ASSERT_TRUE(waitUntil(
        [&game] {
            Loading* curtain = Loading::getRunningCurtain();
            game = curtain ? dynamic_cast<P009_Line*>(curtain->getPendingScene()) : nullptr;
            return game != nullptr;
        },
        5))
        << "built behind the curtain";
    EXPECT_TRUE(game->getLines().empty()) << "none in the build frame";
    for (size_t made : {3u, 6u, 9u, 10u}) {
        stepFrames(1);
        EXPECT_EQ(game->getLines().size(), made);
    }
    EXPECT_EQ(game->getFirstLine(), nullptr) << "the ring is closed in a frame of its own";
    stepFrames(1);
    EXPECT_NE(game->getFirstLine(), nullptr);
    ASSERT_TRUE(waitUntil([this] { return running(GameP009Line) != nullptr; }, 2));
    ASSERT_EQ(running(GameP009Line), game);
    ASSERT_EQ(game->getLines().size(), 10u);
    for (int i = 1; i <= 10; ++i) {
        LineLayer* line = game->getLines().at(static_cast<size_t>(i - 1));
        EXPECT_EQ(line->getLineIndex(), i);
        EXPECT_EQ(line->getNextLine(), game->getLines().at(static_cast<size_t>(i % 10)));
        EXPECT_EQ(line->getIsFinalLine(), i == 10);
        EXPECT_EQ(game->getStarSprite(i)->isVisible(), i == 1) << "only the first star shows";
    }
    EXPECT_EQ(game->getFirstLine(), game->getLines().at(0));
}

TEST_F(P009Test, TheFirstStarLightsUpAndOpensTheFirstLine) {
    P009_Line* game = openLine(2);
    QZSprite* finger = game->getFingerLayer()->getFingerSprite();
    QZSprite* first = game->getStarSprite(1);
    EXPECT_TRUE(game->getFingerLayer()
                    ->convertToWorldSpace(finger->getPosition())
                    .fuzzyEquals(worldOf(first) - Vec2(0, 10), 1e-3f));
    stepTime(0.5f);
    EXPECT_EQ(finger->getOpacity(), 255) << "faded in over 0.5 s";
    bool hidden = false;
    for (int i = 0; i < 30; ++i, stepFrames(1)) hidden |= !finger->isVisible();
    EXPECT_TRUE(hidden) << "and blinks";

    // The sky takes a touch with a sparkle and stays where it is.
    QZLayerJson* layout = game->getLayerJson();
    const Vec2 sky = layout->getPosition();
    touchBegin(2, Vec2(60, 60));
    touchMove(2, Vec2(160, 90));
    touchEnd(2, Vec2(160, 90));
    EXPECT_EQ(layout->getPosition(), sky);
    EXPECT_EQ(particlesIn(layout, kClick), 2) << "one at the press, one at the move";
    stepTime(2);
    EXPECT_EQ(particlesIn(layout, kClick), 0) << "each leaves when it ends";

    const int sound = effectOf("P009:009");
    tapNode(first);
    EXPECT_NE(effectOf("P009:009"), sound);
    EXPECT_EQ(first->getSpriteFileName(), P009_Line::kFirstStarLitFile);
    EXPECT_TRUE(game->getStarSprite(2)->isVisible());
    EXPECT_NE(game->getStarSprite(2)->getActionByTag(PUtils::kTagScalePulse), nullptr);
    EXPECT_TRUE(game->getFirstLine()->getIsDrawedAble());
    EXPECT_EQ(game->getFirstLine()->getLightStars().size(), 2u) << "the first star is lit";
    EXPECT_EQ(finger->getUserTag(), NoviceFinger::kUserTagIdle);
    EXPECT_EQ(finger->getOpacity(), 0);

    // A later touch on the first star changes nothing.
    tapNode(first);
    EXPECT_EQ(game->getFirstLine()->getLightStars().size(), 2u);
    EXPECT_FALSE(game->getLines().at(1)->getIsDrawedAble());
}

// In the game the first touch's pictures are decoded on the preloader's workers from the scene's
// enter and held while it runs, so that the touch decodes nothing; they go with the scene.
TEST_F(P009Test, TheFirstTouchsPicturesAreReadAheadAndGoWithTheScene) {
    PLoader::setScenePreloadsEnabled(true);
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    P009_Line* game = openLine(3);
    waitForPreloads();
    PLoader::setScenePreloadsEnabled(false);
    stepTime(0.15f);  // past the release of unused resources after the enter
    cache->removeUnusedTextures();
    const std::vector<std::string> pictures = P009_Line::getFirstTouchPictures();
    for (const std::string& picture : pictures)
        EXPECT_NE(cache->getTextureForKey(picture), nullptr) << picture << " decoded and held";
    engine::Texture2D* lit = cache->getTextureForKey(P009_Line::kFirstStarLitFile);
    QZSprite* first = game->getStarSprite(1);
    tapNode(first);
    EXPECT_EQ(first->getTexture(), lit) << "the touch shows the picture read ahead";

    game->removeFromParentAndCleanup(true);
    drainPool();
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey(P009_Line::kFirstStarLitFile), nullptr) << "given back with the scene";
}

TEST_F(P009Test, StarsAndHintsFollowTheLinesByTheirIndex) {
    P009_Line* game = openLine(1);
    const int n = game->getStarCount();
    auto complete = [&](int index) {
        game->onLineCompleted(game->getLines().at(static_cast<size_t>(index - 1)), nullptr);
    };
    const int lineSound = effectOf("P009:013");
    complete(1);
    EXPECT_NE(effectOf("P009:013"), lineSound);
    EXPECT_EQ(game->getCompletedLines(), 1);
    EXPECT_EQ(game->getProgressStarNum(), 0);
    ASSERT_NE(game->getActionByTag(P009_Line::kActionTagStarHint), nullptr);
    QZSprite* third = game->getStarSprite(3);
    stepTime(4.9f);
    EXPECT_EQ(third->getActionByTag(PUtils::kTagScalePulse), nullptr);
    stepTime(0.2f);
    EXPECT_NE(third->getActionByTag(PUtils::kTagScalePulse), nullptr) << "the next star to reach, every 5 s";

    complete(2);
    EXPECT_EQ(game->getProgressStarNum(), 1);
    complete(3);
    complete(4);
    EXPECT_EQ(game->getProgressStarNum(), 1);
    complete(5);
    EXPECT_EQ(game->getProgressStarNum(), 2);
    for (int i = 6; i < n; ++i) complete(i);
    EXPECT_EQ(game->getProgressStarNum(), 2);
    // The closing line is pending: no star of the next number, nothing pulses.
    stepTime(5.1f);
    for (int i = 1; i <= n; ++i)
        EXPECT_EQ(game->getStarSprite(i)->getActionByTag(PUtils::kTagScalePulse), nullptr) << i;
    complete(n);
    EXPECT_EQ(game->getProgressStarNum(), 3);
    EXPECT_NE(game->getSpark(), nullptr) << "the completion run starts";

    // The third star comes with the closing line, whatever came before it.
    P009_Line* other = openLine(5);
    other->onLineCompleted(other->getLines().at(9), nullptr);
    EXPECT_EQ(other->getProgressStarNum(), 3);
    EXPECT_NE(other->getSpark(), nullptr);
}

TEST_F(P009Test, TheSparkRunsRoundTheFigureThenTheAnimalAnswersTaps) {
    P009_Line* game = openLine(3);
    QZLayerJson* layout = game->getLayerJson();
    const int n = game->getStarCount();
    auto star = [&](int i) { return game->getStarSprite(i)->getPosition(); };
    game->runCompletion();
    Node* spark = game->getSpark();
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(spark->getParent(), layout);
    EXPECT_EQ(spark->getPosition(), star(1));
    float total = 0;
    for (int i = 1; i <= n; ++i) total += star(i).distance(star(i % n + 1));
    // Frame by frame the spark passes every star in order and comes back to the first.
    int next = 2;
    float seconds = 0;
    while (game->getSpark() && seconds < 30) {
        stepFrames(1);
        seconds += 1.0f / 60;
        if (!game->getSpark()) break;
        if (next <= n && spark->getPosition().distance(star(next)) < 1e-3f) ++next;
    }
    EXPECT_EQ(next, n + 1) << "every star reached in order before the closing leg";
    EXPECT_NEAR(seconds, total / P009_Line::kSparkSpeed, 0.1f) << "800 points per second";
    EXPECT_EQ(particlesIn(layout, engine::ParticleSystem::DURATION_INFINITY), 0) << "the spark is removed";
    EXPECT_EQ(particlesIn(layout, kReveal), 1);
    QZSkeletonAnimation* animal = game->getAnimal();
    stepTime(0.55f);
    EXPECT_TRUE(animal->isVisible()) << "fades in after 0.5 s";
    EXPECT_LT(animal->getOpacity(), 60);
    stepTime(1.4f);
    EXPECT_EQ(game->getNextButton()->getUserTag(), PBase::kNextHidden);
    stepTime(0.1f);
    EXPECT_EQ(game->getNextButton()->getUserTag(), PBase::kNextShown) << "2 s after the run";
    for (LineLayer* line : game->getLines()) EXPECT_FALSE(line->isVisible()) << "the figure has faded";
    EXPECT_EQ(animal->getOpacity(), 255);

    // Taps within 1.5 s answer once; the voice line at most every 17 s.
    const Vec2 at = worldOf(animal);
    auto loves = [&] { return particlesIn(animal); };
    const int silent = effectOf("P009:016");
    tap(at);
    stepFrames(1);
    const int voice = effectOf("P009:016");
    EXPECT_NE(voice, silent);
    EXPECT_EQ(loves(), 1);
    advanceWall(1000);
    tap(at);
    stepFrames(1);
    EXPECT_EQ(loves(), 1) << "within 1.5 s";
    advanceWall(1000);
    tap(at);
    stepFrames(1);
    EXPECT_EQ(loves(), 2);
    EXPECT_EQ(effectOf("P009:016"), voice) << "no voice within 17 s";
    advanceWall(16000);
    tap(at);
    stepFrames(1);
    EXPECT_NE(effectOf("P009:016"), voice);
}

// The first line stretched by a finger from the first star towards the second: the picture shows
// the line under the finger and, once it is finished, all the way between the stars.
TEST_F(P009Test, AFingerDrawsTheFirstLineIntoItsPicture) {
    P009_Line* game = openLine(1);
    LineLayer* first = game->getFirstLine();
    const Vec2 from = worldOf(game->getStarSprite(1));
    const Vec2 to = worldOf(game->getStarSprite(2));
    EXPECT_EQ(drawnPixels(first), 0) << "nothing before the first star";
    touchBegin(1, from);
    stepFrames(1);
    ASSERT_TRUE(first->getIsDrawedAble()) << "the press on the first star opens its line";
    for (int step = 1; step <= 12 && !first->getIsCompleted(); ++step) {
        touchMove(1, from + (to - from) * (step / 12.0f));
        stepFrames(2);
        if (step == 6) {
            EXPECT_GT(drawnPixels(first), 0) << "the line shows under the finger";
            EXPECT_EQ(middleAlpha(game->getLines().at(1)), 0) << "the next line is not drawn yet";
        }
    }
    touchEnd(1, to);
    ASSERT_TRUE(first->getIsCompleted()) << "past 0.9 of the way";
    stepTime(0.2f);
    EXPECT_GT(middleAlpha(first), 0) << "drawn to its full length";
    EXPECT_EQ(game->getCompletedLines(), 1);
}

}  // namespace
