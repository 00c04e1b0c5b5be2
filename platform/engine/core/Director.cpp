/*
 * Drives the game one frame at a time: elapsed time becomes scheduler and action updates, then
 * scenes are switched and drawn, with each phase timed. Scene requests only edit _sceneStack and
 * queue _nextScene; setNextScene applies the queue inside stepFrame, after the updates and before
 * drawing. Ending is deferred in the same way through _purgePending, so a scene can ask for its
 * own removal from inside a callback. The stack, _runningScene and _nextScene each hold their own
 * reference. reset() rebuilds the services, so pointers to them must be fetched again afterwards.
 */
#include "engine/core/Director.h"

#include <cassert>
#include <chrono>

#include "engine/actions/ActionManager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/EngineClock.h"
#include "engine/base/Log.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/core/TransitionFade.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/BitmapFont.h"
#include "engine/render/GLWorkClock.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {
// A frame longer than this (a debugger pause, a stall) is clamped so that actions do not jump.
constexpr float kMaxFrameDelta = 0.25f;

using FrameClock = std::chrono::steady_clock;
// Counts in double, so fractions survive: 2500 microseconds give 2.5.
double msBetween(FrameClock::time_point from, FrameClock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}
}  // namespace

// The services are built while the static is still being initialised, so their constructors must
// not call getInstance(): re-entering the initialiser is undefined behaviour.
Director* Director::getInstance() {
    static Director* instance = [] {
        auto* d = new Director();
        d->createServices();
        return d;
    }();
    return instance;
}

Director::Director() = default;

void Director::createServices() {
    _scheduler = new Scheduler();
    _actionManager = new ActionManager();
    _eventDispatcher = new EventDispatcher();
    _renderer = new Renderer();
}

// The renderer is deleted outright because it is owned here alone; the other three are reference
// counted and lose just the Director's reference.
void Director::releaseServices() {
    safeRelease(_scheduler);
    safeRelease(_actionManager);
    safeRelease(_eventDispatcher);
    delete _renderer;
    _renderer = nullptr;
}

// The view is stored before the setup calls because setViewport, setProjection2D and getWinSize
// all read _glView. The new view is retained before the old one is released, in case the old one
// was keeping it alive.
void Director::setOpenGLView(GLView* view) {
    if (view == _glView) return;
    safeRetain(view);
    safeRelease(_glView);
    _glView = view;
    if (_glView) {
        setViewport();
        setProjection2D();
        const Size win = getWinSize();
        _renderer->setDesignSize(win.width, win.height);
    } else if (_renderer) {
        _renderer->setScreenViewport(Rect(), Size());  // frames fill the screen again
    }
}

// --- scenes ---

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        Log::print("engine", "Director::runWithScene: null scene ignored");
        return;
    }
    // A queued scene counts as running, so of two calls made before the first frame the second is
    // refused.
    if (_runningScene || _nextScene) {
        Log::print("engine", "Director::runWithScene: a scene is already running; use replaceScene");
        return;
    }
    pushScene(scene);
}

// Swaps the top of the stack at once, while the running scene stays until setNextScene. With A
// running, replaceScene(B) then replaceScene(C) leaves the stack as C, and A is still cleaned up.
// With pushScene(B) then replaceScene(C) the stack is A, C, and A is only suspended.
void Director::replaceScene(Scene* scene) {
    if (!scene) {
        Log::print("engine", "Director::replaceScene: null scene ignored");
        return;
    }
    if (!_runningScene && !_nextScene) {
        runWithScene(scene);
        return;
    }
    if (scene == _nextScene) return;
    // Retained before the old top is released, so that passing the scene already on top does not
    // drop its count in between.
    scene->retain();
    _sceneStack.back()->release();
    _sceneStack.back() = scene;
    if (_nextScene) {
        // A change is already queued for this frame: the later request takes its place and keeps
        // its kind (a push stays a push).
        safeRelease(_nextScene);
    } else {
        _sendCleanupToScene = true;
    }
    _nextScene = scene;
    _nextScene->retain();
}

