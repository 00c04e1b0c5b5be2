// The painting canvas, checked by reading its picture back: program drawing, size changes, finger
// strokes (injected touches) with their switches, smoothing, read-back and PNG saving, copies and
// the bounded undo history.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "PaintTestFixture.h"
#include "engine/base/Log.h"
#include "engine/base/RandomEngine.h"
#include "engine/core/Scene.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "framework/painting/QZCanvas.h"
#include "framework/painting/QZPen.h"
#include "framework/painting/QZPenDouble.h"
#include "framework/utils/QZUtils.h"
#include "support/TestPaths.h"

using namespace engine;

namespace {

using Pixels = std::set<std::pair<int, int>>;

const Color4B kWhite(255, 255, 255, 255);
const Color4B kRed(255, 0, 0, 255);
const Color4B kClear(0, 0, 0, 0);

// Pixels (x, y) for x in [x0, x1].
Pixels span(int y, int x0, int x1) {
    // Both ends are included, so span(3, 2, 6) holds five pixels of row 3; x0 above x1 gives an
    // empty set.
    Pixels out;
    for (int x = x0; x <= x1; ++x) out.insert({x, y});
    return out;
}

// Finger points sit on pixel centres, so a 1 x 1 stamp lights exactly one pixel.
Vec2 pt(int x, int y) {
    // pt(2, 3) is (2.5, 3.5).
    return Vec2(x + 0.5f, y + 0.5f);
}

// Each test paints through the canvas or through injected touches and then compares whole pixel
// sets, so stray paint fails as surely as missing paint. In queue mode drawing only reaches the
// textures when the renderer runs, which is why the reading helpers render first.
class QZCanvasTest : public PaintTestFixture {
  protected:
    // A canvas at the scene origin (canvas space = world space) with a 1 x 1 white pen of step 1.
    QZCanvas* addCanvas(int w, int h, bool withPen = true) {
        QZCanvas* canvas = QZCanvas::create(static_cast<float>(w), static_cast<float>(h));
        EXPECT_NE(canvas, nullptr);
        // Without a pen the canvas can still be cleared and take sprites, which is enough for the
        // tests that draw no lines.
        if (withPen) canvas->setPen(dotPen("white.png", kWhite));
        scene()->addChild(canvas);
        return canvas;
    }
    QZPen* dotPen(const std::string& name, const Color4B& color) {
        QZPen* pen = QZPen::create(dotPng(name, color));
        EXPECT_NE(pen, nullptr);
        // With a step of 1 and points on pixel centres, a line from x 2 to x 6 leaves a stamp on
        // each pixel between them and no gaps.
        pen->setDrawStep(1);
        return pen;
    }
    // Marks one pixel of the picture through a 1 x 1 sprite.
    void mark(QZCanvas* canvas, int x, int y, const Color4B& color) {
        Sprite* dot = Sprite::create(dotPng("mark" + std::to_string(color.r) + ".png", color));
        // ASSERT_NE returns from the function on failure, which gtest allows only in a void
        // function; the helpers that return a value use EXPECT_NE instead.
        ASSERT_NE(dot, nullptr);
        canvas->drawSprite(dot, pt(x, y));
    }
    Pixels paintedOf(QZCanvas* canvas) {
        // Queued commands have to run before the texture is read, or the set would lack the latest
        // drawing.
        renderer()->render();
        return painted(canvas->getRender());
    }
    Color4B colorAt(QZCanvas* canvas, int x, int y) {
        renderer()->render();
        return pixel(canvas->getRender(), x, y);
    }
    // Needs at least one point. A single point is a tap, a begin and an end without a move; with
    // more points the finger lifts exactly where the last move left it.
    void stroke(int id, const std::vector<Vec2>& points) {
        touchBegin(id, points.front());
        for (size_t i = 1; i < points.size(); ++i) touchMove(id, points[i]);
        touchEnd(id, points.back());
    }
};

TEST_F(QZCanvasTest, CreationRefusesBadSizesAndBuildsCentredPictures) {
    // The height is acceptable, so the refusal is due to the width of less than one pixel.
    EXPECT_EQ(QZCanvas::create(0.9f, 10), nullptr);
    EXPECT_TRUE(Log::contains("bad size", "QZUtils"));

    QZCanvas* canvas = addCanvas(8, 6, false);
    ASSERT_NE(canvas->getRender(), nullptr);
    EXPECT_EQ(canvas->getCanvasSize(), Size(8, 6));
    EXPECT_EQ(canvas->getContentSize(), Size(8, 6));
    EXPECT_EQ(canvas->getCustomizeTouchRect().size, Size(8, 6));
    // A picture of 8 x 6 centred on the canvas lies at half its size, (4, 3).
    EXPECT_EQ(canvas->getRender()->getPosition(), Vec2(4, 3));
    EXPECT_EQ(canvas->getRender()->getLocalZOrder(), 0);
    // The stroke buffer is there from the start but hidden, and its order of 10 puts it above the
    // picture at 0.
    ASSERT_NE(canvas->getTempRender(), nullptr);
    EXPECT_FALSE(canvas->getTempRender()->isVisible());
    EXPECT_EQ(canvas->getTempRender()->getLocalZOrder(), 10);
    // The pen pictures are not made with the canvas; the double pen test finds them once a stroke
    // has begun.
    EXPECT_EQ(canvas->getPenRender1(), nullptr);
    EXPECT_TRUE(paintedOf(canvas).empty());

    // A sizeless canvas has no pictures and draws nothing.
    QZCanvas* empty = QZCanvas::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getRender(), nullptr);
    EXPECT_EQ(empty->getCanvasImageNew(), nullptr);
    // With no picture to work on, clearing must simply return, and one zero side in the size is
    // enough to leave the canvas without a picture.
    empty->clear(1, 1, 1, 1);
    empty->setCanvasSize(0, 4);
    EXPECT_EQ(empty->getRender(), nullptr);
}

