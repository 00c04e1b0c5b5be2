// The nail salon on the headless GL ES context (Mesa llvmpipe), 1363 x 768, on the engine clock at
// 60 frames per second, launched to the hub's map by the hub's script first:
// - the salon's play-through by its own script (a shape, a nail opened, a pattern and a
//   decoration, the way back, two bracelets, Next and the star reward back to the hub): the median
//   and the worst frame, each frame split into the CPU side (the frame thread's update, visit and
//   submission, the nail's render textures included) and the GPU side (the wait in glFinish); the
//   goals are every frame under 16.7 ms and the CPU side under 1 ms;
// - the scene change from the hub into the salon behind the curtain: the longest frame of each
//   change, the frame that carries the load work (release, the salon's set-up with its hand, its
//   five nails and their canvases, its lists and sound groups) and the engine time from gotoScene
//   to the salon shown, against the curtain's 500 ms floor.
#include <benchmark/benchmark.h>

#include "SceneBench.h"
#include "ScriptFrames.h"

namespace {

// The salon's script once, from the hub through the salon back to the hub.
void BM_P008PlayThrough(benchmark::State& state) {
    scene_bench::FrameTimes times;
    if (script_frames::playFromHub(state, GameP008, "the salon", script_frames::Count::kAll, &times))
        scene_bench::reportFrames(state, times);
}
BENCHMARK(BM_P008PlayThrough)->Unit(benchmark::kMillisecond)->Iterations(1);

// One change per iteration: from the hub into the salon, then home again outside the timing.
void BM_SceneChangeIntoP008(benchmark::State& state) {
    script_frames::changesFromHub(state, GameP008);
}
BENCHMARK(BM_SceneChangeIntoP008)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