void Director::pushScene(Scene* scene) {
    if (!scene) {
        Log::print("engine", "Director::pushScene: null scene ignored");
        return;
    }
    // The outgoing scene stays on the stack for a later pop, so it must exit without cleanup.
    _sendCleanupToScene = false;
    scene->retain();
    _sceneStack.push_back(scene);
    safeRelease(_nextScene);
    _nextScene = scene;
    _nextScene->retain();
}

// Dropping the stack's reference does not destroy a scene that is on display, because
// _runningScene holds another until the change is applied. Popping the last scene queues nothing
// and lets purgeDirector exit it on the next frame.
void Director::popScene() {
    if (_sceneStack.empty()) return;
    _sceneStack.back()->release();
    _sceneStack.pop_back();
    if (_sceneStack.empty()) {
        end();
        return;
    }
    _sendCleanupToScene = true;
    safeRelease(_nextScene);
    _nextScene = _sceneStack.back();
    _nextScene->retain();
}

// Hands the queued reference over to _runningScene and runs the exit callbacks before the enter
// callbacks. _nextScene is emptied first, so a change requested by the new scene's onEnter is
// queued afresh and waits for the next frame.
void Director::setNextScene() {
    Scene* next = _nextScene;
    _nextScene = nullptr;  // our reference moves into `next`
    // A transition takes the outgoing scene over and exits it itself when it ends.
    const bool nextIsTransition = dynamic_cast<TransitionFade*>(next) != nullptr;
    if (_runningScene) {
        if (!nextIsTransition) {
            _runningScene->onExitTransitionDidStart();
            _runningScene->onExit();
            if (_sendCleanupToScene) _runningScene->cleanup();
        }
        // Released for a transition as well, so the transition needs its own reference to an
        // outgoing scene that the stack no longer holds.
        _runningScene->release();
    }
    _runningScene = next;  // keeps the reference taken when the change was queued
    // Cleared before the enter callbacks, so that a replaceScene made in onEnter keeps the flag it
    // sets.
    _sendCleanupToScene = false;
    if (!_runningScene) return;
    if (_runningScene->isRunning()) {
        // Entered by the transition that just ended.
        _runningScene->onEnterTransitionDidFinish();
    } else {
        _runningScene->onEnter();
        _runningScene->onEnterTransitionDidFinish();
    }
}

// --- frame loop ---

void Director::mainLoop() {
    EngineClock& clock = EngineClock::instance();
    // A virtual clock has no real time to measure, so each frame counts as one interval. An
    // interval of 0.5 still advances just 0.25, since stepFrame clamps it.
    double dt = clock.isVirtual() ? _animationInterval : clock.measureRealDelta();
    if (_skipNextDelta) {
        dt = _animationInterval;
        _skipNextDelta = false;
    }
    stepFrame(static_cast<float>(dt));
}

void Director::stepFrame(float dt) {
    // The clock, the scheduler and the hooks all get the clamped value: -0.1 becomes 0 and 0.4
    // becomes 0.25.
    if (dt < 0) dt = 0;
    if (dt > kMaxFrameDelta) dt = kMaxFrameDelta;
    EngineClock::instance().advanceFrame(dt);

    // The GL work since the last frame belongs to no phase of this one; the phases below each
    // take their own.
    _lastTiming = FrameTiming();
    _lastTiming.glBeforeMs = GLWorkClock::take().ms;
    // Tested before _stopped, so that end() takes effect in the background too. This frame updates
    // and draws nothing and is not counted in _totalFrames.
    if (_purgePending) {
        purgeDirector();
        AutoreleasePool::current().clear();
        return;
    }
    // Read once per frame: a stopAnimation() called during the updates lets this frame finish and
    // draw.
    if (!_stopped) {
        const FrameClock::time_point start = FrameClock::now();
        _deltaTime = dt;
        _scheduler->update(dt);
        // Actions follow the scheduler's time scale but frame hooks do not: with dt 0.02 and scale
        // 0.5, actions advance 0.01 and hooks 0.02. The scale is read after the scheduler ran, so
        // a change made by a callback applies to the actions at once.
        _actionManager->update(dt * _scheduler->getTimeScale());
        _frameHooks.call(dt);
        // Runs after the updates, so a scene requested by them is drawn in this same frame, before
        // its first update.
        if (_nextScene) setNextScene();
        _lastTiming.updateMs = msBetween(start, FrameClock::now());
        const GLWorkClock::Taken gl = GLWorkClock::take();
        _lastTiming.glUpdateMs = gl.ms;
        _lastTiming.glCalls = gl.calls;
        drawScene();
        ++_totalFrames;
    }
    AutoreleasePool::current().clear();
}