TEST_F(QZCanvasTest, SizeChangesKeepThePictureCentred) {
    struct Case {
        int newW, newH;
        int fromX, fromY;  // marked pixel on the 8 x 8 canvas
        int toX, toY;      // where it is afterwards
    };
    // The picture moves by half the change in size. From 8 to 12 that is +2, so (1, 1) goes to (3,
    // 3); from 8 to 4 it is -2, so (3, 5) goes to (1, 3). With only the height changed, x stays
    // and (6, 0) goes to (6, 2).
    const Case cases[] = {
        {12, 12, 1, 1, 3, 3},  // grown: transparent margin of 2
        {4, 4, 3, 5, 1, 3},    // shrunk: cropped around the centre
        {8, 12, 6, 0, 6, 2},   // taller only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.newW) + "x" + std::to_string(c.newH));
        QZCanvas* canvas = addCanvas(8, 8, false);
        // The test renders nothing between this mark and the resize, so the resize must also carry
        // over drawing that is still queued.
        mark(canvas, c.fromX, c.fromY, kRed);
        // A rectangle unlike the canvas, so that the later check can tell that a real resize sets
        // it back to the full new size.
        canvas->setCustomizeTouchRect(Rect(1, 1, 2, 2));
        RenderTexture* before = canvas->getRender();
        canvas->setCanvasSize(8, 8);
        EXPECT_EQ(canvas->getRender(), before) << "same size rebuilds nothing";

        canvas->setCanvasSize(c.newW, c.newH);
        // Comparing the whole set also shows that the added margin is transparent and that the
        // mark was not copied twice.
        EXPECT_EQ(paintedOf(canvas), Pixels({{c.toX, c.toY}}));
        EXPECT_EQ(colorAt(canvas, c.toX, c.toY), kRed);
        EXPECT_EQ(canvas->getCustomizeTouchRect().size,
                  Size(static_cast<float>(c.newW), static_cast<float>(c.newH)));
        EXPECT_EQ(canvas->getRender()->getPixelsWide(), c.newW);
        canvas->removeFromParent();
    }
}

TEST_F(QZCanvasTest, ProgramDrawingClearAndReadBack) {
    for (bool queue : {true, false}) {
        SCOPED_TRACE(queue ? "queue mode" : "immediate mode");
        // The mode is static, so it is chosen before the canvas of this round is made and put back
        // after the loop.
        QZCanvas::setUseRenderQueueMode(queue);
        QZCanvas* canvas = addCanvas(16, 8);

        // An opaque blue ground tells unpainted pixels from missing ones: the line covers x 2 to 6
        // in row 1, so x 7 must still be blue.
        canvas->beginDrawWithClear(0, 0, 1, 1);
        canvas->drawLine(pt(2, 1), pt(6, 1));
        canvas->drawPoint(pt(9, 6));
        canvas->endDraw();
        EXPECT_EQ(colorAt(canvas, 4, 1), kWhite);
        EXPECT_EQ(colorAt(canvas, 9, 6), kWhite);
        EXPECT_EQ(colorAt(canvas, 7, 1), Color4B(0, 0, 255, 255));

        // Bottom-first into an image of the canvas size; top-first in a new one.
        Image* mine = new Image();
        // Four bytes a pixel, 512 in all. The zeros only give the image its size; the read-back
        // has to replace them.
        std::vector<unsigned char> zero(16 * 8 * 4, 0);
        mine->initWithRawData(zero.data(), 16, 8, false);
        EXPECT_TRUE(canvas->readCanvasImage(mine));
        // The same y as in the drawing call, so row 0 of this image is the bottom of the canvas.
        EXPECT_EQ(mine->getPixel(9, 6), kWhite);
        Image* flipped = canvas->getCanvasImageNew();
        ASSERT_NE(flipped, nullptr);
        // In the flipped image, canvas row 6 of 8 becomes row 8 - 1 - 6 = 1 from the top.
        EXPECT_EQ(flipped->getPixel(9, 8 - 1 - 6), kWhite);
        flipped->release();

        Image* small = new Image();
        small->initWithRawData(zero.data(), 4, 4, false);
        // An image of another size, or none at all, is refused with false.
        EXPECT_FALSE(canvas->readCanvasImage(small));
        EXPECT_FALSE(canvas->readCanvasImage(nullptr));
        small->release();
        mine->release();
        canvas->removeFromParent();
    }
    QZCanvas::setUseRenderQueueMode(true);
}

TEST_F(QZCanvasTest, SavedPngShowsThePictureUpright) {
    QZCanvas* canvas = addCanvas(8, 8);
    // The green ground is opaque, so the saved file has a definite colour at the mirrored position
    // too.
    canvas->clear(0, 1, 0, 1);
    canvas->beginDraw();
    canvas->drawPoint(pt(1, 6));  // near the top-left
    canvas->endDraw();

    Image* picture = canvas->getCanvasImageNew();
    ASSERT_NE(picture, nullptr);
    // The file name is appended directly to the directory, as in the fixture's writePng.
    const std::string path = testing_support::makeTempDir("canvas") + "canvas.png";
    ASSERT_TRUE(picture->saveToFile(path, false));
    picture->release();

    Image* loaded = new Image();
    ASSERT_TRUE(loaded->initWithImageFile(path));
    EXPECT_EQ(loaded->getPixel(1, 1), kWhite);  // row 1 from the top
    // Row 6 from the top is where the point would show if the picture had been saved upside down,
    // so it must hold the ground colour.
    EXPECT_EQ(loaded->getPixel(1, 6), Color4B(0, 255, 0, 255));
    loaded->release();
}

