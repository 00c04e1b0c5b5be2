/*
 * Checks a layer node by drawing real frames and reading back pixels, by recording the GL state in
 * the middle of the render queue, and by calling its rectangle, texture and clone methods
 * directly. Drawing is queued first and run later, so the scissor tests place spy nodes before and
 * after a clip ends and look at what each saw when its turn came. Other tests cover the protected
 * node, a separate subtree which the layer draws, clips, tints and takes through its lifecycle
 * although it is not in the child list. The capture tests depend on a screen frame coming first,
 * because a capture works from the scissor box which that frame stored. Capture settings and
 * caches are shared, so the fixture resets them after each test.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "../FrameworkTest.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/Image.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/TextureCache.h"
#include "framework/nodes/QZLayer.h"
#include "platform/engine/render/GLTestEnvironment.h"

using namespace engine;

namespace {

// The GL scissor and viewport in force when the renderer reaches this node's place in the queue.
struct GLState {
    bool scissorOn = false;
    std::array<int, 4> box{};
    std::array<int, 4> viewport{};
};

class StateSpy : public Node {
  public:
    static StateSpy* create() { return createAndInit<StateSpy>(); }
    void draw(Renderer* renderer, const Mat4&, uint32_t) override {
        // draw runs while the queue is being filled, before any scissor step has been carried out.
        // The state is therefore read inside the command, at the spy's place in the queue. The
        // command refers to this spy, so the spy must live until the renderer has run.
        CustomCommand command;
        command.globalZOrder = _globalZOrder;
        command.func = [this, renderer] {
            GLState s;
            s.scissorOn = renderer->isScissorEnabled();
            renderer->getScissorBox(s.box.data());
            renderer->getViewport(s.viewport.data());
            seen.push_back(s);
        };
        renderer->addCommand(command);
    }
    // One entry per rendering: in the capture test, index 0 is the screen frame and index 1 the
    // capture.
    std::vector<GLState> seen;
};

// Counts the lifecycle steps it receives.
class LifecycleProbe : public Node {
  public:
    static LifecycleProbe* create() { return createAndInit<LifecycleProbe>(); }
    void onEnter() override {
        // The base method runs first in each override, so children are handled before this node
        // counts the step.
        Node::onEnter();
        ++enters;
    }
    void onEnterTransitionDidFinish() override {
        Node::onEnterTransitionDidFinish();
        ++transitionsIn;
    }
    void onExitTransitionDidStart() override {
        Node::onExitTransitionDidStart();
        ++transitionsOut;
    }
    void onExit() override {
        Node::onExit();
        ++exits;
    }
    void cleanup() override {
        Node::cleanup();
        ++cleanups;
    }
    int enters = 0, transitionsIn = 0, transitionsOut = 0, exits = 0, cleanups = 0;
};

// A layer whose content rectangle always reaches the world origin.
class WideLayer : public QZLayer {
  public:
    static WideLayer* create() { return createAndInit<WideLayer>(); }
    // Pulls the lower left corner to (0, 0) and leaves the two maximum values alone, so the
    // rectangle can only be stretched that way.
    void initContentRectInWorldEdge(float* minX, float* minY, float*, float*) override {
        *minX = 0;
        *minY = 0;
    }
};

// Tells when it is destroyed.
class WatchedLayer : public QZLayer {
  public:
    static WatchedLayer* create(bool* destroyed) {
        WatchedLayer* layer = createAndInit<WatchedLayer>();
        // The destructor writes through this pointer, so the caller's flag has to outlive the
        // layer.
        layer->_destroyed = destroyed;
        return layer;
    }
    ~WatchedLayer() override { *_destroyed = true; }

  private:
    bool* _destroyed = nullptr;
};

// The casts cut off fractions, so expected boxes should be given in whole pixels.
std::array<int, 4> boxOf(const Rect& r) {
    return {static_cast<int>(r.origin.x), static_cast<int>(r.origin.y), static_cast<int>(r.size.width),
            static_cast<int>(r.size.height)};
}

void expectRect(const Rect& actual, const Rect& expected, const std::string& what) {
    EXPECT_FLOAT_EQ(actual.origin.x, expected.origin.x) << what;
    EXPECT_FLOAT_EQ(actual.origin.y, expected.origin.y) << what;
    EXPECT_FLOAT_EQ(actual.size.width, expected.size.width) << what;
    EXPECT_FLOAT_EQ(actual.size.height, expected.size.height) << what;
}

const Color4B kRed(255, 0, 0, 255);
const Color4B kGreen(0, 255, 0, 255);
const Color4B kBlue(0, 0, 255, 255);
const Color4B kBlack(0, 0, 0, 255);

}  // namespace

class QZLayerTest : public FrameworkTest {
  protected:
    // Drops the last screen picture, puts the static capture settings back, since a test can end
    // with them changed, and destroys the caches before the base fixture tears down.
    void TearDown() override {
        safeRelease(_screen);
        QZUtils::s_isCaptureScreen = false;
        QZUtils::s_isCaptureScreenFrameSize = false;
        QZUtils::s_isCaptureScreenOffset = Vec2();
        TextureCache::destroyInstance();
        GLProgramCache::destroyInstance();
        FrameworkTest::TearDown();
    }

    // A layer at `position` under `parent` (the scene when null).
    QZLayer* addLayer(const Vec2& position, Node* parent = nullptr, int z = 0) {
        QZLayer* layer = QZLayer::create();
        layer->setPosition(position);
        (parent ? parent : scene())->addChild(layer, z);
        return layer;
    }

    // A filled rectangle in `parent`'s space.
    LayerColor* addFill(Node* parent, const Rect& r, const Color4B& color, int z = 0) {
        LayerColor* fill = LayerColor::create(color, r.size.width, r.size.height);
        fill->setPosition(r.origin);
        parent->addChild(fill, z);
        return fill;
    }

    StateSpy* addSpy(Node* parent, int z) {
        StateSpy* spy = StateSpy::create();
        parent->addChild(spy, z);
        return spy;
    }

    // One frame, then the screen read back; pixel (x, y) with y up.
    void frame() {
        // Renders first and then replaces the previous picture, so pixel() refers to the latest
        // frame and at most one picture is held.
        stepFrames(1);
        safeRelease(_screen);
        _screen = render_test::context()->readScreen();
    }
    Color4B pixel(int x, int y) const {
        // Picture rows run from the top while the tests count y upwards, hence the flip. Before
        // the first frame there is no picture and the result is transparent.
        return _screen ? _screen->getPixel(x, _screen->getHeight() - 1 - y) : Color4B::transparent();
    }

    void setViewScale(float scale) {
        // The window becomes a multiple of the design size, so one design unit covers `scale`
        // screen pixels.
        Director::getInstance()->getOpenGLView()->setFrameSize(GLView::DESIGN_WIDTH * scale,
                                                               GLView::DESIGN_HEIGHT * scale);
    }

  private:
    Image* _screen = nullptr;
};

TEST_F(QZLayerTest, CreateGivesACascadingLayerOfTheVisibleSizeWithoutClip) {
    QZLayer* layer = QZLayer::create();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(QZBase::nodeQZInstanceType(layer), QZBase::kInstanceLayer);
    EXPECT_TRUE(layer->isCascadeOpacityEnabled());
    EXPECT_TRUE(layer->isCascadeColorEnabled());
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(layer->getContentSize(), Director::getInstance()->getVisibleSize());
    EXPECT_FALSE(layer->isClipAreaEnabled());
    EXPECT_FALSE(layer->hasProtectedNode());
    expectRect(layer->getSelfRectInNode(), Rect(Vec2(), layer->getContentSize()), "self rect");

    layer->setClipArea(Rect(1, 2, 3, 4), true);
    EXPECT_TRUE(layer->isClipAreaEnabled());
    EXPECT_TRUE(layer->isClipInParentSpace());
    // Switching the clip off keeps the rectangle, which is still returned afterwards.
    layer->setClipEnabled(false);
    EXPECT_FALSE(layer->isClipAreaEnabled());
    expectRect(layer->getClipRect(), Rect(1, 2, 3, 4), "rectangle kept when switched off");
}

TEST_F(QZLayerTest, ClipAreaLimitsDrawingAndSwitchesTheScissorOffAfterwards) {
    QZLayer* layer = addLayer(Vec2(100, 50));
    addFill(layer, Rect(0, 0, 600, 400), kRed);
    StateSpy* inside = addSpy(layer, 1);
    // Added to the scene with z 1, this spy comes after the layer with z 0 and sees the state that
    // the layer leaves behind.
    StateSpy* after = addSpy(scene(), 1);
    // In layer space; with the layer at (100, 50) the box starts at (110, 60) and ends at (310,
    // 160). The pixels below test both corners from just inside, and then 2 pixels beyond the left
    // and upper edges.
    layer->setClipArea(Rect(10, 10, 200, 100));

    frame();
    EXPECT_TRUE(render_test::near(pixel(111, 61), kRed));
    EXPECT_TRUE(render_test::near(pixel(309, 159), kRed));
    EXPECT_TRUE(render_test::near(pixel(108, 100), kBlack)) << "left of the clip area";
    EXPECT_TRUE(render_test::near(pixel(200, 162), kBlack)) << "above the clip area";
    expectRect(layer->getScissorBox(), Rect(110, 60, 200, 100), "box in screen pixels");
    ASSERT_EQ(inside->seen.size(), 1u);
    EXPECT_TRUE(inside->seen[0].scissorOn);
    EXPECT_EQ(inside->seen[0].box, boxOf(Rect(110, 60, 200, 100)));
    ASSERT_EQ(after->seen.size(), 1u);
    EXPECT_FALSE(after->seen[0].scissorOn) << "no enclosing clip: the test goes off";

    layer->setClipEnabled(false);
    frame();
    EXPECT_TRUE(render_test::near(pixel(108, 100), kRed)) << "clip switched off draws everything";
}

TEST_F(QZLayerTest, NestedClipAreasIntersectAndRestoreTheOuterBox) {
    struct Case {
        const char* name;
        Rect inner;        // in the outer layer's space (the inner layer sits at its origin)
        Rect expectedBox;  // screen pixels
        Vec2 drawn;        // a pixel inside the expected box (unused when it is empty)
    };
    // The outer clip covers x 0 to 400 and y 0 to 300. In the first case the inner one covers x
    // 200 to 600 and y 100 to 500, so the overlap is x 200 to 400 and y 100 to 300, a box of 200 x
    // 200. Areas that do not meet give an empty box.
    const Case cases[] = {
        {"overlapping", Rect(200, 100, 400, 400), Rect(200, 100, 200, 200), Vec2(300, 200)},
        {"inner inside outer", Rect(50, 50, 100, 100), Rect(50, 50, 100, 100), Vec2(100, 100)},
        {"disjoint", Rect(500, 400, 50, 50), Rect(0, 0, 0, 0), Vec2()},
    };
    for (const Case& c : cases) {
        // Removes the previous case's layers, which would otherwise still draw into this frame.
        scene()->removeAllChildren();
        QZLayer* outer = addLayer(Vec2());
        outer->setClipArea(Rect(0, 0, 400, 300));
        QZLayer* inner = addLayer(Vec2(), outer);
        inner->setClipArea(c.inner);
        addFill(inner, Rect(0, 0, 800, 600), kGreen);
        StateSpy* afterInner = addSpy(outer, 1);
        StateSpy* afterOuter = addSpy(scene(), 1);

        frame();
        expectRect(inner->getScissorBox(), c.expectedBox, c.name);
        const Rect& box = c.expectedBox;
        if (box.size.width > 0) {
            EXPECT_TRUE(
                render_test::near(pixel(static_cast<int>(c.drawn.x), static_cast<int>(c.drawn.y)), kGreen))
                << c.name;
            EXPECT_TRUE(render_test::near(
                pixel(static_cast<int>(box.getMaxX()) + 2, static_cast<int>(box.origin.y) + 1), kBlack))
                << c.name << ": right of the intersection";
            EXPECT_TRUE(render_test::near(
                pixel(static_cast<int>(box.origin.x) + 1, static_cast<int>(box.getMaxY()) + 2), kBlack))
                << c.name << ": above the intersection";
        } else {
            // One point lies in the inner rectangle and the other in the outer one. Both stay
            // black, so an empty intersection hides everything instead of falling back to either
            // clip.
            EXPECT_TRUE(render_test::near(pixel(520, 420), kBlack)) << c.name << ": nothing drawn";
            EXPECT_TRUE(render_test::near(pixel(100, 100), kBlack)) << c.name << ": nothing drawn";
        }
        ASSERT_EQ(afterInner->seen.size(), 1u) << c.name;
        EXPECT_TRUE(afterInner->seen[0].scissorOn) << c.name;
        // When the inner clip ends the test must stay on with the outer box; it goes off only
        // after the outer layer, as the second spy shows.
        EXPECT_EQ(afterInner->seen[0].box, boxOf(Rect(0, 0, 400, 300))) << c.name << ": outer box back";
        ASSERT_EQ(afterOuter->seen.size(), 1u) << c.name;
        EXPECT_FALSE(afterOuter->seen[0].scissorOn) << c.name;
    }
}

TEST_F(QZLayerTest, ClipRectangleIsTransformedToScreenPixels) {
    struct Case {
        const char* name;
        bool inParentSpace;
        float viewScale;
        Rect expectedBox;
    };
    // The layer sits at (100, 100) with scale 2 inside a parent at (50, 20); the clip rectangle
    // is (10, 20, 30, 40).
    const Case cases[] = {
        {"own space", false, 1, Rect(170, 160, 60, 80)},
        {"parent space", true, 1, Rect(60, 40, 30, 40)},
        {"own space, view scale 2", false, 2, Rect(340, 320, 120, 160)},
        {"parent space, view scale 0.5", true, 0.5f, Rect(30, 20, 15, 20)},
    };
    for (const Case& c : cases) {
        scene()->removeAllChildren();
        setViewScale(c.viewScale);
        QZLayer* parent = addLayer(Vec2(50, 20));
        QZLayer* layer = addLayer(Vec2(100, 100), parent);
        // With the anchor at the lower left corner the scale grows the layer from that point; any
        // other anchor would shift the expected corner.
        layer->setAnchorPoint(Vec2());
        layer->setScale(2);
        layer->setClipArea(Rect(10, 20, 30, 40), c.inParentSpace);
        addFill(layer, Rect(0, 0, 100, 100), kRed);
        frame();
        expectRect(layer->getScissorBox(), c.expectedBox, c.name);
    }
}

TEST_F(QZLayerTest, QueuedScissorStepsKeepARemovedLayerAlive) {
    bool destroyed = false;
    WatchedLayer* layer = WatchedLayer::create(&destroyed);
    layer->setClipArea(Rect(0, 0, 10, 10));
    scene()->addChild(layer);
    Renderer* renderer = Director::getInstance()->getRenderer();
    // Visits the layer directly so that its commands are queued but not yet run, which a normal
    // frame would not allow.
    layer->visit(renderer, Mat4::identity(), Node::FLAGS_TRANSFORM_DIRTY);
    layer->removeFromParent();
    // With the scene's and the pool's references gone, the queued commands are what still keeps
    // the layer alive. Running the queue drops them, and the layer is destroyed.
    drainPool();
    EXPECT_FALSE(destroyed) << "its commands are still queued";
    renderer->render();
    EXPECT_TRUE(destroyed);
}

TEST_F(QZLayerTest, CaptureReusesTheLastScreenBoxInDesignUnits) {
    struct Case {
        const char* name;
        bool frameSize;
        Vec2 offset;
        Rect expectedBox;
    };
    // Screen box at view scale 2: (2 * 100, 2 * 50, 2 * 200, 2 * 100).
    const Case cases[] = {
        {"design units", false, Vec2(0, 0), Rect(100, 50, 200, 100)},
        {"design units, moved", false, Vec2(5, 7), Rect(105, 57, 200, 100)},
        {"frame size", true, Vec2(5, 7), Rect(205, 107, 400, 200)},
    };
    for (const Case& c : cases) {
        scene()->removeAllChildren();
        setViewScale(2);
        QZLayer* layer = addLayer(Vec2());
        layer->setClipArea(Rect(100, 50, 200, 100));
        addFill(layer, Rect(0, 0, 600, 400), kRed);
        StateSpy* inside = addSpy(layer, 1);
        StateSpy* after = addSpy(scene(), 1);
        // Has to come before the capture: this frame computes and stores the box that the capture
        // reuses.
        frame();
        const Rect screenBox = layer->getScissorBox();
        expectRect(screenBox, Rect(200, 100, 400, 200), c.name);

        QZUtils::s_isCaptureScreen = true;
        QZUtils::s_isCaptureScreenFrameSize = c.frameSize;
        QZUtils::s_isCaptureScreenOffset = c.offset;
        Image* picture = ScreenCapture::captureNode(scene());
        // Switched off before the checks, so a failing assertion cannot leave capture mode on.
        QZUtils::s_isCaptureScreen = false;
        ASSERT_NE(picture, nullptr) << c.name;

        ASSERT_EQ(inside->seen.size(), 2u) << c.name;
        EXPECT_TRUE(inside->seen[1].scissorOn) << c.name;
        EXPECT_EQ(inside->seen[1].box, boxOf(c.expectedBox)) << c.name;
        // The converted box must not be stored, or later use would start from design units or a
        // moved box.
        expectRect(layer->getScissorBox(), screenBox, std::string(c.name) + ": stored box unchanged");
        // What follows the layer in the capture still draws into the whole picture.
        ASSERT_EQ(after->seen.size(), 2u) << c.name;
        EXPECT_FALSE(after->seen[1].scissorOn) << c.name;
        EXPECT_EQ(after->seen[1].viewport,
                  (std::array<int, 4>{0, 0, picture->getWidth(), picture->getHeight()}))
            << c.name;
        // From the second case on this frame follows an earlier capture, so a viewport of the
        // picture's size left in force would show here.
        EXPECT_EQ(after->seen[0].viewport, (std::array<int, 4>{0, 0, 2726, 1536}))
            << c.name << ": a screen frame goes back to the standard viewport";

        // Only in this case do picture pixels match design points without a shift, so pixels can
        // be checked by their design coordinates.
        if (!c.frameSize && c.offset == Vec2()) {
            // Rows top-first: design point (x, y) is pixel (x, height - 1 - y).
            const int h = picture->getHeight();
            EXPECT_TRUE(render_test::near(picture->getPixel(150, h - 1 - 100), kRed)) << "inside the clip";
            EXPECT_EQ(picture->getPixel(90, h - 1 - 100).a, 0) << "left of the clip";
            // The clip ends at y = 50 + 100 = 150, so 160 is above it. Uncovered parts of the
            // picture are transparent, hence the check on alpha.
            EXPECT_EQ(picture->getPixel(150, h - 1 - 160).a, 0) << "above the clip";
        }
        // The caller owns the captured picture and has to release it in each round.
        picture->release();
    }
}

TEST_F(QZLayerTest, ProtectedNodeDrawsBetweenNegativeAndOtherChildren) {
    // The three fills overlap so that one pixel can settle each pair: red covers x 0 to 300, blue
    // x 200 to 500, both up to y 300, and green 100 to 400 on both axes. At (250, 150) all three
    // meet and blue must win; (350, 350) is green alone.
    QZLayer* layer = addLayer(Vec2());
    addFill(layer, Rect(0, 0, 300, 300), kRed, -1);
    addFill(layer, Rect(200, 0, 300, 300), kBlue, 1);
    Node* guarded = layer->getProtectedNode();
    ASSERT_NE(guarded, nullptr);
    EXPECT_TRUE(layer->hasProtectedNode());
    EXPECT_EQ(layer->getProtectedNode(), guarded) << "made once";
    // The protected node is created on first request and has no parent, so the layer has to pass
    // drawing, lifecycle and colours on to it itself.
    EXPECT_EQ(guarded->getParent(), nullptr);
    EXPECT_EQ(layer->getChildrenCount(), 2u) << "not in the child list";
    addFill(guarded, Rect(100, 100, 300, 300), kGreen);

    frame();
    EXPECT_TRUE(render_test::near(pixel(50, 50), kRed));
    EXPECT_TRUE(render_test::near(pixel(150, 150), kGreen)) << "above the negative-z child";
    EXPECT_TRUE(render_test::near(pixel(250, 150), kBlue)) << "below the other children";
    EXPECT_TRUE(render_test::near(pixel(350, 350), kGreen));

    layer->setClipArea(Rect(0, 0, 120, 120));
    frame();
    EXPECT_TRUE(render_test::near(pixel(110, 110), kGreen)) << "protected children are clipped too";
    EXPECT_TRUE(render_test::near(pixel(150, 150), kBlack));

    layer->setVisible(false);
    frame();
    EXPECT_TRUE(render_test::near(pixel(110, 110), kBlack)) << "hidden layer";
}

TEST_F(QZLayerTest, ProtectedNodeTakesOpacityColourAndCameraMask) {
    QZLayer* layer = addLayer(Vec2());
    Node* child = Node::create();
    layer->getProtectedNode()->addChild(child);
    Node* guarded = layer->getProtectedNode();

    layer->setOpacity(128);
    layer->setColor(Color3B(255, 0, 0));
    // Half opacity and the tint reach the protected node and its child as displayed values.
    EXPECT_EQ(guarded->getDisplayedOpacity(), 128);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 0, 0));

    // The press effect changes the layer as one unit: the children keep their own values.
    QZTestHost* host = QZTestHost::create();
    layer->addChild(host);
    // The ordinary child keeps its own opacity of 255 and shows 255 * 200 / 255 = 200.
    layer->setOpacityAndChildren(200);
    EXPECT_EQ(host->getOpacity(), 255);
    EXPECT_EQ(host->getDisplayedOpacity(), 200);
    EXPECT_EQ(child->getDisplayedOpacity(), 200);

    // With cascading off, the child falls back to what it has itself, full opacity and white,
    // while the layer keeps its changed values.
    layer->setCascadeOpacityEnabled(false);
    layer->setCascadeColorEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
    EXPECT_EQ(child->getDisplayedColor(), Color3B::white());

    layer->setCameraMask(4, true);
    EXPECT_EQ(guarded->getCameraMask(), 4);
    EXPECT_EQ(child->getCameraMask(), 4);
    // The protected node takes the mask even when children are excluded, since it belongs to the
    // layer; its own children keep 4.
    layer->setCameraMask(2, false);
    EXPECT_EQ(guarded->getCameraMask(), 2);
    EXPECT_EQ(child->getCameraMask(), 4) << "children left alone as asked";
}

TEST_F(QZLayerTest, ProtectedNodeFollowsTheLayersLifecycle) {
    QZLayer* layer = QZLayer::create();
    LifecycleProbe* probe = LifecycleProbe::create();
    layer->getProtectedNode()->addChild(probe);
    // Keeps the layer alive after it leaves the scene, so that the probe's counts can still be
    // read.
    layer->retain();

    scene()->addChild(layer);
    EXPECT_TRUE(layer->getProtectedNode()->isRunning());
    EXPECT_EQ(probe->enters, 1);
    EXPECT_EQ(probe->transitionsIn, 1);

    // Removal with cleanup takes the protected subtree through all three leaving steps, once each.
    layer->removeFromParent();
    EXPECT_FALSE(layer->getProtectedNode()->isRunning());
    EXPECT_EQ(probe->transitionsOut, 1);
    EXPECT_EQ(probe->exits, 1);
    EXPECT_EQ(probe->cleanups, 1);

    // Made while the layer runs: it waits for the layer's next enter.
    QZLayer* late = addLayer(Vec2());
    LifecycleProbe* lateProbe = LifecycleProbe::create();
    late->getProtectedNode()->addChild(lateProbe);
    EXPECT_EQ(lateProbe->enters, 0);
    late->retain();
    // Without cleanup the layer can be added again later. The probe has not entered, so it must
    // not get an exit without a matching enter.
    late->removeFromParentAndCleanup(false);
    EXPECT_EQ(lateProbe->exits, 0) << "never entered, so it does not leave";
    scene()->addChild(late);
    EXPECT_EQ(lateProbe->enters, 1);
    late->release();
    layer->release();
}

TEST_F(QZLayerTest, ContentRectangleCoversTheFrameworkChildren) {
    QZLayer* layer = addLayer(Vec2(100, 100));
    // Puts the layer's lower left corner at its position, also under the scale of 2 set further
    // down.
    layer->setAnchorPoint(Vec2());
    layer->setContentSize(Size(50, 60));
    expectRect(layer->getContentRectInWorld(), Rect(100, 100, 50, 60), "no children: own rectangle");

    layer->addChild(Node::create());
    expectRect(layer->getContentRectInWorld(), Rect(100, 100, 50, 60), "plain children do not count");

    // Children at world (10, 20, 30, 40) and (0, 50, 5, 5).
    addHost(Vec2(-90, -80), Size(30, 40), layer);
    addHost(Vec2(-100, -50), Size(5, 5), layer);
    // The union spans x 0 to 40 and y 20 to 60; the second child ends at y 55, inside the first
    // one's range. The layer's own rectangle, starting at 100, is no longer part of it once a
    // framework child exists. In node space the corner is 100 less on both axes.
    expectRect(layer->getContentRectInWorld(), Rect(0, 20, 40, 40), "world");
    expectRect(layer->getContentRectInNode(), Rect(-100, -80, 40, 40), "node");
    EXPECT_EQ(layer->getContentScaleSize(), Size(40, 40));

    layer->setScale(2);
    // The layer's own size of 50 x 60 is doubled to 100 x 120; its children play no part in this
    // rectangle.
    expectRect(layer->getSelfRectInWorld(), Rect(100, 100, 100, 120), "self rect follows the transform");

    WideLayer* wide = WideLayer::create();
    scene()->addChild(wide);
    addHost(Vec2(10, 20), Size(30, 40), wide);
    // The child covers (10, 20) to (40, 60). The hook moves the lower corner to (0, 0) and the
    // upper one stays, giving 40 x 60.
    expectRect(wide->getContentRectInWorld(), Rect(0, 0, 40, 60), "widened by the hook");
}

TEST_F(QZLayerTest, TextureLoadsAndSuffixSwapsReachTheFrameworkChildren) {
    QZLayer* layer = addLayer(Vec2());
    QZTestHost* a = addHost(Vec2(), Size(10, 10), layer);
    QZLayer* nested = addLayer(Vec2(), layer);
    QZTestHost* b = addHost(Vec2(), Size(10, 10), nested);
    // A plain node among the children has no texture methods, and the calls below must pass over
    // it.
    layer->addChild(Node::create());

    layer->unloadSpriteTexture();
    EXPECT_FALSE(layer->isVisible());
    EXPECT_FALSE(nested->isVisible());
    EXPECT_EQ(a->unloads, 1);
    EXPECT_EQ(b->unloads, 1) << "through the nested layer";

    layer->loadSpriteTexture(true);
    EXPECT_TRUE(layer->isVisible());
    EXPECT_TRUE(nested->isVisible());
    EXPECT_EQ(a->loads, 1);
    EXPECT_EQ(b->loads, 1);

    // The stored normal name is what the child reports when the suffix is removed again, while
    // adding passes on the name given in the call.
    a->setNormalFileName("base/a.png");
    layer->loadSpriteTextureAddSuffix("_p", "x.png", false);
    layer->loadSpriteTextureRemoveSuffix("_p", false);
    EXPECT_EQ(a->swaps, (std::vector<std::string>{"add:_p:x.png", "remove:_p:base/a.png"}));
    // Both swaps reach the host inside the nested layer too.
    EXPECT_EQ(b->swaps.size(), 2u);
}

TEST_F(QZLayerTest, CloneCopiesSizePropertiesChildrenAndProtectedChildren) {
    QZLayer* layer = addLayer(Vec2(30, 40));
    layer->setContentSize(Size(200, 100));
    layer->setIgnoreAnchorPointForPosition(false);
    layer->setScale(1.5f);
    layer->setName("panel");
    int clicks = 0;
    layer->setOnClick([&clicks](Node*, QZTouchEvent*) { ++clicks; });
    // One framework child and one plain child: the first is copied by every clone here, the second
    // only by a deep one, hence the counts 1 and 2 below.
    addHost(Vec2(5, 5), Size(10, 10), layer);
    addFill(layer, Rect(0, 0, 10, 10), kRed);
    QZTestHost* guardedHost = QZTestHost::create(Size(7, 7));
    layer->getProtectedNode()->addChild(guardedHost);

    struct Case {
        bool withEvents, deep;
        size_t children;
    };
    for (const Case& c : {Case{true, true, 2}, Case{false, false, 1}}) {
        // The clone comes back as the base type, so the cast also checks that a layer makes a
        // layer.
        QZBase* base = layer->clone(c.withEvents, c.deep);
        auto* copy = dynamic_cast<QZLayer*>(base);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, layer);
        EXPECT_EQ(copy->getContentSize(), Size(200, 100));
        EXPECT_FALSE(copy->isIgnoreAnchorPointForPosition());
        EXPECT_EQ(copy->getPosition(), Vec2(30, 40));
        EXPECT_FLOAT_EQ(copy->getScaleX(), 1.5f);
        EXPECT_EQ(copy->getName(), "panel");
        EXPECT_EQ(copy->getChildrenCount(), c.children) << "plain children only when deep";
        ASSERT_TRUE(copy->hasProtectedNode());
        // The protected child is copied in both cases, deep or not, into a protected node of the
        // copy's own.
        ASSERT_EQ(copy->getProtectedNode()->getChildrenCount(), 1u);
        EXPECT_EQ(copy->getProtectedNode()->getChildren()[0]->getContentSize(), Size(7, 7));
        // The click callback is carried over only on request; without events the copy does not
        // react to clicks.
        EXPECT_EQ(copy->isClickAble(), c.withEvents);
    }
}
