// Every scene's change behind the loading curtain, on the headless GL ES context (Mesa llvmpipe),
// 1363 x 768, on the engine clock at 60 frames per second, launched to the hub's map by the hub's
// script first: one benchmark per game number, each change from the hub's map into the scene and
// home again outside the timing. Counters: the median and the worst change's longest frame, the
// frame that builds the scene behind the curtain, and the engine time from gotoScene to the scene
// shown (the goals: no frame over 16.7 ms, the scene shown inside the curtain's 500 ms floor).
#include <benchmark/benchmark.h>

#include "SceneBench.h"
#include "ScriptFrames.h"
#include "support/PlayDriver.h"
#include "support/PlayJavaSide.h"

using testing_support::PlayDriver;

namespace {

void BM_SceneChangeInto(benchmark::State& state) {
    const auto number = static_cast<GameNumber>(state.range(0));
    if (!script_frames::atHub()) {
        state.SkipWithError("no headless game at the hub");
        return;
    }
    PlayDriver driver(&script_frames::java());
    driver.setFrameStep([](float dt) { scene_bench::timedFrame(dt, nullptr); });
    scene_bench::measureSceneChanges(state, number, [&driver] { script_frames::backToHub(driver); });
    script_frames::backToHub(driver);
}
BENCHMARK(BM_SceneChangeInto)
    ->DenseRange(GameNumberFirst, GameNumberLast - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
