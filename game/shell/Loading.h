#pragma once
// The loading curtain, the only way from one scene to another after start-up. The whole game lives
// in one engine scene; a game scene is a layer in it. A change drops the curtain over the running
// engine scene (phase 0, 0.5 s, back-out ease), removes the old scene layer with cleanup, releases
// unused textures, skeleton data and every sound of the controller, creates the new scene through
// the scene registry once the destination's preloads (its own preload function and the files the
// registry lists for it, read and decoded on the preloader's workers while the curtain is down, so
// that the frame that builds it only uploads and creates nodes) have all completed and no earlier
// than 500 ms after the load phase began (phase 1), adds it under the curtain and lifts the
// curtain (phase 2, 0.5 s, sine-out ease), which then removes itself. Between the build and the
// showing the pending scene's deferred steps run, one a frame, and then its parts are drawn off
// screen a few a frame (first-draw costs paid behind the curtain); the scene shows once its steps
// are done, never before the floor. While a change runs every touch is swallowed, the back key is
// off and a second change is refused. Main thread only.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "framework/nodes/QZLayer.h"
#include "game/shell/GameNumber.h"
#include "game/shell/SceneWarmer.h"

namespace engine {
class EventListenerCustom;
}
class QZLayerJson;

class Loading : public QZLayer {
  public:
    enum Phase { kPhaseCurtainIn = 0, kPhaseLoading = 1, kPhaseCurtainOut = 2 };

    static constexpr int kCurtainTag = 36214;
    static constexpr int kCurtainZOrder = 99999;
    static constexpr int kLayoutZOrder = 10;
    static constexpr int kWhiteLayerZOrder = 1;
    static constexpr float kMoveSeconds = 0.5f;
    static constexpr float kLoadPauseSeconds = 0.1f;
    // The new scene shows no earlier than this after the load phase began.
    static constexpr int64_t kMinLoadMs = 500;
    // The pending scene's off-screen parts drawn a frame.
    static constexpr int kWarmUnitsPerFrame = 2;
    // No warming this close to the floor (a frame at 60 per second, and some).
    static constexpr int64_t kWarmStopBeforeFloorMs = 20;
    // The destination's sound keys preloaded a frame: at most this many, and none more once
    // kSoundFrameBudgetMs of the frame has gone to them (at least one a frame). A key read for the
    // first time reads its files through for their lengths, up to 2 ms for a long voice: eight
    // such keys made one frame of a room's first visit 6-7 ms.
    static constexpr size_t kSoundKeysPerFrame = 8;
    static constexpr double kSoundFrameBudgetMs = 1.0;
    // The build waits a frame for the keys still left while the floor is further off than this;
    // closer, it registers them at once, so that a slow machine still shows the scene at the floor.
    static constexpr int64_t kSoundWaitBeforeFloorMs = 150;
    // The curtain's layer user tag that keeps its own entry from starting the phases.
    static constexpr float kUserTagStayOnScene = 1;
    static constexpr const char* kLayoutFile = "game/json/loading.json";
    static constexpr const char* kVideoClosedEvent = "yqGetFreeClosedNotif";

    // True while a scene change runs (from gotoScene until the curtain has gone up).
    static bool s_isLoading;

    // Starts a change to `number`, handing `parameter` unchanged to the destination's create
    // function. Null, with nothing changed, while another change runs or when `number` is not
    // registered (logged); the caller still owns a heap parameter then and frees it. Otherwise the
    // change owns it until the destination is created, and frees it should its curtain go first.
    static Loading* gotoScene(GameNumber number, void* parameter);
    // The curtain comes down and goes up again over the running scene; nothing else changes.
    // Refused while a scene change runs.
    static void showLoading();
    // The phase machine: phase 0 adds a new curtain to the running engine scene (null when a change
    // runs); phases 1 and 2 move the running change's curtain on. Returns the curtain.
    static Loading* gotoPhase(GameNumber number, void* parameter, int phase);
    // The curtain of the running scene change, or null.
    static Loading* getRunningCurtain() { return s_current; }
    // Work of a scene being built that can wait: while a change builds its destination or holds
    // it pending, `step` runs in a frame of its own after the build (steps in the order given,
    // one a frame) before the scene is shown; otherwise at once. `owner` (may be null) is retained
    // until the step has run or the curtain goes without running it.
    static void runBehindCurtain(engine::Ref* owner, const std::function<void()>& step);

    // Tests: the per-frame sound preload's budget (kSoundFrameBudgetMs; 0: one key a frame).
    static void setSoundFrameBudgetForTests(double ms) { s_soundFrameBudgetMs = ms; }

