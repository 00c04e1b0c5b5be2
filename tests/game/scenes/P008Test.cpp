// The nail salon: its rules on the running scene (the bin that shows with the first bracelet and
// swallows every bracelet one after another, the stars that bring the Next button, Next only over
// the whole hand, the shape list's click pause and its first-show hint), and the play-through from
// the hub and back at both window shapes.
#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/core/Node.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/FileUtils.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZSprite.h"
#include "game/scenes/P008.h"
#include "game/scenes/P014_Main.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"
#include "game/shell/ShowStar.h"
#include "game/shell/Star.h"
#include "game/widgets/HandLayer.h"
#include "game/widgets/NailLayer.h"
#include "game/widgets/ScrollDoubleLayer.h"
#include "game/widgets/ScrollItem.h"
#include "game/widgets/ScrollLayer.h"
#include "support/PlayScript.h"
#include "support/PlayTest.h"

namespace {

using testing_support::PlayDriver;
using testing_support::PlayScript;

TEST(P008Rules, BraceletsStartOneAfterAnotherWithTheStartCapped) {
    const struct {
        int i;
        float delay;
    } cases[] = {{0, 0}, {1, 0.02f}, {10, 0.2f}, {74, 1.48f}, {75, 1.5f}, {200, 1.5f}, {-1, 0}};
    for (const auto& c : cases) EXPECT_NEAR(P008::braceletFlyDelay(c.i), c.delay, 1e-5f) << c.i;
}

// The salon entered from the hub, past its intro talk.
class P008Test : public testing_support::PlayTest {
  protected:
    void SetUp() override {
        PlayTest::SetUp();
        P008::s_styleHint = true;
        for (bool& hint : HandLayer::s_hints) hint = true;
        ASSERT_TRUE(launchToHub());
        enter();
    }

    void enter() {
        ASSERT_TRUE(play().waitUntil([] { return !Loading::s_isLoading; }, "no change running"));
        ASSERT_NE(Loading::gotoScene(GameP008, nullptr), nullptr);
        ASSERT_TRUE(play().enterScene(GameP008));
        ASSERT_NE(salon(), nullptr);
        ASSERT_NE(salon()->getStyleList(), nullptr);
        hintAtEntry = salon()->getStyleList()->hasScrollHint();
        ASSERT_TRUE(play().skipTalk());
        ASSERT_NE(salon(), nullptr);
        ASSERT_NE(hand(), nullptr);
        ASSERT_TRUE(play().panelReady(salon()->getStyleList()));
    }

