// The colouring layer on a small mask (left half opaque, right half transparent), read back from
// its render textures: colour kept inside the mask, patterns revealed inside the painted area, the
// eraser, the phases, the tiles, the completion particles and finished copies.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "WidgetPaintFixture.h"
#include "engine/base/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Touch.h"
#include "engine/render/Image.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "framework/base/QZTouchEvent.h"
#include "framework/nodes/QZSprite.h"
#include "framework/painting/QZCanvas.h"
#include "game/widgets/DrawLayer.h"
#include "game/widgets/PaintComposer.h"
#include "game/widgets/QZPenHue.h"

using namespace engine;

namespace {

// Every mask sits centred on (200, 200).
const Vec2 kMaskAt(200, 200);

// The world point of canvas point (x, y).
Vec2 world(DrawLayer* layer, float x, float y) {
    // Tests give stroke points in canvas coordinates and read texture pixels with the same x and
    // y, so the conversion goes through the canvas node. The layer must already be in the scene,
    // since the result depends on where its parents put it.
    return layer->getCanvas()->convertToWorldSpace(Vec2(x, y));
}

// Builds a layer on generated pictures and drives it with hand-made touch events. A test calls
// addLayer(), then stroke() or erase(), and steps a frame before it reads the result texture,
// because that texture is rebuilt by frames and not by the touch calls. The tool and the touch are
// shared by the strokes of a test, so each stroke sets both again at its first point.
class DrawLayerTest : public WidgetPaintFixture {
  protected:
    void SetUp() override {
        WidgetPaintFixture::SetUp();
        _tool = QZSprite::create();
        _tool->setContentSize(Size(10, 10));
        scene()->addChild(_tool);
    }

    // A w x h mask whose columns left of `opaqueWidth` are opaque white, and a grey picture.
    DrawLayer* addLayer(int w = 40, int h = 20, int opaqueWidth = 20) {
        // With the default arguments columns 0 to 19 are opaque and 20 to 39 transparent. That is
        // why the tests look for colour near column 8 and expect none in the range [20, 40).
        const std::string mask = writePng(
            "mask" + std::to_string(w) + "x" + std::to_string(h) + ".png", w, h,
            [&](int x, int) { return x < opaqueWidth ? Color4B(255, 255, 255, 255) : Color4B(0, 0, 0, 0); });
        const std::string picture =
            writePng("picture.png", w, h, [](int, int) { return Color4B(128, 128, 128, 255); });
        _maskSprite = QZSprite::create(mask.c_str(), true);
        _pictureSprite = QZSprite::create(picture.c_str(), true);
        // Both sprites are placed before the layer is created, because the layer is expected to
        // take its own position from the mask sprite.
        _maskSprite->setPosition(kMaskAt);
        _pictureSprite->setPosition(kMaskAt);
        scene()->addChild(_maskSprite);
        scene()->addChild(_pictureSprite);
        DrawLayer* layer = DrawLayer::create(_maskSprite, _pictureSprite);
        // A fatal ASSERT needs a function that returns void, so this helper only records the
        // failure and returns the null pointer. Each caller has to check the result before using
        // it.
        EXPECT_NE(layer, nullptr);
        if (layer) scene()->addChild(layer, 100);
        return layer;
    }

