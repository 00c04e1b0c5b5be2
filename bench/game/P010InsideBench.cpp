// The invitation card's inside on the headless GL ES context (Mesa llvmpipe), 1363 x 768, on the
// engine clock at 60 frames per second, launched to the hub's map by the hub's script first:
// - the inside's play-through by its own script (the intro talk skipped, a card and a lace from
//   the two-level list, Next and the card's closing animation): the median and the worst frame
//   while the inside shows, each split into the CPU side (the frame thread's update, visit and
//   submission) and the GPU side (the wait in glFinish); the goals are every frame under 16.7 ms
//   and the CPU side under 1 ms;
// - the scene change from the hub into the inside behind the curtain: the longest frame of each
//   change, the frame that carries the load work (release, the inside's set-up with its layout,
//   list, card and intro talk, its sound groups) and the engine time from gotoScene to the inside
//   shown, against the curtain's 500 ms floor.
#include <benchmark/benchmark.h>

#include "SceneBench.h"
#include "ScriptFrames.h"
#include "support/PlayDriver.h"
#include "support/PlayJavaSide.h"

namespace {

// The inside's script once, from the hub into the inside to the change into the cover. Only the
// frames that show the inside count: the change into the cover has its own figures.
void BM_P010InsidePlayThrough(benchmark::State& state) {
    scene_bench::FrameTimes times;
    if (!script_frames::playFromHub(state, GameP010Inside, "the card's inside",
                                    script_frames::Count::kWhileShown, &times))
        return;
    testing_support::PlayDriver driver(&script_frames::java());
    script_frames::backToHub(driver);
    script_frames::report(state, "", times);
}
BENCHMARK(BM_P010InsidePlayThrough)->Unit(benchmark::kMillisecond)->Iterations(1);

// One change per iteration: from the hub into the inside, then home again outside the timing.
void BM_SceneChangeIntoP010Inside(benchmark::State& state) {
    script_frames::changesFromHub(state, GameP010Inside);
}
BENCHMARK(BM_SceneChangeIntoP010Inside)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
