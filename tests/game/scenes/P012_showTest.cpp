// The cake-pop show over the pack's layout on a headless GL context: the stars of the balls (two at
// the start, the third only for five different kinds), ball slots in turn, decorations placed at
// random inside a pop's area (refused when the area leaves no place), moved between pops or thrown
// out of the stack, the cancel cell; and the play-through from the making to the hub at both
// window shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/render/ParticleSystem.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZSprite.h"
#include "framework/utils/QZUtils.h"
#include "game/scenes/P012.h"
#include "game/scenes/P012_show.h"
#include "game/shell/PLoader.h"
#include "game/widgets/DecorSprite.h"
#include "game/widgets/ScrollDoubleLayer.h"
#include "support/PlayScript.h"
#include "support/PlayTest.h"

using engine::Node;
using engine::Vec2;

namespace {

// Each test starts with open() and hands the show it returns to the static helpers, which keep no
// state of their own.
class P012_showTest : public testing_support::PlayTest {
  protected:
    // Goes through the registered loader rather than a constructor, so a missing or wrong
    // registration fails here. EXPECT does not stop the caller, so after a failure this returns
    // null, and each test has to assert the result before using it.
    P012_show* open() {
        PLoader* loader = PLoader::getLoader(GameP012Show);
        EXPECT_NE(loader, nullptr) << "the cake-pop show registers game 22";
        if (!loader) return nullptr;
        EXPECT_EQ(loader->getAsyncLoadSceneSelector(), nullptr);
        auto* show = dynamic_cast<P012_show*>(loader->getCreateSceneSelector()(nullptr));
        EXPECT_NE(show, nullptr);
        if (!show) return nullptr;
        scene()->addChild(show);
        play().step();
        return show;
    }
    // A node's position is given in its parent's space, so the parent does the conversion. The
    // node must have a parent when this is called.
    static Vec2 world(Node* node) { return node->getParent()->convertToWorldSpace(node->getPosition()); }
    static Node* area(P012_show* show, int k) {
        return show->getLayerJson()->getSubNode(QZUtils::stringAddInt("l", k, 3).c_str());
    }
    // Half the content size is a point in the area's own space, so the area itself converts it,
    // unlike world(), which asks the parent. The result does not depend on the area's anchor.
    static Vec2 areaCentre(P012_show* show, int k) {
        Node* a = area(show, k);
        return a->convertToWorldSpace(Vec2(a->getContentSize().width / 2, a->getContentSize().height / 2));
    }
    static std::string decor(int n) {
        return "game/03_minigame/p012/deco/" + QZUtils::stringAddInt("", n, 3) + ".png";
    }
};

// What a tap shows later is read ahead with the cells: each stand's shadow and the pictures of the
// balls' and decorations' effects, each once.
TEST_F(P012_showTest, TheStandsShadowsAndTheEffectsAreReadAheadWithTheCells) {
    P012_show* show = open();
    ASSERT_NE(show, nullptr);
    const std::vector<std::string> later = show->getLaterPictures();
    for (int stand = 1; stand <= 6; ++stand) {
        const std::string shadow =
            "game/03_minigame/p012/under/" + QZUtils::stringAddInt("", stand, 3) + "_s.png";
        // A count of exactly one catches both a picture that was left out and one that was listed
        // twice.
        EXPECT_EQ(std::count(later.begin(), later.end(), shadow), 1) << shadow;
    }
    for (const char* effect :
         {"particles/naildeco001.plist", "particles/naildeco003.plist", "particles/deco002.plist"}) {
        const std::string picture = engine::ParticleSystem::getTextureFileOf(effect);
        // Stops before counting, since an empty name would say nothing about the list.
        ASSERT_FALSE(picture.empty()) << effect;
        EXPECT_EQ(std::count(later.begin(), later.end(), picture), 1) << effect;
    }
    for (const std::string& cell :
         ScrollDoubleLayer::itemPictures(P012_show::kListPrefix, P012_show::kMenuCount))
        EXPECT_EQ(std::count(later.begin(), later.end(), cell), 1) << cell;
}

TEST_F(P012_showTest, FiveDifferentBallsGiveTheThirdStarAndTheSixthTapDressesSlotOneAgain) {
    P012_show* show = open();
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->getGameNumber(), GameP012Show);
    EXPECT_EQ(show->getProgressStarNum(), 2) << "two stars at the start";
    // Ball kinds start at 0, so an undressed ball needs a tag outside that range. With a 0 here it
    // would look like a ball of kind 0.
    for (int i = 1; i <= P012_show::kPopCount; ++i) EXPECT_EQ(show->getBall(i)->getUserTag(), -1) << i;

