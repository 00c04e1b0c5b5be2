// The nail salon's hand over a stand-in layout (five nails on fingers, the palm, "band" and
// "bandrecycle"): building, the zoom onto a nail and back with injected taps, the menus, the
// colour tool's stroke and the completion rule on the canvas's own pixels, patterns and
// decorations, apply to all, bracelets and the wrist's drag to the bin, shapes and the star table.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingScene.h"
#include "WidgetsTest.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/Image.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZSprite.h"
#include "framework/painting/QZCanvas.h"
#include "game/shell/PUtils.h"
#include "game/widgets/HandLayer.h"
#include "game/widgets/NailLayer.h"
#include "game/widgets/QZPenHue.h"
#include "game/widgets/ScrollDoubleLayer.h"
#include "game/widgets/ScrollItem.h"
#include "game/widgets/ScrollLayer.h"
#include "game/widgets/SpriteWithHue.h"

using namespace engine;

namespace {

// The position is given in the parent's space, so the parent converts it; the node must therefore
// have one. The result is the node's anchor point on screen.
Vec2 world(const Node* node) {
    return node->getParent()->convertToWorldSpace(node->getPosition());
}
// Works from the node's own space, so the result is the middle of its box whatever its anchor, and
// it follows the hand's zoom.
Vec2 centreOf(const Node* node) {
    return node->convertToWorldSpace(
        Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2));
}

class HandLayerTest : public widgets_test::WidgetsTest {
  protected:
    void SetUp() override {
        WidgetsTest::SetUp();
        for (bool& hint : HandLayer::s_hints) hint = false;  // no scroll hints in the way
        host = RecordingScene::create();
        scene()->addChild(host);
        layout = QZLayerJson::create("fixtures/widgets/hand.json");
        ASSERT_NE(layout, nullptr);
        host->addChild(layout);
        QZLayer* layer = layout->getSubLayer("layer");
        hand = HandLayer::create(layer);
        ASSERT_NE(hand, nullptr);
        layout->addChild(hand, 5);
        // The hand was built from this sublayer but added to the layout itself, so hiding the
        // sublayer does not hide the hand.
        layer->setVisible(false);
        HandLayer::SceneHooks hooks;
        hooks.setStarNumWhenMakeNail = [this](int stars) { stars_.push_back(stars); };
        hooks.onClickBandrecycle = [this](Node* bin, QZTouchEvent*) { bins_.push_back(bin); };
        // The scene's own star count, which the hand reports while no nail is decorated; the zoom
        // test finds this 1 in stars_.
        hooks.getProgressStarNum = [] { return 1; };
        hand->setSceneHooks(hooks);
        stepTime(0.5f);
    }
    void TearDown() override {
        // The hints are static and outlive the test, so they are switched back on for whatever
        // runs next.
        for (bool& hint : HandLayer::s_hints) hint = true;
        // The order matters: the nodes leave the scene and the pool is drained before the shaders
        // are released, so that the sprites using them are gone by then.
        scene()->removeAllChildrenWithCleanup(true);
        drainPool();
        SpriteWithHue::releaseAllShaders();  // the pens' program cache keeps its program for the run
        WidgetsTest::TearDown();
    }

    // Nails are numbered 1 to 5 but stored from 0, so nail(3) is getNails()[2]. Nothing checks the
    // range.
    NailLayer* nail(int n) const { return hand->getNails()[n - 1]; }
    // Opens nail n: a tap, then the 0.5 s zoom.
    void open(int n) {
        tap(1, centreOf(nail(n)));
        stepTime(0.6f);
    }
    void backToWholeHand() {
        // The handler is called directly with no touch event. The wait of 0.7 s that follows lets
        // the zoom out finish, after which the hand is whole again and accepts taps.
        hand->onClickBackButton(hand->getBackButton(), nullptr);
        stepTime(0.7f);
    }
    // Gives null when the entry is not a ScrollItem. The double list shows the cells of the menu
    // opened last, so a cell must be fetched after openMenu(), not kept from an earlier menu.
    ScrollItem* cell(ScrollLayer* list, int index) const {
        return dynamic_cast<ScrollItem*>(list->getItemFromIndex(index));
    }
    // Menu 0 holds the colours, 1 the patterns and 2 the decorations.
    void openMenu(int menu) {
        hand->getDoubleScrollLayer()->initScrollLayerAgain(menu);
        stepTime(1.5f);
    }
    // Counts only the sprites, since the wrist layer may have children of other types; each
    // successful cast adds 1.
    int bracelets() const {
        int n = 0;
        for (Node* child : hand->getWristLayer()->getChildren())
            n += dynamic_cast<QZSprite*>(child) != nullptr;
        return n;
    }

