/*
 * Drives whole frames through the Director and checks what happens in which order: timers,
 * actions, frame hooks, drawing, then the pool drain. Further tests cover stopping and resuming,
 * changing hooks during a frame, scene replacement with and without a fade, view scaling, and the
 * matrix stacks shared with the renderer. Most use the engine fixture, which supplies the running
 * scene and the stepping helpers; the view test works without it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/EngineClock.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/core/TransitionFade.h"
#include "engine/render/Renderer.h"
#include "support/EngineFixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// A move along x, kept here so the frame tests depend only on the action base classes.
struct Slide : ActionInterval {
    static Slide* create(float duration, float dx) {
        // Built by hand: new gives a count of 1 and autorelease hands that reference to the pool,
        // so a caller that wants to keep the action must retain it.
        auto* s = new Slide();
        s->initWithDuration(duration);
        s->_dx = dx;
        s->autorelease();
        return s;
    }
    Slide* clone() const override { return create(_duration, _dx); }
    Slide* reverse() const override { return create(_duration, -_dx); }
    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        // Read at start rather than at creation, so the slide begins wherever the node is by then.
        _startX = target->getPositionX();
    }
    void update(float t) override {
        // Computed from the start position each time, so rounding does not build up over the
        // frames. It also overwrites x, so two slides on one node would not add up.
        if (_target) _target->setPositionX(_startX + _dx * t);
    }
    float _dx = 0, _startX = 0;
};

struct Probe : Node {
    // Borrowed from the test. It must be set before the first draw, which uses it unchecked.
    std::vector<std::string>* log = nullptr;
    void draw(Renderer*, const Mat4&, uint32_t) override { log->push_back("draw"); }
};

TEST_F(EngineTest, FrameRunsClockSchedulerActionsVisitThenDrainsThePool) {
    std::vector<std::string> log;
    auto* probe = new Probe();
    probe->log = &log;
    scene()->addChild(probe);
    // addChild took its own reference, so dropping the one from new leaves the scene as the owner.
    probe->release();
    const double t0 = EngineClock::instance().frameTime();
    probe->schedule(
        [&](float) {
            log.push_back("timer");
            EXPECT_GT(EngineClock::instance().frameTime(), t0);
            // Created during the frame and not retained: alive until the frame's end.
            Node::create();
        },
        0, "t");
    Director* d = Director::getInstance();
    const int hook = d->addFrameHook([&](float dt) {
        // After the actions: the move has already been applied.
        log.push_back("hook " + std::to_string(static_cast<int>(probe->getPositionX())));
        EXPECT_FLOAT_EQ(dt, 1.0f / 60.0f);
    });
    // Taken after the probe exists and before the move is made, so the count at the end must show
    // that both the move and the timer's node are gone.
    const int liveBefore = Ref::liveObjectCount();
    // Lasts exactly one frame, so progress reaches 1 in the single step and the hook already sees
    // x = 10.
    auto* move = Slide::create(1.0f / 60.0f, 10);
    move->setTag(7);
    probe->runAction(move);
    d->stepFrame(1.0f / 60.0f);
    d->removeFrameHook(hook);
    EXPECT_EQ(log, (std::vector<std::string>{"timer", "hook 10", "draw"}));
    // The action finished in this frame: applied, and gone by the end of the step.
    EXPECT_NEAR(probe->getPositionX(), 10, 1e-3);
    EXPECT_EQ(probe->getActionByTag(7), nullptr);
    EXPECT_EQ(AutoreleasePool::current().size(), 0u);
    EXPECT_EQ(Ref::liveObjectCount(), liveBefore);  // the node made by the timer and the action died
}

TEST_F(EngineTest, StoppedAnimationFreezesSchedulerAndActionsButNotWallTime) {
    int ticks = 0, hooked = 0;
    scene()->schedule([&](float) { ++ticks; }, 0, "t");
    Director* d = Director::getInstance();
    const int hook = d->addFrameHook([&](float) { ++hooked; });
    Node* n = Node::create();
    scene()->addChild(n);
    n->runAction(Slide::create(1.0f, 60));
    stepFrames(30);
    EXPECT_EQ(ticks, 30);
    EXPECT_EQ(hooked, 30);
    const float x = n->getPositionX();
    d->stopAnimation();
    const int64_t wall = EngineClock::instance().wallMillis();
    stepFrames(60);
    advanceWall(5000);
    EXPECT_EQ(ticks, 30);
    EXPECT_EQ(hooked, 30);
    EXPECT_FLOAT_EQ(n->getPositionX(), x);
    // 60 frames of 1/60 s give 1000 ms and the direct advance 5000 ms: wall time runs on while the
    // rest is frozen.
    EXPECT_GE(EngineClock::instance().wallMillis() - wall, 6000);
    d->startAnimation();
    // With the 30 frames before the stop this makes the full second of the slide. Had the pause
    // counted, x would have reached 60 already.
    stepFrames(30);
    EXPECT_EQ(ticks, 60);
    EXPECT_EQ(hooked, 60);
    EXPECT_NEAR(n->getPositionX(), 60, 1e-2);
    d->removeFrameHook(hook);
    stepFrames(1);
    EXPECT_EQ(hooked, 60);
}

TEST_F(EngineTest, FrameHooksMayChangeTheListWhileTheyRun) {
    Director* d = Director::getInstance();
    std::vector<std::string> log;
    int later = 0;
    int once = 0;
    // The id is captured by reference because it is assigned only after addFrameHook returns; by
    // the time the hook runs it holds the real value.
    once = d->addFrameHook([&](float) {
        log.push_back("once");
        d->removeFrameHook(once);
        later = d->addFrameHook([&](float) { log.push_back("later"); });
    });
    const int after = d->addFrameHook([&](float) { log.push_back("after"); });
    // A null function is refused with 0.
    EXPECT_EQ(d->addFrameHook(nullptr), 0);
    // Frame 1 logs "once" and "after", frame 2 logs "after" and "later". The third frame, with
    // both hooks removed, adds nothing.
    stepFrames(2);
    d->removeFrameHook(after);
    d->removeFrameHook(later);
    stepFrames(1);
    // Removing itself does not skip the next hook; an added hook runs from the next frame on.
    EXPECT_EQ(log, (std::vector<std::string>{"once", "after", "after", "later"}));
}

TEST_F(EngineTest, ReplaceSceneTakesEffectNextFrameAndCleansTheOldScene) {
    Director* d = Director::getInstance();
    Scene* old = scene();
    // Keeps the old scene alive past the switch so that its state can still be examined.
    old->retain();
    int oldTicks = 0;
    old->schedule([&](float) { ++oldTicks; }, 0, "t");
    Scene* next = Scene::create();
    d->replaceScene(next);
    // The replacement is only queued here; a change in the middle of a frame would pull the scene
    // out from under running code.
    EXPECT_EQ(d->getRunningScene(), old);
    stepFrames(1);
    EXPECT_EQ(d->getRunningScene(), next);
    EXPECT_TRUE(next->isRunning());
    EXPECT_FALSE(old->isRunning());
    EXPECT_FALSE(old->isScheduled("t"));
    // The old scene's timer still ran in the frame that made the switch.
    EXPECT_EQ(oldTicks, 1);
    old->release();
    d->replaceScene(nullptr);
    EXPECT_TRUE(Log::contains("null scene"));
}

TEST_F(EngineTest, FadeTransitionShowsBothScenesThenRunsTheNewOne) {
    Director* d = Director::getInstance();
    Scene* next = Scene::create();
    auto* fade = TransitionFade::create(1.0f, next);
    ASSERT_NE(fade, nullptr);
    d->replaceScene(fade);
    stepFrames(1);
    EXPECT_EQ(d->getRunningScene(), fade);
    // The new scene is already running under the transition, before it becomes the running scene
    // itself.
    EXPECT_TRUE(next->isRunning());
    stepTime(0.5f);
    // Half way through the fade the overlay should be nearly opaque, which hides the change of
    // scenes.
    EXPECT_GT(fade->getOverlayOpacity(), 200);
    // Together with the half second before, this passes the 1 s duration, so the transition must
    // have handed over to the new scene.
    stepTime(0.6f);
    EXPECT_EQ(d->getRunningScene(), next);
    EXPECT_TRUE(next->isRunning());
    EXPECT_EQ(TransitionFade::create(1.0f, nullptr), nullptr);
}

struct ViewCase {
    float frameW, frameH;
    float visibleW;  // visible height is always 768
    // Frame height over 768 for both axes: 1080 / 768 = 1.40625. The visible width is the frame
    // width divided by it, so 1920 gives 1365.33.
    float scale;
    bool wide;
};

TEST(GLViewPolicy, FixedHeightKeepsTheDesignHeight) {
    const ViewCase cases[] = {
        {1024, 768, 1024, 1.0f, false},             // 4:3
        {1920, 1080, 1365.3334f, 1.40625f, false},  // 16:9
        {2160, 1080, 1536, 1.40625f, true},         // 2:1
        {1363, 768, 1363, 1.0f, false},
    };
    for (const ViewCase& c : cases) {
        GLView* view = GLView::create("t", Size(c.frameW, c.frameH));
        // With the height fixed, the design width of 1363 does not limit the result: a 1024 x 768
        // frame shows 1024 units across.
        view->setDesignResolutionSize(1363, 768, ResolutionPolicy::FIXED_HEIGHT);
        EXPECT_NEAR(view->getVisibleSize().width, c.visibleW, 1e-2) << c.frameW;
        EXPECT_FLOAT_EQ(view->getVisibleSize().height, 768);
        EXPECT_EQ(view->getVisibleOrigin(), Vec2());
        EXPECT_FLOAT_EQ(view->getScaleX(), c.scale);
        EXPECT_FLOAT_EQ(view->getScaleY(), c.scale);
        EXPECT_EQ(view->getViewPortRect(), Rect(0, 0, c.frameW, c.frameH));
        EXPECT_EQ(GLView::isWideScreen(view->getFrameSize()), c.wide);
        // Screen pixels (y down) map to GL points (y up) and back.
        const Vec2 gl = view->screenToGL(Vec2(0, 0));
        // The top left screen pixel is the highest point in GL coordinates.
        EXPECT_NEAR(gl.y, 768, 1e-3);
        const Vec2 round = view->glToScreen(view->screenToGL(Vec2(100, 200)));
        EXPECT_TRUE(round.fuzzyEquals(Vec2(100, 200), 1e-3f));
        // This test has no fixture to step frames, so the pool is emptied by hand after each view.
        AutoreleasePool::current().clear();
    }
}

TEST_F(EngineTest, DirectorSizesMatrixStackAndPurgeHooks) {
    Director* d = Director::getInstance();
    EXPECT_EQ(d->getWinSize(), Size(1363, 768));
    EXPECT_EQ(d->getVisibleSize(), Size(1363, 768));
    d->pushMatrix(Director::MatrixStackType::MODELVIEW);
    d->loadMatrix(Director::MatrixStackType::MODELVIEW, Mat4::translation(5, 0));
    // Multiplies on the right, so the scaling applies to the point first: (1, 1) becomes (2, 2),
    // then the translation makes it (7, 2).
    d->multiplyMatrix(Director::MatrixStackType::MODELVIEW, Mat4::scaling(2, 2));
    EXPECT_TRUE(d->getMatrix(Director::MatrixStackType::MODELVIEW)
                    .transformPoint(Vec2(1, 1))
                    .fuzzyEquals(Vec2(7, 2), 1e-5f));
    // One store: the renderer's stacks are the Director's.
    Renderer* r = d->getRenderer();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getMatrix(MatrixStack::ModelView), d->getMatrix(Director::MatrixStackType::MODELVIEW));
    r->pushMatrix(MatrixStack::Projection);
    r->loadMatrix(MatrixStack::Projection, Mat4::scaling(3, 3));
    EXPECT_EQ(d->getMatrix(Director::MatrixStackType::PROJECTION), Mat4::scaling(3, 3));
    // Pushed through the renderer and popped through the Director, which balances only because
    // both work on the same stack.
    d->popMatrix(Director::MatrixStackType::PROJECTION);
    EXPECT_FALSE(r->getMatrix(MatrixStack::Projection) == Mat4::scaling(3, 3));
    d->popMatrix(Director::MatrixStackType::MODELVIEW);
    EXPECT_TRUE(d->getMatrix(Director::MatrixStackType::MODELVIEW).isIdentity());
    EXPECT_TRUE(r->getMatrix(MatrixStack::ModelView).isIdentity());
    int purged = 0;
    const int id = d->addPurgeHook([&] { ++purged; });
    d->purgeCachedData();
    d->removePurgeHook(id);
    // The hook is gone by now, so this second purge must leave the counter at 1.
    d->purgeCachedData();
    EXPECT_EQ(purged, 1);
    d->setViewport();
    EXPECT_EQ(d->getLastViewport(), Rect(0, 0, 1363, 768));
    EXPECT_EQ(r->getScreenViewport(), Rect(0, 0, 1363, 768));  // frames draw into it
}

}  // namespace
