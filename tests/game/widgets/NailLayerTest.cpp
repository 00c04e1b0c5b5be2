// One nail of the hand on an oval nail picture (transparent corners), read back from its render
// textures: colour, pattern and glitter kept on the nail, the glitter eraser, states and hint
// rings with injected taps, decorations placed, dragged and refused through the hand's list
// hooks, the bounded search for a tapped decoration's place, copies to another nail and the
// shape change.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetPaintFixture.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/input/Touch.h"
#include "engine/render/Image.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "framework/nodes/QZSprite.h"
#include "framework/painting/QZCanvas.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"
#include "game/shell/PUtils.h"
#include "game/widgets/NailLayer.h"
#include "game/widgets/PaintComposer.h"
#include "game/widgets/QZPenHue.h"

using namespace engine;

namespace {

// The hand sits at (300, 200); a nail sprite at (400, 100) in it stands on world y 300, its
// left edge at world x 400 + 300 - width / 2.
const Vec2 kHandAt(300, 200);
const Vec2 kNailInHand(400, 100);

// Each test hangs its nails under _hand and then works on them in two ways: injected touches at
// world points go through the normal touch handling, while stroke() drives one canvas directly.
// Results are read back from the nail's render textures, and what the nail asks of its decoration
// list ends up in _pushed, _removed and _cleared.
class NailLayerTest : public WidgetPaintFixture {
  protected:
    // The hand is made after the base set-up because it is added to the scene which that fixture
    // provides.
    void SetUp() override {
        WidgetPaintFixture::SetUp();
        _hand = Layer::create();
        _hand->setPosition(kHandAt);
        scene()->addChild(_hand);
    }

    // An oval nail picture of w x h in `colour`, opaque inside the inscribed ellipse.
    std::string nailPng(int w, int h, const Color4B& colour = Color4B(200, 120, 160, 255)) {
        // The file name carries the size and the red value alone, as in nail80x110_200.png. Two
        // colours used at one size therefore need different reds; the tests here use 200 for the
        // usual nail and 8 for the dark one.
        return writePng(
            "nail" + std::to_string(w) + "x" + std::to_string(h) + "_" + std::to_string(colour.r) + ".png", w,
            h, [=](int x, int y) {
                // Distances are taken from the pixel's centre and scaled so that the edge of the
                // ellipse is 1. At 80 x 110, pixel (3, 3) gives -0.91 and -0.94, whose squares add
                // up to 1.71: transparent. Pixel (40, 55) gives nearly 0: opaque.
                const float dx = (x + 0.5f - w / 2.0f) / (w / 2.0f);
                const float dy = (y + 0.5f - h / 2.0f) / (h / 2.0f);
                return dx * dx + dy * dy <= 1 ? colour : Color4B(0, 0, 0, 0);
            });
    }
    // Makes the nail from a layout sprite anchored at the middle of its bottom edge. With the
    // default size and place the nail's box starts at world x 660, so nail point (40, 55) is world
    // (700, 355). A test that uses two nails spaces them out so that their boxes do not overlap.
    NailLayer* addNail(int number, int w = 80, int h = 110, const Vec2& at = kNailInHand,
                       const Color4B& colour = Color4B(200, 120, 160, 255)) {
        QZSprite* layoutNail = QZSprite::create(nailPng(w, h, colour).c_str(), true);
        layoutNail->setAnchorPoint(Vec2(0.5f, 0));
        layoutNail->setPosition(at);
        NailLayer* nail = NailLayer::create(layoutNail);
        EXPECT_NE(nail, nullptr);
        if (!nail) return nullptr;
        // Nails are numbered from 1 but the list's stacks from 0, so nail 3 uses stack 2.
        nail->setNailNo(number);
        _hand->addChild(nail, 10);
        return nail;
    }
    // World point of nail point (x, y) of a nail at kNailInHand.
    Vec2 onNail(const NailLayer* nail, float x, float y) const {
        return nail->convertToWorldSpace(Vec2(x, y));
    }
    // A stroke on one of the nail's canvases, in nail space.
    void stroke(QZCanvas* canvas, const std::vector<Vec2>& points, const std::function<void()>& onMove = {}) {
        // Needs at least one point, since the first one starts the touch. The onMove function runs
        // after each further point, so a stroke of two points calls it once; it stands in for what
        // happens during a stroke, such as a frame passing or a tool event. It is not called after
        // the start or the end.
        Touch touch;
        touch.setTouchInfo(1, canvas->convertToWorldSpace(points.front()));
        canvas->doTouchBegan(&touch);
        for (size_t i = 1; i < points.size(); ++i) {
            touch.moveTo(canvas->convertToWorldSpace(points[i]));
            canvas->doTouchMoved(&touch);
            if (onMove) onMove();
        }
        canvas->doTouchEnded(&touch);
    }
    // Every pixel of the texture that lies outside the oval (corners) is transparent, and the
    // probe (the centre unless given) is painted.
    void expectOnNailOnly(RenderTexture* rt, int w, int h, const char* what, int probeX = -1,
                          int probeY = -1) {
        // A negative probe means the centre, (40, 55) at 80 x 110. The probe must be painted,
        // because the loop below would also pass on an empty texture.
        if (probeX < 0) probeX = w / 2;
        if (probeY < 0) probeY = h / 2;
        EXPECT_GT(pixel(rt, probeX, probeY).a, 0) << what << ": probe";
        for (const auto& p : painted(rt)) {
            const float dx = (p.first + 0.5f - w / 2.0f) / (w / 2.0f);
            const float dy = (p.second + 0.5f - h / 2.0f) / (h / 2.0f);
            // The limit is a little above 1 to leave room for pixels on the rim; a corner such as
            // (3, 3) with 1.71 still fails. ASSERT leaves this helper at the first bad pixel,
            // which keeps the output short, but the calling test runs on.
            ASSERT_LE(dx * dx + dy * dy, 1.1f)
                << what << ": painted beyond the nail at " << p.first << "," << p.second;
        }
    }
    // A hand's list that records what the nail asks of it.
    NailLayer::DecorList recordingList() {
        // The three actions differ in what they do: push and clear just record, while remove also
        // takes the node off its parent. So after a clear an empty decoration layer is the nail's
        // own work, but after a remove it is the list's. The functions hold the fixture's address
        // and read _listShowing at the time of the call.
        NailLayer::DecorList list;
        list.push = [this](int stack, Node* node) { _pushed.push_back({stack, node}); };
        list.remove = [this](int stack, Node* node) {
            _removed.push_back({stack, node});
            node->removeFromParent();
        };
        list.clear = [this](int stack) { _cleared.push_back(stack); };
        list.isShowing = [this] { return _listShowing; };
        return list;
    }