    // The scene tree owns these nodes; the pointers are plain references and end with
    // removeAllChildrenWithCleanup() in TearDown().
    RecordingScene* host = nullptr;
    QZLayerJson* layout = nullptr;
    HandLayer* hand = nullptr;
    // Filled by the scene hooks in the order of the calls, so a test can check how often the hand
    // reported as well as what.
    std::vector<int> stars_;
    std::vector<Node*> bins_;
};

TEST_F(HandLayerTest, BuildsNailsToolsAndListsOverTheLayout) {
    ASSERT_EQ(hand->getNails().size(), 5u);
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(nail(n)->getNailNo(), n);
        EXPECT_EQ(nail(n)->getName(), "nail" + std::to_string(n));
        EXPECT_EQ(nail(n)->getNailState(), kNailStateIdle);
    }
    const Size s = Director::getInstance()->getWinSize();
    EXPECT_EQ(world(hand->getBackButton()), Vec2(s.width / 2 - 65, s.height - 50));
    EXPECT_FALSE(hand->getBackButton()->isVisible() || hand->getApplyButton()->isVisible());
    EXPECT_FALSE(hand->getEraser()->isVisible());
    // The colour tool exists from the start but is fully transparent; choosing a colour brings it
    // to 255.
    EXPECT_EQ(hand->getColorTool()->getOpacity(), 0);
    EXPECT_FLOAT_EQ(hand->getColorTool()->getRotation(), 17);
    EXPECT_EQ(hand->getDoubleScrollLayer()->getParent(), layout);
    EXPECT_EQ(hand->getWristScrollLayer()->getStackMaxNum(), HandLayer::kBraceletMax);
    ASSERT_NE(hand->getChildByTag(HandLayer::kBraceletTag), nullptr);
    EXPECT_FALSE(hand->getChildByTag(HandLayer::kBraceletTag)->isVisible());

    QZLayer* bare = QZLayer::create();
    layout->addChild(bare);
    EXPECT_EQ(HandLayer::create(bare), nullptr) << "a hand layer without nails";
}

TEST_F(HandLayerTest, ATappedNailZoomsInAndTheBackButtonZoomsOut) {
    int opened = 0;
    hand->setClickNormalNailCallBack([&](Node*, QZTouchEvent*) { ++opened; });
    tap(1, centreOf(nail(3)));
    EXPECT_EQ(hand->getHandstate(), kHandStateZoomingIn);
    // The callback comes with the tap, when the zoom starts, and not when it ends. The count also
    // shows that the tap on nail 2 during the zoom is dropped.
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(nail(3)->getNailState(), kNailStateColour);
    EXPECT_EQ(nail(1)->getNailState(), kNailStateOtherOpen);
    tap(1, centreOf(nail(2)));  // while zooming: nothing
    EXPECT_EQ(opened, 1);
    stepTime(0.6f);
    EXPECT_EQ(hand->getHandstate(), kHandStateColour);
    EXPECT_FLOAT_EQ(hand->getScaleX(), 3);
    EXPECT_TRUE(hand->getBackButton()->isVisible() && hand->getApplyButton()->isVisible());
    EXPECT_TRUE(hand->getEraser()->isVisible());
    EXPECT_FALSE(nail(1)->isVisible());
    EXPECT_TRUE(nail(3)->isVisible());
    // Each nail has its own stack of decorations, counted from 0, so nail 3 uses stack 2.
    EXPECT_EQ(hand->getDoubleScrollLayer()->getStackIndex(), 2);

    backToWholeHand();
    EXPECT_EQ(hand->getHandstate(), kHandStateWhole);
    EXPECT_FLOAT_EQ(hand->getScaleX(), 1);
    EXPECT_TRUE(nail(1)->isVisible());
    EXPECT_TRUE(played("P008:008")) << "the first return";
    EXPECT_FALSE(nail(3)->getIsDrawingEach()) << "its done effect has shown";
    EXPECT_TRUE(played("P008:014"));
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(nail(n)->getNailState(), kNailStateIdle);
    // One entry in all: opening the nail reports nothing, and the return reports once.
    EXPECT_EQ(stars_, std::vector<int>({1})) << "nothing decorated: the scene's own stars";
}