    P008* salon() { return dynamic_cast<P008*>(play().scene()); }
    HandLayer* hand() { return salon() ? salon()->getHand() : nullptr; }
    int bracelets() {
        int n = 0;
        for (engine::Node* child : hand()->getWristLayer()->getChildren())
            n += dynamic_cast<QZSprite*>(child) != nullptr;
        return n;
    }
    void wear(int count) {
        ScrollLayer* list = hand()->getWristScrollLayer();
        for (int i = 1; i <= count; ++i) hand()->putWristIntoHand(list->getItemFromIndex(1 + (i - 1) % 10));
    }
    bool hintAtEntry = false;
    void openNail(int n) {
        ASSERT_TRUE(play().tap(hand()->getNails()[static_cast<size_t>(n - 1)], "a nail"));
        ASSERT_TRUE(
            play().waitUntil([this] { return hand()->getHandstate() == kHandStateColour; }, 2, "zoom"));
    }
};

// The full paths of the textures that the sprites and effects under `node` show.
void collectTextures(engine::Node* node, std::set<std::string>& paths) {
    if (!node) return;
    const engine::TextureCache* cache = engine::TextureCache::getInstance();
    const engine::Texture2D* texture = nullptr;
    if (auto* sprite = dynamic_cast<engine::Sprite*>(node)) texture = sprite->getTexture();
    if (auto* effect = dynamic_cast<engine::ParticleSystem*>(node)) texture = effect->getTexture();
    const std::string key = texture ? cache->getKeyForTexture(texture) : std::string();
    if (!key.empty()) paths.insert(key);
    for (engine::Node* child : node->getChildren()) collectTextures(child, paths);
}

// What the salon's build shows of its own, beyond its layout and the shared list frames, is what
// its preload has decoded while the curtain was down: a picture missing from the preload is
// decoded in the build frame.
TEST_F(P008Test, TheHandAndItsListsShowOnlyPicturesTheirPreloadNames) {
    const engine::FileUtils* files = engine::FileUtils::getInstance();
    std::set<std::string> named;
    std::vector<std::string> pictures = HandLayer::getBuildPictures();
    const std::vector<std::string> styles = HandLayer::getCellIcons(P008::kStylePrefix, P008::kStyleCount);
    pictures.insert(pictures.end(), styles.begin(), styles.end());
    for (const std::string& picture : pictures) {
        const std::string path = files->existingFullPath(picture);
        EXPECT_FALSE(path.empty()) << picture << " is named but not in the pack";
        named.insert(path);
    }
    for (const std::string& picture : PLoader::getSharedPictures())
        named.insert(files->existingFullPath(picture));
    // The layout's own pictures (its hand layer, hidden, holds the same as the hand's clone).
    collectTextures(salon()->getLayerJson()->getSubLayer("layer"), named);

    std::set<std::string> shown;
    for (engine::Node* node : std::initializer_list<engine::Node*>{
             hand(), hand()->getEraser(), hand()->getColorTool(), hand()->getBackButton(),
             hand()->getApplyButton(), hand()->getDoubleScrollLayer(), hand()->getWristScrollLayer(),
             salon()->getStyleList()})
        collectTextures(node, shown);
    EXPECT_GT(shown.size(), 20u);
    for (const std::string& path : shown) EXPECT_EQ(named.count(path), 1u) << path << " is not preloaded";
}

// The hand's menus rebuild their cells 0.3 s after a tap: with the salon's later pictures in,
// that rebuild decodes nothing.
TEST_F(P008Test, AMenuTapDecodesNoPictureOnceTheLaterPicturesAreIn) {
    const engine::FileUtils* files = engine::FileUtils::getInstance();
    for (const std::string& picture : salon()->getLaterPictures())
        EXPECT_FALSE(files->existingFullPath(picture).empty()) << picture << " is not in the pack";
    openNail(1);
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    ASSERT_TRUE(play().waitForPreloads("the later pictures"));
    ScrollDoubleLayer* menus = hand()->getDoubleScrollLayer();
    for (int menu : {1, 2, 0}) {
        const size_t before = cache->getTextureCount();
        ASSERT_TRUE(play().tapMenu(menus, menu));
        play().wait(0.8f);
        EXPECT_EQ(cache->getTextureCount(), before) << "menu " << menu << " decoded its cells";
    }
}

TEST_F(P008Test, TheBinShowsWithTheFirstBraceletOnceAndHidesWhileANailIsOpen) {
    QZSprite* bin = salon()->getBin();
    ASSERT_NE(bin, nullptr);
    EXPECT_EQ(bin->getOpacity(), 0);
    EXPECT_EQ(bin->getUserTag(), -1);
    wear(1);
    EXPECT_EQ(bin->getUserTag(), 1);
    play().wait(0.6f);
    EXPECT_EQ(bin->getOpacity(), 255);
    wear(1);  // a second bracelet fades nothing again
    EXPECT_EQ(bin->getNumberOfRunningActions(), 0u);

    // A nail opened hides the bin, the shape list and the Next button; the way back shows the bin.
    salon()->setStarNumWhenMakeNail(1);
    play().wait(0.2f);
    openNail(2);
    EXPECT_FALSE(bin->isVisible());
    EXPECT_FALSE(salon()->getStyleList()->getScrollIsShowed());
    EXPECT_FALSE(salon()->getNextButton()->isVisible());
    EXPECT_EQ(salon()->getNextButton()->getUserTag(), PBase::kNextHidden);
    hand()->onClickBackButton(hand()->getBackButton(), nullptr);
    ASSERT_TRUE(play().waitUntil([this] { return hand()->getHandstate() == kHandStateWhole; }, 2, "back"));
    EXPECT_TRUE(bin->isVisible());
}

TEST_F(P008Test, OnlyThePanelOnTheScreenIsDrawnAndAnotherShowsAsItSlidesIn) {
    ScrollLayer* styles = salon()->getStyleList();
    ScrollDoubleLayer* decorations = hand()->getDoubleScrollLayer();
    ScrollLayer* bracelets = hand()->getWristScrollLayer();
    EXPECT_TRUE(styles->isVisible());
    EXPECT_FALSE(decorations->isVisible()) << "slid out: a batch a cell for nothing";
    EXPECT_FALSE(bracelets->isVisible());

    // An opened nail brings the decoration panel in and sends the shapes out.
    openNail(1);
    ASSERT_TRUE(
        play().waitUntil([decorations] { return decorations->getScrollIsShowed(); }, 3, "decorations in"));
    EXPECT_TRUE(decorations->isVisible());
    play().wait(1);
    EXPECT_FALSE(styles->isVisible());
}

TEST_F(P008Test, TheBinTakesEveryBraceletOneAfterAnotherAndTouchComesBackWithTheLast) {
    const int n = 4;
    wear(n);
    ASSERT_EQ(bracelets(), n);
    play().wait(0.6f);
    QZSprite* bin = salon()->getBin();
    ScrollLayer* list = hand()->getWristScrollLayer();
    ASSERT_EQ(list->getPutIntoStackNodeNumber(), n);
    play().sounds().clear();

    std::vector<engine::RefPtr<engine::Node>> worn;
    for (engine::Node* child : hand()->getWristLayer()->getChildren()) worn.emplace_back(child);
    salon()->onClickBandrecycle(bin, nullptr);
    play().step();
    EXPECT_TRUE(play().sounds().played("P008:024"));
    EXPECT_EQ(bracelets(), 0) << "the bracelets left the wrist for the layout";
    EXPECT_EQ(list->getPutIntoStackNodeNumber(), 0);
    for (size_t i = 0; i < worn.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(worn[i]->getParent(), salon()->getLayerJson());
        EXPECT_GE(worn[i]->getLocalZOrder(), P008::kFlyingZ);
        EXPECT_EQ(QZBase::convertToQZBase(worn[i].get())->getUserTag(), static_cast<float>(i));
    }
    for (QZBase* off : std::vector<QZBase*>{hand(), bin, hand()->getWristLayer(), list})
        EXPECT_FALSE(off->isEnabled());

    // The last starts 0.06 s in and reaches the bin 0.25 s later: touch is still off before.
    play().wait(0.06f + 0.25f - 0.05f);
    EXPECT_FALSE(hand()->isEnabled());
    play().wait(0.1f);
    for (QZBase* on : std::vector<QZBase*>{hand(), bin, hand()->getWristLayer(), list})
        EXPECT_TRUE(on->isEnabled());
    play().wait(0.2f);
    for (const auto& bracelet : worn) EXPECT_EQ(bracelet->getParent(), nullptr) << "a bracelet is left over";
}

TEST_F(P008Test, TheBinRefusesAnEmptyWristAndAnOpenNail) {
    QZSprite* bin = salon()->getBin();
    play().sounds().clear();
    salon()->onClickBandrecycle(bin, nullptr);
    play().step();
    EXPECT_FALSE(play().sounds().played("P008:024")) << "an empty wrist";
    EXPECT_TRUE(hand()->isEnabled());

    wear(2);
    openNail(1);
    salon()->onClickBandrecycle(bin, nullptr);
    play().step();
    EXPECT_FALSE(play().sounds().played("P008:024")) << "a nail open";
    EXPECT_EQ(bracelets(), 2);
    EXPECT_TRUE(hand()->isEnabled());
}

TEST_F(P008Test, StarsOnlyRiseAndTheFirstBringsTheNextButton) {
    const struct {
        int stars, shown;
        bool next;
    } steps[] = {{0, 0, false}, {1, 1, true}, {0, 1, true}, {3, 3, true}, {2, 3, true}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.stars);
        salon()->setStarNumWhenMakeNail(s.stars);
        play().wait(0.1f);
        EXPECT_EQ(salon()->getProgressStarNum(), s.shown);
        EXPECT_EQ(salon()->getNextButton()->isVisible(), s.next);
    }
}

