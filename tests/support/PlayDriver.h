#pragma once
// The play-through driver: plays the game as a child's finger would, on the virtual engine clock.
// Every step is a real 1/60 s engine frame (the clock drives actions, schedules, sounds and
// QZUtils::millisecond together); touches go through the GL view at the world centre of named
// nodes; every wait has a timeout and, when it runs out, reports what it was waiting for through
// the failure handler (the gtest fixture PlayTest turns that into a test failure; the host's tour
// logs it and moves on to the next scene). It records the sound keys that played and reads the
// Java side's record through its PlayJavaSide.
//
// The vocabulary follows the scenes' scripts: tap, drag (with the list drag-out rule), multi-touch,
// waitUntil, enterScene (the curtain, tag 36214, gone and the scene layer's game number),
// skipTalk, panelReady, tapCell / tapMenu, tapNext, tapHome / back, starDialogToHub.
// Nothing here depends on a test framework. Main thread only.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/math/Vec2.h"
#include "game/shell/GameNumber.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine
class Loading;
class PBase;
class ScrollDoubleLayer;
class ScrollLayer;

namespace testing_support {

class PlayJavaSide;

// The sound keys of the sound table that started, in order, polled after every frame and every
// touch (a key counts once per new effect id). The background music is recorded by file.
class SoundRecorder {
  public:
    // Reads the starting point: what played before does not count.
    void start();
    // Records what started since the last poll.
    void poll();
    void clear() { _log.clear(); }

    const std::vector<std::string>& log() const { return _log; }
    int count(const std::string& key) const;
    bool played(const std::string& key) const { return count(key) > 0; }
    // The background music files started, in order.
    const std::vector<std::string>& music() const { return _music; }

  private:
    std::vector<std::string> _keys;  // every key of the sound table
    std::map<std::string, int> _lastEffect;
    int _lastMusicId = -1;
    std::vector<std::string> _log;
    std::vector<std::string> _music;
};

class PlayDriver {
  public:
    using FailHandler = std::function<void(const std::string& message)>;
    using Predicate = std::function<bool()>;

    static constexpr float kFrame = 1.0f / 60.0f;
    // Default timeouts (seconds of engine time).
    static constexpr float kWaitSeconds = 10.0f;
    static constexpr float kSceneSeconds = 15.0f;

    // `java` is not owned; it must outlive the driver (null: no Java record).
    explicit PlayDriver(PlayJavaSide* java = nullptr);

    // Receives every failed wait and missing node; the default logs under "play".
    void setFailHandler(FailHandler handler) { _fail = std::move(handler); }
    // Runs one engine frame of `dt` seconds in place of Director::stepFrame (benchmarks time it).
    void setFrameStep(std::function<void(float dt)> frameStep) { _frameStep = std::move(frameStep); }
    // Called by shot(name); the tour writes the screen there.
    void setShotHandler(std::function<void(const std::string& name)> handler) { _shot = std::move(handler); }
    // Reports a failure of the script (also used by the scripts themselves).
    void fail(const std::string& message);
    // Failures reported so far.
    int failures() const { return _failures; }

    // --- the clock ---
    void step(int frames = 1);
    // Frames until `seconds` of engine time have passed.
    void wait(float seconds);
    // Frames until `done` answers true (checked before every frame); false, reported with
    // `what`, after `timeout` seconds.
    bool waitUntil(const Predicate& done, float timeout, const std::string& what);
    bool waitUntil(const Predicate& done, const std::string& what) {
        return waitUntil(done, kWaitSeconds, what);
    }
    // The same for something that may not come (an offer that is not always due): false after
    // `timeout` seconds, without a failure.
    bool waitUntilOrNot(const Predicate& done, float timeout);
    // Frames until the layout preloader has no task left and the texture cache no picture being
    // decoded (a scene's later pictures in, say); false, reported with `what`, after `timeout`.
    bool waitForPreloads(const std::string& what, float timeout = kWaitSeconds);

    // --- input (world points) ---
    // Began and ended at the same point, one frame apart.
    void tapAt(const engine::Vec2& world);
    // At the node's world centre; reported when the node is null.
    bool tap(engine::Node* node, const std::string& what = "a node to tap");
    // The layout node `name` of the current scene (or any running node of that name).
    bool tap(const std::string& name);
    // Began at `from`, one move per frame along the straight line for `seconds`, then `hold`
    // seconds still at `to`, ended at `to`.
    void dragAt(const engine::Vec2& from, const engine::Vec2& to, float seconds = 0.5f, float hold = 0);
    bool drag(engine::Node* node, const engine::Vec2& to, float seconds = 0.5f, float hold = 0);
    // One finger that never lifts: began at `from`, straight on to each stop in turn (`seconds`
    // a leg, then `hold` seconds still there), ended at the last stop.
    void dragThrough(const engine::Vec2& from, const std::vector<engine::Vec2>& stops, float seconds = 0.5f,
                     float hold = 0);
    // A list cell dragged out: the first move 12 points to the left with no vertical wander (the
    // lists' drag-out rule), then on to `to`.
    bool dragOut(engine::Node* cell, const engine::Vec2& to, float seconds = 0.5f, float hold = 0);
    // One stroke per finger, all moving together (ids 1, 2, ...).
    struct Stroke {
        engine::Vec2 from, to;
    };
    void multiTouch(const std::vector<Stroke>& strokes, float seconds = 0.5f);
    // The back key, pressed and released.
    void back();