    Layer* _hand = nullptr;
    // Pairs of stack number and node. The nodes are plain pointers that keep nothing alive, so
    // after a removal the tests look at the stack number and not at the node.
    std::vector<std::pair<int, Node*>> _pushed, _removed;
    std::vector<int> _cleared;
    bool _listShowing = true;
};

// Checks the state a nail has right after creation, which the later tests start from: size, anchor
// and place taken over from the layout sprite, the pieces, the default pens and the readable
// picture.
TEST_F(NailLayerTest, BuildsTheNailWithItsPiecesAndPicture) {
    NailLayer* nail = addNail(1);
    ASSERT_NE(nail, nullptr);
    EXPECT_EQ(nail->getContentSize(), Size(80, 110));
    EXPECT_EQ(nail->getAnchorPoint(), Vec2(0.5f, 0));
    EXPECT_EQ(nail->getPosition(), kNailInHand);
    EXPECT_EQ(nail->getNailSprite()->getPosition(), Vec2(40, 0));

    // The last value of a row tells whether the piece is shown. Both canvases are hidden while the
    // colour, glitter and pattern textures are shown: strokes are gathered on a hidden canvas and
    // reach the screen through a texture.
    expectPieces(nail, {
                           {"mask", nail->getMask(), 10, false},
                           {"nail", nail->getNailSprite(), 80, true},
                           {"canvas", nail->getNailCanvas(), 100, false},
                           {"glitter canvas", nail->getStarCanvas(), 100, false},
                           {"colour", nail->getColorTexture(), 101, true},
                           {"glitter", nail->getStarTexture(), 105, true},
                           {"glitter preview", nail->getStarPreviewTexture(), 105, false},
                           {"glitter backup", nail->getStarBackupTexture(), 105, false},
                           {"glitter picture", nail->getStarSprite(), 140, false},
                           {"pattern texture", nail->getPatternTexture(), 150, true},
                           {"pattern picture", nail->getPatternSprite(), 150, false},
                           {"highlight", nail->getHighLightTexture(), 450, true},
                           {"decorations", nail->getDecorLayer(), 500, true},
                           {"ring 1", nail->getRing(0), 900, false},
                           {"ring 2", nail->getRing(1), 901, false},
                       });
    // Both canvases get the same set-up; the check after the loop covers the one difference, the
    // glitter pen's index 7, which matches the user tag of the glitter picture.
    for (QZCanvas* canvas : {nail->getNailCanvas(), nail->getStarCanvas()}) {
        EXPECT_EQ(canvas->getCanvasSprite()->getBlendFunc(), PaintComposer::kMaskMultiply);
        EXPECT_EQ(canvas->getTempRender(), nullptr) << "the nail's strokes need no stroke buffer";
        auto* pen = dynamic_cast<QZPenHue*>(canvas->getPen());
        ASSERT_NE(pen, nullptr);
        EXPECT_FLOAT_EQ(pen->getPenSize(), 0.5f);
        EXPECT_EQ(pen->getPenOpacity(), 255);
        EXPECT_EQ(pen->getHueChangeAble(), 0);
        EXPECT_TRUE(pen->getAutoAddHueEachDraw());
        EXPECT_TRUE(pen->getPlaySoundWhenMoving());
    }
    EXPECT_EQ(dynamic_cast<QZPenHue*>(nail->getStarCanvas()->getPen())->getPenIndex(), 7);
    EXPECT_EQ(nail->getPatternFile(), NailLayer::kNoPattern);
    EXPECT_EQ(nail->getStarSprite()->getUserTag(), 7);
    EXPECT_EQ(nail->getStarSprite()->getSpriteFileName(), "game/03_minigame/p008/nailcolor/005.png");

    Image* image = nail->getNailImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 80);
    EXPECT_EQ(image->getHeight(), 110);
    // The picture is probed at the centre and in two opposite corners. Point (77, 107) lies as far
    // out as (3, 3), so both fall outside the oval though inside the 80 x 110 box.
    EXPECT_FALSE(PUtils::getPointImageIsTransparent(image, Vec2(40, 55)));
    EXPECT_TRUE(PUtils::getPointImageIsTransparent(image, Vec2(3, 3)));
    EXPECT_TRUE(PUtils::getPointImageIsTransparent(image, Vec2(77, 107)));
    expectOnNailOnly(nail->getHighLightTexture(), 80, 110, "gloss");
    EXPECT_EQ(particleCount(nail), 1) << "the nail's entrance sparkle";