    // A stroke through canvas points, the tool under the finger; `tip` as the scene passes it.
    // A stroke through canvas points with the tool under the finger (`tip` as the scene passes
    // it); `afterMove` runs after every move, as a frame or a tool step would.
    void stroke(DrawLayer* layer, const std::vector<Vec2>& points, bool pattern,
                const Vec2& tip = Vec2::zero(), const std::function<void()>& afterMove = {}) {
        // The list must hold at least one point, as front() is read unchecked. The tool is placed
        // only here; the loop below moves the touch alone. `afterMove` also runs once after the
        // touch itself, so n points give n calls: three points mean one for the touch and two for
        // the moves.
        _tool->setPosition(world(layer, points.front().x, points.front().y));
        _touch.setTouchInfo(1, world(layer, points.front().x, points.front().y));
        QZTouchEvent event;
        event.touch = &_touch;
        layer->doDrawTouchAble(_tool, &event, tip, pattern);
        if (afterMove) afterMove();
        for (size_t i = 1; i < points.size(); ++i) {
            _touch.moveTo(world(layer, points[i].x, points[i].y));
            layer->doDrawTouchMoved(_tool, &event, pattern);
            if (afterMove) afterMove();
        }
        layer->doDrawTouchEnded(_tool, &event, pattern);
    }
    // Eraser mode has to be entered before the touch and left after the stroke has ended, with one
    // eraser step after the touch and after each move. The stroke is a plain one, not a pattern
    // stroke, because the canvas serves as the shape that is cut out.
    void erase(DrawLayer* layer, const std::vector<Vec2>& points) {
        layer->doToolTouchAbleEarseStar();
        stroke(layer, points, false, Vec2::zero(), [layer] { layer->doToolMovingEarseStar(); });
        layer->doToolMoveEndEarseStar();
    }
    static int alphaAt(RenderTexture* rt, int x, int y) { return pixel(rt, x, y).a; }
    // Whether any pixel of the column range [x0, x1) is painted.
    static bool anyPainted(RenderTexture* rt, int x0, int x1) {
        // Each painted entry starts with its column, so rows are ignored. The range is half open:
        // [20, 40) covers the transparent half of a 40 wide mask without touching column 19.
        for (const auto& p : painted(rt))
            if (p.first >= x0 && p.first < x1) return true;
        return false;
    }

    QZSprite* _tool = nullptr;
    // These two point to the sprites of the latest addLayer() call. A test that builds several
    // layers can no longer reach the earlier sprites through them.
    QZSprite* _maskSprite = nullptr;
    QZSprite* _pictureSprite = nullptr;
    Touch _touch;
};

TEST_F(DrawLayerTest, BuildsItsPiecesFromTheSceneSprites) {
    DrawLayer* layer = addLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getPosition(), kMaskAt);
    EXPECT_EQ(layer->getContentSize(), Size(40, 20));
    EXPECT_FALSE(_maskSprite->isVisible());
    EXPECT_FALSE(_pictureSprite->isVisible());

    const std::initializer_list<Piece> pieces = {
        {"picture", layer->getSpriteHigher(), 1, true},
        {"paint", layer->getPaintTexture(), 49, true},
        {"result", layer->getResultTexture(), 50, true},
        {"canvas", layer->getCanvas(), 50, false},
        {"mask", layer->getSpriteCover(), 100, false},
        {"pattern", layer->getPatternLayer(), 100, false},
        {"stars", layer->getStarTexture(), 105, true},
        {"preview", layer->getStarPreviewTexture(), 105, false},
        {"backup", layer->getStarBackupTexture(), 105, false},
    };
    expectPieces(layer, pieces);
    // (20, 10) is the middle of the 40 x 20 layer, so all the pieces share one centre and the
    // mask, the strokes and the patterns line up.
    for (const Piece& p : pieces) EXPECT_EQ(p.node->getPosition(), Vec2(20, 10)) << p.what;
    EXPECT_EQ(layer->getCanvas()->getCanvasSprite()->getBlendFunc(), PaintComposer::kMaskMultiply);
    auto* pen = dynamic_cast<QZPenHue*>(layer->getCanvas()->getPen());
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(pen->getPenOpacity(), 150);
    EXPECT_EQ(pen->getPenIndex(), 0);
    EXPECT_FLOAT_EQ(pen->getPenSize(), 1.0f);
    EXPECT_EQ(pen->getHueChangeAble(), 0);
    EXPECT_FALSE(layer->getCanvas()->isTouchDrawEnabled());

    // A layout node without the framework mix-in cannot be a region.
    Sprite* plain = Sprite::create();
    EXPECT_EQ(DrawLayer::create(plain, _pictureSprite), nullptr);
    EXPECT_TRUE(Log::contains("not a framework sprite", "QZUtils"));
}

