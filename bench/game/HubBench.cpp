// The hub on the headless GL ES context (Mesa llvmpipe), 1363 x 768, on the engine clock at 60
// frames per second:
// - its play-through from the launch (the splash, the title's intro, the play flow down the map,
//   the daily bonus declined) by the hub's own script: the median and the worst frame, each frame
//   split into the CPU side (the frame thread's update, visit and submission) and the GPU side
//   (the wait in glFinish for the rasteriser); the goal is every frame under 16.7 ms;
// - the scene change into the hub behind the curtain (from the hub again, a map-state entry): the
//   longest frame of each change, the frame that carries the load work (release, the hub's set-up
//   with its map, snowman and sound groups) and the engine time from gotoScene to the hub shown,
//   against the curtain's 500 ms floor.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "PlayBench.h"
#include "engine/base/AutoreleasePool.h"
#include "game/shell/GameManager.h"
#include "support/PlayDriver.h"
#include "support/PlayScript.h"

using namespace engine;
using testing_support::PlayDriver;

namespace {

bench::BenchGame& game() {
    static bench::BenchGame instance("hub");
    return instance;
}

// The launch through the hub's script, once (the first launch is the one with the title).
void BM_HubPlayThrough(benchmark::State& state) {
    if (!game().ready) {
        state.SkipWithError("no headless GL ES context");
        return;
    }
    const testing_support::PlayScript* script = testing_support::PlayScript::find(GameP014Main);
    if (!script) {
        state.SkipWithError("no hub script");
        return;
    }
    bench::FrameTimes times;
    PlayDriver driver(&game().java);
    driver.setFrameStep([&times](float dt) { bench::timedFrame(dt, &times); });
    for (auto _ : state) script->run(driver);
    if (driver.failures() > 0) state.SkipWithError("the hub's script failed");
    bench::reportFrames(state, times);
}
BENCHMARK(BM_HubPlayThrough)->Unit(benchmark::kMillisecond)->Iterations(1);

// One change per iteration: from the hub into the hub again, a map-state entry.
void BM_SceneChangeIntoHub(benchmark::State& state) {
    if (!game().ready) {
        state.SkipWithError("no headless GL ES context");
        return;
    }
    GameManager::getInstance()->setTitleState(false);
    PlayDriver driver(&game().java);
    driver.setFrameStep([](float dt) { bench::timedFrame(dt, nullptr); });
    if (!driver.enterScene(GameP014Main, 10)) {
        state.SkipWithError("the hub is not running");
        return;
    }
    double load = 0, shownAfter = 0;
    std::vector<double> longest;
    for (auto _ : state) {
        bench::ChangeTimes change;
        if (!bench::timedSceneChange(GameP014Main, &change)) {
            state.SkipWithError("the change was refused");
            return;
        }
        longest.push_back(change.longest);
        load = std::max(load, change.load);
        shownAfter = change.shownAfter;
        // The map-state entry's daily bonus and replay settle before the next change.
        driver.wait(1.0f);
        AutoreleasePool::current().clear();
    }
    state.counters["longest_frame_ms"] = bench::quantile(longest, 0.5);
    state.counters["worst_frame_ms"] = bench::quantile(longest, 1.0);
    state.counters["load_ms"] = load;
    state.counters["shown_after_ms"] = shownAfter;
}
BENCHMARK(BM_SceneChangeIntoHub)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