    // --- scenes ---
    engine::Scene* runningScene() const;
    // The scene change's curtain in the running engine scene, or null.
    Loading* curtain() const;
    // The front-most scene layer of the running engine scene, or null (the splash, the test menu).
    PBase* scene() const;
    GameNumber sceneNumber() const;
    // Waits until no curtain is left and the scene layer's game number is `number`.
    bool enterScene(GameNumber number, float timeout = kSceneSeconds);
    // Waits until the running change's curtain has built its destination and holds it unshown;
    // that scene, or null (a failure) after `timeout`. The frame that built it is the last stepped.
    PBase* waitForBuild(float timeout = kSceneSeconds);
    // A node by layout name in the current scene, else by engine name anywhere in the running
    // scene; null when there is none.
    engine::Node* find(const std::string& name) const;
    // The first node of class T below `root` (the running scene by default), parents before
    // children, siblings in child order.
    template <class T>
    T* findFirst(engine::Node* root = nullptr) const {
        T* found = nullptr;
        visit(root, [&found](engine::Node* n) {
            if (!found) found = dynamic_cast<T*>(n);
        });
        return found;
    }
    // Every node below `root` (the running scene by default), depth first, parents first.
    void visit(engine::Node* root, const std::function<void(engine::Node*)>& f) const;
    // The node's world centre (its content rectangle's middle).
    static engine::Vec2 centreOf(engine::Node* node);
    // Whether the node and every ancestor are visible and it is in the running scene.
    bool isShown(engine::Node* node) const;

    // --- the scripts' vocabulary ---
    // Waits for the intro dialogue's skip button (tag 5569 in the interface layer) and taps it.
    bool skipTalk(float timeout = kWaitSeconds);
    // Waits until the panel is shown and its lists take touches.
    bool panelReady(ScrollLayer* panel, float timeout = kWaitSeconds);
    // The first side panel of the current scene, or null.
    ScrollLayer* panel() const;
    // Taps the icon (tag 5668) of item cell `index` (menu cell `index`) once the panel is ready;
    // a cell scrolled out of the list's view is not scrolled into it.
    bool tapCell(ScrollLayer* panel, int index);
    bool tapMenu(ScrollDoubleLayer* panel, int index);
    // Drags the two-level panel's menu column upward until menu cell `index` is in its view (the
    // column starts at its top and menus are opened top to bottom); reported when it never comes.
    bool scrollMenuIntoView(ScrollDoubleLayer* panel, int index);
    // The icon of item cell `index`, or null.
    static engine::Node* cellIcon(ScrollLayer* panel, int index);
    // Waits until the next button is shown (user tag 2215, visible) and taps it.
    bool tapNext(float timeout = kWaitSeconds);
    // The same once the button's entrance has settled (1 s after it shows): a button that comes
    // back after being hidden brings the photo button back from its own place, and while it slides
    // there it takes a tap meant for Next.
    bool tapNextSettled(float timeout = kWaitSeconds);
    // Taps the home button, or presses the back key when the scene has none.
    bool tapHome();
    // After a star dialog opened: waits through it and the curtain until the hub runs.
    bool starDialogToHub(float timeout = 20.0f);

    // Asks the shot handler for a picture of the screen named `name`.
    void shot(const std::string& name);

    // The last touch the driver gave ("began 412,300", "moved", "ended") and the frames stepped
    // since: the tour files its slow frames with them, to tell what the game was doing.
    const std::string& lastInput() const { return _lastInput; }
    int framesSinceInput() const { return _framesSinceInput; }
    // The time the game spent handling the touches given since the last call, ms (wall and the
    // main thread's own CPU). On a device the touches are handled inside a frame; the tour adds
    // them to the frame that follows.
    struct InputTime {
        double wallMs = 0, threadCpuMs = 0;
    };
    InputTime takeInputTime();

    SoundRecorder& sounds() { return _sounds; }
    PlayJavaSide* java() const { return _java; }

    // The calling thread's CPU time so far, ms.
    static double threadCpuMs();

  private:
    void touch(int phase, const std::vector<int>& ids, const std::vector<engine::Vec2>& points);
    // Finger 1 moved once a frame along the line for `seconds`.
    void moveLine(const engine::Vec2& from, const engine::Vec2& to, float seconds);

    PlayJavaSide* _java;
    SoundRecorder _sounds;
    FailHandler _fail;
    std::function<void(const std::string&)> _shot;
    std::function<void(float)> _frameStep;
    int _failures = 0;
    std::string _lastInput;
    int _framesSinceInput = 0;
    InputTime _inputTime;
};

}  // namespace testing_support