TEST_F(DrawLayerTest, PatternTilesCoverTheMaskEvery150By152) {
    struct Case {
        int w, h;
        int columns, rows;
    };
    // The counts follow from whole divisions plus one. 300 / 150 gives 2, so 3 columns, and 152 /
    // 152 gives 1, so 2 rows; one pixel less each way gives 2 columns and 1 row. An exact multiple
    // therefore still gets a further tile that starts right at the edge.
    for (const Case& c : {Case{300, 152, 3, 2}, Case{299, 151, 2, 1}, Case{40, 20, 1, 1}}) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        DrawLayer* layer = addLayer(c.w, c.h);
        ASSERT_NE(layer, nullptr);
        QZLayer* tiles = layer->getPatternLayer();
        ASSERT_EQ(tiles->getChildrenCount(), static_cast<size_t>(c.columns * c.rows));
        Vec2 farthest;
        for (Node* child : tiles->getChildren()) {
            auto* tile = dynamic_cast<Sprite*>(child);
            ASSERT_NE(tile, nullptr);
            EXPECT_EQ(tile->getBlendFunc(), PaintComposer::kMaskMultiply);
            EXPECT_EQ(tile->getAnchorPoint(), Vec2(0, 0));
            farthest.x = std::max(farthest.x, tile->getPosition().x);
            farthest.y = std::max(farthest.y, tile->getPosition().y);
        }
        // Together with the child count this pins the extent of the grid: 3 columns and 2 rows end
        // at (300, 152), 2 columns and 1 row at (150, 0), and a single tile stays at (0, 0).
        EXPECT_EQ(farthest, Vec2(150.0f * (c.columns - 1), 152.0f * (c.rows - 1)));
        layer->removeFromParent();
    }
}

TEST_F(DrawLayerTest, ColourShowsOnlyInsideTheMaskUnderTheToolTip) {
    DrawLayer* layer = addLayer();
    ASSERT_NE(layer, nullptr);
    stroke(layer, {Vec2(6, 10), Vec2(36, 10)}, false);
    stepFrames(1);
    RenderTexture* result = layer->getResultTexture();
    EXPECT_GT(alphaAt(result, 8, 10), 0) << "painted inside the mask";
    EXPECT_EQ(alphaAt(result, 30, 10), 0) << "the mask is transparent there";
    EXPECT_FALSE(anyPainted(result, 20, 40));
    renderer()->render();
    // Column 30 is empty in the result but painted on the canvas. The mask limits what is composed
    // for display, not what the stroke records.
    EXPECT_GT(alphaAt(layer->getCanvas()->getRender(), 30, 10), 0) << "the stroke itself went on";

    // The finger far from the tool: the paint still lands under the tool's tip.
    DrawLayer* second = addLayer();
    ASSERT_NE(second, nullptr);
    // The tool at (4, 4) plus the tip (6, 6) puts the stamp on (10, 10), where 8 x 8 pixels reach
    // from about 6 to 14. Pixel (2, 2) stays empty; if the tip were ignored, the stamp would sit
    // on (4, 4) and cover it.
    _tool->setPosition(world(second, 4, 4));
    _touch.setTouchInfo(1, Vec2(600, 500));
    QZTouchEvent event;
    event.touch = &_touch;
    second->getCanvas()->getPen()->setPenSize(0.25f);  // an 8 x 8 stamp
    second->doDrawTouchAble(_tool, &event, Vec2(6, 6), false);
    second->doDrawTouchEnded(_tool, &event, false);
    stepFrames(1);
    EXPECT_GT(alphaAt(second->getResultTexture(), 10, 10), 0);
    EXPECT_EQ(alphaAt(second->getResultTexture(), 2, 2), 0);

    // A stroke that starts and stays beyond the mask leaves nothing visible.
    DrawLayer* third = addLayer();
    ASSERT_NE(third, nullptr);
    // The small stamp matters here. At x = 28 it reaches left to about 24, still clear of the
    // opaque columns that end at 19, while a wider one could spill over the mask edge.
    third->getCanvas()->getPen()->setPenSize(0.25f);
    stroke(third, {Vec2(36, 10), Vec2(28, 14)}, false);
    stepFrames(1);
    EXPECT_TRUE(painted(third->getResultTexture()).empty());
}

