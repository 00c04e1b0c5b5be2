// The colouring game over the pack's layouts on a headless GL context: the picture number clamped
// into the six pictures, the choice handing its number on, regions that count as coloured only
// from their canvas pixels read back (never in the box stage), the rainbow cells, the Next steps
// with the Java side's answer, the show's pieces snapping only into their own region's frames, the
// frame wiggle's start times, the last piece's star and dialog; and the play-through from the hub
// through the three scenes and back at both window shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/math/Rect.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/TextureCache.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZSprite.h"
#include "framework/painting/QZCanvas.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/utils/QZUtils.h"
#include "game/scenes/P011_Choose.h"
#include "game/scenes/P011_Draw.h"
#include "game/scenes/P011_Show.h"
#include "game/scenes/P014_Main.h"
#include "game/shell/GameDrawColorCommand.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"
#include "game/shell/PUtils.h"
#include "game/shell/ShowStar.h"
#include "game/shell/Star.h"
#include "game/widgets/DrawLayer.h"
#include "game/widgets/QZPenHue.h"
#include "game/widgets/ScrollItem.h"
#include "game/widgets/ScrollLayer.h"
#include "support/PlayScript.h"
#include "support/PlayTest.h"

using engine::Node;
using engine::Rect;
using engine::Vec2;

namespace {

// Scene creators take a void pointer, so the picture number travels as the pointer's value and is
// not an address to read through. Number 0 turns into the null pointer, which is why a null
// parameter and picture 0 go down the same path.
void* pictureParameter(intptr_t number) {
    return reinterpret_cast<void*>(number);
}

// Opens the scenes through their registered loaders and paints by dragging a finger over the
// drawing. Results are taken from the canvases and the scenes' getters, so a test sees what the
// gestures left behind and not the calls that were made.
class P011Test : public testing_support::PlayTest {
  protected:
    // The reset is a static call, so what it clears is not tied to one drawing. Doing it before
    // each test keeps an earlier test in the same process from changing how the next drawing
    // starts.
    void SetUp() override {
        PlayTest::SetUp();
        P011_Draw::resetFirstShowForTests();
    }

    // Builds a scene directly, without the curtain, and hangs it under the running scene. The step
    // at the end gives it one frame before the test looks at it. The result is null when the
    // loader is absent or builds another type, so callers check it first.
    template <class T>
    T* open(GameNumber number, void* parameter) {
        PLoader* loader = PLoader::getLoader(number);
        EXPECT_NE(loader, nullptr) << number;
        // The function returns a value, and gtest's ASSERT macros compile only in functions
        // returning void. Hence an EXPECT to record the failure, followed by an explicit return.
        if (!loader) return nullptr;
        EXPECT_EQ(loader->getAsyncLoadSceneSelector(), nullptr) << "no preload";
        auto* node = dynamic_cast<T*>(loader->getCreateSceneSelector()(parameter));
        EXPECT_NE(node, nullptr);
        if (!node) return nullptr;
        scene()->addChild(node);
        play().step();
        return node;
    }

    // The drawing with the first pen on its colour tool.
    P011_Draw* openDrawWithPen(intptr_t picture = 1) {
        // The list has to be ready before a cell can be tapped, and the tool needs time after the
        // tap before it can be dragged, so the 1.6 s wait belongs to the setup. The picture number
        // goes through the same clamp as in the game.
        auto* draw = open<P011_Draw>(GameP011Draw, pictureParameter(picture));
        if (!draw) return nullptr;
        EXPECT_TRUE(play().panelReady(draw->getList()));
        EXPECT_TRUE(play().tapCell(draw->getList(), 0));
        stepTime(1.6f);
        return draw;
    }