TEST_F(QZCanvasTest, ClearWithRandomColorPicksFromTheList) {
    QZCanvas* canvas = addCanvas(4, 4, false);
    // With a single entry the random choice has only one outcome, and the alpha comes out as 255
    // although the list holds colours without alpha.
    canvas->setRandomCanvasColorArray({Color3B(10, 20, 30)});
    canvas->clearWithRandomColor();
    EXPECT_EQ(colorAt(canvas, 2, 2), Color4B(10, 20, 30, 255));

    canvas->setRandomCanvasColorArray({});
    // An empty list must still give an opaque colour. The fixed seed makes the pick repeatable, so
    // the check that it differs from the former entry cannot fail by chance.
    QZUtils::randomizeWithSeed(3);
    canvas->clearWithRandomColor();
    const Color4B c = colorAt(canvas, 0, 0);
    EXPECT_EQ(c.a, 255);
    EXPECT_NE(c, Color4B(10, 20, 30, 255));
}

TEST_F(QZCanvasTest, FingerStrokesPaintInBothModesAndFireCallbacksInOrder) {
    for (bool queue : {true, false}) {
        SCOPED_TRACE(queue ? "queue mode" : "immediate mode");
        QZCanvas::setUseRenderQueueMode(queue);
        // Pen step and finger points match the pixel grid, so both modes must give exactly the
        // same row of pixels.
        QZCanvas* canvas = addCanvas(16, 8);
        canvas->setTouchDrawEnabled(true);
        std::vector<std::string> calls;
        canvas->setOnTouchDrawBegan([&](QZCanvas*, Touch*) { calls.push_back("began"); });
        canvas->setOnTouchDrawBeganAfter([&](QZCanvas*, Touch*) { calls.push_back("after"); });
        canvas->setOnTouchDrawing([&](QZCanvas*, Touch*) { calls.push_back("drawing"); });
        // The end callback runs while the canvas still counts as drawing; the string it records
        // depends on that, and the flag is down only after touchEnd returns.
        canvas->setOnTouchDrawEnd(
            [&](QZCanvas* c, Touch*) { calls.push_back(c->isTouchDrawing() ? "end while drawing" : "end"); });

        touchBegin(1, pt(2, 3));
        // The flag is up as soon as the finger is accepted, before any move.
        EXPECT_TRUE(canvas->isTouchDrawing());
        touchMove(1, pt(8, 3));
        // A second finger is refused while the stroke runs.
        touchBegin(2, pt(5, 6));
        touchMove(2, pt(9, 6));
        touchEnd(2, pt(9, 6));
        touchMove(1, pt(12, 3));
        touchEnd(1, pt(12, 3));
        EXPECT_FALSE(canvas->isTouchDrawing());

        // The moves jump from 2 to 8 to 12 and the pen fills the pixels between. Nothing in row 6
        // means that the second finger left no paint.
        EXPECT_EQ(paintedOf(canvas), span(3, 2, 12));
        // One begin pair, one drawing call for each of the first finger's two moves and one end;
        // the second finger adds no call.
        EXPECT_EQ(calls,
                  (std::vector<std::string>{"began", "after", "drawing", "drawing", "end while drawing"}));
        canvas->removeFromParent();
    }
    QZCanvas::setUseRenderQueueMode(true);
}