TEST_F(DrawLayerTest, FrameByFrameRebuildsEqualAWholeRebuild) {
    DrawLayer* layer = addLayer(120, 60, 60);
    ASSERT_NE(layer, nullptr);
    stepFrames(1);  // the first frame rebuilds everything
    auto* pen = layer->getCanvas()->getPen();
    pen->setPenSize(0.25f);
    // Two strokes far apart, a frame after every move, as a finger paints.
    for (float y : {12.0f, 46.0f}) {
        std::vector<Vec2> points;
        for (float x = 4; x <= 112; x += 12) points.push_back(Vec2(x, y));
        stroke(layer, points, false, Vec2::zero(), [this] { stepFrames(1); });
        stepFrames(1);
    }
    RenderTexture* result = layer->getResultTexture();
    // The picture is copied out before the whole rebuild overwrites the texture. Both images
    // belong to the test, which releases them at the end.
    Image* partial = result->newImage(false);
    ASSERT_NE(partial, nullptr);
    // These two checks make sure the comparison below is not between two blank pictures, and that
    // the partial rebuilds respected the mask edge at column 60.
    EXPECT_TRUE(anyPainted(result, 0, 60));
    EXPECT_FALSE(anyPainted(result, 60, 120));
    layer->setResultDirty();
    stepFrames(1);
    Image* whole = result->newImage(false);
    ASSERT_NE(whole, nullptr);
    // Differences are counted rather than checked one by one, so a failure gives one message
    // instead of up to 7200.
    int differing = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x)
            if (!near(partial->getPixel(x, y), whole->getPixel(x, y))) ++differing;
    EXPECT_EQ(differing, 0) << "nothing lost or left over between frames";
    partial->release();
    whole->release();
}

// The preview of a pattern or eraser stroke, rebuilt after every move only where the moves
// touched, against the same inputs composed whole: the pattern picked after the touch began (as the
// box list does), a plain pattern stroke, and the eraser.
TEST_F(DrawLayerTest, StrokePreviewRebuiltMoveByMoveEqualsAWholeComposition) {
    DrawLayer* layer = addLayer(120, 60, 60);
    ASSERT_NE(layer, nullptr);
    auto* pen = dynamic_cast<QZPenHue*>(layer->getCanvas()->getPen());
    ASSERT_NE(pen, nullptr);
    pen->setPenSize(0.25f);
    std::vector<Vec2> across;
    for (float x = 4; x <= 112; x += 12) across.push_back(Vec2(x, 30));
    // The order matters: the colour stroke needs a frame to reach the result, and only then does
    // the switch to the pattern phase carry it into the paint texture.
    stroke(layer, across, false);
    stepFrames(1);
    layer->intoPaintState();
    // Neighbouring pixels differ in colour, so an area that is stale or shifted by a single pixel
    // shows up as differing pixels. A plain tile would hide such a shift.
    const std::string tiles = writePng("tiles.png", 30, 30, [](int x, int y) {
        return (x + y) % 2 ? Color4B(200, 40, 40, 255) : Color4B(40, 40, 200, 255);
    });
    RenderTexture* whole = target(120, 60);
    int moves = 0;
    // Composes the given inputs from scratch and compares all 120 x 60 pixels with the preview. It
    // has to run while the stroke is still open, with the canvas in the state the last move left.
    // Counting the calls lets the end of the test prove that no comparison was skipped.
    auto expectWhole = [&](std::initializer_list<Node*> inputs) {
        PaintComposer::drawInto(whole, true, inputs);
        RenderTexture* preview = layer->getStarPreviewTexture();
        int differing = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 120; ++x)
                if (!near(pixel(preview, x, y), pixel(whole, x, y))) ++differing;
        EXPECT_EQ(differing, 0) << "after move " << moves;
        ++moves;
    };
    auto patternInputs = [&] {
        // The mask comes first because the canvas sprite and the tiles are drawn with the multiply
        // blend, which needs something underneath to act on.
        expectWhole({layer->getSpriteCover(), layer->getCanvas(), layer->getPatternLayer()});
    };

    // The pattern changes between the touch and the first move.
    _tool->setPosition(world(layer, 10, 20));
    _touch.setTouchInfo(1, world(layer, 10, 20));
    QZTouchEvent event;
    event.touch = &_touch;
    layer->doDrawTouchAble(_tool, &event, Vec2::zero(), true);
    // The tiles are swapped while the touch is down. Anything composed from the old ones around
    // (10, 20) has to be gone at the first move, although that move only reaches x = 22; the full
    // comparison would find leftovers there.
    layer->initCoverLayer(tiles);
    for (float x : {22.0f, 34.0f, 46.0f}) {
        _touch.moveTo(world(layer, x, 20));
        layer->doDrawTouchMoved(_tool, &event, true);
        patternInputs();
    }
    layer->doDrawTouchEnded(_tool, &event, true);

    std::vector<Vec2> zigzag;
    // This gives seven points, x = 4 to 52 in steps of 8. The row is 34 for the first three and 40
    // from x = 28 on, where x / 8 is 3.5.
    for (float x = 4; x <= 52; x += 8) zigzag.push_back(Vec2(x, x / 8 > 3 ? 40 : 34));
    bool touched = false;  // the helper's first call follows the touch, before any move
    stroke(layer, zigzag, true, Vec2::zero(), [&] {
        if (touched) patternInputs();
        touched = true;
    });
    EXPECT_FALSE(painted(layer->getStarTexture()).empty());

    pen->setPenOpacity(255);
    layer->doToolTouchAbleEarseStar();
    // The eraser is compared after the touch as well, because its step has already run by then.
    // Its inputs are the kept patterns first and then the canvas that cuts into them.
    stroke(layer, {Vec2(6, 34), Vec2(18, 34), Vec2(30, 36)}, false, Vec2::zero(), [&] {
        layer->doToolMovingEarseStar();
        expectWhole({layer->getStarTexture(), layer->getCanvas()});
    });
    layer->doToolMoveEndEarseStar();
    // Three moves after the pattern change, six moves of the seven-point zigzag, and three eraser
    // steps for three points, the touch included: 12 comparisons.
    EXPECT_EQ(moves, 3 + 6 + 3);
}

