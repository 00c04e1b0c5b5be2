// The hue brush on a real canvas: hue settings and the automatic steps through the bands, stamps
// laid along finger strokes and read back, the per-stretch count behind the automatic step, the
// stamp pool, the moving sound and clones.

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "WidgetPaintFixture.h"
#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "framework/painting/QZCanvas.h"
#include "game/widgets/QZPenHue.h"
#include "game/widgets/SpriteWithHue.h"

using namespace engine;

namespace {

using Pixels = std::set<std::pair<int, int>>;

// Drives the pen through a real canvas and reads the pixels back. Canvas and scene share an
// origin, so the touch points in the tests are canvas coordinates as well.
class QZPenHueTest : public WidgetPaintFixture {
  protected:
    // A hue pen of 1 x 1 stamps of `color` with step `step`.
    QZPenHue* dotPen(int step = 1, const Color4B& color = Color4B(255, 0, 0, 255)) {
        // Only the red value goes into the file name, so two colours with the same red would share
        // one file.
        QZPenHue* pen = QZPenHue::create(dotPng("dot" + std::to_string(color.r) + ".png", color));
        EXPECT_NE(pen, nullptr);
        if (pen) pen->setDrawStep(step);
        return pen;
    }
    // A w x h canvas at the scene origin (canvas space = world space) painting with `pen`.
    QZCanvas* addCanvas(QZPen* pen, int w = 40, int h = 20) {
        QZCanvas* canvas = QZCanvas::create(static_cast<float>(w), static_cast<float>(h));
        EXPECT_NE(canvas, nullptr);
        canvas->setPen(pen);
        scene()->addChild(canvas);
        return canvas;
    }
    // A stroke fed by an owner, as the painting widgets feed it: through the canvas's own steps.
    void began(QZCanvas* canvas, float x, float y) {
        // One touch object serves the whole stroke, so began() has to come before moved() and
        // ended().
        _touch.setTouchInfo(1, Vec2(x, y));
        canvas->doTouchBegan(&_touch);
    }
    void moved(QZCanvas* canvas, float x, float y) {
        _touch.moveTo(Vec2(x, y));
        canvas->doTouchMoved(&_touch);
    }
    void ended(QZCanvas* canvas) { canvas->doTouchEnded(&_touch); }
    Pixels paintedOf(QZCanvas* canvas) {
        // Stamps may still be waiting in the render queue, so the queue is drawn before the canvas
        // is read.
        renderer()->render();
        return painted(canvas->getRender());
    }

