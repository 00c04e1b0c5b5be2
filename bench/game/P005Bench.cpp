// The party room on the headless GL ES context (Mesa llvmpipe), 1363 x 768, on the engine clock at
// 60 frames per second, launched to the hub's map by the hub's script first:
// - the room's play-through by its own script (the talk skipped, seven categories opened from the
//   two-level panel: the wall, the dream catcher, two guests, the snowman, the cake pop, the bottle
//   and the garland; Next and the star reward back to the hub): the median and the worst frame,
//   each split into the CPU side (the frame thread's update, visit and submission) and the GPU side
//   (the wait in glFinish); the goals are every frame under 16.7 ms and the CPU side under 1 ms;
// - the scene change from the hub into the room behind the curtain (its layout and the heroine's
//   skeleton preloaded by the workers): the longest frame of each change, the frame that carries
//   the load work (release, the room's set-up with its panel, the heroine and seven guests, its
//   sound groups) and the engine time from gotoScene to the room shown, against the curtain's
//   500 ms floor.
#include <benchmark/benchmark.h>

#include "SceneBench.h"
#include "ScriptFrames.h"

namespace {

// The room's script once, from the hub through the room back to the hub.
void BM_P005PlayThrough(benchmark::State& state) {
    scene_bench::FrameTimes times;
    if (script_frames::playFromHub(state, GameP005, "the party room", script_frames::Count::kAll, &times))
        scene_bench::reportFrames(state, times);
}
BENCHMARK(BM_P005PlayThrough)->Unit(benchmark::kMillisecond)->Iterations(1);

// One change per iteration: from the hub into the room, then home again outside the timing.
void BM_SceneChangeIntoP005(benchmark::State& state) {
    script_frames::changesFromHub(state, GameP005);
}
BENCHMARK(BM_SceneChangeIntoP005)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
