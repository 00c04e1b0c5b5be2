// The cake-pop scenes on the headless GL ES context (Mesa llvmpipe), 1363 x 768, on the engine
// clock at 60 frames per second:
// - the play-through of the making and the show by their scripts, from the change into the making
//   to the hub after the star dialog (three crumb bags, the frosting, the stirring, five scoops,
//   five sticks; five balls dressed on the show): the median and the worst frame of each scene,
//   with the CPU side (the frame thread's update, visit and submission) and the GPU side (the
//   wait in glFinish); the goals are every frame under 16.7 ms and the CPU side under 1 ms;
// - the scene change into each behind the curtain (from the scene into itself): the longest
//   frame of each change, the frame that carries the load work and the engine time from
//   gotoScene to the scene shown, against the curtain's 500 ms floor.
#include <benchmark/benchmark.h>

#include "SceneBench.h"
#include "ScriptFrames.h"

namespace {

void BM_CakePopPlayThrough(benchmark::State& state) {
    script_frames::playAndReportByScene(state, {GameP012, GameP012Show});
}
BENCHMARK(BM_CakePopPlayThrough)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SceneChangeIntoCakePopMaking(benchmark::State& state) {
    script_frames::changesIntoItself(state, GameP012);
}
BENCHMARK(BM_SceneChangeIntoCakePopMaking)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SceneChangeIntoCakePopShow(benchmark::State& state) {
    script_frames::changesIntoItself(state, GameP012Show);
}
BENCHMARK(BM_SceneChangeIntoCakePopShow)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