TEST_F(DrawLayerTest, PatternsRevealInsideThePaintedMaskAndTheEraserClearsThem) {
    DrawLayer* layer = addLayer();
    ASSERT_NE(layer, nullptr);
    stroke(layer, {Vec2(6, 10), Vec2(36, 10)}, false);
    stepFrames(1);

    stroke(layer, {Vec2(6, 10), Vec2(16, 10)}, true);
    EXPECT_TRUE(painted(layer->getStarTexture()).empty()) << "no patterns while colouring";
    layer->doToolTouchAbleEarseStar();
    EXPECT_EQ(layer->getCanvas()->getCanvasSprite()->getBlendFunc(), PaintComposer::kMaskMultiply)
        << "the eraser waits for the pattern phase too";

    layer->intoPaintState();
    EXPECT_EQ(layer->getPaintState(), DrawLayer::kPaintStatePattern);
    EXPECT_GT(alphaAt(layer->getPaintTexture(), 8, 10), 0) << "the colour so far is kept";
    EXPECT_FALSE(anyPainted(layer->getPaintTexture(), 20, 40));
    renderer()->render();
    EXPECT_TRUE(painted(layer->getCanvas()->getRender()).empty());
    // Two more frames give a rebuild the chance to happen, so an empty result shows that frames no
    // longer compose it in this phase.
    stepFrames(2);
    EXPECT_TRUE(painted(layer->getResultTexture()).empty()) << "the result is no longer rebuilt";
    // By now the result texture is empty, so a second switch that copied it again would wipe the
    // paint texture.
    layer->intoPaintState();
    EXPECT_GT(alphaAt(layer->getPaintTexture(), 8, 10), 0) << "a second switch keeps the colour";

    stroke(layer, {Vec2(6, 10), Vec2(36, 10)}, true);
    RenderTexture* stars = layer->getStarTexture();
    EXPECT_TRUE(stars->isVisible());
    EXPECT_FALSE(layer->getStarPreviewTexture()->isVisible());
    EXPECT_GE(alphaAt(stars, 8, 10), 250) << "an opaque tile under paint on the mask";
    EXPECT_FALSE(anyPainted(stars, 20, 40)) << "nothing beyond the mask";
    EXPECT_EQ(painted(layer->getStarBackupTexture()), painted(stars));

    // A full-strength eraser cuts the patterns away along its stroke only.
    auto* pen = dynamic_cast<QZPenHue*>(layer->getCanvas()->getPen());
    // The pen starts at opacity 150, which would leave part of the pattern behind, while the check
    // below wants alpha 0. With the small stamp the stroke from 5 to 7 covers columns of about 1
    // to 11, so column 16 is out of its reach.
    pen->setPenOpacity(255);
    pen->setPenSize(0.25f);
    erase(layer, {Vec2(5, 10), Vec2(7, 10)});
    EXPECT_EQ(alphaAt(stars, 6, 10), 0) << "erased pixels are transparent";
    EXPECT_GE(alphaAt(stars, 16, 10), 250) << "the rest stays";
    EXPECT_EQ(painted(layer->getStarBackupTexture()), painted(stars));
    // Both blend modes have to return to their painting values, or the next stroke would go on
    // cutting instead of painting.
    EXPECT_EQ(layer->getCanvas()->getCanvasSprite()->getBlendFunc(), PaintComposer::kMaskMultiply);
    EXPECT_EQ(pen->getPenBlendMode(), BlendFunc::alphaPremultiplied()) << "out of eraser mode";
}