    // The steps build on each other, because the balls keep their tags from one row to the next.
    // After {2, 4, 2} the kinds are 0 1 2 2 4, four different ones, so two stars stay. {3, 4, 3}
    // replaces the second 2 with 3, which makes five kinds and gives the third star.
    const struct {
        int index;
        int slot;
        int stars;
    } steps[] = {{4, 1, 2}, {4, 2, 2}, {4, 3, 2}, {4, 4, 2}, {4, 5, 2},  // all alike
                 {0, 1, 2}, {1, 2, 2}, {2, 3, 2},                        // 0 1 2 4 4
                 {2, 4, 2},                                              // 0 1 2 2 4
                 {3, 4, 3}};                                             // 0 1 2 3 4
    for (const auto& s : steps) {
        SCOPED_TRACE(s.slot);
        // The picture is the same in every step, so the stars can depend only on the index that is
        // passed in and stored as the ball's tag.
        show->dressBall(s.slot, "game/03_minigame/p012/ball/001.png", s.index);
        EXPECT_EQ(static_cast<int>(show->getBall(s.slot)->getUserTag()), s.index);
        EXPECT_EQ(show->getProgressStarNum(), s.stars);
    }
}

TEST_F(P012_showTest, ADecorationLandsInsideAPopsAreaAndAnAreaWithoutRoomRefusesIt) {
    P012_show* show = open();
    ASSERT_NE(show, nullptr);
    // The pop and the place are random, so one placement proves little. The loop checks twenty,
    // and what it expects is taken from the pop each sprite reports.
    for (int n = 0; n < 20; ++n) {
        DecorSprite* sprite = show->placeDecoration(decor(2));
        ASSERT_NE(sprite, nullptr);
        // The tag holds the number of the pop, counted from 1. It has to agree with the parent and
        // with the hit test on the sprite's world position, since a later drop relies on all
        // three.
        const int k = static_cast<int>(sprite->getUserTag());
        ASSERT_GE(k, 1);
        ASSERT_LE(k, P012_show::kPopCount);
        EXPECT_EQ(sprite->getParent(), show->getPop(k));
        EXPECT_EQ(show->checkDecorSpritePoint(world(sprite)), k);
    }
    EXPECT_EQ(show->getList()->getPutIntoStackNodeNumber(), 20);

    // With its anchor beyond its own corner, every area's rectangle lies away from the range the
    // places are drawn from (its position onwards by its size).
    for (int k = 1; k <= P012_show::kPopCount; ++k) {
        // The anchor only shifts the rectangle once the node stops ignoring it. For an area 100
        // wide at x = 200, an anchor of 1.5 puts the rectangle at 50 to 150, while places are
        // drawn from 200 to 300, so no draw can hit it.
        area(show, k)->setIgnoreAnchorPointForPosition(false);
        area(show, k)->setAnchorPoint(Vec2(1.5f, 1.5f));
    }
    // The search for a place has to give up after a limited number of draws and return null before
    // anything reaches the stack.
    EXPECT_EQ(show->placeDecoration(decor(2)), nullptr) << "refused, not a hang";
    EXPECT_EQ(show->getList()->getPutIntoStackNodeNumber(), 20) << "nothing pushed";
}

TEST_F(P012_showTest, ADecorationDroppedOnAnotherPopMovesThereAndOutsideEveryAreaItLeavesTheStack) {
    P012_show* show = open();
    ASSERT_NE(show, nullptr);
    DecorSprite* sprite = show->placeDecoration(decor(3));
    ASSERT_NE(sprite, nullptr);
    const int from = static_cast<int>(sprite->getUserTag());
    // Picks the next pop and wraps at the end: with five pops, 2 leads to 3 and 5 leads to 1. The
    // target therefore always differs from the start.
    const int to = from % P012_show::kPopCount + 1;
    // The sprite is a child of its pop, so the world point must be turned into that pop's space
    // before it is set as a position.
    sprite->setPosition(sprite->getParent()->convertToNodeSpace(areaCentre(show, to)));
    // The handler is called directly with no touch, so the drop is judged by the sprite's position
    // alone.
    show->onDecorSpriteTouchEnded(sprite, nullptr);
    EXPECT_EQ(sprite->getParent(), show->getPop(to));
    EXPECT_EQ(static_cast<int>(sprite->getUserTag()), to);
    EXPECT_NE(show->getPop(to)->getActionByTag(1136), nullptr) << "the new pop waves";
    // Moving to another pop must not push the sprite a second time.
    EXPECT_EQ(show->getList()->getPutIntoStackNodeNumber(), 1);

    // The parent is read again because the first drop changed it. The point (5, 5) lies in the
    // window's corner, away from every area.
    sprite->setPosition(sprite->getParent()->convertToNodeSpace(Vec2(5, 5)));
    show->onDecorSpriteTouchEnded(sprite, nullptr);
    EXPECT_EQ(show->getList()->getPutIntoStackNodeNumber(), 0) << "thrown out";
}