    // The tool paints at the finger plus `tip`: its stroke sweeps `area` (world) row by row. It
    // comes in from the left below every region, so it paints nothing on the way.
    void sweepWithTool(Node* tool, const Rect& area, const Vec2& tip) {
        // The stops are finger positions: the tip is taken off each wanted paint position. With a
        // tip of (-18, 92), painting at (100, 300) needs the finger at (118, 208), since 118 - 18
        // = 100 and 208 + 92 = 300.
        std::vector<Vec2> stops = {Vec2(area.getMinX() - 150, 200) - tip,
                                   Vec2(area.getMinX() - 150, area.getMinY()) - tip};
        bool leftToRight = true;
        // Rows lie 24 apart and alternate in direction, so the stroke runs on from one row's end
        // to the next. An area 50 high gets rows at 0, 24 and 48. An area of zero size still gets
        // one row whose two ends coincide, which makes a single stamp.
        for (float y = area.getMinY(); y <= area.getMaxY(); y += 24) {
            stops.push_back(Vec2(leftToRight ? area.getMinX() : area.getMaxX(), y) - tip);
            stops.push_back(Vec2(leftToRight ? area.getMaxX() : area.getMinX(), y) - tip);
            leftToRight = !leftToRight;
        }
        // The drag has to start on the tool to pick it up, so it begins at the centre of the
        // tool's box in the world. The extra step afterwards lets a frame pass before the caller
        // reads the canvas.
        const Rect box = QZBase::convertToQZBase(tool)->getContentRectInWorld();
        play().dragThrough(Vec2(box.getMidX(), box.getMidY()), stops, 0.2f);
        play().step();
    }
    // Joins the regions' boxes, then widens the result by 8 on both sides so that strokes run over
    // the edges. Vertically it shrinks: a box from 0 to 100 becomes 8 to 96. At least one layer
    // must exist, because the first is read without a check.
    static Rect allRegions(P011_Draw* draw) {
        Rect box = draw->getDrawLayers()[0]->getContentRectInWorld();
        for (const auto& layer : draw->getDrawLayers())
            box = box.unionWithRect(layer->getContentRectInWorld());
        return Rect(box.getMinX() - 8, box.getMinY() + 8, box.size.width + 16, box.size.height - 12);
    }
    // The canvas hands out a new image that the caller owns, so it is released after measuring.
    // When no image comes back the region counts as fully blank, which makes a failed read look
    // unpainted and not finished.
    static float blankShare(DrawLayer* layer) {
        engine::Image* image = layer->getCanvas()->getCanvasImageNew();
        const float blank = image ? PUtils::getImgBlankspace(image) : 1;
        if (image) image->release();
        return blank;
    }
    // Keeps the order of the drawing's layers, so entry 0 belongs to region 1 and whole vectors
    // can be compared at once.
    static std::vector<bool> doneRegions(P011_Draw* draw) {
        std::vector<bool> done;
        for (const auto& layer : draw->getDrawLayers()) done.push_back(layer->getIsDoneDrawed());
        return done;
    }
    // A scene without a Next button gives the same answer as one whose button is hidden.
    bool nextShown(PBase* scene) {
        QZButton* next = scene->getNextButton();
        return next && next->isVisible();
    }
};

// Checks both limits, the values just outside them, a negative number and one far too large. The
// second half confirms that the scenes themselves go through the clamp, by the layout file each
// one loads.
TEST_F(P011Test, ThePictureNumberIsClampedIntoTheSixPictures) {
    const struct {
        intptr_t parameter;
        int number;
    } cases[] = {{0, 1}, {1, 1}, {3, 3}, {6, 6}, {7, 6}, {-2, 1}, {1 << 20, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameter);
        EXPECT_EQ(P011_Draw::pictureNumberOf(pictureParameter(c.parameter)), c.number);
    }
    const std::string number = "00" + std::to_string(6);
    // 9 is clamped to 6, so the drawing must load the layout numbered 006 with its three regions,
    // the same as for a parameter of 6.
    auto* draw = open<P011_Draw>(GameP011Draw, pictureParameter(9));
    ASSERT_NE(draw, nullptr);
    ASSERT_NE(draw->getLayerJson(), nullptr);
    EXPECT_EQ(draw->getLayerJson()->getJsonFileName(), "game/json/p011_" + number + "_b.json");
    EXPECT_EQ(draw->getDrawLayers().size(), 3u);
    auto* show = open<P011_Show>(GameP011Show, nullptr);
    ASSERT_NE(show, nullptr);
    ASSERT_NE(show->getLayerJson(), nullptr);
    EXPECT_EQ(show->getLayerJson()->getJsonFileName(), "game/json/p011_001_c.json") << "null reads as one";
}

TEST_F(P011Test, AChosenPictureOpensItsDrawingASecondLater) {
    // The choice is opened on its own and its handler is called directly, so the test covers what
    // follows a choice and not whether the picture can be hit by a tap.
    auto* choose = open<P011_Choose>(GameP011Choose, nullptr);
    ASSERT_NE(choose, nullptr);
    EXPECT_EQ(choose->getGameNumber(), GameP011Choose);
    Node* picture = choose->getPicture(3);
    ASSERT_NE(picture, nullptr);
    choose->onChooseItem(picture, nullptr);
    play().step();
    // The scene is disabled from the first frame after the choice, which keeps a second tap in the
    // waiting second from choosing again.
    EXPECT_FALSE(choose->isEnabled());
    EXPECT_TRUE(play().sounds().played("P011:016"));
    // The two waits bracket the delay: after one frame and 0.9 s there is no curtain yet, and 0.2
    // s later there must be one.
    stepTime(0.9f);
    EXPECT_EQ(Loading::getRunningCurtain(), nullptr);
    stepTime(0.2f);
    ASSERT_NE(Loading::getRunningCurtain(), nullptr);
    ASSERT_TRUE(play().enterScene(GameP011Draw));
    auto* draw = dynamic_cast<P011_Draw*>(play().scene());
    ASSERT_NE(draw, nullptr);
    // The number has passed from the chosen picture through the curtain to the drawing. Checking 3
    // and not 1 tells a real hand-over from the value a null parameter would give.
    EXPECT_EQ(draw->getPictureNumber(), 3);
}

// Behind the curtain the three colouring layers are made one a frame after the build, and the
// drawing shows with all three in region order, as when it is built on its own.
TEST_F(P011Test, TheColouringLayersAreMadeOneAFrameBehindTheCurtain) {
    // Goes through the curtain, unlike the tests that use open(), because the work split over
    // frames exists only as the curtain's pending steps.
    ASSERT_NE(Loading::gotoScene(GameP011Draw, pictureParameter(2)), nullptr);
    auto* draw = dynamic_cast<P011_Draw*>(play().waitForBuild());
    ASSERT_NE(draw, nullptr) << "built behind the curtain";
    EXPECT_TRUE(draw->getDrawLayers().empty()) << "none in the build frame";
    // The three layers, then the pens' and the compositions' warm-up.
    EXPECT_EQ(Loading::getRunningCurtain()->getPendingStepCount(), 3u + P011_Draw::kWarmSteps);
    // One frame must add exactly one layer. Two layers in one frame, or a frame that adds none,
    // fails at the count where it happens.
    for (size_t made = 1; made <= 3; ++made) {
        play().step();
        EXPECT_EQ(draw->getDrawLayers().size(), made);
    }
    ASSERT_TRUE(play().enterScene(GameP011Draw));
    ASSERT_EQ(play().scene(), draw);
    ASSERT_EQ(draw->getDrawLayers().size(), 3u);
    for (int k = 1; k <= 3; ++k) {
        // Region numbers start at 1 and the vector at 0, so region k sits at k - 1. The layers
        // must come out in this order because later code finds a region by its place.
        DrawLayer* layer = draw->getDrawLayers()[static_cast<size_t>(k - 1)].get();
        EXPECT_EQ(layer->getDrawIndex(), k);
        EXPECT_EQ(layer->getParent(), draw->getLayerJson());
        Node* mask = draw->getLayerJson()->getSubNode(QZUtils::stringAddInt("", k, 3).append("_s").c_str());
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(layer->getPosition(), mask->getPosition()) << "over its region";
    }
}

// What the taps show later (the box list's cells, the patterns, the eraser's second picture) is
// decoded ahead once the drawing is entered and held against the releases of unused pictures.
TEST_F(P011Test, TheTapsPicturesAreReadAheadAndHeld) {
    ASSERT_NE(Loading::gotoScene(GameP011Draw, pictureParameter(1)), nullptr);
    ASSERT_TRUE(play().enterScene(GameP011Draw));
    auto* draw = dynamic_cast<P011_Draw*>(play().scene());
    ASSERT_NE(draw, nullptr);
    // The list is copied once, and the lambda below looks at the copy by reference. The two files
    // named here are samples: one for the eraser's tool and one from the box list.
    const std::vector<std::string> later = draw->getLaterPictures();
    for (const char* file : {"game/03_minigame/p011/take.png", "game/03_minigame/p011/box_s/box/001.png"})
        EXPECT_NE(std::find(later.begin(), later.end(), file), later.end()) << file;
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    auto allCached = [cache, &later] {
        for (const std::string& file : later)
            if (!cache->getTextureForKey(file)) return false;
        return true;
    };
    // Reading ahead is spread over time, so the test waits up to 10 s for the last picture. The
    // purge that follows would drop textures nobody holds, so finding them all again proves that
    // the drawing keeps its own hold.
    EXPECT_TRUE(play().waitUntilOrNot(allCached, 10)) << "read ahead";
    cache->removeUnusedTextures();
    EXPECT_TRUE(allCached()) << "held while the drawing runs";
}

TEST_F(P011Test, ARegionCountsOnceHalfItsCanvasReadBackIsPainted) {
    P011_Draw* draw = openDrawWithPen();
    ASSERT_NE(draw, nullptr);
    ASSERT_EQ(draw->getDrawLayers().size(), 3u);
    QZSprite* tool = draw->getColourTool();
    // The tool must be there and already movable, since a drag on a tool that refuses it would
    // leave the canvas blank and fail further down for the wrong reason.
    ASSERT_TRUE(tool && tool->isMoveAble());
    // Offset from the finger to where this tool's paint lands, in world units. It depends on the
    // tool: the box further down needs a different one.
    const Vec2 tip(-18, 92);

    // One stamp in the middle of the first region paints less than half of it.
    const Rect first = draw->getDrawLayers()[0]->getContentRectInWorld();
    // A zero-sized area turns the sweep into one stamp, reached from the left below the regions.
    // The blank share is checked before the flags, so an undone region is known to come from too
    // little paint.
    sweepWithTool(tool, Rect(first.getMinX() + 20, first.getMidY(), 0, 0), tip);
    EXPECT_GT(blankShare(draw->getDrawLayers()[0].get()), P011_Draw::kDoneBlankShare);
    EXPECT_EQ(doneRegions(draw), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(draw->getProgressStarNum(), 0);
    stepTime(1.0f);
    EXPECT_FALSE(nextShown(draw));

    // Its left part, away from the other two regions.
    sweepWithTool(tool, Rect(first.getMinX() + 3, first.getMinY() + 13, 45, first.size.height - 21), tip);
    // One finished region is enough for the first star and for Next, which shows within the
    // following second. The other two flags must stay false, so the paint may not spill over into
    // their canvases.
    EXPECT_EQ(doneRegions(draw), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(draw->getProgressStarNum(), 1);
    stepTime(1.0f);
    EXPECT_TRUE(nextShown(draw));

    // Sweeping all three adds one star, not two: the first came with region 1 and the second comes
    // when the whole picture is done. Painting region 1 again must not count a second time.
    sweepWithTool(tool, allRegions(draw), tip);
    EXPECT_EQ(doneRegions(draw), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(draw->getProgressStarNum(), 2);
}

// The share measured on the rows as read back equals the shell's measure of the picture the right
// way up, for heights whose sampled rows differ between the two orders (every 4th from the top).
TEST(P011DrawReadBack, BlankShareOfRowsReadBottomFirstMatchesThePictureUpright) {
    struct Case {
        int w, h;
    };
    // With 7 rows, sampling every 4th from the top takes rows 0 and 4, which are rows 6 and 2 when
    // counted from the bottom. Sampling the read-back rows at 0 and 4 would measure other pixels.
    // The height of 1 is the edge case where both orders agree.
    for (const Case& c : {Case{9, 7}, Case{8, 8}, Case{5, 6}, Case{12, 1}}) {
        // Four bytes a pixel, all zero at first and so transparent. The loops set just the alpha
        // byte, at offset 3: in row 0 the opaque pixels are x = 0, 1, 5, 6, while row 1 has x = 2,
        // 3, 7, 8, as (2 + 3) % 5 = 0.
        std::vector<unsigned char> rgba(static_cast<size_t>(c.w) * c.h * 4, 0);
        // Opaque where (x + 3y) % 5 < 2, so that which rows are sampled changes the share.
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                if ((x + 3 * y) % 5 < 2) rgba[(static_cast<size_t>(y) * c.w + x) * 4 + 3] = 255;
        engine::Image* readBack = new engine::Image();
        ASSERT_TRUE(readBack->initWithRawData(rgba.data(), c.w, c.h, false));
        // Starts from the same bytes as the read-back image and is then flipped, so the two differ
        // in row order alone. Both are owned here and released at the end of the round.
        engine::Image* upright = new engine::Image();
        ASSERT_TRUE(upright->initWithRawData(rgba.data(), c.w, c.h, false));
        upright->flipVertical();
        EXPECT_FLOAT_EQ(PUtils::getReadBackBlankspace(readBack), PUtils::getImgBlankspace(upright))
            << c.w << " x " << c.h;
        readBack->release();
        upright->release();
    }
    // Without an image the result is 0, the opposite of what blankShare() answers for a missing
    // canvas image. Callers that compare against a blank limit have to rule out null first.
    EXPECT_EQ(PUtils::getReadBackBlankspace(nullptr), 0.0f);
}

TEST_F(P011Test, TheLastSixCellsArePensThatStepRoundTheRainbow) {
    auto* draw = open<P011_Draw>(GameP011Draw, nullptr);
    ASSERT_NE(draw, nullptr);
    // The ends of both halves: 0 and 5 are the plain pens, 6 and 11 the ones that change hue. An
    // error of one at the border between 5 and 6 shows up here.
    for (int index : {0, 5, 6, 11}) {
        SCOPED_TRACE(index);
        auto* cell = dynamic_cast<ScrollItem*>(draw->getList()->getItemFromIndex(index));
        ASSERT_NE(cell, nullptr);
        // Calls the step after the selection directly with a size of 2.5, so no list movement or
        // waiting is involved. The loop then asks all the layers, since each canvas has a pen of
        // its own and a missed one would paint with the old colour.
        draw->onSelectScrollItemAfter(cell, 2.5f);
        for (const auto& layer : draw->getDrawLayers()) {
            auto* pen = dynamic_cast<QZPenHue*>(layer->getCanvas()->getPen());
            ASSERT_NE(pen, nullptr);
            EXPECT_EQ(pen->getPenIndex(), index);
            EXPECT_EQ(pen->getHueChangeAble(), index >= 6 ? 1 : 0);
            EXPECT_FLOAT_EQ(pen->getPenSize(), 2.5f);
            EXPECT_EQ(pen->getPenImageFileName(), cell->getItemIconFile());
        }
    }
}

TEST_F(P011Test, NextLeadsThroughTheBoxStageUnlessTheJavaSideSaysSkip) {
    // The answer has to match exactly, including case. An empty answer or the lower-case spelling
    // leads through the box stage.
    const struct {
        const char* answer;
        bool skips;
    } cases[] = {{"KFTT", true}, {"", false}, {"kftt", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // The answer must be scripted before Next is pressed, because the press is what makes the
        // drawing ask the Java side.
        java().scriptReturn(testing_support::PlayJavaSide::kBoxStageAction, c.answer);
        auto* draw = open<P011_Draw>(GameP011Draw, pictureParameter(2));
        ASSERT_NE(draw, nullptr);
        stepTime(3.0f);
        draw->onClickNextButton(nullptr, nullptr);
        if (c.skips) {
            // When the stage is skipped the curtain is up at once, and the painted regions are
            // already queued as a command for the show to replay.
            ASSERT_NE(Loading::getRunningCurtain(), nullptr);
            EXPECT_EQ(Loading::getRunningCurtain()->getGameNumber(), GameP011Show);
            EXPECT_TRUE(GameManager::getInstance()->isExistGameCommand());
            ASSERT_TRUE(play().enterScene(GameP011Show));
        } else {
            EXPECT_EQ(Loading::getRunningCurtain(), nullptr);
            // Pressing Next starts the slide and switches the layers to pattern painting straight
            // away, before the list has arrived. The curtain must stay away, because this press
            // only changes the stage.
            EXPECT_EQ(draw->getStage(), P011_Draw::kStageBoxSliding);
            for (const auto& layer : draw->getDrawLayers())
                EXPECT_EQ(layer->getPaintState(), DrawLayer::kPaintStatePattern);
            stepTime(1.0f);
            draw->onClickNextButton(nullptr, nullptr);  // still sliding in
            EXPECT_EQ(draw->getStage(), P011_Draw::kStageBoxSliding);
            EXPECT_TRUE(play().waitUntil([draw] { return draw->getStage() == P011_Draw::kStageBox; }, 3,
                                         "the box list in"));
            EXPECT_EQ(Loading::getRunningCurtain(), nullptr);
            // Waits longer than the 2500 ms in which a second press is ignored, so the next press
            // counts no matter which earlier one started the wait.
            stepTime(2.6f);
            draw->onClickNextButton(nullptr, nullptr);
            ASSERT_NE(Loading::getRunningCurtain(), nullptr);
            ASSERT_TRUE(play().enterScene(GameP011Show));
        }
        // Clears the entered scene so that the next case opens its drawing in an empty one. The
        // step lets the removal take effect before that.
        scene()->removeAllChildrenWithCleanup(true);
        play().step();
    }
    // Three cases make three questions, although the two that pass through the box stage press
    // Next three times each. The drawing asks on the first press and not again on the later ones.
    EXPECT_EQ(java().callsOf(testing_support::PlayJavaSide::kBoxStageAction).size(), 3u);
}

TEST_F(P011Test, TwoNextPressesWithin2500MsCountOnce) {
    auto* draw = open<P011_Draw>(GameP011Draw, nullptr);
    ASSERT_NE(draw, nullptr);
    stepTime(3.0f);
    draw->onClickNextButton(nullptr, nullptr);
    // Read just after the press, so the interval measured from here is no longer than the real
    // one. The press at 2400 ms therefore tests the upper end of the ignored time.
    const long long first = QZUtils::millisecond();
    ASSERT_TRUE(
        play().waitUntil([draw] { return draw->getStage() == P011_Draw::kStageBox; }, 3, "the box list in"));
    ASSERT_TRUE(play().waitUntil([first] { return QZUtils::millisecond() - first >= 2400; }, 3, "2.4 s"));
    draw->onClickNextButton(nullptr, nullptr);
    EXPECT_EQ(Loading::getRunningCurtain(), nullptr) << "debounced";
    // Adds 0.2 s to reach about 2.6 s after the first press. That the next press then works also
    // shows that the ignored press did not start the waiting time again.
    stepTime(0.2f);
    draw->onClickNextButton(nullptr, nullptr);
    EXPECT_NE(Loading::getRunningCurtain(), nullptr);
}

TEST_F(P011Test, PaintingWithTheBoxNeverCompletesARegion) {
    auto* draw = open<P011_Draw>(GameP011Draw, nullptr);
    ASSERT_NE(draw, nullptr);
    stepTime(3.0f);
    draw->onClickNextButton(nullptr, nullptr);
    ASSERT_TRUE(
        play().waitUntil([draw] { return draw->getStage() == P011_Draw::kStageBox; }, 3, "the box list in"));
    ASSERT_TRUE(play().panelReady(draw->getList()));
    // The second box: the first cell's icon lies under the Next button at the top right.
    ASSERT_TRUE(play().tapCell(draw->getList(), 1));
    stepTime(1.6f);
    QZSkeletonAnimation* box = draw->getBox();
    // The tag equals the index of the tapped cell, so 1 confirms that the second box was picked
    // and not the first.
    ASSERT_TRUE(box && box->isMoveAble() && box->getUserTag() == 1);
    const Rect area = box->getContentRectInWorld();
    // The finger takes the box at this centre, while the paint follows the box's position. The tip
    // is therefore position minus centre plus the stroke's offset: with the position 50 below the
    // centre it is (0, -50) + (-120, -10) = (-120, -60).
    const Vec2 from(area.getMidX(), area.getMidY());
    // The box's stroke starts at its own place (120 to its left, 10 below), then follows.
    sweepWithTool(box, allRegions(draw),
                  box->getParent()->convertToWorldSpace(box->getPosition()) - from + Vec2(-120, -10));
    // Enough is painted to finish the region in the colouring stage. Without this check the flags
    // below could be false merely because the sweep missed.
    EXPECT_LE(blankShare(draw->getDrawLayers()[0].get()), P011_Draw::kDoneBlankShare) << "painted";
    EXPECT_EQ(doneRegions(draw), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(draw->getProgressStarNum(), 0);
    // The pattern shows where the box went.
    engine::Image* stars = draw->getDrawLayers()[0]->getStarTexture()->newImage(false);
    ASSERT_NE(stars, nullptr);
    // Looks at the middle pixel of the pattern texture, where the sweep surely passed, and needs
    // only some alpha there, as the colour depends on the box chosen.
    const int w = stars->getWidth(), h = stars->getHeight();
    EXPECT_GT(stars->getPixel(w / 2, h / 2).a, 0);
    stars->release();
}

// --- the show, handed the painted regions by the drawing ---

class P011ShowTest : public P011Test {
  protected:
    // `piece` is region `index`'s copy, with paint in its middle.
    static void expectPaintedPiece(DrawLayer* piece, int index) {
        // An ASSERT in a helper leaves just the helper, and the calling test carries on. That is
        // why callers test the piece for null again before using it.
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->getDrawIndex(), index);
        engine::Image* image = piece->getResultTexture()->newImage(false);
        ASSERT_NE(image, nullptr);
        EXPECT_GT(image->getPixel(image->getWidth() / 2, image->getHeight() / 2).a, 0) << "painted";
        image->release();
    }

    // Runs the real chain: colour all the regions of picture 4, leave the drawing, enter the show
    // and wait for the replay. Any stage that fails gives null. Calling gotoNextScene() directly
    // leaves out the box stage and the question to the Java side.
    P011_Show* paintAndShow() {
        P011_Draw* draw = openDrawWithPen(4);
        if (!draw) return nullptr;
        sweepWithTool(draw->getColourTool(), allRegions(draw), Vec2(-18, 92));
        EXPECT_EQ(draw->getProgressStarNum(), 2);
        draw->gotoNextScene();
        if (!play().enterScene(GameP011Show)) return nullptr;
        auto* show = dynamic_cast<P011_Show*>(play().scene());
        if (!show) return nullptr;
        // Until the replay has swapped the layout's sprites for drawn layers getPiece() gives
        // null, so the wait checks for the piece first and then for its being movable.
        EXPECT_TRUE(play().waitUntil([show] { return show->getPiece(1) && show->getPiece(1)->isMoveAble(); },
                                     3, "the pieces in place"));
        return show;
    }
    // Positions are relative to the parent, and pieces change parents when they are placed, so
    // comparisons between nodes go through the world.
    static Vec2 world(Node* node) { return node->getParent()->convertToWorldSpace(node->getPosition()); }
};

TEST_F(P011ShowTest, ThePiecesAreThePaintedRegionsWithTheStarsCarriedOver) {
    P011_Show* show = paintAndShow();
    ASSERT_NE(show, nullptr);
    // The show has loaded the layout of picture 4, so the number was handed on together with the
    // paint.
    EXPECT_EQ(show->getLayerJson()->getJsonFileName(), "game/json/p011_004_c.json");
    EXPECT_EQ(show->getDrawNum(), 3);
    EXPECT_EQ(show->getProgressStarNum(), 2);
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        DrawLayer* piece = show->getPiece(i);
        expectPaintedPiece(piece, i);
        EXPECT_TRUE(piece && piece->getIsCompleted());
    }
}

// The copies of the painted regions are made and painted a step a frame behind the curtain; the
// replay at the scene's entry puts in those very copies, painted as the regions were.
TEST_F(P011ShowTest, ThePaintedCopiesAreMadeBehindTheCurtainAndPutInAtTheReplay) {
    P011_Draw* draw = openDrawWithPen(4);
    ASSERT_NE(draw, nullptr);
    sweepWithTool(draw->getColourTool(), allRegions(draw), Vec2(-18, 92));
    draw->gotoNextScene();
    auto* show = dynamic_cast<P011_Show*>(play().waitForBuild());
    ASSERT_NE(show, nullptr) << "built behind the curtain";
    EXPECT_EQ(show->getPiece(1), nullptr) << "the pieces are still the layout's sprites";
    Loading* curtain = Loading::getRunningCurtain();
    ASSERT_NE(curtain, nullptr);
    EXPECT_EQ(curtain->getPendingStepCount(), 6u) << "make and paint, for each of the three";
    // The copies belong to the command at the head of the queue. It must still be there while the
    // curtain works, since the replay after the entry takes the copies from it.
    auto* colours = dynamic_cast<GameDrawColorCommand*>(GameManager::getInstance()->getFirstGameCommand());
    ASSERT_NE(colours, nullptr);
    // Six steps for three regions, one a frame: the count is read before each step, so it must go
    // 6, 5, 4, 3, 2, 1. A step that did two jobs, or none, breaks the sequence.
    for (size_t left = 6; left > 0; --left) {
        EXPECT_EQ(curtain->getPendingStepCount(), left);
        play().step();
    }
    ASSERT_TRUE(play().enterScene(GameP011Show));
    ASSERT_TRUE(play().waitUntil([show] { return show->getPiece(3) && show->getPiece(3)->isMoveAble(); }, 3,
                                 "the pieces in place"));
    EXPECT_EQ(show->getDrawNum(), 3);
    EXPECT_EQ(show->getProgressStarNum(), 2);
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        DrawLayer* piece = show->getPiece(i);
        expectPaintedPiece(piece, i);
        EXPECT_TRUE(piece && piece->getIsCompleted() && piece->isVisible());
    }
}

// Copies made ahead for one layout are put in by the replay; those not made yet are made there.
TEST_F(P011ShowTest, AReplayMakesTheCopiesNotMadeAheadAndPlansAgainForAnotherLayout) {
    P011_Draw* draw = openDrawWithPen(4);
    ASSERT_NE(draw, nullptr);
    sweepWithTool(draw->getColourTool(), allRegions(draw), Vec2(-18, 92));
    // Empties the shared queue so that nothing left there reaches the show built next. The command
    // under test is made by hand and is executed directly, without passing through the queue.
    GameManager::getInstance()->cleanAllGameCommandFromVector();
    const engine::RefPtr<QZLayerJson> other(QZLayerJson::create("game/json/p011_001_c.json"));
    // Builds the show's node without entering it, so neither a curtain nor an automatic replay
    // interferes. The RefPtr keeps it alive for the test.
    const engine::RefPtr<Node> scene(P011_Show::createSceneNode(pictureParameter(4)));
    auto* show = dynamic_cast<P011_Show*>(scene.get());
    ASSERT_TRUE(other && show);
    QZLayerJson* layout = show->getLayerJson();
    GameDrawColorCommand* colours = GameDrawColorCommand::create();
    for (const auto& layer : draw->getDrawLayers()) colours->addDrawLayer(layer.get());
    // Makes one copy for the wrong layout first. Planning for the show's layout has to drop it and
    // plan all three regions again, or a piece fitted to the other picture would be put in.
    colours->planCopies(other.get());
    colours->makeCopy(0);
    ASSERT_EQ(colours->planCopies(layout), 3u) << "planned again for the show's layout";
    // Leaves the three regions in different states before the replay: the first is made and
    // painted, the second is made but blank, the third does not exist yet. The replay has to
    // finish the last two itself.
    colours->makeCopy(0);
    colours->paintCopy(0);
    colours->makeCopy(1);
    colours->paintCopy(7);  // outside the plan: nothing
    int pieces = -1;
    // Starting from -1 tells a callback that never ran from one that reported zero pieces.
    colours->setDrawNumCallBack([&pieces](PBase*, int n) { pieces = n; });
    colours->execute(show, nullptr);
    EXPECT_EQ(pieces, 3);
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        expectPaintedPiece(
            dynamic_cast<DrawLayer*>(layout->getSubNode(QZUtils::stringAddInt("t", i, 3).c_str())), i);
    }
    show->cleanup();  // its replay action waits for an entry that never comes
}

TEST_F(P011ShowTest, APieceOverAnotherRegionsFrameFliesBackAndItsOwnFrameTakesIt) {
    P011_Show* show = paintAndShow();
    ASSERT_NE(show, nullptr);
    // Piece 3 (region 3) over the frame of region 1 on its way.
    DrawLayer* piece = show->getPiece(3);
    ASSERT_EQ(piece->getDrawIndex(), 3);
    const Vec2 home = piece->getPosition();
    // The drop lands exactly on the centre of a valid, empty frame, so a refusal can come only
    // from the region number not matching.
    ASSERT_TRUE(play().drag(piece, testing_support::PlayDriver::centreOf(show->getFrame(1, 1)), 0.5f));
    EXPECT_TRUE(play().sounds().played("P011:012"));
    stepTime(0.5f);
    EXPECT_EQ(show->getPlacedCount(), 0);
    // Compares with the position noted before the drag, and exactly, so a piece that ends slightly
    // off its place fails. It must be movable again too, as the second half drags the same piece.
    EXPECT_EQ(piece->getPosition(), home) << "back home";
    EXPECT_TRUE(piece->isMoveAble());

    QZSprite* frame = show->getFrame(3, 1);
    ASSERT_TRUE(play().drag(piece, testing_support::PlayDriver::centreOf(frame), 0.5f));
    stepTime(0.3f);
    EXPECT_EQ(show->getPlacedCount(), 1);
    // A placed piece is locked, its frame is hidden and tagged 1 as filled, and the piece moves
    // under the panel. The distance is taken in the world because the two need not share a parent,
    // with less than one unit allowed for rounding.
    EXPECT_FALSE(piece->isMoveAble());
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(frame->getUserTag(), 1);
    EXPECT_EQ(piece->getParent(), show->getPanel());
    EXPECT_LT(world(piece).distance(world(frame)), 1.0f);
    // A tap on the filled frame wiggles the piece in it.
    stepTime(0.5f);
    // Called directly, with no tap involved. The filled frame is hidden, so the wiggle has to run
    // on the piece, where it is found by its tag.
    show->playDrawLayerRotateAction();
    EXPECT_NE(piece->getActionByTag(P011_Show::kTagWiggle), nullptr);
}

TEST_F(P011ShowTest, TheFramesOfRegionOneTwoAndThreeStartTheirWiggleInTurn) {
    P011_Show* show = paintAndShow();
    ASSERT_NE(show, nullptr);
    stepTime(6.5f);  // past the entry's wiggles
    for (int i = 1; i <= 3; ++i) {
        // Stops what is still running and sets the angle to zero, because the test reads any other
        // angle as a wiggle that has begun.
        show->getFrame(i, 1)->stopAllActions();
        show->getFrame(i, 1)->setRotation(0);
    }
    show->playDrawLayerRotateAction();
    // The waits add up: looks are taken at 0.1, 0.3, 0.5 and 0.7 s. Region 1 must therefore start
    // between 0.1 and 0.3 s, region 2 between 0.3 and 0.5 s, and region 3 between 0.5 and 0.7 s.
    const struct {
        float after;
        bool turned[3];
    } steps[] = {{0.1f, {false, false, false}},
                 {0.2f, {true, false, false}},
                 {0.2f, {true, true, false}},
                 {0.2f, {true, true, true}}};
    for (const auto& s : steps) {
        stepTime(s.after);
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(show->getFrame(i, 1)->getRotation() != 0, s.turned[i - 1]) << "region " << i;
    }
}

TEST_F(P011ShowTest, TheLastPieceAddsAStarAndOpensTheDialogTwoSecondsLater) {
    P011_Show* show = paintAndShow();
    ASSERT_NE(show, nullptr);
    for (int i = 1; i <= 3; ++i) {
        DrawLayer* piece = show->getPiece(i);
        ASSERT_TRUE(play().drag(piece, testing_support::PlayDriver::centreOf(show->getFrame(i, 1)), 0.5f));
        stepTime(0.3f);
    }
    EXPECT_EQ(show->getPlacedCount(), 3);
    // Two stars came over from the drawing and the full panel adds one, which makes 3.
    EXPECT_EQ(show->getProgressStarNum(), 3);
    // With the 0.3 s already waited after the last drop this reaches about 1.8 s, when the dialog
    // must not be there. The next 0.5 s leads to about 2.3 s, past the two seconds.
    stepTime(1.5f);
    EXPECT_EQ(play().findFirst<ShowStar>(), nullptr);
    stepTime(0.5f);
    EXPECT_NE(play().findFirst<ShowStar>(), nullptr);
}

// --- the play-through ---

template <class Window>
class P011PlayThrough : public Window {
  protected:
    // The base depends on the template parameter, so its members are reached through `Window::` or
    // `this->`; a bare name would not be looked up there.
    void SetUp() override {
        Window::SetUp();
        P011_Draw::resetFirstShowForTests();
    }
    // Looks up the script registered for a scene and plays it. A script counts its failures in the
    // driver, so the count is checked after each run to name the scene that went wrong.
    void run(GameNumber number) {
        const testing_support::PlayScript* script = testing_support::PlayScript::find(number);
        ASSERT_NE(script, nullptr) << number;
        script->run(this->play());
        ASSERT_EQ(this->play().failures(), 0) << script->name();
    }
    void fromTheHubAndBack() {
        this->launch();
        run(GameHome);
        // Checks the hub's table before tapping the room, so a wrong mapping is reported as such
        // and not as a scene that never came.
        ASSERT_EQ(P014_Main::firstGameOfRoom(11), GameP011Choose);
        ASSERT_TRUE(this->play().tap("room011"));
        ASSERT_TRUE(this->play().enterScene(GameP011Choose));
        run(GameP011Choose);
        run(GameP011Draw);
        run(GameP011Show);
        // The show's script has to end back in the hub. The replay of the stars runs there, so the
        // total is read only once the command queue is empty; earlier it could still be short.
        ASSERT_EQ(this->play().sceneNumber(), GameHome);
        for (const char* key : {"P011:016", "P011:022", "P011:011", "P011:018"})
            EXPECT_TRUE(this->play().sounds().played(key)) << key;
        ASSERT_TRUE(this->play().waitUntil([] { return !GameManager::getInstance()->isExistGameCommand(); },
                                           8.0f, "the hub's star replay"));
        EXPECT_EQ(Star::getTotalStar(), 3) << "two for the drawing, one for the show";
    }
};

using P011PlayTest = P011PlayThrough<testing_support::PlayTest>;
using P011WidePlayTest = P011PlayThrough<testing_support::WidePlayTest>;

// TEST_F builds a class name out of the fixture's name, which has to be a plain identifier. The
// aliases above give the two instances of the template such names.
TEST_F(P011PlayTest, FromTheHubThroughTheChoiceTheDrawingAndTheShowBack) {
    fromTheHubAndBack();
}

TEST_F(P011WidePlayTest, FromTheHubThroughTheChoiceTheDrawingAndTheShowBack) {
    fromTheHubAndBack();
}

}  // namespace
