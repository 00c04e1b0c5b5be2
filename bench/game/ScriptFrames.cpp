/*
 * Plays scenes by their scripts on the headless game and times the frames, for benchmarks that
 * start from the hub or run a chain of scenes. The Java side and the trip to the hub are set up
 * once and shared by the whole program, while each benchmark makes its own driver. Frames reach
 * the results through the driver's frame step: a lambda runs each frame with
 * scene_bench::timedFrame and passes null for those that must not count. Failures end up as a
 * skipped benchmark instead of a crash.
 */
#include "ScriptFrames.h"

#include <string>

#include "engine/base/AutoreleasePool.h"
#include "game/shell/Loading.h"
#include "java/JavaBridge.h"
#include "support/PlayDriver.h"
#include "support/PlayJavaSide.h"
#include "support/PlayScript.h"

using scene_bench::FrameTimes;
using scene_bench::quantile;
using testing_support::PlayDriver;
using testing_support::PlayScript;

namespace script_frames {

testing_support::InProcessPlayJavaSide& java() {
    static testing_support::InProcessPlayJavaSide side;
    // The initialiser runs once, after `side` exists, so the defaults and the bridge's port are in
    // place before any caller gets the reference.
    static const bool scripted = [] {
        side.scriptDefaults();
        engine::JavaBridge::setPort(side.port());
        return true;
    }();
    (void)scripted;
    return side;
}

bool atHub() {
    // The outcome is kept, a failure too: after a failed launch or hub script, later calls return
    // false without another try.
    static const bool ready = [] {
        const PlayScript* hub = PlayScript::find(GameHome);
        if (!scene_bench::LaunchedGame::get(java().port()).ready || !hub) return false;
        PlayDriver driver(&java());
        hub->run(driver);
        return driver.failures() == 0;
    }();
    return ready;
}

void backToHub(PlayDriver& driver) {
    // At the hub already, no change is started; the driver still enters and settles, so both cases
    // end in the same state.
    if (driver.sceneNumber() != GameHome) Loading::gotoScene(GameHome, nullptr);
    driver.enterScene(GameHome, 10);
    driver.wait(1.0f);  // the hub's replay and daily bonus settle
}

bool playFromHub(benchmark::State& state, GameNumber number, const std::string& scene, Count count,
                 FrameTimes* times) {
    const PlayScript* script = PlayScript::find(number);
    if (!atHub() || !script) {
        state.SkipWithError(("no headless game at the hub, or no script of " + scene).c_str());
        return false;
    }
    PlayDriver driver(&java());
    for (auto _ : state) {
        if (!Loading::gotoScene(number, nullptr) || !driver.enterScene(number)) {
            state.SkipWithError(("the change into " + scene + " was refused").c_str());
            return false;
        }
        // Set only after the scene is entered, so the change into it adds nothing to `times`, even
        // with kAll. The test comes before the frame runs, so a frame is judged by what was
        // showing when it began.
        driver.setFrameStep([times, count, number, &driver](float dt) {
            const bool counted =
                count == Count::kAll || (driver.sceneNumber() == number && !Loading::getRunningCurtain());
            scene_bench::timedFrame(dt, counted ? times : nullptr);
        });
        script->run(driver);
        // Emptied again so that the next iteration's change isn't added to `times`.
        driver.setFrameStep({});
    }
    // Still returns true: the frames are kept for the caller although the benchmark is marked as
    // skipped.
    if (driver.failures() > 0) state.SkipWithError(("the script of " + scene + " failed").c_str());
    return true;
}

void changesFromHub(benchmark::State& state, GameNumber number, const std::function<void()>& beforeEach) {
    if (!atHub()) {
        state.SkipWithError("no headless game at the hub");
        return;
    }
    PlayDriver driver(&java());
    driver.setFrameStep([](float dt) { scene_bench::timedFrame(dt, nullptr); });
    scene_bench::measureSceneChanges(state, number, [&driver, &beforeEach] {
        // The hub comes first, so `beforeEach` can prepare on the settled map without the way back
        // undoing it.
        backToHub(driver);
        if (beforeEach) beforeEach();
    });
}

bool playScripts(benchmark::State& state, PlayDriver& driver, std::initializer_list<GameNumber> scenes) {
    if (!scene_bench::HeadlessGame::get().ready) {
        state.SkipWithError("no headless GL ES context");
        return false;
    }
    for (auto _ : state) {
        // `scenes` must not be empty. Only the first scene is opened here; each later one has to
        // be reached by the script before it.
        if (!Loading::gotoScene(*scenes.begin(), nullptr)) {
            state.SkipWithError("the change was refused");
            return false;
        }
        for (GameNumber number : scenes) {
            const PlayScript* script = PlayScript::find(number);
            if (!script) {
                state.SkipWithError("a scene has no script");
                return false;
            }
            script->run(driver);
        }
    }
    // Counts from the driver's whole life, so one failure in any iteration skips the benchmark.
    if (driver.failures() > 0) {
        state.SkipWithError("a script failed");
        return false;
    }
    return true;
}

std::map<int, FrameTimes> playByScene(benchmark::State& state, std::initializer_list<GameNumber> scenes) {
    std::map<int, FrameTimes> byScene;
    PlayDriver driver(&java());
    driver.setFrameStep([&byScene, &driver](float dt) {
        const bool changing = Loading::getRunningCurtain() != nullptr;
        // The scene number is read before the frame runs, so a frame that starts a change belongs
        // to the scene being left.
        scene_bench::timedFrame(dt, changing ? nullptr : &byScene[driver.sceneNumber()]);
    });
    if (!playScripts(state, driver, scenes)) return {};
    // The frame step is still set, so these closing frames count for the scene then showing,
    // unless a curtain is up.
    driver.wait(1.0f);
    engine::AutoreleasePool::current().clear();
    return byScene;
}

void playAndReportByScene(benchmark::State& state, std::initializer_list<GameNumber> scenes) {
    const std::map<int, FrameTimes> frames = playByScene(state, scenes);
    if (frames.empty()) return;
    for (GameNumber number : scenes) {
        const auto found = frames.find(number);
        // A scene that never showed without a curtain has no entry and gets no counters. Number
        // 12, for example, reports under names such as "s12_worst_gpu_ms".
        if (found != frames.end())
            report(state, "s" + std::to_string(static_cast<int>(number)) + "_", found->second);
    }
}

void changesIntoItself(benchmark::State& state, GameNumber number) {
    if (!scene_bench::HeadlessGame::get().ready) {
        state.SkipWithError("no headless GL ES context");
        return;
    }
    PlayDriver driver(&java());
    driver.setFrameStep([](float dt) { scene_bench::timedFrame(dt, nullptr); });
    // This first opening stays outside the measured changes, so each of them starts from the scene
    // itself.
    if (!Loading::gotoScene(number, nullptr) || !driver.enterScene(number)) {
        state.SkipWithError("the scene does not open");
        return;
    }
    scene_bench::measureSceneChanges(state, number, nullptr, [&driver] { driver.wait(0.5f); });
}

void report(benchmark::State& state, const std::string& prefix, const FrameTimes& times) {
    scene_bench::reportFrames(state, times, prefix);
    state.counters[prefix + "worst_gpu_ms"] = quantile(times.gpu, 1.0);
}

}  // namespace script_frames