TEST_F(P012_showTest, TheCancelCellRemovesTheNewestDecoration) {
    P012_show* show = open();
    ASSERT_NE(show, nullptr);
    stepTime(1.5f);
    // The decorations menu has to be open first, because cell 0 is tapped below as the cancel cell
    // of that list.
    ASSERT_TRUE(play().tapMenu(show->getList(), P012_show::kMenuDecorations));
    stepTime(1.5f);
    EXPECT_EQ(show->getMenuKind(), P012_show::kMenuDecorations);
    DecorSprite* older = show->placeDecoration(decor(2));
    DecorSprite* newer = show->placeDecoration(decor(3));
    ASSERT_TRUE(older && newer);
    ASSERT_TRUE(play().tapCell(show->getList(), 0));
    stepTime(1.0f);
    EXPECT_EQ(show->getList()->getPutIntoStackNodeNumber(), 1);
    // The older sprite on top shows that cancelling takes the last one pushed, not the first.
    EXPECT_EQ(show->getList()->getStackTopSprite(), older);
}

TEST_F(P012_showTest, NextComesAfterTwoSecondsAndASecondStandTapRotatesThePops) {
    P012_show* show = open();
    ASSERT_NE(show, nullptr);
    // The two waits bracket the two seconds: at 1.8 s the button is still hidden, at 2.3 s it must
    // be there.
    stepTime(1.8f);
    EXPECT_FALSE(show->getNextButton()->isVisible());
    stepTime(0.5f);
    EXPECT_TRUE(show->getNextButton()->isVisible());
    // One call changes two sprites. The shadow's name comes from the stand's name, so 003.png
    // brings 003_s.png with it.
    show->changeStand("game/03_minigame/p012/under/003.png");
    play().step();
    EXPECT_EQ(show->getLayerJson()->getSubSprite("under")->getSpriteFileName(),
              "game/03_minigame/p012/under/003.png");
    EXPECT_EQ(show->getLayerJson()->getSubSprite("under_s")->getSpriteFileName(),
              "game/03_minigame/p012/under/003_s.png");
    EXPECT_EQ(play().sounds().count("P012:011"), 1);
    show->changeStand("game/03_minigame/p012/under/004.png");
    play().step();
    // After two changes P012:011 still counts one while P012:012 counts two, so the first voice
    // must not be tied to every change.
    EXPECT_EQ(play().sounds().count("P012:011"), 1) << "the first-stand voice once";
    EXPECT_EQ(play().sounds().count("P012:012"), 2);
}

// --- the play-through ---

// From the launch through the hub into the cake-pop room, the making's five steps, the show with
// five different balls, the star dialog and back to the hub.
template <class Window>
class P012_showPlayThrough : public Window {
  protected:
    // The reset is a static call, so what it clears outlives a single scene and would carry over
    // from one test to the next in the same process.
    void SetUp() override {
        Window::SetUp();
        P012::resetFirstShowForTests();
    }
    // Shared by both window shapes. Window is a template parameter, so inherited members need
    // this-> to be found.
    void fromTheHubAndBack() {
        const testing_support::PlayScript* hubScript = testing_support::PlayScript::find(GameHome);
        const testing_support::PlayScript* making = testing_support::PlayScript::find(GameP012);
        const testing_support::PlayScript* script = testing_support::PlayScript::find(GameP012Show);
        // All three scripts are looked up before the launch, so a missing one stops the test
        // before any scene is played.
        ASSERT_TRUE(hubScript && making && script);
        this->launch();
        hubScript->run(this->play());
        ASSERT_TRUE(this->play().tap("room012"));
        ASSERT_TRUE(this->play().enterScene(GameP012));
        making->run(this->play());
        ASSERT_TRUE(this->play().enterScene(GameP012Show));
        auto* show = dynamic_cast<P012_show*>(this->play().scene());
        ASSERT_NE(show, nullptr);
        // Checked before the show's own script runs, so the sticks can only come from the choice
        // made in the previous scene.
        for (int i = 1; i <= P012_show::kPopCount; ++i)
            EXPECT_EQ(show->getLayerJson()
                          ->getSubSprite(QZUtils::stringAddInt("s", i, 3).c_str())
                          ->getSpriteFileName(),
                      "game/03_minigame/p012/stick/001.png")
                << "the sticks chosen in the making";
        script->run(this->play());
        EXPECT_TRUE(this->play().enterScene(GameHome));
        // The driver keeps its own count of failed steps, so the scripts' failures are checked
        // here as well as the final scene.
        EXPECT_EQ(this->play().failures(), 0);
        for (const char* key : {"P012:009", "P012:020"})
            EXPECT_TRUE(this->play().sounds().played(key)) << key;
    }
};

using P012_showPlayTest = P012_showPlayThrough<testing_support::PlayTest>;
using P012_showWidePlayTest = P012_showPlayThrough<testing_support::WidePlayTest>;

TEST_F(P012_showPlayTest, FromTheMakingThroughTheShowToTheHub) {
    fromTheHubAndBack();
}

TEST_F(P012_showWidePlayTest, FromTheMakingThroughTheShowToTheHub) {
    fromTheHubAndBack();
}

}  // namespace