// Without a running scene the visit and draw times keep the zeros set by stepFrame.
void Director::drawScene() {
    if (!_runningScene) return;
    const FrameClock::time_point start = FrameClock::now();
    loadIdentityMatrix(MatrixStackType::MODELVIEW);
    if (_renderer) _renderer->beginFrame();
    _runningScene->visit(_renderer, Mat4::identity(), 0);
    const FrameClock::time_point visited = FrameClock::now();
    // Taken between the visit and the render so that each phase gets its own GL work. The calls
    // are added to the update's count: 2 in update, 1 in visit and 5 in draw give 8.
    const GLWorkClock::Taken glVisit = GLWorkClock::take();
    if (_renderer) _renderer->render();
    if (_glView) _glView->swapBuffers();
    _lastTiming.visitMs = msBetween(start, visited);
    // This span includes swapBuffers, so time spent waiting there shows up as draw time.
    _lastTiming.drawMs = msBetween(visited, FrameClock::now());
    const GLWorkClock::Taken glDraw = GLWorkClock::take();
    _lastTiming.glVisitMs = glVisit.ms;
    _lastTiming.glDrawMs = glDraw.ms;
    _lastTiming.glCalls += glVisit.calls + glDraw.calls;
}

void Director::stopAnimation() {
    if (_stopped) return;
    _stopped = true;
    // Touches left in the view's table would make it ignore a later begin with the same id, so
    // they are ended here and listeners get a cancel.
    if (_glView) _glView->cancelAllTouches();
}

// The measured delta is thrown away here, and _skipNextDelta makes the next mainLoop use one
// interval instead. The early return keeps a call on a running loop from disturbing its timing.
void Director::startAnimation() {
    if (!_stopped) return;
    _stopped = false;
    _skipNextDelta = true;
    EngineClock::instance().measureRealDelta();
}

void Director::end() {
    _purgePending = true;
}

// The running scene gets its full exit and cleanup, while scenes suspended below it just lose the
// stack's reference. _nextScene is dropped after the exit callbacks, so a change they queue is
// discarded too.
void Director::purgeDirector() {
    _purgePending = false;
    if (_runningScene) {
        _runningScene->onExitTransitionDidStart();
        _runningScene->onExit();
        _runningScene->cleanup();
        safeRelease(_runningScene);
    }
    safeRelease(_nextScene);
    for (Scene* s : _sceneStack) s->release();
    _sceneStack.clear();
    _ended = true;
    // Later frames then only advance the clock and drain the pool.
    _stopped = true;
    if (_glView) _glView->end();
}

void Director::setAnimationInterval(double seconds) {
    if (seconds <= 0) {
        Log::print("engine", "Director::setAnimationInterval: %f is not a positive interval", seconds);
        return;
    }
    _animationInterval = seconds;
}

void Director::purgeCachedData() {
    // Fonts go first, so that any texture last held by a cached font can count as unused in the
    // sweep below.
    BitmapFont::purgeCache();
    // Pictures no node, frame or holder uses any more: the scene changes and the item lists
    // release them here, so that a run over many scenes does not keep every scene's pictures.
    TextureCache::getInstance()->removeUnusedTextures();
    _purgeHooks.call();
}

int Director::addPurgeHook(std::function<void()> hook) {
    return _purgeHooks.add(std::move(hook));
}

void Director::removePurgeHook(int id) {
    _purgeHooks.remove(id);
}

int Director::addFrameHook(std::function<void(float)> hook) {
    return _frameHooks.add(std::move(hook));
}

void Director::removeFrameHook(int id) {
    _frameHooks.remove(id);
}

// --- sizes ---

Size Director::getWinSize() const {
    return _glView ? _glView->getDesignResolutionSize() : Size(GLView::DESIGN_WIDTH, GLView::DESIGN_HEIGHT);
}

