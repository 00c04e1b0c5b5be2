// The dream catcher (game 2), the garland (9) and the wreath (10) on the headless GL ES context
// (Mesa llvmpipe), 1363 x 768, on the engine clock at 60 frames per second:
// - each mini-game's play-through by its scenes' scripts, from the scene change into its first
//   scene to the hub after the star dialog (the garland's goes on through the wreath): the median
//   and the worst frame, each split into the CPU side and the GPU side (the wait in glFinish);
//   the goal is every frame under 16.7 ms, the CPU side under 1 ms;
// - the scene change into each scene behind the curtain: the longest frame of each change, the
//   frame that carries the load work and the engine time from gotoScene to the scene shown,
//   against the curtain's 500 ms floor.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <initializer_list>

#include "SceneBench.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "game/shell/Loading.h"
#include "java/JavaBridge.h"
#include "support/PlayDriver.h"
#include "support/PlayJavaSide.h"
#include "support/PlayScript.h"

using namespace engine;
using scene_bench::FrameTimes;
using scene_bench::quantile;
using testing_support::PlayDriver;
using testing_support::PlayScript;

namespace {

testing_support::InProcessPlayJavaSide& java() {
    static testing_support::InProcessPlayJavaSide side;
    static const bool scripted = [] {
        side.scriptDefaults();
        JavaBridge::setPort(side.port());
        return true;
    }();
    (void)scripted;
    return side;
}

// The scripts of `scenes` one after another from the change into the first.
void playThrough(benchmark::State& state, std::initializer_list<GameNumber> scenes) {
    if (!scene_bench::HeadlessGame::get().ready) {
        state.SkipWithError("no headless GL ES context");
        return;
    }
    FrameTimes times;
    PlayDriver driver(&java());
    driver.setFrameStep([&times](float dt) { scene_bench::timedFrame(dt, &times); });
    for (auto _ : state) {
        if (!Loading::gotoScene(*scenes.begin(), nullptr)) {
            state.SkipWithError("the change was refused");
            return;
        }
        for (GameNumber number : scenes) {
            const PlayScript* script = PlayScript::find(number);
            if (!script) {
                state.SkipWithError("a scene has no script");
                return;
            }
            script->run(driver);
        }
    }
    if (driver.failures() > 0) state.SkipWithError("a script failed");
    state.counters["frames"] = static_cast<double>(times.wall.size());
    state.counters["median_frame_ms"] = quantile(times.wall, 0.5);
    state.counters["worst_frame_ms"] = quantile(times.wall, 1.0);
    state.counters["median_cpu_ms"] = quantile(times.cpu, 0.5);
    state.counters["p99_cpu_ms"] = quantile(times.cpu, 0.99);
    state.counters["worst_cpu_ms"] = quantile(times.cpu, 1.0);
    state.counters["median_gpu_ms"] = quantile(times.gpu, 0.5);
    driver.wait(1.0f);
    AutoreleasePool::current().clear();
}

void BM_DreamCatcherPlayThrough(benchmark::State& state) {
    playThrough(state, {GameP002});
}
BENCHMARK(BM_DreamCatcherPlayThrough)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GarlandAndWreathPlayThrough(benchmark::State& state) {
    playThrough(state, {GameP006Garland, GameP006Deco});
}
BENCHMARK(BM_GarlandAndWreathPlayThrough)->Unit(benchmark::kMillisecond)->Iterations(1);

// One change per iteration from the scene into itself; the intro settles in between.
void sceneChanges(benchmark::State& state, GameNumber number) {
    if (!scene_bench::HeadlessGame::get().ready) {
        state.SkipWithError("no headless GL ES context");
        return;
    }
    PlayDriver driver(&java());
    driver.setFrameStep([](float dt) { scene_bench::timedFrame(dt, nullptr); });
    if (!Loading::gotoScene(number, nullptr) || !driver.enterScene(number)) {
        state.SkipWithError("the scene does not open");
        return;
    }
    scene_bench::measureSceneChanges(state, number, nullptr, [&driver] { driver.wait(0.5f); });
}

void BM_SceneChangeIntoDreamCatcher(benchmark::State& state) {
    sceneChanges(state, GameP002);
}
BENCHMARK(BM_SceneChangeIntoDreamCatcher)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SceneChangeIntoGarland(benchmark::State& state) {
    sceneChanges(state, GameP006Garland);
}
BENCHMARK(BM_SceneChangeIntoGarland)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SceneChangeIntoWreath(benchmark::State& state) {
    sceneChanges(state, GameP006Deco);
}
BENCHMARK(BM_SceneChangeIntoWreath)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