TEST_F(P008Test, NextOpensTheStarDialogOnlyOverTheWholeHand) {
    salon()->setStarNumWhenMakeNail(1);
    openNail(3);
    play().sounds().clear();
    salon()->onClickNextButton(salon()->getNextButton(), nullptr);
    play().step();
    EXPECT_TRUE(play().sounds().played("Common:button"));
    play().wait(1.5f);
    EXPECT_EQ(play().findFirst<ShowStar>(), nullptr) << "a nail is open";

    hand()->onClickBackButton(hand()->getBackButton(), nullptr);
    ASSERT_TRUE(play().waitUntil([this] { return hand()->getHandstate() == kHandStateWhole; }, 2, "back"));
    salon()->onClickNextButton(salon()->getNextButton(), nullptr);
    play().wait(0.9f);
    EXPECT_EQ(play().findFirst<ShowStar>(), nullptr) << "the dialog waits a second";
    play().wait(0.2f);
    EXPECT_NE(play().findFirst<ShowStar>(), nullptr);
}

TEST_F(P008Test, ShapeTapsWithinHalfASecondAreIgnoredAndTheHintShowsOncePerRun) {
    ScrollLayer* styles = salon()->getStyleList();
    EXPECT_TRUE(hintAtEntry) << "the first list of the run";
    EXPECT_FALSE(P008::s_styleHint);
    play().sounds().clear();
    ASSERT_TRUE(play().tapCell(styles, 2));
    play().wait(0.2f);
    ASSERT_TRUE(play().tapCell(styles, 3));
    EXPECT_EQ(play().sounds().count("P008:021"), 1) << "the second tap came too soon";
    play().wait(0.5f);
    ASSERT_TRUE(play().tapCell(styles, 4));
    EXPECT_EQ(play().sounds().count("P008:021"), 2);

    // Home and back: the new list has no hint.
    ASSERT_TRUE(play().tapHome());
    ASSERT_TRUE(play().enterScene(GameHome));
    enter();
    EXPECT_FALSE(hintAtEntry);
}