TEST_F(HandLayerTest, MenusSwitchTheNailAndTheTools) {
    open(2);
    openMenu(1);
    EXPECT_EQ(hand->getHandstate(), kHandStatePattern);
    EXPECT_EQ(nail(2)->getNailState(), kNailStatePattern);
    EXPECT_FALSE(hand->getEraser()->isVisible());
    // A tapped pattern goes on the nail and marks it; the cancel cell takes it off, unmarked.
    ScrollLayer* list = hand->getDoubleScrollLayer();
    // The list's handlers are called directly with null for the touch arguments, so only the
    // chosen cell decides what happens.
    hand->onClickScrollItemCallBack(cell(list, 2), nullptr, nullptr);
    EXPECT_EQ(nail(2)->getPatternFile(), cell(list, 2)->getItemFilePath());
    EXPECT_TRUE(nail(2)->getIsCompletedDraw());
    // Cell 0 of the pattern list is the cancel cell; the patterns come after it.
    hand->onClickCancelItemCallBack(cell(list, 0), nullptr, nullptr);
    EXPECT_EQ(nail(2)->getPatternFile(), NailLayer::kNoPattern);

    openMenu(2);
    EXPECT_EQ(nail(2)->getNailState(), kNailStateDecorate);
    hand->onClickScrollItemCallBack(cell(list, 3), nullptr, nullptr);
    EXPECT_EQ(nail(2)->getDecorLayer()->getChildrenCount(), 1u);
    EXPECT_EQ(list->getPutIntoStackNodeNumber(), 1) << "on the stack of nail 2";
    EXPECT_TRUE(played("P008:007"));

    openMenu(0);
    EXPECT_EQ(hand->getHandstate(), kHandStateColour);
    EXPECT_EQ(nail(2)->getNailState(), kNailStateColour);
    EXPECT_TRUE(hand->getEraser()->isVisible());
}

TEST_F(HandLayerTest, TheColourToolPaintsWithItsColourAndTheBlankShareDecides) {
    open(1);
    openMenu(0);
    ScrollLayer* list = hand->getDoubleScrollLayer();
    // The cell's index travels through the whole chain: cell 15 becomes the tool's user tag 15
    // and, once the tool is touched, the pen index 15.
    hand->onClickScrollItemCallBack(cell(list, 15), nullptr, nullptr);  // the second rainbow colour
    EXPECT_TRUE(played("P008:025"));
    QZSprite* tool = hand->getColorTool();
    EXPECT_EQ(tool->getUserTag(), 15);
    EXPECT_EQ(tool->getOpacity(), 255);
    EXPECT_TRUE(tool->isMoveAble());

    // A stroke with the tool whose tip (40, 165) canvas points below the finger reaches the nail.
    const Vec2 from = world(tool);
    QZCanvas* canvas = nail(1)->getNailCanvas();
    // This is where the finger must end for the tip to touch the middle of the nail: the offset is
    // added in canvas space and then turned back into world space. Added directly in world points
    // it would fall short, because the hand is zoomed to 3.
    const Vec2 onNail =
        canvas->convertToWorldSpace(canvas->convertToNodeSpace(centreOf(nail(1))) + Vec2(40, 165));
    touchBegin(2, from);
    // The pen is read after the touch has begun, since picking up the tool is what gives the
    // nail's canvas its hue pen.
    auto* pen = dynamic_cast<QZPenHue*>(nail(1)->getNailCanvas()->getPen());
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(pen->getPenIndex(), 15);
    EXPECT_EQ(pen->getHueChangeAble(), 1);
    EXPECT_FLOAT_EQ(pen->getStartHueAngle(), 250);
    // The way is cut into ten equal moves with a frame after each, so the tool travels to the nail
    // as in a real drag instead of jumping there.
    for (int i = 1; i <= 10; ++i) {
        touchMove(2, from + (onNail - from) * (i / 10.0f));
        stepFrames(1);
    }
    touchEnd(2, onNail);
    Image* painted = nail(1)->getNailCanvas()->getCanvasImageNew();
    ASSERT_NE(painted, nullptr);
    // The blank share is 1 for an untouched canvas, so any value below 1 proves that paint
    // arrived, however little.
    EXPECT_LT(PUtils::getImgBlankspace(painted), 1) << "the stroke reached the canvas";
    // getCanvasImageNew() hands over an image that the caller must release.
    painted->release();
    stepTime(0.5f);

    // The rule on the canvas's own pixels: a full canvas marks the nail, a glitter canvas too.
    nail(1)->setIsCompletedDraw(false);
    // Alpha 0 empties the colour canvas, so the earlier stroke cannot count and the rule must
    // leave the nail unmarked.
    nail(1)->getNailCanvas()->clear(0, 0, 0, 0);
    hand->checkNailLayerColor();
    EXPECT_FALSE(nail(1)->getIsCompletedDraw());
    // Only the glitter canvas is filled while the colour canvas stays empty, which shows that
    // either one is enough.
    nail(1)->getStarCanvas()->clear(1, 1, 1, 1);
    hand->checkNailLayerColor();
    EXPECT_TRUE(nail(1)->getIsCompletedDraw());
}