    EXPECT_EQ(NailLayer::create(Layer::create()), nullptr) << "a layout node that is no framework sprite";
}

// Opening one nail must reach the others too. The second nail's box starts at world x 860, well
// away from the tap at 700, so its change of state comes from the first nail's opening and not
// from a touch of its own.
TEST_F(NailLayerTest, TappingAnIdleNailOpensItAndTheOthersStepAside) {
    NailLayer* first = addNail(1);
    NailLayer* second = addNail(2, 80, 110, Vec2(600, 100));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The two steps stand on either side of the 1.5 s delay: 1.45 s is just short of it, 1.55 s
    // just past.
    stepTime(1.45f);
    EXPECT_FALSE(first->getRing(0)->isVisible());
    stepTime(0.1f);
    EXPECT_TRUE(first->getRing(0)->isVisible()) << "the rings start 1.5 s after entering";
    EXPECT_NE(first->getActionByTag(NailLayer::kTagRings), nullptr);

    int clicks = 0;
    first->setClickNormalNailCallBack([&](Node* node, QZTouchEvent*) {
        EXPECT_EQ(node, first);
        ++clicks;
    });
    touchBegin(1, onNail(first, 40, 55));
    touchEnd(1, onNail(first, 40, 55));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(first->getNailState(), kNailStateColour);
    EXPECT_TRUE(first->getIsDrawed());
    EXPECT_TRUE(first->getIsDrawingEach());
    EXPECT_EQ(second->getNailState(), kNailStateOtherOpen);
    for (NailLayer* nail : {first, second}) {
        EXPECT_EQ(nail->getActionByTag(NailLayer::kTagRings), nullptr);
        EXPECT_FALSE(nail->getRing(0)->isVisible());
        EXPECT_FALSE(nail->getRing(1)->isVisible());
    }

    stepTime(0.3f);
    touchBegin(1, onNail(first, 40, 55));
    touchEnd(1, onNail(first, 40, 55));
    EXPECT_EQ(clicks, 1) << "an open nail takes no second opening";
    // Going back to idle does not bring the rings back on a nail that was opened, even with no
    // delay. The second nail also left the idle state but was never opened itself, so its rings
    // start again.
    first->changeNailState(kNailStateIdle);
    first->startplayCircleAni(0);
    EXPECT_EQ(first->getActionByTag(NailLayer::kTagRings), nullptr) << "no rings on a nail once opened";
    second->changeNailState(kNailStateIdle);
    second->startplayCircleAni(0);
    EXPECT_NE(second->getActionByTag(NailLayer::kTagRings), nullptr);
}

// Paint and pattern each wait for their own state, and both are cut to the oval when they are
// shown.
TEST_F(NailLayerTest, ColourAndPatternStayOnTheNail) {
    NailLayer* nail = addNail(1);
    ASSERT_NE(nail, nullptr);
    // The path runs round the box close to its edges, then across the diagonal to the centre. It
    // paints both where the nail is and where the corners are, so paint that was not cut off would
    // be found.
    const std::vector<Vec2> acrossEverything = {Vec2(2, 2), Vec2(78, 2),   Vec2(78, 108), Vec2(2, 108),
                                                Vec2(2, 2), Vec2(78, 108), Vec2(40, 55)};
    // Idle: the stroke goes onto the canvas, but the nail shows nothing.
    stroke(nail->getNailCanvas(), acrossEverything);
    stepFrames(1);
    EXPECT_TRUE(painted(nail->getColorTexture()).empty());

    nail->changeNailState(kNailStateColour);
    // A frame runs after each move so that the nail can carry the canvas over to its colour
    // texture while the stroke goes on; the texture is read right after the stroke, with no
    // further frame.
    stroke(nail->getNailCanvas(), acrossEverything, [&] { stepFrames(1); });
    expectOnNailOnly(nail->getColorTexture(), 80, 110, "colour");
    EXPECT_TRUE(soundingKey("P008:015")) << "the pen sounds while painting the nail";

    nail->visitPatternTexture("game/03_minigame/p008/pattern/001.png", false);
    EXPECT_EQ(nail->getPatternFile(), NailLayer::kNoPattern) << "patterns wait for state 2";
    nail->changeNailState(kNailStatePattern);
    // The same call that was refused one state earlier. With false as its second argument the
    // pattern counts as the child's own, so the nail is now decorated.
    nail->visitPatternTexture("game/03_minigame/p008/pattern/001.png", false);
    EXPECT_TRUE(nail->getIsCompletedDraw());
    EXPECT_TRUE(soundingKey("P008:017"));
    stepFrames(1);
    expectOnNailOnly(nail->getPatternTexture(), 80, 110, "pattern");

    // No pattern clears it without counting as a decoration.
    NailLayer* other = addNail(2, 80, 110, Vec2(600, 100));
    ASSERT_NE(other, nullptr);
    other->changeNailState(kNailStatePattern);
    other->visitPatternTexture("game/03_minigame/p008/pattern/001.png", true);
    EXPECT_FALSE(other->getIsCompletedDraw()) << "a forced pattern is not the child's choice";
    stepFrames(1);
    EXPECT_FALSE(painted(other->getPatternTexture()).empty());
    // Uses false as well, which made the first nail count as decorated, so it is the missing
    // pattern that keeps this one from counting.
    other->visitPatternTexture(NailLayer::kNoPattern, false);
    stepFrames(1);
    EXPECT_TRUE(painted(other->getPatternTexture()).empty());
    EXPECT_FALSE(other->getIsCompletedDraw());
}