TEST_F(DrawLayerTest, WarmingTheCompositionsLeavesTheLayerAsItWas) {
    DrawLayer* layer = addLayer();
    ASSERT_NE(layer, nullptr);
    stroke(layer, {Vec2(6, 10), Vec2(36, 10)}, false);
    stepFrames(1);
    layer->intoPaintState();
    stroke(layer, {Vec2(6, 10), Vec2(16, 10)}, true);
    renderer()->render();
    // The order counts: index 2 is the star texture, which the check on `before` below relies on.
    RenderTexture* const pictures[] = {layer->getResultTexture(),      layer->getPaintTexture(),
                                       layer->getStarTexture(),        layer->getStarBackupTexture(),
                                       layer->getStarPreviewTexture(), layer->getCanvas()->getRender()};
    auto shown = [&] {
        std::vector<bool> flags;
        for (RenderTexture* picture : pictures) flags.push_back(picture->isVisible());
        // The canvas node is added by hand because the array holds only its render texture, and
        // the two have separate visibility flags.
        flags.push_back(layer->getCanvas()->isVisible());
        return flags;
    };
    std::vector<decltype(painted(pictures[0]))> before;
    for (RenderTexture* picture : pictures) before.push_back(painted(picture));
    ASSERT_FALSE(before[2].empty()) << "the fixture shows patterns";
    const std::vector<bool> shownBefore = shown();

    RenderTexture* scratch = PaintComposer::createTexture(Size(64, 64));
    ASSERT_NE(scratch, nullptr);
    // Kinds past the last do nothing.
    for (int kind : {0, 1, 2, -1, DrawLayer::kCompositionKinds}) layer->warmComposition(kind, scratch);
    layer->warmComposition(0, nullptr);
    renderer()->render();

    EXPECT_EQ(shown(), shownBefore);
    EXPECT_EQ(layer->getCanvas()->getCanvasSprite()->getBlendFunc(), PaintComposer::kMaskMultiply);
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(painted(pictures[i]), before[i]) << "picture " << i;
    // Without this the unchanged pictures above would prove little, as calls that drew nothing
    // would pass too.
    EXPECT_FALSE(painted(scratch).empty()) << "the compositions were drawn, into the scratch picture";
}

TEST_F(DrawLayerTest, CompletionParticlesPlayOnce) {
    DrawLayer* layer = addLayer();
    ASSERT_NE(layer, nullptr);
    layer->setCompletedDrawLayer();
    EXPECT_TRUE(layer->getIsDoneDrawed());
    EXPECT_EQ(particleCount(layer), 1);
    layer->setCompletedDrawLayer();
    EXPECT_EQ(particleCount(layer), 1);
}

TEST_F(DrawLayerTest, FinishedCopiesKeepTheColourAndPatterns) {
    DrawLayer* source = addLayer();
    ASSERT_NE(source, nullptr);
    stroke(source, {Vec2(6, 10), Vec2(36, 10)}, false);
    stepFrames(1);
    // The copy has a canvas on which nothing was ever drawn. Marking it completed after cloning
    // must stop its rebuilds, otherwise the three frames below would replace the cloned colour
    // with an empty picture.
    DrawLayer* copy = addLayer();
    ASSERT_NE(copy, nullptr);
    source->cloneTo(copy);
    copy->setIsCompleted(true);
    EXPECT_TRUE(source->getResultTexture()->isVisible()) << "the source keeps showing";
    stepFrames(3);
    EXPECT_EQ(painted(copy->getResultTexture()), painted(source->getResultTexture()));
    EXPECT_FALSE(painted(copy->getResultTexture()).empty()) << "never rebuilt from its own empty canvas";

    source->intoPaintState();
    stroke(source, {Vec2(6, 10), Vec2(16, 10)}, true);
    // Cloning into the same copy again has to bring over the paint and star textures that the
    // pattern phase filled in the meantime.
    source->cloneTo(copy);
    EXPECT_EQ(painted(copy->getPaintTexture()), painted(source->getPaintTexture()));
    EXPECT_EQ(painted(copy->getStarTexture()), painted(source->getStarTexture()));
    EXPECT_FALSE(painted(copy->getStarTexture()).empty());
}

}  // namespace
