/*
 * Gives each engine test a freshly reset engine with a running scene, and afterwards checks that
 * the test left no engine objects alive. Setup resets the shared singletons and records the live
 * object count before it creates the view and scene; teardown takes these down again and compares.
 * In between, time moves only when a test steps frames or advances the virtual clock, and touches
 * and keys enter through the view.
 */
#include "support/EngineFixture.h"

#include "audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/EngineClock.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/NotificationCenter.h"
#include "java/JavaBridge.h"
#include "support/TestPaths.h"

#if __has_include("engine/storage/FileUtils.h")
#include "engine/storage/FileUtils.h"
// The storage parts are optional: each macro is set when its header exists, and setup and teardown
// skip the calls without it.
#define QZ_HAVE_FILE_UTILS 1
#endif
#if __has_include("engine/storage/FileWriteQueue.h")
#include "engine/storage/FileWriteQueue.h"
#define QZ_HAVE_FILE_WRITE_QUEUE 1
#endif
#if __has_include("engine/storage/UserDefault.h")
#include "engine/storage/UserDefault.h"
#define QZ_HAVE_USER_DEFAULT 1
#endif

namespace testing_support {

using namespace engine;

void EngineTest::SetUp() {
    Log::clear();
    EngineClock& clock = EngineClock::instance();
    clock.setVirtual(true);
    clock.resetVirtual();

    Director* director = Director::getInstance();
    director->reset();
    NotificationCenter::getInstance()->reset();
    AudioEngine::getInstance()->reset();
    JavaBridge::setPort(nullptr);
    JavaBridge::setReceiver(nullptr);
    _writablePath = makeTempDir("qz-engine");
#ifdef QZ_HAVE_FILE_UTILS
    FileUtils::getInstance()->resetForTests(binaryDir() + "/assets/", _writablePath);
#endif
#ifdef QZ_HAVE_USER_DEFAULT
    UserDefault::resetForTests();
#endif
    // Objects still waiting in the pool would raise the starting count and could hide a leak, so
    // they go before it is taken.
    AutoreleasePool::current().clear();
    _liveAtStart = Ref::liveObjectCount();

    GLView* view = GLView::create("test");
    view->setDesignResolutionSize(GLView::DESIGN_WIDTH, GLView::DESIGN_HEIGHT,
                                  ResolutionPolicy::FIXED_HEIGHT);
    director->setOpenGLView(view);
    _scene = Scene::create();
    director->runWithScene(_scene);
    // A step of zero seconds lets the scene enter without moving time.
    director->stepFrame(0);  // the scene enters
}

void EngineTest::TearDown() {
#ifdef QZ_HAVE_USER_DEFAULT
    // A save the test asked for is written before its writable folder goes.
    UserDefault::getInstance()->waitForFlushes();
#endif
#ifdef QZ_HAVE_FILE_WRITE_QUEUE
    FileWriteQueue::getInstance()->holdWritesForTests(false);  // a test that failed while holding them
    FileWriteQueue::getInstance()->waitForWrites();            // likewise a file write still on its way
#endif
    Director* director = Director::getInstance();
    director->end();
    // The director finishes ending during a step, so one of zero length is run before the view is
    // taken away.
    director->stepFrame(0);
    _scene = nullptr;
    director->setOpenGLView(nullptr);
    director->getEventDispatcher()->removeAllEventListeners();
    NotificationCenter::getInstance()->reset();
    AutoreleasePool::current().clear();
    // A failed assertion can leave a test halfway with objects still held, so the count is
    // compared only after a pass.
    if (checkLeaks && !HasFailure()) {
        EXPECT_EQ(Ref::liveObjectCount(), _liveAtStart)
            << "engine objects created by the test are still alive";
    }
    director->reset();
}

void EngineTest::stepFrames(int n, float dt) {
    for (int i = 0; i < n; ++i) Director::getInstance()->stepFrame(dt);
}

void EngineTest::stepTime(float seconds) {
    const float frame = 1.0f / 60.0f;
    // The last step takes the remainder: 0.04 s gives two full frames and one of about 0.0067 s.
    // The small limit keeps rounding residue from adding another step.
    while (seconds > 1e-6f) {
        const float dt = seconds < frame ? seconds : frame;
        Director::getInstance()->stepFrame(dt);
        seconds -= dt;
    }
}

void EngineTest::advanceWall(long long millis) {
    EngineClock::instance().advanceWall(millis);
}

namespace {
void inject(int phase, int id, const Vec2& worldPoint) {
    GLView* view = Director::getInstance()->getOpenGLView();
    ASSERT_NE(view, nullptr);
    // Tests give world points, while the view's touch handlers take screen points.
    const Vec2 screen = view->glToScreen(worldPoint);
    switch (phase) {
        case 0:
            view->handleTouchesBegin({id}, {screen});
            break;
        case 1:
            view->handleTouchesMove({id}, {screen});
            break;
        case 2:
            view->handleTouchesEnd({id}, {screen});
            break;
        default:
            view->handleTouchesCancel({id}, {screen});
            break;
    }
}
}  // namespace

void EngineTest::touchBegin(int id, const Vec2& p) {
    inject(0, id, p);
}
void EngineTest::touchMove(int id, const Vec2& p) {
    inject(1, id, p);
}
void EngineTest::touchEnd(int id, const Vec2& p) {
    inject(2, id, p);
}
void EngineTest::touchCancel(int id, const Vec2& p) {
    inject(3, id, p);
}

void EngineTest::key(EventKeyboard::KeyCode code) {
    GLView* view = Director::getInstance()->getOpenGLView();
    ASSERT_NE(view, nullptr);
    // Press and release arrive together, with no frame between them.
    view->handleKey(code, true);
    view->handleKey(code, false);
}

void EngineTest::drainPool() {
    // Lets a test drop pooled references at once, without stepping a frame.
    AutoreleasePool::current().clear();
}

}  // namespace testing_support