    // Whether entering `number` offers the video advertisement.
    static bool shouldDisplayVideoAds(GameNumber number);
    // Whether `number` is the scene the hub enters a room by (the thirteen rooms' first scenes).
    static bool isRoomEntry(GameNumber number);
    // The room of a scene: the sound group the destination preloads after "Common" and "Home";
    // null for 10 and 24.
    static const char* getSceneSoundGroup(GameNumber number);

    ~Loading() override;
    virtual bool init(GameNumber number, void* parameter, int phase);
    using QZLayer::init;

    void onEnter() override;
    void onExit() override;

    // Runs the action of the current phase; stayOnScene is true for showLoading.
    void doLoading(bool stayOnScene);
    void releaseResources();
    void loadNextSceneResources();
    // Queues the sound groups: "Common", "Home", then the destination's (see preloadSoundKeys).
    void loadNextSceneSound();
    // Creates the destination (retained as the pending scene) and shows it no earlier than the
    // 500 ms floor.
    void createAndShowNextScene();
    // Adds `node` to the running engine scene and starts phase 2; the pending scene is shown once.
    void showNextScene(engine::Node* node);
    // The video of the location "loading", when the framework reports it ready.
    void playVideoAds(bool flag);
    // End of phase 2: the curtain leaves and the back key comes back.
    void onLoadScene3StepCompleted();

    int getPhase() const { return _phase; }
    GameNumber getGameNumber() const { return _gameNumber; }
    int getPreloadCounter() const { return _preloadCounter; }
    size_t getPendingStepCount() const { return _pendingSteps.size(); }
    engine::Node* getPendingScene() const { return _pendingScene; }
    QZLayerJson* getLayout() const { return _layout; }

  private:
    static Loading* addCurtain(GameNumber number, void* parameter, bool stayOnScene);
    // Moves the layout to y in 0.5 s with the phase's ease (in: back-out, out: sine-out), then `then`.
    void moveLayout(float y, bool curtainIn, const std::function<void()>& then);
    void onPreloadStarted();
    void onPreloadCompleted();
    // Preloads up to `count` of the change's sound keys still waiting, stopping once `budgetMs`
    // of real time has gone (at least one key); the frames after the load frame take them a
    // budget at a time, and the build (near the floor) and the showing take what is left.
    void preloadSoundKeys(size_t count, double budgetMs = -1);
    // The 500 ms floor has passed: the pending scene shows now unless a step is left or ran in
    // this frame.
    void onFloorReached();
    // Every frame while a scene is pending: its next step; else, once the floor has passed, the
    // showing; else a few of its parts drawn off screen. One of the three a frame, so that the
    // frame that first draws the scene carries no step and no warming.
    void onPendingFrame(float elapsed);
    void runPendingSteps();
    // The video-closed path: the pending scene at once, its steps run first.
    void showPendingScene();
    void removeListener(engine::EventListenerCustom*& listener);

    struct PendingStep {
        engine::RefPtr<engine::Ref> owner;
        std::function<void()> run;
    };

    engine::Node* _pendingScene = nullptr;  // retained from creation until shown
    std::deque<PendingStep> _pendingSteps;
    SceneWarmer _warmer;
    std::vector<std::string> _soundKeys;  // the change's sound keys, preloaded up to _soundNext
    size_t _soundNext = 0;
    unsigned long _soundFrame = ~0ul;  // the engine frame that preloaded keys last
    bool _building = false;            // inside the destination's create function
    bool _warmCollected = false;       // the pending scene's parts are split for drawing off screen
    bool _floorReached = false;
    bool _stepRanThisFrame = false;  // set by the pending frame that ran a step, until the next
    GameNumber _gameNumber = GameHome;
    void* _parameter = nullptr;
    // Set while a scene change holds a parameter not yet handed to the destination's create
    // function; a curtain destroyed then frees it.
    bool _ownsParameter = false;
    int _phase = kPhaseCurtainIn;
    int64_t _loadStartTime = 0;
    int _preloadCounter = 0;
    bool _waitingForPreload = false;
    engine::EventListenerCustom* _preloadStartListener = nullptr;
    engine::EventListenerCustom* _preloadCompleteListener = nullptr;
    engine::EventListenerCustom* _videoClosedListener = nullptr;
    QZLayerJson* _layout = nullptr;  // child, or null when the layout file cannot be read

    static Loading* s_current;  // the scene change's curtain while it runs; not retained
    static double s_soundFrameBudgetMs;
};