    Touch _touch;
};

TEST_F(QZPenHueTest, PenHueIsFoldedAndReachesEveryStamp) {
    QZPenHue* pen = dotPen();
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(pen->getStamp(0), pen->getTemplateStamp());
    struct Case {
        float given, kept;
    };
    // Angles outside 0 up to 360 become 0 and do not wrap: -5 is kept as 0, not 355. The template
    // stamp carries the same hue converted to radians, so 180 degrees is pi.
    for (const Case& c : {Case{360, 0}, Case{-5, 0}, Case{359.9f, 359.9f}, Case{90, 90}}) {
        pen->setPenHue(c.given);
        EXPECT_FLOAT_EQ(pen->getPenHue(), c.kept) << c.given;
        EXPECT_FLOAT_EQ(pen->getTemplateStamp()->getHue(), QZPenHue::ConvertHueAngleToHue(c.kept)) << c.given;
    }
    EXPECT_FLOAT_EQ(QZPenHue::ConvertHueAngleToHue(180), 3.1415927f);

    struct Band {
        float start;
        PenColorHueType type;
    };
    // A start hue from 70 to 275, with 70 itself included, selects the inside band; 69.9 and 300
    // fall outside. Setting the start angle sets the type too.
    for (const Band& b :
         {Band{70, kPenColorHueInside}, Band{275, kPenColorHueInside}, Band{69.9f, kPenColorHueOutside},
          Band{300, kPenColorHueOutside}, Band{0, kPenColorHueOutside}}) {
        pen->setStartHueAngle(b.start);
        EXPECT_EQ(pen->getPenHueType(), b.type) << b.start;
    }
}

// The band is tested on start + hue, not on the hue alone. With start 100 and hue 100 the steps
// run on until 180, where the sum 280 first passes 275. From start 0 inside, 70 is not yet above
// the limit, so the hue ends at 80.
TEST_F(QZPenHueTest, AutomaticStepsKeepTheResultingHueInItsBand) {
    struct Case {
        const char* what;
        float start;
        PenColorHueType type;
        float hue, step;
        int changeAble;
        bool eraser;
        float expected;
    };
    const Case cases[] = {
        {"inside from 0 stops at the first hue above 70", 0, kPenColorHueInside, 0, 10, 1, false, 80},
        {"outside steps until start + hue passes 275", 100, kPenColorHueOutside, 100, 10, 1, false, 180},
        {"outside wraps past 360", 300, kPenColorHueOutside, 20, 10, 1, false, 30},
        {"any band takes one step", 0, kPenColorHueAny, 355, 10, 1, false, 5},
        {"hue changes off", 0, kPenColorHueAny, 40, 10, 0, false, 40},
        {"an erasing pen keeps its hue", 0, kPenColorHueAny, 40, 10, 1, true, 40},
        {"a whole turn cannot reach the band: one turn, then stop", 0, kPenColorHueInside, 0, 360, 1, false,
         0},
        {"a zero step cannot move at all", 0, kPenColorHueInside, 0, 0, 1, false, 0},
        {"a step beyond the band width stops after a full turn", 100, kPenColorHueInside, 0, 180, 1, false,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QZPenHue* pen = dotPen();
        ASSERT_NE(pen, nullptr);
        pen->setPenHue(c.hue);
        pen->setStartHueAngle(c.start);
        // Must follow setStartHueAngle(), which picks a type by itself: a start of 0 would turn
        // the inside cases into outside ones.
        pen->setPenHueType(c.type);
        pen->setHueChangeAble(c.changeAble);
        pen->setPenEraserMode(c.eraser);
        pen->addPenHue(c.step);
        EXPECT_FLOAT_EQ(pen->getPenHue(), c.expected);
        EXPECT_FLOAT_EQ(pen->getTemplateStamp()->getHue(), QZPenHue::ConvertHueAngleToHue(c.expected));
    }
    EXPECT_TRUE(Log::contains("band not reached", "QZUtils"));
}

// With a step of 4, the stretch from 10.5 to 12.5 leaves no stamp, but its 2 pixels are not lost:
// at 14.5 the distance from the last stamp is 4 and one is laid. The final 8 pixels give two more,
// at 18 and 22.
TEST_F(QZPenHueTest, StrokesPaintTheTurnedColourAndShortMovesAddUp) {
    for (bool queue : {true, false}) {
        SCOPED_TRACE(queue ? "queue mode" : "immediate mode");
        // A setting of the class and not of one canvas, so it is made before the canvas is
        // created.
        QZCanvas::setUseRenderQueueMode(queue);
        QZPenHue* pen = dotPen(4);
        ASSERT_NE(pen, nullptr);
        pen->setPenHue(120);
        QZCanvas* canvas = addCanvas(pen);

        began(canvas, 10.5f, 5.5f);
        EXPECT_EQ(paintedOf(canvas), Pixels({{10, 5}})) << "the first stamp lands on the start";
        moved(canvas, 12.5f, 5.5f);
        EXPECT_EQ(paintedOf(canvas), Pixels({{10, 5}})) << "2 pixels are short of the step";
        moved(canvas, 14.5f, 5.5f);
        EXPECT_EQ(paintedOf(canvas), Pixels({{10, 5}, {14, 5}})) << "measured from the last stamp";
        moved(canvas, 22.5f, 5.5f);
        ended(canvas);
        EXPECT_EQ(paintedOf(canvas), Pixels({{10, 5}, {14, 5}, {18, 5}, {22, 5}}));
        EXPECT_TRUE(near(pixel(canvas->getRender(), 18, 5), Color4B(0, 255, 0, 255), 2))
            << "red turned by 120 degrees";
        // The next pass paints at the same place, so the old canvas must be out of the scene.
        canvas->removeFromParent();
    }
}

// The stamps of a stretch draw in one call, and a hue or opacity given to the pen after its pool
// has grown reaches every stamp of the next stretch, the ones made for the pool included.
TEST_F(QZPenHueTest, AStretchDrawsInOneCallAndLaterHuesReachThePool) {
    QZPenHue* pen = dotPen(2);
    ASSERT_NE(pen, nullptr);
    QZCanvas* canvas = addCanvas(pen);
    began(canvas, 1.5f, 5.5f);
    moved(canvas, 21.5f, 5.5f);
    ended(canvas);
    // 20 pixels at a step of 2 need ten stamps in one stretch, so the pool has grown before the
    // hue changes below.
    ASSERT_GE(pen->getStampPoolSize(), 10u);

    pen->setPenHue(120);
    began(canvas, 1.5f, 12.5f);
    // Reset after the stroke has begun, so the count covers just the ten stamps of the move and
    // not the first one.
    renderer()->resetStats();
    moved(canvas, 21.5f, 12.5f);
    EXPECT_EQ(renderer()->getDrawnBatches(), 1u) << "ten stamps of one picture, hue and blend";
    ended(canvas);
    renderer()->render();
    // Starts at 3 because the stamp at 1 came from began() and not from the stretch.
    for (int x = 3; x <= 21; x += 2)
        EXPECT_TRUE(near(pixel(canvas->getRender(), x, 12), Color4B(0, 255, 0, 255), 2)) << x;

    pen->setPenOpacity(0);
    began(canvas, 1.5f, 16.5f);
    moved(canvas, 21.5f, 16.5f);
    ended(canvas);
    renderer()->render();
    for (int x = 1; x <= 21; x += 2) EXPECT_EQ(pixel(canvas->getRender(), x, 16).a, 0) << x;
}

TEST_F(QZPenHueTest, FiveStampsInsideTheCanvasStepTheHueAtMostEvery500Ms) {
    QZPenHue* pen = dotPen(1);
    ASSERT_NE(pen, nullptr);
    // Both switches are needed: this one allows the hue to change, the next makes drawing do it.
    pen->setHueChangeAble(1);
    pen->setAutoAddHueEachDraw(true);
    QZCanvas* canvas = addCanvas(pen, 40, 20);
    int callbacks = 0;
    pen->setOnDrawingCallBack([&](Node* node) {
        EXPECT_EQ(node, pen);
        ++callbacks;
    });

    began(canvas, 1.5f, 5.5f);
    const int afterBegin = callbacks;
    EXPECT_GE(afterBegin, 1) << "the stroke's first point is a stretch too";
    moved(canvas, 5.5f, 5.5f);  // 4 stamps
    EXPECT_EQ(pen->getEachchangeNum(), 4);
    EXPECT_EQ(pen->getPenHue(), 0);
    // The count starts over with each stretch: it is 5 here, not 4 + 5 = 9. Five is enough, and
    // the hue takes one step of 10.
    moved(canvas, 10.5f, 5.5f);  // 5 stamps
    EXPECT_EQ(pen->getEachchangeNum(), 5);
    EXPECT_EQ(pen->getPenHue(), 10);
    moved(canvas, 15.5f, 5.5f);
    EXPECT_EQ(pen->getPenHue(), 10) << "within 500 ms of the last step";
    // The stamps run from y 6.5 to 30.5. Those from 6.5 to 19.5 are inside the canvas of height
    // 20, which makes 14.
    moved(canvas, 15.5f, 30.5f);
    EXPECT_EQ(pen->getEachchangeNum(), 14) << "of 25 stamps, those beyond y 20 do not count";
    // Just over the 500 ms, so from here on only the number of stamps inside can hold the step
    // back.
    stepTime(0.51f);
    moved(canvas, 15.5f, 40.5f);
    EXPECT_EQ(pen->getEachchangeNum(), 0);
    // Coming back from y 40.5, only the stamps at 19.5, 18.5 and 17.5 lie inside.
    moved(canvas, 15.5f, 17.5f);
    EXPECT_EQ(pen->getEachchangeNum(), 3);
    EXPECT_EQ(pen->getPenHue(), 10) << "ten stamps painted, but only three inside";
    moved(canvas, 15.5f, 12.5f);
    EXPECT_EQ(pen->getPenHue(), 20);
    ended(canvas);
    // One call for each of the seven moves, also for those that step no hue or lie beyond the
    // canvas. Lifting the finger adds none.
    EXPECT_EQ(callbacks, afterBegin + 7);

    pen->setAutoAddHueEachDraw(false);
    // The wait rules out the 500 ms limit as the reason the hue stays at 20 in the long stroke
    // that follows.
    stepTime(0.51f);
    began(canvas, 1.5f, 2.5f);
    moved(canvas, 30.5f, 2.5f);
    ended(canvas);
    EXPECT_EQ(pen->getPenHue(), 20) << "automatic steps off";
}

TEST_F(QZPenHueTest, StampsInsideTheCanvasSoundWhenAsked) {
    QZPenHue* pen = dotPen(1);
    ASSERT_NE(pen, nullptr);
    QZCanvas* canvas = addCanvas(pen, 20, 20);
    began(canvas, 2.5f, 2.5f);
    moved(canvas, 8.5f, 2.5f);
    ended(canvas);
    EXPECT_FALSE(soundingKey("P008:015")) << "sound off";

    pen->setPlaySoundWhenMoving(true);
    // The canvas is 20 wide, so this whole stroke from x 25.5 lies beyond it.
    began(canvas, 25.5f, 2.5f);
    moved(canvas, 35.5f, 2.5f);
    ended(canvas);
    EXPECT_FALSE(soundingKey("P008:015")) << "stamps beyond the canvas are silent";
    began(canvas, 2.5f, 2.5f);
    moved(canvas, 8.5f, 2.5f);
    ended(canvas);
    EXPECT_EQ(soundingCount("sound/P008_015.mp3"), 1)
        << "every stamp asks, the row's blocker keeps one voice";
}

TEST_F(QZPenHueTest, PoolStampsAreHueStampsAndClonesKeepTheLook) {
    QZPenHue* pen = dotPen(2);
    ASSERT_NE(pen, nullptr);
    pen->setPenHue(120);
    pen->setPenIndex(7);
    pen->setPenOpacity(150);
    pen->setPenSize(1.0f);
    // A zero range still turns the stamps by a whole degree at most, never divides by zero.
    pen->setRandomPenRotate(true, 0);
    QZCanvas* canvas = addCanvas(pen);
    began(canvas, 1.5f, 1.5f);
    moved(canvas, 11.5f, 1.5f);
    ended(canvas);
    // Ten pixels at a step of 2 make five stamps. The first point of the stroke is a stretch of
    // its own, which is why six pixels are painted in the end.
    ASSERT_EQ(pen->getStampPoolSize(), 5u) << "queue mode: one stamp per stamp of the longest stretch";
    for (size_t i = 0; i < pen->getStampPoolSize(); ++i) {
        auto* stamp = dynamic_cast<SpriteWithHue*>(pen->getStamp(i));
        ASSERT_NE(stamp, nullptr) << i;
        EXPECT_FLOAT_EQ(stamp->getHue(), QZPenHue::ConvertHueAngleToHue(120)) << i;
        EXPECT_EQ(stamp->getOpacity(), 150) << i;
        EXPECT_TRUE(stamp->getRotation() == 0 || stamp->getRotation() == 1) << stamp->getRotation();
    }
    EXPECT_EQ(paintedOf(canvas).size(), 6u);

    pen->setHueChangeAble(1);
    pen->setAutoAddHueEachDraw(true);
    // 100 lies in the inside band, so the original's type is no longer kPenColorHueAny. With all
    // hue settings moved off their defaults, the checks below show that clone() copies the look
    // and starts the hue side afresh.
    pen->setStartHueAngle(100);

    QZPenHue* copy = pen->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getPenIndex(), 7);
    EXPECT_EQ(copy->getPenOpacity(), 150);
    EXPECT_EQ(copy->getDrawStep(), 2);
    EXPECT_EQ(copy->getPenImageFileName(), pen->getPenImageFileName());
    EXPECT_EQ(copy->getPenHue(), 0);
    EXPECT_EQ(copy->getHueChangeAble(), 0);
    EXPECT_FALSE(copy->getAutoAddHueEachDraw());
    EXPECT_EQ(copy->getPenHueType(), kPenColorHueAny);
    EXPECT_NE(dynamic_cast<SpriteWithHue*>(copy->getMainStamp()), nullptr);

    // A picture that cannot be loaded gives no pen at all, so callers have to check for null.
    EXPECT_EQ(QZPenHue::create("no/such/pen.png"), nullptr);
}

}  // namespace