// The nails' render targets are made behind the change's curtain, after the build: a nail that
// cannot make them there is taken off the hand as a build outside a change leaves it out, and
// the salon plays on without it. A nail picture wider than any render target makes every nail fail.
TEST_F(P008Test, NailsThatCannotMakeTheirTargetsBehindTheCurtainAreTakenOffTheHand) {
    ASSERT_TRUE(play().tapHome());
    ASSERT_TRUE(play().enterScene(GameHome));
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    const std::string nailFile =
        engine::FileUtils::getInstance()->existingFullPath("game/03_minigame/p008/style/001.png");
    ASSERT_FALSE(nailFile.empty());
    cache->removeTextureForKey(nailFile);
    engine::RefPtr<engine::Texture2D> wide(new engine::Texture2D());
    wide->release();  // the holder's reference is the only one
    ASSERT_TRUE(wide->initWithData(nullptr, 9000, 4, true));
    ASSERT_EQ(cache->addTexture(wide.get(), nailFile), wide.get());

    enter();
    EXPECT_TRUE(hand()->getNails().empty());
    EXPECT_EQ(play().findFirst<NailLayer>(hand()), nullptr) << "none left on the hand";
    play().sounds().clear();
    ASSERT_TRUE(play().tapCell(salon()->getStyleList(), 2));
    play().wait(0.5f);
    EXPECT_FALSE(play().sounds().played("P008:021")) << "no nail to change";
    wear(2);
    EXPECT_EQ(bracelets(), 2);

    ASSERT_TRUE(play().tapHome());
    ASSERT_TRUE(play().enterScene(GameHome));
    cache->removeTexture(wide.get());
}

// The launch to the hub's map by the hub's script, the nail room, the salon's own script and the
// star reward's way back, where the hub replays its star.
template <class Fixture>
class P008Play : public Fixture {
  protected:
    void run(GameNumber number) {
        const PlayScript* script = PlayScript::find(number);
        ASSERT_NE(script, nullptr) << number;
        script->run(this->play());
        ASSERT_EQ(this->play().failures(), 0) << script->name();
    }

    void playFromTheHub() {
        P008::s_styleHint = true;
        this->launch();
        run(GameP014Main);
        ASSERT_EQ(P014_Main::firstGameOfRoom(8), GameP008);
        ASSERT_TRUE(this->play().tap("room008"));
        ASSERT_TRUE(this->play().enterScene(GameP008));
        run(GameP008);
        ASSERT_EQ(this->play().sceneNumber(), GameHome);
        EXPECT_TRUE(this->play().sounds().played("P008:018")) << "a bracelet went on";
        EXPECT_TRUE(this->play().sounds().played("P008:021")) << "the shape changed";
        ASSERT_TRUE(this->play().waitUntil([] { return !GameManager::getInstance()->isExistGameCommand(); },
                                           8.0f, "the hub's star replay"));
        EXPECT_EQ(Star::getTotalStar(), 1) << "the star of one decorated nail";
    }
};

using P008PlayTest = P008Play<testing_support::PlayTest>;
using P008WidePlayTest = P008Play<testing_support::WidePlayTest>;

TEST_F(P008PlayTest, FromTheHubThroughTheSalonBack) {
    playFromTheHub();
}

TEST_F(P008WidePlayTest, FromTheHubThroughTheSalonBack) {
    playFromTheHub();
}

}  // namespace