Size Director::getVisibleSize() const {
    return _glView ? _glView->getVisibleSize() : getWinSize();
}

Vec2 Director::getVisibleOrigin() const {
    return _glView ? _glView->getVisibleOrigin() : Vec2();
}

Rect Director::getVisibleRect() const {
    return Rect(getVisibleOrigin(), getVisibleSize());
}

// Without a view there is no scaling, only a flip of y: at the default height of 768, y 100
// becomes 668. convertToUI is the same flip, so the two undo each other.
Vec2 Director::convertToGL(const Vec2& screenPixel) const {
    if (_glView) return _glView->screenToGL(screenPixel);
    return Vec2(screenPixel.x, getWinSize().height - screenPixel.y);
}

Vec2 Director::convertToUI(const Vec2& glPoint) const {
    if (_glView) return _glView->glToScreen(glPoint);
    return Vec2(glPoint.x, getWinSize().height - glPoint.y);
}

// --- matrix stacks ---

namespace {
MatrixStack rendererStack(Director::MatrixStackType type) {
    return type == Director::MatrixStackType::MODELVIEW ? MatrixStack::ModelView : MatrixStack::Projection;
}
}  // namespace

// Like the other matrix calls, this stops on the assert in debug builds and does nothing without a
// renderer when asserts are compiled out.
void Director::pushMatrix(MatrixStackType type) {
    assert(_renderer && "matrix stacks used while the Director has no renderer");
    if (_renderer) _renderer->pushMatrix(rendererStack(type));
}

void Director::popMatrix(MatrixStackType type) {
    assert(_renderer && "matrix stacks used while the Director has no renderer");
    if (_renderer) _renderer->popMatrix(rendererStack(type));
}

void Director::loadIdentityMatrix(MatrixStackType type) {
    loadMatrix(type, Mat4::identity());
}

void Director::loadMatrix(MatrixStackType type, const Mat4& m) {
    assert(_renderer && "matrix stacks used while the Director has no renderer");
    if (_renderer) _renderer->loadMatrix(rendererStack(type), m);
}

void Director::multiplyMatrix(MatrixStackType type, const Mat4& m) {
    assert(_renderer && "matrix stacks used while the Director has no renderer");
    if (_renderer) _renderer->multiplyMatrix(rendererStack(type), m);
}

const Mat4& Director::getMatrix(MatrixStackType type) const {
    // Static, so that the returned reference stays valid when there is no renderer.
    static const Mat4 kIdentity = Mat4::identity();
    assert(_renderer && "matrix stacks used while the Director has no renderer");
    return _renderer ? _renderer->getMatrix(rendererStack(type)) : kIdentity;
}

// Takes a snapshot of the window size; after the view's size changes, this must be called again to
// take effect.
void Director::setProjection2D() {
    const Size size = getWinSize();
    loadMatrix(MatrixStackType::PROJECTION, Mat4::orthographic(0, size.width, 0, size.height, -1024, 1024));
}

void Director::setViewport() {
    if (!_glView) return;
    _lastViewport = _glView->getViewPortRect();
    if (_renderer) _renderer->setScreenViewport(_lastViewport, _glView->getFrameSize());
    // _lastViewport is stored before the hook runs, so a hook that calls getLastViewport() sees
    // the new rectangle.
    if (_viewportHook) _viewportHook(_lastViewport);
}

// Scenes and pooled objects go first, while the old services still exist for their exit callbacks
// and destructors. The flags are set afterwards because purgeDirector leaves _stopped and _ended
// true. The purge, frame and viewport hooks stay installed.
void Director::reset() {
    if (_runningScene || _nextScene || !_sceneStack.empty()) purgeDirector();
    _purgePending = false;
    AutoreleasePool::current().clear();
    releaseServices();
    createServices();
    safeRelease(_glView);
    _stopped = false;
    _ended = false;
    _skipNextDelta = false;
    _displayStats = false;
    _animationInterval = 1.0 / 60.0;
    _deltaTime = 0;
    _totalFrames = 0;
    _lastViewport = Rect();
}

}  // namespace engine