TEST_F(HandLayerTest, StarsFollowTheDecoratedNailsAndTheBracelets) {
    ScrollLayer* bracelets_ = hand->getWristScrollLayer();
    struct Case {
        int decorated;
        int bracelets;
        int stars;
    };
    // One or two nails give 1 star and three or more give 2, with or without a single bracelet;
    // five nails with two bracelets give 3. Bracelets are only ever added between cases, so their
    // column must not decrease.
    const Case cases[] = {{1, 0, 1}, {2, 0, 1}, {3, 0, 2}, {4, 1, 2}, {5, 1, 2}, {5, 2, 3}};
    for (const Case& c : cases) {
        // Marks the first nails and clears the rest, so no mark is left over from the case before.
        for (int n = 1; n <= 5; ++n) nail(n)->setIsCompletedDraw(n <= c.decorated);
        while (bracelets() < c.bracelets) hand->putWristIntoHand(cell(bracelets_, 1));
        hand->setGameStarNum();
        EXPECT_EQ(stars_.back(), c.stars) << c.decorated << " nails, " << c.bracelets << " bracelets";
    }
}

TEST_F(HandLayerTest, BraceletsGoOnTheWristAndTheWristIntoTheBin) {
    // No bracelet: the wrist does not move.
    const Vec2 wrist = centreOf(hand->getWristLayer());
    touchBegin(3, wrist);
    touchMove(3, Vec2(1250, 100));
    touchEnd(3, Vec2(1250, 100));
    EXPECT_TRUE(bins_.empty());

    int chosen = 0;
    hand->setChooseWristCallBack([&](Node*, QZTouchEvent*) { ++chosen; });
    ScrollItem* second = cell(hand->getWristScrollLayer(), 1);
    hand->putWristIntoHand(second);
    ASSERT_EQ(bracelets(), 1);
    auto* bracelet = dynamic_cast<QZSprite*>(hand->getWristLayer()->getChildren().back());
    EXPECT_EQ(bracelet->getUserTag(), 1);
    EXPECT_EQ(bracelet->getLocalZOrder(), 100);
    EXPECT_EQ(bracelet->getSpriteFileName(), second->getItemFilePath());
    EXPECT_TRUE(played("P008:018"));
    EXPECT_EQ(chosen, 1);
    // With the first bracelet this makes 35 requests. The loop must ask for at least kBraceletMax,
    // or the limit would not be reached.
    for (int i = 1; i < 35; ++i) hand->putWristIntoHand(second);
    EXPECT_EQ(bracelets(), HandLayer::kBraceletMax) << "the stack's maximum";

    hand->controlHandWristVisible(false);
    EXPECT_FALSE(bracelet->isVisible());
    hand->controlHandWristVisible(true);

    // Dragged near the bin, the wrist goes back at once and the scene hears of it.
    touchBegin(3, wrist);
    for (int i = 1; i <= 20; ++i) touchMove(3, wrist + (Vec2(1250, 100) - wrist) * (i / 20.0f));
    touchEnd(3, Vec2(1250, 100));
    ASSERT_EQ(bins_.size(), 1u);
    // The hook is given the bin, not the wrist that was dropped on it. The single entry also
    // confirms that the drag without bracelets reported nothing.
    EXPECT_EQ(bins_[0], layout->getChildByName("bandrecycle"));
    EXPECT_EQ(hand->getWristLayer()->getPosition(), hand->getWristLayer()->getSavedPosition());
}