// Glitter is laid in strokes that add up, then partly erased. The backup texture must cover the
// same pixels as the shown one after each finished tool, because the next stroke builds on what
// was kept.
TEST_F(NailLayerTest, GlitterStrokesAndTheEraser) {
    NailLayer* nail = addNail(1);
    ASSERT_NE(nail, nullptr);
    nail->changeNailState(kNailStateColour);
    nail->changStarSprite("game/03_minigame/p008/nailcolor/009.png", 11);
    EXPECT_EQ(nail->getStarSprite()->getUserTag(), 11);

    // The order matters: the first event prepares the stroke, the moving event follows each move,
    // and the end event comes after the touch has ended and keeps the result.
    auto glitter = [&](const std::vector<Vec2>& points) {
        nail->doToolTouchAbleEventVisitStar();
        stroke(nail->getStarCanvas(), points, [&] { nail->doToolMovingEventVisitStar(); });
        nail->doToolMoveEndEventVisitStar();
    };
    glitter({Vec2(2, 20), Vec2(78, 20)});
    glitter({Vec2(2, 80), Vec2(78, 80)});
    RenderTexture* stars = nail->getStarTexture();
    // Probes (40, 20) on the first stroke instead of the centre, as the centre at y 55 lies in the
    // bare gap between the strokes at 20 and 80.
    expectOnNailOnly(stars, 80, 110, "glitter", 40, 20);
    EXPECT_GT(pixel(stars, 40, 20).a, 0) << "the first stroke is kept under the second";
    EXPECT_GT(pixel(stars, 40, 80).a, 0);
    EXPECT_EQ(pixel(stars, 40, 50).a, 0) << "no stroke there";
    EXPECT_EQ(painted(nail->getStarBackupTexture()), painted(stars));

    // The eraser has its own three events in the same order. It runs along y 80 alone, so the
    // stroke at y 20 shows that erasing stays local.
    nail->doToolTouchAbleEarseStar();
    stroke(nail->getStarCanvas(), {Vec2(20, 80), Vec2(60, 80)}, [&] { nail->doToolMovingEarseStar(); });
    nail->doToolMoveEndEarseStar();
    EXPECT_EQ(pixel(stars, 40, 80).a, 0) << "erased";
    EXPECT_GT(pixel(stars, 40, 20).a, 0) << "kept";
    EXPECT_EQ(painted(nail->getStarBackupTexture()), painted(stars));
    // The eraser changes how the pen and the canvas sprite blend during its stroke. Both must be
    // back afterwards, or the next glitter stroke would erase.
    EXPECT_EQ(nail->getStarCanvas()->getPen()->getPenBlendMode(), BlendFunc::alphaPremultiplied());
    EXPECT_EQ(nail->getStarCanvas()->getCanvasSprite()->getBlendFunc(), PaintComposer::kMaskMultiply);

    // Copied to another nail; its own glitter picture changes only while it is open.
    NailLayer* other = addNail(2, 80, 110, Vec2(600, 100));
    ASSERT_NE(other, nullptr);
    // The glitter itself is copied even to an idle nail, but the tag stays at its default 7 until
    // the nail is open; the second copy then brings over 11.
    nail->cloneStarRenderTo(other);
    EXPECT_EQ(painted(other->getStarTexture()), painted(stars));
    EXPECT_EQ(painted(other->getStarBackupTexture()), painted(nail->getStarBackupTexture()));
    EXPECT_EQ(other->getStarSprite()->getUserTag(), 7);
    other->changeNailState(kNailStateColour);
    nail->cloneStarRenderTo(other);
    EXPECT_EQ(other->getStarSprite()->getUserTag(), 11);
}

// A tapped decoration gets a random place at least 35 from each side. On this nail that leaves x
// from 35 to below 45 and y from 35 to below 75, a field that lies wholly inside the oval.
TEST_F(NailLayerTest, TappedDecorationsLandOnOpaquePixelsInsideTheMargins) {
    const std::string item = dotPng("deco.png");
    NailLayer* nail = addNail(3);
    ASSERT_NE(nail, nullptr);
    nail->setDecorList(recordingList());
    for (long seed : {1L, 2L, 3L, 4L, 5L, 6L, 7L, 8L}) {
        // Fixed seeds make the random places repeatable, and the seed is printed with a failure so
        // that the case can be run again.
        QZUtils::randomizeWithSeed(seed);
        QZSprite* placed = nail->onClickScrollDecorItem(item);
        ASSERT_NE(placed, nullptr) << seed;
        const Vec2 at = placed->getPosition();
        EXPECT_GE(at.x, 35) << seed;
        EXPECT_LT(at.x, 80 - 35) << seed;
        EXPECT_GE(at.y, 35) << seed;
        EXPECT_LT(at.y, 110 - 35) << seed;
        EXPECT_FALSE(PUtils::getPointImageIsTransparent(nail->getNailImage(), at)) << seed;
        EXPECT_TRUE(placed->isMoveAble()) << "placed decorations can be moved";
        EXPECT_TRUE(placed->isTouchSwallowsTouches());
    }
    EXPECT_EQ(nail->getDecorLayer()->getChildrenCount(), 8u);
    // The highest z order grows by one with each placed decoration, so the latest lies on top;
    // emptying the nail below starts the count at 0 again.
    EXPECT_EQ(nail->getMaxdecorZorder(), 8);
    ASSERT_EQ(_pushed.size(), 8u);
    EXPECT_EQ(_pushed.front().first, 2) << "the stack of nail 3";
    EXPECT_TRUE(nail->getIsCompletedDraw());

    nail->cleanDecorLayerStack();
    EXPECT_EQ(_cleared, std::vector<int>{2});
    // The recording list does not touch the nodes on a clear, so the nail has emptied its own
    // layer here.
    EXPECT_EQ(nail->getDecorLayer()->getChildrenCount(), 0u);
    EXPECT_EQ(nail->getMaxdecorZorder(), 0);
}

