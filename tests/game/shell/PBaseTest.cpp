// The scene base's set-up on the screen shapes it meets, its buttons and their sequences, the
// music by game number, the banner backing, the back key and the home button, and the hub's
// differences (no game buttons, the popup menu by channel, Java 16 on the back key).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ShellTestFixture.h"
#include "TestScene.h"
#include "audio/AudioEngine.h"
#include "components/YQPopupMenu.h"
#include "engine/base/Log.h"
#include "engine/core/GLView.h"
#include "engine/input/NotificationCenter.h"
#include "engine/render/LayerColor.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZButton.h"
#include "game/shell/AppShell.h"
#include "game/shell/NoviceFinger.h"
#include "game/shell/PLoader.h"
#include "game/shell/ProgressBar.h"
#include "game/shell/SharedPictures.h"
#include "game/shell/Star.h"
#include "game/widgets/ScrollItem.h"

namespace {

using engine::Vec2;

// Opens scenes for different game numbers on chosen screen shapes and compares the result with
// exact positions, z-orders, port requests and cached textures. Whatever a scene reads while it is
// being set up, such as the frame size, scripted replies, the layout file or preloaded textures,
// has to be in place before openScene is called. The later steps then move time forward past
// button sequences, banner polling and the delayed resource release. The texture tests follow one
// pattern: load, open, remove the scene, purge, and see which keys are still cached.
const PLoader g_hub(GameP014Main, TestScene<GameP014Main>::createSceneNode, nullptr);

class PBaseTest : public ShellTest {
  protected:
    // Call it before opening a scene, which lays itself out for the window size it finds. The
    // design resolution is applied again after the frame size because the fixed-height policy
    // derives the design width from the frame's ratio: 2160 / 1080 × 768 = 1536.
    void useFrame(float width, float height) {
        engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
        view->setFrameSize(width, height);
        view->setDesignResolutionSize(engine::GLView::DESIGN_WIDTH, engine::GLView::DESIGN_HEIGHT,
                                      engine::ResolutionPolicy::FIXED_HEIGHT);
    }
    // Colour layers directly in the scene at the side-bar z-order.
    static std::vector<engine::LayerColor*> sideBars(PBase* base) {
        // The bars come back in child order, and the wide-screen test relies on the left one being
        // first.
        std::vector<engine::LayerColor*> bars;
        for (engine::Node* child : base->getChildren()) {
            auto* bar = dynamic_cast<engine::LayerColor*>(child);
            if (bar && child->getLocalZOrder() == PBase::kZSideBars) bars.push_back(bar);
        }
        return bars;
    }
    static Vec2 world(engine::Node* node) {
        return node->getParent()->convertToWorldSpace(node->getPosition());
    }
    // Counts direct children whose name equals the particle file; each comparison adds 0 or 1.
    int particles(engine::Node* node, const std::string& file) const {
        int n = 0;
        for (engine::Node* child : node->getChildren()) n += child->getName() == file;
        return n;
    }
};

TEST_F(PBaseTest, PlayAreaAndButtonsOnAWideScreen) {
    useFrame(2160, 1080);  // 2:1, 1536 x 768 design points
    auto* base = openScene<GameP002>();
    EXPECT_FLOAT_EQ(base->getWindowSize().width, 1536);
    // The play area is 1363 wide and centred, so (1536 - 1363) / 2 = 86.5 is left on each side.
    // Its right edge is at 86.5 + 1363 = 1449.5, and the positions below are measured from these
    // two edges.
    EXPECT_EQ(base->getPlayOrigin(), Vec2(86.5f, 0));
    EXPECT_EQ(base->getPlaySize(), engine::Size(1363, 768));
    const auto bars = sideBars(base);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_FLOAT_EQ(bars[0]->getContentSize().width, 86.5f);
    EXPECT_EQ(bars[0]->getBoundingBox().origin, Vec2(0, 0));
    EXPECT_FLOAT_EQ(bars[1]->getBoundingBox().getMaxX(), 1536);
    EXPECT_EQ(bars[1]->getDisplayedColor(), engine::Color3B(255, 255, 255));

    // 60 in from the play area's left edge (86.5 + 60) and 60 down from the top (768 - 60). The
    // next button mirrors it on the right: 1449.5 - 60 = 1389.5.
    EXPECT_EQ(world(base->getHomeButton()), Vec2(146.5f, 708));
    EXPECT_EQ(world(base->getNextButton()), Vec2(1389.5f, 708));
    EXPECT_EQ(world(base->getPhotoButton()), Vec2(1389.5f, 708)) << "beside the edge while next is hidden";
    // The saved position is the place beside a visible next button, 155 in from the right edge,
    // although the button currently stands at the edge itself.
    EXPECT_EQ(base->getPhotoButton()->getSavedPosition(), Vec2(1449.5f - 155, 708));
    EXPECT_EQ(world(base->getStar()), Vec2(286.5f, 690));
    ASSERT_NE(base->getProgressBar(), nullptr);
    EXPECT_EQ(world(base->getProgressBar()), Vec2(126.5f, 384));
    EXPECT_EQ(base->getProgressBar()->getParent(), base->getLayerJson()) << "the bar lives in the layout";
    EXPECT_EQ(base->getProgressBar()->getLocalZOrder(), PBase::kZProgressBar);
    EXPECT_EQ(base->getLayerJson()->getLocalZOrder(), PBase::kZLayout);
    EXPECT_EQ(world(base->getLayerJson()), Vec2(768, 384));
    EXPECT_EQ(base->getFingerLayer()->getLocalZOrder(), PBase::kZFinger);
    EXPECT_EQ(base->getUILayer()->getLocalZOrder(), PBase::kZUiLayer);
}

TEST_F(PBaseTest, PlayAreaOnAFourThreeScreen) {
    useFrame(1024, 768);
    auto* base = openScene<GameP002>();
    // The 1024-point window is narrower than 1363, so the play area takes the full width and no
    // side bars are made. The same offsets now count from 0 and 1024, as in 1024 - 60 = 964.
    EXPECT_TRUE(sideBars(base).empty());
    EXPECT_EQ(base->getPlayOrigin(), Vec2(0, 0));
    EXPECT_EQ(base->getPlaySize(), engine::Size(1024, 768));
    EXPECT_EQ(world(base->getHomeButton()), Vec2(60, 708));
    EXPECT_EQ(world(base->getNextButton()), Vec2(964, 708));
    EXPECT_EQ(world(base->getStar()), Vec2(200, 690));
}

TEST_F(PBaseTest, WhichScenesHaveWhichParts) {
    auto* hub = openScene<GameP014Main>();
    EXPECT_EQ(hub->getPhotoButton(), nullptr);
    EXPECT_EQ(hub->getNextButton(), nullptr);
    EXPECT_EQ(hub->getHomeButton(), nullptr);
    EXPECT_EQ(hub->getProgressBar(), nullptr);
    EXPECT_NE(hub->getStar(), nullptr);
    EXPECT_NE(hub->getPopupMenu(), nullptr);
    // All three scenes are opened before the loop body first runs, so the earlier ones must still
    // be alive after the later ones have opened.
    for (PBase* base :
         std::vector<PBase*>{openScene<GameP001>(), openScene<GameP004Select>(), openScene<GameP013>()}) {
        EXPECT_EQ(base->getProgressBar(), nullptr) << base->getGameNumber();
        EXPECT_NE(base->getHomeButton(), nullptr);
        EXPECT_EQ(base->getPopupMenu(), nullptr);
        EXPECT_EQ(base->getProgressStarNum(), 0) << "no bar reads as no stars";
    }
    EXPECT_NE(openScene<GameP010Post>()->getProgressBar(), nullptr);
}

TEST_F(PBaseTest, TheSceneParameterIsThereBeforeInit) {
    int parameter = 3;
    // Only the address is compared: init must already see the same pointer that the getter returns
    // later.
    auto* base = openScene<GameP004Game>(&parameter);
    EXPECT_EQ(TestScene<GameP004Game>::s_parameterSeenByInit, &parameter);
    EXPECT_EQ(base->getSceneParameter(), &parameter);
    EXPECT_EQ(base->getGameName(), "P004Game");
}

TEST_F(PBaseTest, WhatWasCachedAtTheBuildOutlivesAPurgeDuringPlay) {
    engine::TextureCache* textures = engine::TextureCache::getInstance();
    const char* const preloaded = "game/03_minigame/common/ui/cancel.png";  // as the curtain leaves it
    const char* const played = "game/03_minigame/common/ui/frame005.png";   // loaded by a tap later
    ASSERT_NE(textures->addImage(preloaded), nullptr);
    // The order matters: the first texture is cached before the scene is built and the second only
    // afterwards. That difference alone decides which of them the scene keeps through the purge.
    auto* base = openScene<GameP004Show>();
    ASSERT_NE(textures->addImage(played), nullptr);
    textures->removeUnusedTextures();
    EXPECT_NE(textures->getTextureForKey(preloaded), nullptr) << "not decoded again at the next tap";
    EXPECT_EQ(textures->getTextureForKey(played), nullptr) << "what play loaded is still freed";
    base->removeFromParentAndCleanup(true);
    // One frame lets the removed scene really be released, and with it its hold on the texture,
    // before the purge looks for unused ones.
    stepFrames(1);
    textures->removeUnusedTextures();
    EXPECT_EQ(textures->getTextureForKey(preloaded), nullptr) << "the next change's purge frees it";
}

TEST_F(PBaseTest, ALayoutThatCannotBeReadLeavesTheSceneWithout) {
    // The file name is a static of the scene type, so it is put back straight after the scene has
    // opened, before any check can fail, and other scenes of this type get the usual layout.
    TestScene<GameP006Garland>::s_layoutFile = "fixtures/shell/missing.json";
    auto* base = openScene<GameP006Garland>();
    TestScene<GameP006Garland>::s_layoutFile = TestScene<GameP006Garland>::kLayoutFile;
    EXPECT_EQ(base->getLayerJson(), nullptr);
    // The progress bar is a child of the layout, so without a layout there is no bar, and the star
    // number reads 0 whatever is set. The home button does not depend on the layout.
    EXPECT_EQ(base->getProgressBar(), nullptr);
    EXPECT_NE(base->getHomeButton(), nullptr);
    base->setProgressStarNum(2, true, true);  // nothing to raise, nothing breaks
    EXPECT_EQ(base->getProgressStarNum(), 0);
}

TEST_F(PBaseTest, TheNextButtonShowsAndHides) {
    auto* base = openScene<GameP002>();
    QZButton* next = base->getNextButton();
    QZButton* photo = base->getPhotoButton();
    const float right = base->getPlayRect().getMaxX();
    EXPECT_FALSE(next->isVisible());
    EXPECT_EQ(next->getUserTag(), PBase::kNextHidden);

    // Two calls in one frame run the sequence and its particle once.
    base->showNextButton(true, 0);
    base->showNextButton(true, 0);
    // The user tag changes at the call itself, before the button becomes visible. That is how a
    // second call in the same frame can be recognised as a repeat.
    EXPECT_EQ(next->getUserTag(), PBase::kNextShown);
    EXPECT_EQ(particles(next, "particles/fangshe.plist"), 1);
    stepTime(0.05f);
    EXPECT_TRUE(next->isVisible());
    // 0.6 s after the call the photo button has finished its move while the next button still
    // pulses. The following 0.6 s take it past the pulses to the idle squash.
    stepTime(0.55f);
    EXPECT_FLOAT_EQ(world(photo).x, right - 155) << "the photo button steps aside";
    EXPECT_GT(next->getScale(), next->getSavedScale()) << "pulsing";
    stepTime(0.6f);
    EXPECT_EQ(particles(next, "particles/hint.plist"), 1) << "the pulses ended";
    EXPECT_LE(next->getScaleX(), next->getSavedScaleX()) << "the idle squash";

    base->hideNextButton();
    EXPECT_FALSE(next->isVisible());
    EXPECT_EQ(next->getUserTag(), PBase::kNextHidden);
    // Hiding takes effect at once, but the photo button slides back over time, so its position is
    // checked only after this step.
    stepTime(0.55f);
    EXPECT_FLOAT_EQ(world(photo).x, right - 60);
    base->hideNextButton();  // hidden: the photo button stays
    EXPECT_FLOAT_EQ(world(photo).x, right - 60);

    // A hide during the show's delay keeps it hidden.
    base->showNextButton(false, 1.0f);
    stepTime(0.3f);
    base->hideNextButton();
    stepTime(1.0f);
    EXPECT_FALSE(next->isVisible());
}

TEST_F(PBaseTest, MusicByGameNumber) {
    const struct {
        GameNumber number;
        const char* file;
    } cases[] = {{GameP010Post, "BGM_004"}, {GameP006Deco, "BGM_003"}, {GameP014Main, "BGM_Homepage"}};
    // Asks the audio engine which file the current background music id plays. The checks look for
    // a part of the name, so folder and extension do not matter.
    auto music = [] { return engine::AudioEngine::getInstance()->getFile(QZUtils::getBackgroundMusicId()); };
    openScene<GameP010Post>();
    EXPECT_NE(music().find(cases[0].file), std::string::npos) << music();
    openScene<GameP006Deco>();
    EXPECT_NE(music().find(cases[1].file), std::string::npos) << music();
    openScene<GameP014Main>();
    EXPECT_NE(music().find(cases[2].file), std::string::npos) << music();
}

TEST_F(PBaseTest, EntryShowsTheBannerOutsideTheHubAndReleasesUnusedResources) {
    engine::Log::clear();
    openScene<GameP002>();
    EXPECT_EQ(sent(12).size(), 1u) << "the banner";
    // The release runs a short time after the scene has entered, not during openScene, so the log
    // is read only after this step.
    stepTime(0.15f);
    EXPECT_TRUE(engine::Log::contains("------------- PBase: release unused resource.------------- "));
    // Forgets the first scene's banner request, which would otherwise be counted against the hub.
    port.clearCalls();
    openScene<GameP014Main>();
    EXPECT_TRUE(sent(12).empty()) << "no banner in the hub";
}

TEST_F(PBaseTest, TheBannerBackingFollowsTheBanner) {
    // The reply has to be there before the scene opens, because the backing takes its height, 90,
    // from it. Hidden, the backing lies at -95, which is its height plus 5 below the screen edge.
    port.scriptReturn(102, "{1363,90}");
    auto* base = openScene<GameP002>();
    engine::LayerColor* backing = base->getBannerBacking();
    ASSERT_NE(backing, nullptr);
    EXPECT_EQ(backing->getLocalZOrder(), PBase::kZBanner);
    EXPECT_FLOAT_EQ(backing->getContentSize().height, 90);
    EXPECT_FLOAT_EQ(backing->getPositionY(), -95) << "below the screen";
    EXPECT_FALSE(base->isBannerShown());
    port.scriptReturn(57, "Y");
    // The scene learns of the banner by asking again from time to time, so the new reply shows up
    // within this step. The next 0.25 s let the backing finish its move up to 90.
    stepTime(0.25f);
    EXPECT_TRUE(base->isBannerShown());
    stepTime(0.25f);
    EXPECT_FLOAT_EQ(backing->getPositionY(), 90) << "right under the banner";
    port.scriptReturn(57, "N");
    // Covers both parts at once: noticing that the banner has gone and moving the backing down
    // again.
    stepTime(0.5f);
    EXPECT_FALSE(base->isBannerShown());
    EXPECT_FLOAT_EQ(backing->getPositionY(), -95);
}

TEST_F(PBaseTest, HomeButtonAndBackKeyGoToTheHub) {
    auto* base = openScene<GameP002>();
    int homes = 0;
    engine::NotificationCenter::getInstance()->addObserver(
        this, [&](engine::Ref*) { ++homes; }, "gohome");
    stepTime(0.2f);
    advanceWall(1000);
    key(engine::EventKeyboard::KeyCode::KEY_BACK);
    EXPECT_TRUE(Loading::s_isLoading);
    EXPECT_EQ(homes, 1);
    EXPECT_FALSE(base->isEnabled());
    // A tap on the home button while the change runs is refused quietly.
    base->onClickHomeButton(base->getHomeButton(), nullptr);
    EXPECT_EQ(homes, 1);
    // Lets the scene change run to its end. The loading flag is static, so leaving it set would
    // carry over into later tests.
    stepTime(1.6f);
    EXPECT_FALSE(Loading::s_isLoading);
    // The observer refers to the local `homes` and this fixture has no TearDown of its own to
    // remove it, so it must go before the function returns.
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
}

TEST_F(PBaseTest, TheHubBackKeyAsksTheJavaSide) {
    openScene<GameP014Main>();
    advanceWall(1000);
    key(engine::EventKeyboard::KeyCode::KEY_BACK);
    // In the hub the back key only sends the request; no scene change starts, as the loading flag
    // shows.
    EXPECT_EQ(sent(16).size(), 1u);
    EXPECT_FALSE(Loading::s_isLoading);
}

TEST_F(PBaseTest, TheHubPopupMenuByChannel) {
    // Four tags are present in every row. In these rows 125 comes with a "1" in moreGames,
    // whatever the store, while 111 appears only in the first row, so the more-games reply alone
    // is not enough for it.
    const struct {
        const char* store;
        const char* maker;
        const char* moreGames;
        std::vector<int> tags;
    } cases[] = {
        {"Google", "", "1", {3101, 3105, 3102, 109, 111, 125}},
        {"Ardent_Wave", "", "1", {3101, 3105, 3102, 109, 125}},
        {"Google", "M8052", "0", {3101, 3105, 3102, 109}},
        {"ZELTA", "", "0", {3101, 3105, 3102, 109}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.store);
        QZUtils::resetServicesForTests();  // forgets the channel names asked before
        // The replies are scripted before the hub opens because the menu is already complete when
        // openScene returns.
        port.scriptReturn(78, c.store);
        port.scriptReturn(126, c.maker);
        port.scriptReturn(79, c.moreGames);
        auto* hub = openScene<GameP014Main>();
        YQPopupMenu* menu = hub->getPopupMenu();
        ASSERT_NE(menu, nullptr);
        std::vector<int> tags;
        for (engine::Node* child : menu->getChildren())
            if (auto* button = dynamic_cast<QZButton*>(child)) {
                tags.push_back(button->getTag());
                EXPECT_EQ(button->getClickAniType(), 2);
            }
        // Both lists are sorted so that the order of the buttons in the menu does not matter, only
        // which ones there are.
        std::sort(tags.begin(), tags.end());
        std::vector<int> expected = c.tags;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(tags, expected);
        EXPECT_EQ(menu->getLocalZOrder(), PBase::kZPopupMenu);
        // Each round starts without the previous hub, so the menu that is read belongs to the
        // replies just scripted.
        hub->removeFromParent();
    }
}

TEST_F(PBaseTest, TheApplicationHoldsThePicturesEverySceneShowsAcrossTheReleases) {
    engine::TextureCache* textures = engine::TextureCache::getInstance();
    // The textures of the star counter and the progress stars, as the scene base built them.
    auto shownBy = [textures](engine::Node* node) {
        std::vector<std::string> keys;
        std::vector<engine::Node*> open{node};
        while (!open.empty()) {
            engine::Node* at = open.back();
            open.pop_back();
            if (auto* sprite = dynamic_cast<engine::Sprite*>(at)) {
                const std::string key = textures->getKeyForTexture(sprite->getTexture());
                if (!key.empty()) keys.push_back(key);
            }
            for (engine::Node* child : at->getChildren()) open.push_back(child);
        }
        return keys;
    };
    // Must exist before the scene opens: the shared pictures belong to it, and without an
    // application there is no holder at all. It starts out holding nothing.
    auto app = std::make_unique<AppShell>();  // the engine's application while it lives
    ASSERT_EQ(AppShell::getSharedPictures()->heldCount(), 0u);
    auto* base = openScene<GameP010Post>();
    ASSERT_NE(base->getStar(), nullptr);
    ASSERT_NE(base->getProgressBar(), nullptr);
    std::vector<std::string> shared = shownBy(base->getStar());
    for (const std::string& key : shownBy(base->getProgressBar())) shared.push_back(key);
    // With an empty list the loops further down would pass without checking anything.
    ASSERT_FALSE(shared.empty());
    ASSERT_NE(textures->addImage(ScrollItem::kFrameFile), nullptr);  // a side panel's frame
    const char* const played = "button/music_on.png";                // the hub's, loaded here by play
    ASSERT_NE(textures->addImage(played), nullptr);
    // The delayed release is also the moment when the shared files are picked up, so both extra
    // textures are loaded before it. The panel frame is among the shared files and stays; the
    // music button is not and goes at the purge.
    stepTime(0.15f);  // the release after the enter; the shared files cached by then are held

    base->removeFromParentAndCleanup(true);  // as a change removes the old scene
    // The scene has to be fully released before the purge; otherwise its own references would keep
    // the textures and hide whether the application holds them.
    drainPool();
    textures->removeUnusedTextures();
    for (const std::string& key : shared) EXPECT_NE(textures->getTextureForKey(key), nullptr) << key;
    EXPECT_NE(textures->getTextureForKey(ScrollItem::kFrameFile), nullptr);
    EXPECT_NE(textures->getTextureForKey(PBase::kHomeButtonFile), nullptr);
    EXPECT_EQ(textures->getTextureForKey(played), nullptr) << "what play loaded is still freed";

    // Destroying the application gives up its hold, but the textures leave the cache only at the
    // purge that follows.
    app.reset();
    textures->removeUnusedTextures();
    for (const std::string& key : shared) EXPECT_EQ(textures->getTextureForKey(key), nullptr) << key;
    EXPECT_EQ(textures->getTextureForKey(ScrollItem::kFrameFile), nullptr);
}

TEST_F(PBaseTest, WithoutTheApplicationNothingIsHeldForTheRun) {
    // Checks the premise first: an application still alive from elsewhere would hold the home
    // button's picture and make the last check meaningless.
    ASSERT_EQ(AppShell::getSharedPictures(), nullptr);
    auto* base = openScene<GameP010Post>();
    stepTime(0.15f);
    base->removeFromParentAndCleanup(true);
    drainPool();
    engine::TextureCache::getInstance()->removeUnusedTextures();
    // The same steps as in the test above, but with no holder, so the home button's texture does
    // not survive the purge.
    EXPECT_EQ(engine::TextureCache::getInstance()->getTextureForKey(PBase::kHomeButtonFile), nullptr);
}

}  // namespace