TEST_F(HandLayerTest, ApplyToAllCopiesTheNailAndReturnsToTheWholeHand) {
    open(1);
    nail(1)->getNailCanvas()->clear(1, 0, 0, 1);
    // Filling the canvas directly does not run the completion rule, so the mark is set by hand.
    nail(1)->setIsCompletedDraw(true);
    openMenu(1);
    ScrollLayer* list = hand->getDoubleScrollLayer();
    hand->onClickScrollItemCallBack(cell(list, 3), nullptr, nullptr);
    openMenu(2);
    hand->onClickScrollItemCallBack(cell(list, 2), nullptr, nullptr);
    ASSERT_EQ(nail(1)->getDecorLayer()->getChildrenCount(), 1u);

    hand->onClickApplyToAll();
    EXPECT_TRUE(played("P008:020"));
    for (int n = 2; n <= 5; ++n) {
        EXPECT_TRUE(nail(n)->getIsDrawed());
        EXPECT_TRUE(nail(n)->getIsCompletedDraw());
        EXPECT_EQ(nail(n)->getPatternFile(), nail(1)->getPatternFile());
        EXPECT_EQ(nail(n)->getDecorLayer()->getChildrenCount(), 1u) << "same shape: the decoration fits";
        Image* copy = nail(n)->getNailCanvas()->getCanvasImageNew();
        // The target canvases were never painted, so a blank share below 0.01 can only come from
        // the copied red fill.
        EXPECT_LT(PUtils::getImgBlankspace(copy), 0.01f);
        copy->release();
    }
    // Applying to all starts the zoom out by itself; the back button is not needed.
    EXPECT_EQ(hand->getHandstate(), kHandStateZoomingOut);
    stepTime(0.7f);
    EXPECT_EQ(hand->getHandstate(), kHandStateWhole);
}

TEST_F(HandLayerTest, ShapesChangeOneNailOrAllAndDraggedShapesFindTheirNail) {
    // The nails of the layout's one picture read it back once.
    for (int n = 2; n <= 5; ++n) EXPECT_EQ(nail(n)->getNailImage(), nail(1)->getNailImage()) << n;
    // The first argument is the shape and the second the nail's number, so only nail 3 changes. A
    // nail that was never reshaped reports style -1.
    hand->changeNewStyleNail(2, 3);
    EXPECT_EQ(nail(3)->getNailStyleNo(), 2);
    EXPECT_EQ(nail(2)->getNailStyleNo(), -1);
    EXPECT_NE(nail(3)->getNailImage(), nail(2)->getNailImage());
    // Here -1 in place of a nail number means all five nails.
    hand->changeNewStyleNail(4, -1);
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(nail(n)->getNailStyleNo(), 4);
        Image* picture = nail(n)->getNailImage();
        // Nails of the same shape share one picture, so equal pointers are expected rather than
        // equal copies.
        EXPECT_EQ(picture, nail(1)->getNailImage()) << n;
        ASSERT_NE(picture, nullptr);
        // The point (36, 50) lies inside the shape and (1, 1) in its empty corner, so a picture
        // that is wholly opaque or wholly clear would fail one of the two checks.
        EXPECT_FALSE(PUtils::getPointImageIsTransparent(picture, Vec2(36, 50))) << n;
        EXPECT_TRUE(PUtils::getPointImageIsTransparent(picture, Vec2(1, 1))) << n;
    }
    QZSprite* probe = QZSprite::create("game/03_minigame/p008/cicle001.png", true);
    host->addChild(probe);
    probe->setPosition(centreOf(nail(4)));
    // The answer is the nail's number counted from 1, or -1 when the sprite lies over none, as at
    // (5, 5) below.
    EXPECT_EQ(hand->checkStyleCalculateAABBInWorld(probe), 4);
    probe->setPosition(Vec2(5, 5));
    EXPECT_EQ(hand->checkStyleCalculateAABBInWorld(probe), -1);
}

}  // namespace
