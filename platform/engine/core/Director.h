#pragma once
// The Director runs the frame loop and owns the engine's shared services: the scheduler, the
// action manager, the event dispatcher, the renderer and the GL view.
//
// One frame (mainLoop() or stepFrame(dt)):
//   1. the engine clock advances (virtual mode: by dt);
//   2. the scheduler ticks (per-frame updates, then timers);
//   3. the action manager steps (finished actions are gone afterwards);
//   4. the frame hooks run (the audio mixer ends the sounds whose time is up);
//   5. a pending scene change takes effect, then the running scene is visited and drawn and the
//      renderer runs its queue;
//   6. the autorelease pool drains.
// While the animation is stopped (app in the background) steps 2-5 are skipped: actions, timers
// and sounds do not advance; wall time goes on.
// Events are delivered between frames. Main thread only.

#include <functional>
#include <vector>

#include "engine/base/HookList.h"
#include "engine/math/Mat4.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class GLView;
class Node;
class Renderer;
class Scene;
class Scheduler;

class Director {
  public:
    enum class MatrixStackType { MODELVIEW, PROJECTION };

    static Director* getInstance();

    Scheduler* getScheduler() const { return _scheduler; }
    ActionManager* getActionManager() const { return _actionManager; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    // May be null where no renderer has been built; node visits accept a null renderer.
    Renderer* getRenderer() const { return _renderer; }

    // The view (retained). Setting one applies its viewport and a 2D projection.
    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return _glView; }

    // --- scenes ---
    Scene* getRunningScene() const { return _runningScene; }
    // Starts the first scene (retained); a no-op with a log line when a scene already runs or
    // `scene` is null.
    void runWithScene(Scene* scene);
    // Replaces the running scene at the start of the next frame; the old scene exits and is cleaned
    // up. Without a running scene this is runWithScene.
    void replaceScene(Scene* scene);
    // Suspends the running scene (kept on a stack) and runs `scene`.
    void pushScene(Scene* scene);
    // Back to the scene below; ending the only scene ends the Director.
    void popScene();
    size_t getSceneCount() const { return _sceneStack.size(); }
    // True while a scene change is queued for the next frame.
    bool hasPendingScene() const { return _nextScene != nullptr; }

    // --- frame loop ---
    // One frame with dt read from the engine clock (the real clock in production).
    void mainLoop();
    // One frame of exactly `dt` seconds; advances the virtual clock (tests, headless host).
    void stepFrame(float dt);
    // Background: frames no longer advance the scheduler or actions.
    void stopAnimation();
    // Foreground: frames advance again; the first dt does not include the time spent stopped.
    void startAnimation();
    bool isAnimating() const { return !_stopped; }
    // Ends the running scene and every pushed scene at the next frame; the loop then stops.
    void end();
    bool isEnded() const { return _ended; }
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return _animationInterval; }
    // Seconds of the last frame (after clamping) and the frames run so far.
    float getDeltaTime() const { return _deltaTime; }
    unsigned long getTotalFrames() const { return _totalFrames; }
    // Where the last frame's wall time went, in ms (steady clock): the scheduler, actions, frame
    // hooks and a pending scene change (update); the renderer's clear and the scene's visit into
    // the render queue (visit); the renderer's run of its queue, batching and GL calls (draw). The
    // GPU's wait is in none of them: a caller that wants it times glFinish after the frame.
    // The gl parts are the time of each phase spent inside the GL calls that do GPU work
    // (GLWorkClock): on a software rasteriser that is the GPU's work done on this thread. glBefore
    // is that time between the last frame and this one (touches, read-backs), outside any phase.
    struct FrameTiming {
        double updateMs = 0, visitMs = 0, drawMs = 0;
        double glBeforeMs = 0, glUpdateMs = 0, glVisitMs = 0, glDrawMs = 0;
        // The timed GL calls of update, visit and draw.
        unsigned long glCalls = 0;
        double glMs() const { return glUpdateMs + glVisitMs + glDrawMs; }
    };
    const FrameTiming& getLastFrameTiming() const { return _lastTiming; }

    // Drops data kept for speed: the bitmap fonts, the textures nothing else holds, then every
    // hook in registration order.
    void purgeCachedData();
    // Returns an id for removePurgeHook.
    int addPurgeHook(std::function<void()> hook);
    void removePurgeHook(int id);

    // Services that tick with the frames but live beside the engine (the audio mixer) register
    // here, so that the Director needs to know nothing of them. Hooks run in registration order
    // after the action manager, with the frame's dt, on every frame that advances (not while
    // stopped); reset() keeps them. Returns an id for removeFrameHook (0 for an empty hook).
    int addFrameHook(std::function<void(float)> hook);
    void removeFrameHook(int id);

    // The frame statistics overlay: accepted and remembered, never drawn.
    void setDisplayStats(bool show) { _displayStats = show; }
    bool isDisplayStats() const { return _displayStats; }

    // --- sizes (points) ---
    // The design resolution after the view's policy; the design size when there is no view.
    Size getWinSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    Rect getVisibleRect() const;
    // Frame pixel (y down) -> GL point (y up).
    Vec2 convertToGL(const Vec2& screenPixel) const;
    Vec2 convertToUI(const Vec2& glPoint) const;

    // --- matrix stacks ---
    // The renderer holds the only stacks: these calls forward to getRenderer()'s, so nodes (which
    // push here) and render textures (which push on the renderer) see one model-view and one
    // projection. The renderer's stacks start anew with it on reset().
    void pushMatrix(MatrixStackType type);
    void popMatrix(MatrixStackType type);
    void loadIdentityMatrix(MatrixStackType type);
    void loadMatrix(MatrixStackType type, const Mat4& m);
    void multiplyMatrix(MatrixStackType type, const Mat4& m);
    const Mat4& getMatrix(MatrixStackType type) const;
    // An orthographic projection of the window size, (0, 0) at the bottom-left.
    void setProjection2D();
    // The standard viewport: the view's viewport rectangle becomes the renderer's screen viewport
    // (applied now and at every frame), then the hook, when one is installed, sees it too.
    void setViewport();
    // Optional observer of setViewport(): gets the viewport rectangle in frame pixels.
    void setViewportHook(std::function<void(const Rect&)> hook) { _viewportHook = std::move(hook); }
    const Rect& getLastViewport() const { return _lastViewport; }

    // Drops every scene, listener, schedule and action and starts with fresh services, the
    // animation running and no view (tests).
    void reset();

  private:
    Director();
    void createServices();
    void releaseServices();
    void setNextScene();
    void drawScene();
    void purgeDirector();

    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    Renderer* _renderer = nullptr;
    GLView* _glView = nullptr;

    Scene* _runningScene = nullptr;  // retained (also in _sceneStack)
    Scene* _nextScene = nullptr;     // retained
    bool _sendCleanupToScene = false;
    std::vector<Scene*> _sceneStack;  // retained

    bool _stopped = false;
    bool _ended = false;
    bool _purgePending = false;
    bool _displayStats = false;
    bool _skipNextDelta = false;
    double _animationInterval = 1.0 / 60.0;
    float _deltaTime = 0;
    unsigned long _totalFrames = 0;
    FrameTiming _lastTiming;

    HookList<> _purgeHooks;
    HookList<float> _frameHooks;

    std::function<void(const Rect&)> _viewportHook;
    Rect _lastViewport;
};

}  // namespace engine