// The search for a place must end even when there is none, and a failed search leaves no trace on
// the nail: no child, no sound, not decorated.
TEST_F(NailLayerTest, ANailWithoutAPlaceGivesUpAfterItsBound) {
    const std::string item = dotPng("deco.png");
    struct Case {
        const char* what;
        int w, h;
        Color4B colour;
    };
    // With 35 on each side, a width of 60 would need x from 35 to below 25, and a height of 70
    // needs y from 35 to below 35: both ranges are empty. The dark nail has room enough, but its
    // opaque pixels of (8, 6, 4) are taken for transparent.
    const Case cases[] = {
        {"narrower than the margins", 60, 110, Color4B(200, 120, 160, 255)},
        {"shorter than the margins", 80, 70, Color4B(200, 120, 160, 255)},
        {"a dark nail reads as transparent everywhere", 80, 110, Color4B(8, 6, 4, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Silence before each case, so that the sound check below speaks of this case alone.
        Common::sound.reset();
        NailLayer* nail = addNail(1, c.w, c.h, kNailInHand, c.colour);
        ASSERT_NE(nail, nullptr);
        EXPECT_EQ(nail->onClickScrollDecorItem(item), nullptr);
        EXPECT_EQ(nail->getDecorLayer()->getChildrenCount(), 0u);
        EXPECT_FALSE(nail->getIsCompletedDraw());
        EXPECT_FALSE(soundingKey("P008:017"));
        EXPECT_TRUE(Log::contains("no opaque place", "QZUtils"));
        nail->removeFromParent();
    }
}

// Follows one decoration from the list onto the nail, then across it and off again. The steps
// build on each other: each touch starts where the one before left the decoration.
TEST_F(NailLayerTest, DraggedDecorationsLandWhereDroppedAndLeaveWhenMovedOff) {
    NailLayer* nail = addNail(1);
    ASSERT_NE(nail, nullptr);
    nail->setDecorList(recordingList());

    // The list's moving icon carries the dragged decoration as its user object.
    QZSprite* icon = QZSprite::create();
    icon->setContentSize(Size(10, 10));
    scene()->addChild(icon, 2000);
    QZSprite* dragged = QZSprite::create(dotPng("deco.png").c_str(), true);
    // A scale other than 1 shows whether the size survives the change of parent.
    dragged->setScale(3);
    scene()->addChild(dragged, 2000);
    icon->setUserRef(dragged);

    struct Probe {
        Vec2 nailPoint;
        bool onNail;
    };
    // One point on the oval, one in a transparent corner of the box and one outside the box. For
    // (4, 4) the squares add up to 0.79 + 0.84 = 1.63, so it misses the nail though it lies within
    // its 80 x 110.
    for (const Probe& p :
         {Probe{Vec2(40, 55), true}, Probe{Vec2(4, 4), false}, Probe{Vec2(-20, 55), false}}) {
        icon->setPosition(onNail(nail, p.nailPoint.x, p.nailPoint.y));
        EXPECT_EQ(nail->onScrollDecorMovingCollision(icon, nullptr), p.onNail) << p.nailPoint.x;
    }
    icon->setPosition(onNail(nail, 40, 55));
    // The decoration stands 5 above the icon on purpose: the icon is what is tested against the
    // nail, but the decoration must land at its own place, (40, 60).
    dragged->setPosition(onNail(nail, 40, 60));
    nail->onScrollDecorCollisonEndedEvent(icon, nullptr);
    // This has to stay ahead of drainPool below: once the icon has left the scene, the autorelease
    // pool is what keeps it readable.
    EXPECT_EQ(icon->getParent(), nullptr) << "the icon goes";
    EXPECT_EQ(dragged->getParent(), nail->getDecorLayer());
    EXPECT_TRUE(dragged->getPosition().fuzzyEquals(Vec2(40, 60), 1e-3f));
    EXPECT_FLOAT_EQ(dragged->getScaleX(), 3) << "the same size on screen";
    EXPECT_TRUE(nail->getIsCompletedDraw());
    EXPECT_TRUE(soundingKey("P008:017"));
    ASSERT_EQ(_pushed.size(), 1u);
    drainPool();

    // Moved within the nail it stays and comes to the front.
    _listShowing = false;
    touchBegin(1, onNail(nail, 40, 60));
    touchMove(1, onNail(nail, 45, 60));
    touchEnd(1, onNail(nail, 45, 60));
    EXPECT_TRUE(dragged->getPosition().fuzzyEquals(Vec2(40, 60), 1e-3f)) << "not while the list is away";
    _listShowing = true;
    touchBegin(1, onNail(nail, 40, 60));
    // While held it is lifted to 20000, above the others; letting go on the nail gives it an
    // ordinary place again, 1 for the sole decoration.
    EXPECT_EQ(dragged->getLocalZOrder(), 20000);
    touchMove(1, onNail(nail, 45, 60));
    touchEnd(1, onNail(nail, 45, 60));
    EXPECT_EQ(dragged->getParent(), nail->getDecorLayer());
    EXPECT_EQ(dragged->getLocalZOrder(), 1);
    EXPECT_TRUE(_removed.empty());

    // Moved onto a transparent corner of the nail's box it is taken off again.
    touchBegin(1, onNail(nail, 45, 60));
    // Point (4, 104) is inside the box but not the oval: the squares add up to 0.79 + 0.81 = 1.6.
    // A test against the box alone would keep the decoration.
    touchMove(1, onNail(nail, 4, 104));
    touchEnd(1, onNail(nail, 4, 104));
    ASSERT_EQ(_removed.size(), 1u);
    EXPECT_EQ(_removed[0].first, 0);
    EXPECT_EQ(nail->getDecorLayer()->getChildrenCount(), 0u);
}

// Copies keep their relative place on the target, and one that would land off its oval is dropped.
TEST_F(NailLayerTest, DecorationsCopyToAnotherNailWhereItHasNail) {
    const std::string item = dotPng("deco.png");
    NailLayer* nail = addNail(1);
    NailLayer* wide = addNail(2, 160, 110, Vec2(700, 100));
    ASSERT_NE(nail, nullptr);
    ASSERT_NE(wide, nullptr);
    wide->setDecorList(recordingList());
    // The target is twice as wide and equally high, so x doubles and y stays: (40, 55) becomes
    // (80, 55) and (30, 40) becomes (60, 40). Point (3, 3) becomes (6, 3), still in the corner.
    // The source nail takes it all the same, as adding directly does not test the place.
    for (const Vec2& at : {Vec2(40, 55), Vec2(30, 40), Vec2(3, 3)}) {
        QZSprite* decoration = QZSprite::create(item.c_str(), true);
        decoration->setPosition(at);
        nail->addDecorSpriteIntoLayer(decoration);
    }
    QZSprite* disabled = QZSprite::create(item.c_str(), true);
    // Stands at (40, 70), well on the nail, so being disabled is the one reason for it to be left
    // out.
    disabled->setPosition(Vec2(40, 70));
    disabled->setEnabled(false);
    nail->addDecorSpriteIntoLayer(disabled);

    QZSprite* stale = QZSprite::create(item.c_str(), true);
    // An older decoration on the target; it must be gone before the copies arrive, or it would
    // show up in the list of positions below.
    wide->addDecorSpriteIntoLayer(stale);
    nail->cloneDecorToNode(wide);
    EXPECT_EQ(_cleared, std::vector<int>{1}) << "the other nail's stack is emptied first";
    std::vector<Vec2> copied;
    for (Node* child : wide->getDecorLayer()->getChildren()) copied.push_back(child->getPosition());
    EXPECT_EQ(copied, (std::vector<Vec2>{Vec2(80, 55), Vec2(60, 40)}))
        << "scaled to the wider nail; the corner and the disabled one are left out";
    EXPECT_EQ(nail->getDecorLayer()->getChildrenCount(), 4u) << "the originals stay";
}

// Goes through three changes: to the same style, to a shape of another size, and to one of equal
// size. The first keeps everything, the second replaces the picture and sizes, the third keeps the
// render targets and empties them.
TEST_F(NailLayerTest, AnotherShapeEmptiesTheNail) {
    NailLayer* nail = addNail(1);
    ASSERT_NE(nail, nullptr);
    // Sets just the number and leaves the picture as it is, so that the change to style 2 below is
    // one to the style already worn.
    nail->setNailStyleNo(2);
    nail->changeNailState(kNailStateColour);
    stroke(nail->getNailCanvas(), {Vec2(10, 55), Vec2(70, 55)}, [&] { stepFrames(1); });
    nail->onClickScrollDecorItem(dotPng("deco.png"));
    ASSERT_EQ(nail->getDecorLayer()->getChildrenCount(), 1u);
    RenderTexture* colour = nail->getColorTexture();
    // Counted right before the change, because earlier steps leave sparkles on the nail too.
    const int sparkles = particleCount(nail);

    nail->changeNewStyleNail(2);
    EXPECT_EQ(nail->getColorTexture(), colour) << "the same style only sparkles";
    EXPECT_EQ(particleCount(nail), sparkles + 1);
    EXPECT_EQ(nail->getDecorLayer()->getChildrenCount(), 1u);

    nail->changeNewStyleNail(4);  // "game/03_minigame/p008/style/004.png", 72 x 100
    EXPECT_EQ(nail->getNailStyleNo(), 4);
    EXPECT_EQ(nail->getContentSize(), Size(72, 100));
    EXPECT_EQ(nail->getNailSprite()->getPosition(), Vec2(36, 0));
    EXPECT_EQ(nail->getNailImage()->getWidth(), 72);
    EXPECT_EQ(nail->getColorTexture()->getPixelsWide(), 72);
    EXPECT_EQ(nail->getNailCanvas()->getCanvasSize(), Size(72, 100));
    EXPECT_EQ(nail->getStarCanvas()->getCanvasSize(), Size(72, 100));
    EXPECT_TRUE(painted(nail->getColorTexture()).empty());
    EXPECT_EQ(nail->getDecorLayer()->getChildrenCount(), 0u);
    EXPECT_FALSE(PUtils::getPointImageIsTransparent(nail->getNailImage(), Vec2(36, 50)));

    // A shape of the same size keeps the targets, emptied of the paint and glitter before.
    nail->changeNailState(kNailStateColour);
    stroke(nail->getNailCanvas(), {Vec2(10, 50), Vec2(60, 50)}, [&] { stepFrames(1); });
    stroke(nail->getStarCanvas(), {Vec2(10, 40), Vec2(60, 40)}, [&] { nail->doToolMovingEventVisitStar(); });
    nail->doToolMoveEndEventVisitStar();
    ASSERT_FALSE(painted(nail->getColorTexture()).empty());
    ASSERT_FALSE(painted(nail->getStarBackupTexture()).empty());
    // The gloss stands last in both arrays on purpose: all six targets must be the same objects,
    // but the emptiness check below stops after five, since the gloss is drawn anew.
    RenderTexture* const kept[] = {nail->getColorTexture(),      nail->getPatternTexture(),
                                   nail->getStarTexture(),       nail->getStarPreviewTexture(),
                                   nail->getStarBackupTexture(), nail->getHighLightTexture()};
    const auto gloss = painted(nail->getHighLightTexture());
    nail->changeNewStyleNail(5);  // 72 x 100 as well
    const RenderTexture* const now[] = {nail->getColorTexture(),      nail->getPatternTexture(),
                                        nail->getStarTexture(),       nail->getStarPreviewTexture(),
                                        nail->getStarBackupTexture(), nail->getHighLightTexture()};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(now[i], kept[i]) << "target " << i;
    for (size_t i = 0; i < 5; ++i) EXPECT_TRUE(painted(kept[i]).empty()) << "target " << i;
    EXPECT_TRUE(nail->getStarTexture()->isVisible());
    EXPECT_FALSE(nail->getStarPreviewTexture()->isVisible());
    EXPECT_FALSE(nail->getStarBackupTexture()->isVisible());
    EXPECT_EQ(painted(nail->getHighLightTexture()), gloss) << "the gloss drawn again";
}

// Kept canvases must be indistinguishable from new ones, so every setting changed here before the
// shape change is checked for its default afterwards: pen picture, index, hue, offset and
// blending.
TEST_F(NailLayerTest, AShapeOfTheSameSizeKeepsItsCanvasesEmptiedWithNewPens) {
    NailLayer* nail = addNail(1, 72, 100);  // the size of the pack's shapes
    ASSERT_NE(nail, nullptr);
    QZCanvas* colour = nail->getNailCanvas();
    QZCanvas* glitter = nail->getStarCanvas();
    // Painted with another colour's pen, glitter laid, and the glitter eraser left in its stroke's
    // set-up (pen erasing, canvas sprite keeping where opaque).
    nail->changeNailState(kNailStateColour);
    QZPenHue* rainbow = QZPenHue::create("game/03_minigame/p008/nailcolor/015.png");
    ASSERT_NE(rainbow, nullptr);
    rainbow->setPenIndex(14);
    rainbow->setHueChangeAble(1);
    rainbow->setPenHue(120);
    colour->setPen(rainbow);
    colour->setTouchDrawOffset(Vec2(-20, -60), true);
    stroke(colour, {Vec2(10, 50), Vec2(60, 50)}, [&] { stepFrames(1); });
    nail->doToolTouchAbleEventVisitStar();
    stroke(glitter, {Vec2(10, 40), Vec2(60, 40)}, [&] { nail->doToolMovingEventVisitStar(); });
    nail->doToolMoveEndEventVisitStar();
    // Started and deliberately not ended, which leaves the erasing blend in place when the shape
    // changes.
    nail->doToolTouchAbleEarseStar();
    ASSERT_FALSE(painted(colour->getRender()).empty());
    ASSERT_FALSE(painted(glitter->getRender()).empty());

    nail->changeNewStyleNail(4);
    EXPECT_EQ(nail->getNailCanvas(), colour);
    EXPECT_EQ(nail->getStarCanvas(), glitter);
    // Compares the first number after the shape change with the first after a direct randomize().
    // They agree if the change reseeded as well, given that both calls arrive at the same seed;
    // the bound must be equal too, and no other draw may come between.
    const int next = QZUtils::randomInt(1 << 30);
    QZUtils::randomize();
    EXPECT_EQ(QZUtils::randomInt(1 << 30), next) << "reseeded as a new canvas reseeds it";
    for (QZCanvas* canvas : {colour, glitter}) {
        const bool isColour = canvas == colour;
        EXPECT_TRUE(painted(canvas->getRender()).empty()) << isColour;
        EXPECT_FALSE(canvas->isVisible());
        EXPECT_FALSE(canvas->isTouchDrawEnabled());
        EXPECT_EQ(canvas->getTouchDrawOffset(), Vec2());
        EXPECT_EQ(canvas->getCanvasSprite()->getBlendFunc(), PaintComposer::kMaskMultiply);
        auto* pen = dynamic_cast<QZPenHue*>(canvas->getPen());
        ASSERT_NE(pen, nullptr);
        EXPECT_EQ(pen->getPenImageFileName(), "game/03_minigame/p008/nailcolor/001.png");
        EXPECT_EQ(pen->getPenIndex(), isColour ? 0 : 7);
        EXPECT_FLOAT_EQ(pen->getPenSize(), 0.5f);
        EXPECT_EQ(pen->getPenOpacity(), 255);
        EXPECT_EQ(pen->getHueChangeAble(), 0);
        EXPECT_FLOAT_EQ(pen->getPenHue(), 0);
        EXPECT_EQ(pen->getPenBlendMode(), BlendFunc::alphaPremultiplied()) << "not erasing";
    }

    // The kept canvas paints the new shape as a new one would.
    nail->changeNailState(kNailStateColour);
    stroke(colour, {Vec2(10, 50), Vec2(60, 50)}, [&] { stepFrames(1); });
    expectOnNailOnly(nail->getColorTexture(), 72, 100, "colour after the change", 36, 50);

    // A canvas in the middle of a stroke is not emptied under it: the new shape gets new ones.
    Touch touch;
    touch.setTouchInfo(1, colour->convertToWorldSpace(Vec2(10, 50)));
    colour->doTouchBegan(&touch);
    RefPtr<QZCanvas> stroking(colour);  // its address is not taken by the new one
    // Style 5 has the size the canvas already has, so size gives no cause for a new one; the open
    // stroke is what decides.
    nail->changeNewStyleNail(5);
    EXPECT_NE(nail->getNailCanvas(), colour);
    EXPECT_TRUE(painted(nail->getNailCanvas()->getRender()).empty());
}

// Reading a shape's picture back once is enough for nails that draw it alike: the second nail is
// handed the first and uses the same image object.
TEST_F(NailLayerTest, NailsThatDrawAlikeShareTheShapesPicture) {
    NailLayer* first = addNail(1);
    NailLayer* second = addNail(2, 80, 110, Vec2(600, 100));
    NailLayer* dark = addNail(3, 80, 110, Vec2(800, 100));
    ASSERT_TRUE(first && second && dark);
    first->changeNewStyleNail(4);
    second->changeNewStyleNail(4, first);
    EXPECT_EQ(second->getNailImage(), first->getNailImage());
    EXPECT_FALSE(PUtils::getPointImageIsTransparent(second->getNailImage(), Vec2(36, 50)));

    // A nail drawn darker reads as transparent in its dark pixels: it reads its own picture.
    dark->getNailSprite()->setColor(Color3B(0, 0, 0));
    // Black turns the drawn pixels to (0, 0, 0), which read as transparent even at the centre (36,
    // 50). Sharing the first nail's image would report nail there, so this one needs its own.
    dark->changeNewStyleNail(4, first);
    ASSERT_NE(dark->getNailImage(), first->getNailImage());
    EXPECT_TRUE(PUtils::getPointImageIsTransparent(dark->getNailImage(), Vec2(36, 50)));
    EXPECT_EQ(dark->getNailImage()->getWidth(), 72);
}

// An empty target costs no draw call although it stays visible. The test compares whole frames
// with the count of a bare nail, so nothing else in the scene may change between two measurements.
TEST_F(NailLayerTest, TargetsStillTransparentAreLeftOutOfTheFrame) {
    NailLayer* nail = addNail(1);
    ASSERT_NE(nail, nullptr);
    // The draw calls of a frame of the nail alone: its sparkles, which come and go, taken off.
    auto frameBatches = [&] {
        // Sparkles are collected first and removed after, because taking a child off while walking
        // through the child list would change the list under the loop.
        std::vector<Node*> sparkles;
        for (Node* child : nail->getChildren())
            if (dynamic_cast<ParticleSystem*>(child)) sparkles.push_back(child);
        for (Node* sparkle : sparkles) sparkle->removeFromParent();
        stepFrames(1);
        return Director::getInstance()->getRenderer()->getDrawnBatches();
    };
    const size_t bare = frameBatches();
    EXPECT_TRUE(nail->getColorTexture()->isVisible()) << "left out of the frame, still shown";
    EXPECT_TRUE(nail->getStarTexture()->isVisible());
    EXPECT_TRUE(nail->getPatternTexture()->isVisible());

    nail->changeNailState(kNailStateColour);
    stroke(nail->getNailCanvas(), {Vec2(10, 55), Vec2(70, 55)}, [&] { stepFrames(1); });
    EXPECT_EQ(frameBatches(), bare + 1) << "the painted colour is drawn";

    // Emptied by a new shape, it is left out again; a pattern shows until "none" clears it.
    nail->changeNewStyleNail(4);
    // The new shape has another size, but the count is that of the bare nail again: it depends on
    // which targets hold something, not on how large they are.
    EXPECT_EQ(frameBatches(), bare);
    nail->changeNailState(kNailStatePattern);
    nail->visitPatternTexture("game/03_minigame/p008/pattern/001.png", false);
    EXPECT_EQ(frameBatches(), bare + 1) << "the pattern is drawn";
    nail->visitPatternTexture(NailLayer::kNoPattern, false);
    EXPECT_EQ(frameBatches(), bare) << "no pattern draws nothing";
}

}  // namespace
