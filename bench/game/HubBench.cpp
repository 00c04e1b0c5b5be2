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
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "SceneBench.h"
#include "ScriptFrames.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "game/shell/GameManager.h"
#include "support/PlayDriver.h"
#include "support/PlayJavaSide.h"
#include "support/PlayScript.h"

using namespace engine;
using testing_support::PlayDriver;

namespace {

using scene_bench::FrameTimes;
using scene_bench::quantile;
using scene_bench::timedFrame;

using script_frames::java;

scene_bench::LaunchedGame& game() {
    return scene_bench::LaunchedGame::get(java().port());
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
    FrameTimes times;
    PlayDriver driver(&java());
    driver.setFrameStep([&times](float dt) { timedFrame(dt, &times); });
    for (auto _ : state) script->run(driver);
    if (driver.failures() > 0) state.SkipWithError("the hub's script failed");
    scene_bench::reportFrames(state, times);
    // Past the splash's first frame, which builds the hub whole before the splash's 3 s end.
    if (times.wall.size() > 1) {
        const auto after = std::max_element(times.wall.begin() + 1, times.wall.end());
        state.counters["worst_after_build_ms"] = *after;
        state.counters["worst_after_build_no"] = static_cast<double>(after - times.wall.begin() + 1);
        state.counters["worst_cpu_after_build_ms"] =
            *std::max_element(times.cpu.begin() + 1, times.cpu.end());
    }
    // Which frame it was (1 is the splash's first, which builds the hub).
    const auto worst = std::max_element(times.wall.begin(), times.wall.end());
    state.counters["worst_frame_no"] =
        worst == times.wall.end() ? 0 : static_cast<double>(worst - times.wall.begin() + 1);
}
BENCHMARK(BM_HubPlayThrough)->Unit(benchmark::kMillisecond)->Iterations(1);

// One change per iteration: from the hub into the hub again, a map-state entry.
void BM_SceneChangeIntoHub(benchmark::State& state) {
    if (!game().ready) {
        state.SkipWithError("no headless GL ES context");
        return;
    }
    GameManager::getInstance()->setTitleState(false);
    PlayDriver driver(&java());
    driver.setFrameStep([](float dt) { timedFrame(dt, nullptr); });
    if (!driver.enterScene(GameP014Main, 10)) {
        state.SkipWithError("the hub is not running");
        return;
    }
    // The map-state entry's daily bonus and replay settle before the next change.
    scene_bench::measureSceneChanges(state, GameP014Main, nullptr, [&driver] { driver.wait(1.0f); });
}
BENCHMARK(BM_SceneChangeIntoHub)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
