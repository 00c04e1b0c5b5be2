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

#include <initializer_list>

#include "SceneBench.h"
#include "ScriptFrames.h"
#include "engine/base/AutoreleasePool.h"
#include "support/PlayDriver.h"
#include "support/PlayJavaSide.h"

using namespace engine;
using scene_bench::FrameTimes;
using scene_bench::quantile;
using testing_support::PlayDriver;

namespace {

// The scripts of `scenes` one after another from the change into the first, every frame counted.
void playThrough(benchmark::State& state, std::initializer_list<GameNumber> scenes) {
    FrameTimes times;
    PlayDriver driver(&script_frames::java());
    driver.setFrameStep([&times](float dt) { scene_bench::timedFrame(dt, &times); });
    if (!script_frames::playScripts(state, driver, scenes)) return;
    scene_bench::reportFrames(state, times);
    state.counters["p99_cpu_ms"] = quantile(times.cpu, 0.99);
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

void BM_SceneChangeIntoDreamCatcher(benchmark::State& state) {
    script_frames::changesIntoItself(state, GameP002);
}
BENCHMARK(BM_SceneChangeIntoDreamCatcher)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SceneChangeIntoGarland(benchmark::State& state) {
    script_frames::changesIntoItself(state, GameP006Garland);
}
BENCHMARK(BM_SceneChangeIntoGarland)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SceneChangeIntoWreath(benchmark::State& state) {
    script_frames::changesIntoItself(state, GameP006Deco);
}
BENCHMARK(BM_SceneChangeIntoWreath)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
