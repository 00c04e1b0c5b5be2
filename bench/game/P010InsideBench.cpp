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
//   shown, against the curtain's 500 ms floor;
// - a card cell's and a lace cell's taps in the inside (TapTimes): the frame thread's CPU time of
//   the touch that picks, against the goal of a frame's CPU side under 1 ms.
#include <benchmark/benchmark.h>

#include "SceneBench.h"
#include "ScriptFrames.h"
#include "TapTimes.h"
#include "framework/nodes/QZSprite.h"
#include "game/scenes/P010_Inside.h"
#include "game/shell/Loading.h"
#include "game/widgets/ScrollDoubleLayer.h"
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

// The inside as it opens (the talk skipped), then each iteration a card other than the shown one
// and a lace, as the player picks them: the cards go through the three lace variants (a lace
// shows from the first iteration on, so that each card tap puts the shown lace on the new card)
// and every tap shows a picture the last did not.
void BM_P010InsideTaps(benchmark::State& state) {
    if (!script_frames::atHub()) {
        state.SkipWithError("no headless game at the hub");
        return;
    }
    testing_support::PlayDriver driver(&script_frames::java());
    TapTimes taps(driver);
    P010_Inside* scene = nullptr;
    if (Loading::gotoScene(GameP010Inside, nullptr) && driver.enterScene(GameP010Inside))
        scene = dynamic_cast<P010_Inside*>(driver.scene());
    ScrollDoubleLayer* list = scene ? scene->getList() : nullptr;
    if (!list || !driver.skipTalk()) {
        state.SkipWithError("the inside did not open");
        return;
    }
    driver.wait(2.0f);
    int turn = 0;
    for (auto _ : state) {
        // The first five cells of each menu, which show without scrolling.
        const int card = (turn + 1) % 5;
        const int lace = turn % 5;
        ++turn;
        // The cells slide in for about a second after a menu tap; a tap before then only stops them.
        if (!driver.tapMenu(list, P010_Inside::kMenuCard)) break;
        driver.wait(1.5f);
        taps.time("card", [&] { driver.tapCell(list, card); });
        driver.wait(1.0f);
        if (!driver.tapMenu(list, P010_Inside::kMenuLace)) break;
        driver.wait(1.5f);
        taps.time("lace", [&] { driver.tapCell(list, lace); });
        driver.wait(1.0f);
        if (scene->getCardNumber() != card || static_cast<int>(scene->getLace()->getUserTag()) != lace) {
            state.SkipWithError("a tap did not pick its cell");
            break;
        }
    }
    taps.report(state);
    script_frames::backToHub(driver);
}
BENCHMARK(BM_P010InsideTaps)->Unit(benchmark::kMillisecond)->Iterations(12);

}  // namespace