TEST_F(QZCanvasTest, FingerSwitchesShapeTheStroke) {
    struct Case {
        const char* name;
        std::function<void(QZCanvas*)> setup;
        Pixels expected;
    };
    // Each case changes one aspect of the same stroke from (2, 3) to (6, 3). In the "no draw on
    // move" case the fourth argument suppresses painting on moves, so only the stamp of the first
    // touch remains. The second and third arguments are the discard and smoothing switches used by
    // later tests.
    const Case cases[] = {
        {"off", [](QZCanvas* c) { c->setTouchDrawEnabled(false); }, {}},
        {"disabled mix-in", [](QZCanvas* c) { c->setEnabled(false); }, {}},
        {"outside the touch rectangle", [](QZCanvas* c) { c->setCustomizeTouchRect(Rect(8, 0, 8, 8)); }, {}},
        {"outside allowed",
         [](QZCanvas* c) {
             // The rectangle starts at x 8 and the stroke ends before x 7, so without the outside
             // switch it would be refused, as the case above shows.
             c->setCustomizeTouchRect(Rect(8, 0, 8, 8));
             c->setTouchDrawOutside(true);
         },
         span(3, 2, 6)},
        {"no draw on move", [](QZCanvas* c) { c->setTouchDrawEnabled(true, false, false, true); }, {{2, 3}}},
        {"flip y", [](QZCanvas* c) { c->setTouchDrawFlipY(true); }, span(4, 2, 6)},  // y 3.5 -> 4.5
        {"offset in canvas space", [](QZCanvas* c) { c->setTouchDrawOffset(Vec2(1, 2)); }, span(5, 3, 7)},
        {"offset in world space",
         [](QZCanvas* c) {
             // Scaling about the lower left corner keeps the canvas origin at the world origin.
             // The finger at (3, 3) is then (1.5, 1.5) in the canvas and (2.5, 2.5) with the
             // offset; (7, 3) becomes (4.5, 2.5). That gives row 2 from x 2 to x 4.
             c->setAnchorPoint(Vec2(0, 0));
             c->setScale(2.0f);  // world offset (2, 2) is (1, 1) in the canvas
             c->setTouchDrawOffset(Vec2(2, 2), false);
         },
         span(2, 2, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QZCanvas* canvas = addCanvas(16, 8);
        // Touch drawing is switched on before the case's setup runs, so that a setup can switch it
        // off or change its arguments.
        canvas->setTouchDrawEnabled(true);
        int drawing = 0;
        canvas->setOnTouchDrawing([&](QZCanvas*, Touch*) { ++drawing; });
        c.setup(canvas);
        const bool scaled = canvas->getScale() != 1.0f;
        if (scaled)
            stroke(1, {Vec2(3, 3), Vec2(7, 3)});  // canvas points (1.5, 1.5) .. (3.5, 1.5) before the offset
        else
            stroke(1, {pt(2, 3), pt(6, 3)});
        EXPECT_EQ(paintedOf(canvas), c.expected);
        // Cases that paint nothing, or only the first stamp, must not report any drawing on the
        // move either.
        if (c.expected.size() <= 1) {
            EXPECT_EQ(drawing, 0);
        }
        EXPECT_FALSE(canvas->isTouchDrawing());
        // The next case uses the same finger and the same place, so this canvas has to be out of
        // the scene by then.
        canvas->removeFromParent();
    }
}

TEST_F(QZCanvasTest, CancelledOrAbandonedStrokesEndAndFreeTheCanvas) {
    QZCanvas* canvas = addCanvas(16, 8);
    canvas->setTouchDrawEnabled(true);
    int ends = 0;
    canvas->setOnTouchDrawEnd([&](QZCanvas*, Touch* t) {
        // The end callback must get a touch in each of the ways a stroke ends here, including
        // removal from the scene, where no touch event arrives.
        EXPECT_NE(t, nullptr);
        ++ends;
    });

    touchBegin(1, pt(2, 2));
    // A cancel counts as an end: the callback fires and the canvas is free for another finger.
    touchCancel(1, pt(2, 2));
    EXPECT_FALSE(canvas->isTouchDrawing());
    EXPECT_EQ(ends, 1);

    stroke(2, {pt(2, 5), pt(4, 5)});
    // One end for the cancelled stroke and one for this complete stroke; neither is reported
    // twice.
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(colorAt(canvas, 4, 5), kWhite);

    // Leaving the scene mid-stroke ends the stroke; back in the scene it takes new strokes.
    canvas->retain();
    touchBegin(3, pt(8, 1));
    // Removal drops the scene's reference; the extra retain keeps the canvas alive for the checks
    // that follow.
    canvas->removeFromParent();
    EXPECT_FALSE(canvas->isTouchDrawing());
    EXPECT_EQ(ends, 3);
    scene()->addChild(canvas);
    // The scene holds the canvas again, so the extra reference can go.
    canvas->release();
    // The lift of finger 3 arrives after its stroke was already ended by the removal; it must not
    // disturb the next stroke.
    touchEnd(3, pt(8, 1));
    stroke(4, {pt(10, 1), pt(11, 1)});
    EXPECT_EQ(colorAt(canvas, 11, 1), kWhite);
}

TEST_F(QZCanvasTest, DiscardStrokesShowInTheBufferAndLeaveThePicture) {
    QZCanvas* canvas = addCanvas(16, 8);
    // The second argument makes strokes temporary: they are drawn to the stroke buffer and never
    // merged into the picture.
    canvas->setTouchDrawEnabled(true, true);
    touchBegin(1, pt(2, 2));
    touchMove(1, pt(6, 2));
    EXPECT_TRUE(canvas->getTempRender()->isVisible());
    renderer()->render();
    // Read while the finger is still down, because the buffer is only shown during the stroke.
    EXPECT_EQ(painted(canvas->getTempRender()), span(2, 2, 6));
    EXPECT_TRUE(paintedOf(canvas).empty());
    touchEnd(1, pt(6, 2));
    EXPECT_FALSE(canvas->getTempRender()->isVisible());
    // Lifting the finger hides the buffer, and the picture stays as empty as it was before the
    // stroke.
    EXPECT_TRUE(paintedOf(canvas).empty());
}

TEST_F(QZCanvasTest, SmoothingDropsNearMovesAndRedrawsTheStroke) {
    QZCanvas* canvas = addCanvas(32, 16);
    // The third argument turns smoothing on: the raw stroke is shown in the buffer while the
    // finger moves, and the picture gets the redrawn stroke at the end.
    canvas->setTouchDrawEnabled(true, false, true);
    int drawing = 0;
    canvas->setOnTouchDrawing([&](QZCanvas*, Touch*) { ++drawing; });

    // One point: redrawn as a point.
    stroke(1, {pt(20, 12)});
    EXPECT_EQ(paintedOf(canvas), Pixels({{20, 12}}));

    touchBegin(2, pt(2, 3));
    touchMove(2, pt(4, 3));  // 2 units: dropped
    // A dropped move does not reach the drawing callback. The next move is 10 units from the start
    // of the stroke and passes.
    EXPECT_EQ(drawing, 0);
    touchMove(2, pt(12, 3));
    EXPECT_EQ(drawing, 1);
    // While the finger is down the stroke sits in the buffer.
    EXPECT_TRUE(canvas->getTempRender()->isVisible());
    // Only the earlier tap is in the picture; the running stroke must not have leaked into it.
    EXPECT_EQ(paintedOf(canvas), Pixels({{20, 12}}));
    touchEnd(2, pt(12, 3));
    // The start and the move to x 12. The dropped point at x 4 was not recorded, and lifting the
    // finger on the last point adds no duplicate.
    ASSERT_EQ(canvas->getTouchDrawPoints().size(), 2u);
    ASSERT_EQ(canvas->getTouchDrawSmoothPoints().size(), 2u);
    // Two points: redrawn as the straight line.
    Pixels expected = span(3, 2, 12);
    expected.insert({20, 12});
    EXPECT_EQ(paintedOf(canvas), expected);
    EXPECT_FALSE(canvas->getTempRender()->isVisible());
}

TEST_F(QZCanvasTest, AutoRotatingPenTapLeavesOneStampWithOrWithoutSmoothing) {
    for (bool smoothing : {false, true}) {
        SCOPED_TRACE(smoothing ? "smoothing" : "plain");
        QZCanvas* canvas = addCanvas(16, 8);
        // A tap has no direction to turn along, yet it must still leave its stamp at (5, 4), both
        // when painted directly and when redrawn by smoothing.
        canvas->getPen()->setPenAutoRotate(true);
        canvas->setTouchDrawEnabled(true, false, smoothing);
        stroke(1, {pt(5, 4)});
        EXPECT_EQ(paintedOf(canvas), Pixels({{5, 4}}));
        EXPECT_FALSE(canvas->getTempRender()->isVisible());
        canvas->removeFromParent();
    }
}

TEST_F(QZCanvasTest, KeyPointsKeepTheEndsAndTheSharpestTurn) {
    struct Case {
        const char* name;
        std::vector<Vec2> points;
        std::vector<Vec2> keys;
    };
    std::vector<Vec2> straight, corner, shortWiggle;
    // Eleven points on one line. They have no turn, so just the two ends are expected.
    for (int x = 0; x <= 40; x += 4) straight.emplace_back(x, 0);
    for (int x = 0; x <= 20; x += 4) corner.emplace_back(x, 0);  // corner at (20, 0)
    // Starts at y 4 because the loop before has already added the corner (20, 0); a repeated point
    // would add a segment of zero length.
    for (int y = 4; y <= 20; y += 4) corner.emplace_back(20, y);
    shortWiggle = {Vec2(0, 0), Vec2(2, 1), Vec2(4, 0), Vec2(6, 1)};  // turns, but under 10 units
    // The first and last points stay in each case, and a list of one point gives that point once.
    // The right angle also keeps (20, 0), where the direction changes by 90 degrees, while the
    // small turns of the wiggle are dropped.
    const Case cases[] = {
        {"one point", {Vec2(1, 2)}, {Vec2(1, 2)}},
        {"two points", {Vec2(1, 2), Vec2(5, 6)}, {Vec2(1, 2), Vec2(5, 6)}},
        {"straight", straight, {Vec2(0, 0), Vec2(40, 0)}},
        {"right angle", corner, {Vec2(0, 0), Vec2(20, 0), Vec2(20, 20)}},
        {"short wiggle", shortWiggle, {Vec2(0, 0), Vec2(6, 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Vec2*> points;
        for (const Vec2& p : c.points) points.push_back(new Vec2(p));
        // A leftover entry shows that the result replaces what the list held and is not appended
        // to it.
        std::vector<Vec2*> keys{new Vec2(99, 99)};  // emptied first
        QZCanvas::computeBezierCurveKeyPoint(points, keys);
        std::vector<Vec2> got;
        // Copied out as values, so that the comparison goes by coordinates and not by address.
        for (Vec2* k : keys) got.push_back(*k);
        EXPECT_EQ(got, c.keys);
        // Both lists hold points allocated with new, which the vectors would not free on their
        // own.
        QZUtils::clearCcpArray(points);
        QZUtils::clearCcpArray(keys);
    }
}

TEST_F(QZCanvasTest, DoublePenStrokesComposeBothPens) {
    QZCanvas* canvas = addCanvas(16, 8);
    QZPenDouble* pen =
        QZPenDouble::create(dotPng("one.png", kRed), 255, dotPng("two.png", Color4B(0, 0, 255, 255)));
    ASSERT_NE(pen, nullptr);
    // The step is set on the double pen itself and must hold for both of its stamps, as both rows
    // are expected without gaps.
    pen->setDrawStep(1);
    canvas->setPen(pen);
    canvas->setTouchDrawEnabled(true);
    touchBegin(1, pt(2, 2));
    touchMove(1, pt(6, 2));
    // The pen pictures exist once the stroke has begun. They stay hidden since they only collect
    // what each pen paints; the stroke buffer shows the two combined.
    ASSERT_NE(canvas->getPenRender1(), nullptr);
    EXPECT_EQ(canvas->getPenRender1()->getLocalZOrder(), 98);
    EXPECT_FALSE(canvas->getPenRender1()->isVisible());
    // These checks read the textures directly and not through paintedOf, so the queue has to be
    // run here.
    renderer()->render();
    EXPECT_EQ(painted(canvas->getPenRender1()), span(2, 2, 6));
    EXPECT_EQ(painted(canvas->getPenRender2()), span(2, 2, 6));
    EXPECT_EQ(painted(canvas->getTempRender()), span(2, 2, 6));
    touchEnd(1, pt(6, 2));
    // The composed stroke goes into the picture when the finger lifts.
    EXPECT_EQ(paintedOf(canvas), span(2, 2, 6));
    EXPECT_EQ(colorAt(canvas, 4, 2), Color4B(0, 0, 255, 255));  // the second pen lies on top

    // After a size change the pen pictures cover the new canvas.
    canvas->setCanvasSize(20, 10);
    // The pen pictures must follow the canvas in size and centre, (20 / 2, 10 / 2) = (10, 5), or
    // strokes on the added margin would be cut off.
    EXPECT_EQ(canvas->getPenRender1()->getPixelsWide(), 20);
    EXPECT_EQ(canvas->getPenRender2()->getPosition(), Vec2(10, 5));
    stroke(2, {pt(14, 8), pt(16, 8)});
    EXPECT_EQ(colorAt(canvas, 15, 8), Color4B(0, 0, 255, 255));
    // The margin is (2, 1) on each side, so the start of the old stroke at (2, 2) now lies at (4,
    // 3).
    EXPECT_EQ(colorAt(canvas, 4, 3), Color4B(0, 0, 255, 255)) << "old stroke moved up by the new margin";
}

TEST_F(QZCanvasTest, AStrokeBufferOnDemandComesWithTheFirstStrokeThatNeedsIt) {
    // Each way of painting, on a canvas made with its stroke buffer and on one that waits for a
    // stroke to need it: the same pictures.
    struct Case {
        const char* name;
        bool discard, smoothing;
    };
    for (const Case& c :
         {Case{"plain", false, false}, Case{"discard", true, false}, Case{"smoothing", false, true}}) {
        SCOPED_TRACE(c.name);
        // The reference result, taken from a canvas that has its buffer from the start.
        Pixels eager;
        {
            QZCanvas* canvas = addCanvas(16, 8);
            canvas->setTouchDrawEnabled(true, c.discard, c.smoothing);
            stroke(1, {pt(2, 2), pt(12, 2)});
            eager = paintedOf(canvas);
            // Removed so that the touches below reach only the canvas under test.
            canvas->removeFromParent();
        }
        QZCanvas* canvas = QZCanvas::create();
        ASSERT_NE(canvas, nullptr);
        // Set while the canvas has no size, because giving it one builds the pictures. The other
        // order would already have made the buffer.
        canvas->setStrokeBufferOnDemand(true);
        canvas->setCanvasSize(16, 8);
        canvas->setPen(dotPen("white.png", kWhite));
        scene()->addChild(canvas);
        // The size has been set and the picture built, but no buffer yet.
        EXPECT_EQ(canvas->getTempRender(), nullptr);
        canvas->setTouchDrawEnabled(true, c.discard, c.smoothing);
        touchBegin(2, pt(2, 2));
        touchMove(2, pt(12, 2));
        // A plain stroke goes straight into the picture, so it must never cause a buffer to be
        // made.
        const bool needsBuffer = c.discard || c.smoothing;
        ASSERT_EQ(canvas->getTempRender() != nullptr, needsBuffer);
        if (needsBuffer) {
            EXPECT_TRUE(canvas->getTempRender()->isVisible());
            // A buffer made late must have the same order and size as one made with the canvas.
            EXPECT_EQ(canvas->getTempRender()->getLocalZOrder(), 10);
            EXPECT_EQ(canvas->getTempRender()->getPixelsWide(), 16);
        }
        touchEnd(2, pt(12, 2));
        // The first stroke must come out whole, including the part painted at the moment the
        // buffer was made.
        EXPECT_EQ(paintedOf(canvas), eager);
        if (needsBuffer) {
            EXPECT_FALSE(canvas->getTempRender()->isVisible());
        }

        // A size change drops a buffer of the old size; the next stroke that needs one makes it anew.
        canvas->setCanvasSize(20, 10);
        // For the plain case this holds trivially; for the other two the 16 x 8 buffer must be
        // gone, since it would not cover the new picture.
        EXPECT_EQ(canvas->getTempRender(), nullptr);
        stroke(3, {pt(2, 8), pt(6, 8)});
        if (needsBuffer) {
            ASSERT_NE(canvas->getTempRender(), nullptr);
            EXPECT_EQ(canvas->getTempRender()->getPixelsWide(), 20);
        }
        canvas->removeFromParent();
    }
}

// Stretches that pass beside the canvas open no pass, and the picture and the pen come out as if
// the picture had been open all along: every stamp still draws its colour, turn and size from the
// random generators, and the spacing carries over from the stamps that drew nothing.
TEST_F(QZCanvasTest, StretchesBesideThePictureOpenNoPassAndPaintAsIfItWereOpen) {
    // Red steps by 50 along x and green by 120 along y, so each of the 15 pixels has its own
    // colour and a wrong turn, shift or size changes the picture.
    const std::string stampFile = writePng("stripes.png", 5, 3, [](int x, int y) {
        return Color4B(static_cast<uint8_t>(50 * x), static_cast<uint8_t>(120 * y), 200, 255);
    });
    struct PenCase {
        const char* name;
        std::function<void(QZPen*)> setUp;
    };
    // The first pen depends on the random generators at each stamp, the second on the path and on
    // its place in the colour run. Stamps skipped off the picture would upset each of them in a
    // different way.
    const std::vector<PenCase> pens = {
        {"random turn, size and colour",
         [](QZPen* pen) {
             pen->setDrawStep(2);
             pen->setRandomPenRotate(true, 40);
             pen->setRandomPenSize(0.8f, 1.6f);
             pen->setRandomPenColorEveryPoint(true);
         }},
        {"turned along the stroke, gradient colours",
         [](QZPen* pen) {
             pen->setDrawStep(3);
             pen->setPenAutoRotate(true);
             pen->setPenColorArray({Color3B(255, 0, 0), Color3B(0, 255, 0), Color3B(0, 0, 255)});
             pen->setSmoothPenColorEveryPoint(true, 4);
         }},
    };
    // In the stretches marked as beside, the line keeps 14 units or more away from the 24 x 16
    // picture. The last one runs 2.5 below the edge and is not marked: the 5 x 3 stamp has a half
    // diagonal of about 2.9, so a turned one can still touch the picture.
    struct Stretch {
        Vec2 from, to;
        bool beside;  // no stamp can reach the 24 x 16 picture
    };
    // In, out, wholly beside (twice), through a corner, then along just below the bottom edge.
    const std::vector<Stretch> stretches = {
        {Vec2(-20, 8), Vec2(10, 8), false},    {Vec2(10, 8), Vec2(40, 12), false},
        {Vec2(40, 12), Vec2(40, 40), true},    {Vec2(40, 40), Vec2(-10, 30), true},
        {Vec2(-10, 30), Vec2(30, -10), false}, {Vec2(-3, -2.5f), Vec2(30, -2.5f), false},
    };
    // What must agree between the two runs: the bytes of the picture, the next value of each
    // random generator and the position of the pen's last stamp. The next values reveal a run that
    // drew fewer or more random numbers even if the picture happens to match.
    struct Result {
        std::vector<unsigned char> pixels;
        long nextInt = 0;
        float nextFloat = 0;
        Vec2 lastStamp;
    };
    for (bool queue : {true, false})
        for (const PenCase& penCase : pens) {
            SCOPED_TRACE(std::string(queue ? "queue mode, " : "immediate mode, ") + penCase.name);
            QZCanvas::setUseRenderQueueMode(queue);
            // Paints the same line on a fresh canvas with a fresh pen, either with the picture
            // held open around each step or through the canvas, which opens it when needed.
            auto paint = [&](bool openAllAlong) {
                QZCanvas* canvas = addCanvas(24, 16, false);
                QZPen* pen = QZPen::create(stampFile);
                penCase.setUp(pen);
                canvas->setPen(pen);
                // Both generators restart from the same seed in each run, so a difference can only
                // come from the way the picture was opened.
                QZUtils::randomizeWithSeed(7);
                RandomEngine::seed(7);
                RenderTexture* picture = canvas->getRender();
                // The picture begun before each step, as a host that opens its target does.
                auto step = [&](const std::function<void()>& draw, bool beside) {
                    if (openAllAlong) {
                        // A directly begun picture does not go through the canvas, so it has to be
                        // put into the mode under test by hand and set back afterwards.
                        picture->setImmediateMode(!queue);
                        picture->begin();
                        draw();
                        picture->end();
                        picture->setImmediateMode(false);
                        renderer()->render();
                        pen->resetBatchIndex();
                        return;
                    }
                    canvas->beginDraw();
                    draw();
                    if (beside) {
                        // Checked before endDraw, while the drawing is still open. The test
                        // renders nothing between these steps, so an empty queue also means that
                        // the earlier steps left no commands behind.
                        EXPECT_FALSE(picture->isBegun());
                        EXPECT_TRUE(renderer()->isQueueEmpty());
                    }
                    canvas->endDraw();
                };
                // One continuous line spans all the steps, so the distance left over from one
                // stretch decides where the first stamp of the next one falls.
                pen->beginDrawContinuousLine();
                for (const Stretch& s : stretches) step([&] { pen->drawLine(s.from, s.to); }, s.beside);
                // Ending the line may still paint, so it runs inside a step like the stretches do.
                step([&] { pen->endDrawContinuousLine(); }, false);
                renderer()->render();
                Result result;
                Image* image = picture->newImage(false);
                // The bytes are copied because the image is released on the next line.
                result.pixels.assign(image->getData(), image->getData() + image->getDataLen());
                image->release();
                // Asking for the next numbers moves the generators on, so this comes after all
                // painting; the next run seeds them again.
                result.nextInt = lrand48();
                result.nextFloat = RandomEngine::random01();
                result.lastStamp = pen->getMainStamp()->getPosition();
                canvas->removeFromParent();
                return result;
            };
            const Result open = paint(true);
            const Result lazy = paint(false);
            // Two blank pictures would compare equal, so the reference must contain some paint.
            EXPECT_FALSE(
                std::all_of(open.pixels.begin(), open.pixels.end(), [](unsigned char c) { return c == 0; }));
            // Compared as one condition, so that a failure prints the short message and not the
            // lists of bytes.
            EXPECT_TRUE(open.pixels == lazy.pixels) << "the pictures differ";
            EXPECT_EQ(open.nextInt, lazy.nextInt);
            EXPECT_EQ(open.nextFloat, lazy.nextFloat);
            EXPECT_EQ(open.lastStamp, lazy.lastStamp);
        }
    QZCanvas::setUseRenderQueueMode(true);
}

TEST_F(QZCanvasTest, UndoIsBoundedAndRestoresTheStrokeBefore) {
    QZCanvas* canvas = addCanvas(16, 8);
    canvas->setTouchDrawEnabled(true);
    std::vector<int> events;
    canvas->setOnUndoChanged([&](QZCanvas*, CanvasUndoType type) { events.push_back(type); });

    // Undo answers false both while it is switched off and while it is on with nothing stored, and
    // neither reports an event.
    EXPECT_FALSE(canvas->undo()) << "undo off";
    canvas->setEnableUndo(true, 3);
    EXPECT_TRUE(canvas->isEnableUndo());
    EXPECT_FALSE(canvas->isUndoAble());
    EXPECT_FALSE(canvas->undo());
    EXPECT_TRUE(events.empty());

    canvas->clear(0.5f, 0, 0, 0.5f);  // semi-transparent: restored byte for byte
    // Each stroke stores the picture as it was before it. With room for three, the fourth stroke
    // pushes out the oldest snapshot, which leaves those taken before strokes 2, 3 and 4.
    for (int y = 0; y < 4; ++y) stroke(y + 1, {pt(1, y), pt(5, y)});
    EXPECT_EQ(canvas->getUndoSize(), 3);
    // Value 1 is a snapshot added and 3 one added after dropping the oldest. The clear above
    // stores nothing, as there are four events for four strokes.
    EXPECT_EQ(events, (std::vector<int>{1, 1, 1, 3}));
    EXPECT_TRUE(Log::contains("pushUndo: pop first: 2", "QZUtils"));
    EXPECT_TRUE(Log::contains("pushUndo: push undo: 3", "QZUtils"));

    // Read back rather than written as a constant, so that the rounding of the half-transparent
    // clear does not matter.
    const Color4B background = colorAt(canvas, 10, 6);
    EXPECT_TRUE(canvas->undo());
    EXPECT_EQ(events.back(), 2);
    EXPECT_TRUE(Log::contains("undo: undo: 3", "QZUtils"));
    EXPECT_EQ(colorAt(canvas, 3, 3), background) << "the last stroke is gone";
    EXPECT_EQ(colorAt(canvas, 3, 2), kWhite);
    // An undo uses up its snapshot, so two of the three remain.
    EXPECT_EQ(canvas->getUndoSize(), 2);
    // The picture keeps working after the texture was replaced.
    stroke(9, {pt(8, 7), pt(9, 7)});
    EXPECT_EQ(colorAt(canvas, 9, 7), kWhite);
    // An undo may give the picture a new texture; the sprite that shows the picture must follow
    // it, or the screen would keep the old one.
    EXPECT_EQ(canvas->getRender()->getSprite()->getTexture(), canvas->getRender()->getTexture());

    // The extra stroke brought the history back to three. These undos take away that stroke in row
    // 7, then the ones in rows 2 and 1; row 0 stays because nothing older is stored.
    EXPECT_TRUE(canvas->undo());
    EXPECT_TRUE(canvas->undo());
    EXPECT_TRUE(canvas->undo());
    EXPECT_FALSE(canvas->undo()) << "three snapshots at most";
    EXPECT_EQ(colorAt(canvas, 3, 1), background);
    EXPECT_EQ(colorAt(canvas, 3, 0), kWhite) << "the first stroke's snapshot was dropped";

    // Gives clearUndo something to drop; the list of events is emptied so that only its own event,
    // 0, is seen.
    canvas->pushUndo();
    events.clear();
    canvas->clearUndo(true);
    EXPECT_EQ(events, (std::vector<int>{0}));
    canvas->releaseUndoTextures();
    EXPECT_FALSE(canvas->isEnableUndo());
    EXPECT_EQ(canvas->getUndoSize(), 0);
}

TEST_F(QZCanvasTest, UndoLimitAndSizeChangesStaySafe) {
    QZCanvas* canvas = addCanvas(8, 8);
    std::vector<int> events;
    canvas->setOnUndoChanged([&](QZCanvas*, CanvasUndoType type) { events.push_back(type); });
    canvas->setEnableUndo(true, 0);
    // A limit of 0 is raised to 1, so the second push replaces the first snapshot: event 1, then
    // event 3, with the size staying at 1.
    EXPECT_EQ(canvas->getUndoLimit(), 1);
    canvas->pushUndo();
    canvas->pushUndo();
    EXPECT_EQ(canvas->getUndoSize(), 1);
    EXPECT_EQ(events, (std::vector<int>{1, 3}));

    // Snapshots of the old size would not fit the new picture.
    canvas->setCanvasSize(10, 10);
    // The resize empties the history by itself and reports it with event 0, so the undo that
    // follows finds nothing.
    EXPECT_EQ(events.back(), 0);
    EXPECT_FALSE(canvas->undo());

    // A given history becomes the canvas's; a snapshot of another size is refused.
    auto* given = new QZCanvas::ImageList();
    Image* wrong = new Image();
    std::vector<unsigned char> zero(4 * 4 * 4, 0);
    wrong->initWithRawData(zero.data(), 4, 4, false);
    given->pushBack(wrong);
    // The list keeps its own reference, so the creator's can be dropped.
    wrong->release();
    // The list now belongs to the canvas and must not be deleted here.
    canvas->setEnableUndo(true, 2, given);
    // The 4 x 4 snapshot is accepted into the history without a check; its size is compared with
    // the 10 x 10 picture only when undo tries to use it.
    EXPECT_EQ(canvas->getUndoSize(), 1);
    EXPECT_FALSE(canvas->undo());
    EXPECT_TRUE(Log::contains("snapshot of another size", "QZUtils"));
    canvas->setEnableUndo(false);
    EXPECT_FALSE(canvas->isEnableUndo());
}

TEST_F(QZCanvasTest, ClonesCopyPicturePenAndSwitchesButNoCallbacksOrHistory) {
    QZCanvas* canvas = addCanvas(16, 8);
    // The switches are set away from their defaults before cloning, so that a switch that was not
    // copied shows up in the clone.
    canvas->setTouchDrawEnabled(true, false, true, false);
    canvas->setTouchDrawFlipY(true);
    canvas->setCustomizeTouchRect(Rect(2, 2, 4, 4));
    canvas->setEnableUndo(true, 5);
    canvas->pushUndo();
    int began = 0;
    canvas->setOnTouchDrawBegan([&](QZCanvas*, Touch*) { ++began; });
    // A half-transparent ground under an opaque mark shows whether copying the picture keeps
    // partial alpha.
    canvas->clear(0, 0, 0, 0.5f);
    mark(canvas, 3, 6, kRed);

    QZCanvas* copy = dynamic_cast<QZCanvas*>(canvas->clone(false, false));
    ASSERT_NE(copy, nullptr);
    scene()->addChild(copy);
    EXPECT_EQ(copy->getCanvasSize(), Size(16, 8));
    EXPECT_EQ(colorAt(copy, 3, 6), kRed);
    // Copying half-transparent pixels may round, so a difference of 1 in a channel is accepted.
    EXPECT_TRUE(near(colorAt(copy, 10, 1), colorAt(canvas, 10, 1)));
    ASSERT_NE(copy->getPen(), nullptr);
    // The clone must have a pen of its own that uses the same picture file; with a shared pen, a
    // change on one canvas would show on the other.
    EXPECT_NE(copy->getPen(), canvas->getPen());
    EXPECT_EQ(copy->getPen()->getPenImageFileName(), canvas->getPen()->getPenImageFileName());
    EXPECT_TRUE(copy->isTouchDrawEnabled());
    EXPECT_TRUE(copy->isTouchDrawFlipY());
    EXPECT_EQ(copy->getCustomizeTouchRect(), Rect(2, 2, 4, 4));
    EXPECT_TRUE(copy->isEnableUndo());
    EXPECT_EQ(copy->getUndoLimit(), 5);
    // The undo switch and its limit are copied, but the snapshot stored on the source is not.
    EXPECT_EQ(copy->getUndoSize(), 0);

    // Flip y: finger (3.5, 4.5) lands on (3.5, 3.5), inside the copied rectangle.
    stroke(1, {pt(3, 4)});
    // The source's callback did not come along with the copy. The one snapshot shows that the copy
    // took the stroke and stored its picture beforehand.
    EXPECT_EQ(began, 0);
    EXPECT_EQ(copy->getUndoSize(), 1);

    // cloneTo replaces the target's picture and gives it no pen for a pen-less source.
    QZCanvas* blank = addCanvas(16, 8, false);
    // The target already has a picture and a pen; both must give way to the source's state, an
    // empty picture and no pen.
    blank->cloneTo(copy);
    EXPECT_TRUE(paintedOf(copy).empty());
    EXPECT_EQ(copy->getPen(), nullptr);
}

}  // namespace
