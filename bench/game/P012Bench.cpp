// The cake-pop scenes on the headless GL ES context (Mesa llvmpipe), 1363 x 768, on the engine
// clock at 60 frames per second:
// - the play-through of the making and the show by their scripts, from the change into the making
//   to the hub after the star dialog (three crumb bags, the frosting, the stirring, five scoops,
//   five sticks; five balls dressed on the show): the median and the worst frame of each scene,
//   with the CPU side (the frame thread's update, visit and submission) and the GPU side (the
//   wait in glFinish); the goals are every frame under 16.7 ms and the CPU side under 1 ms;
// - the scene change into each behind the curtain (from the scene into itself): the longest
//   frame of each change, the frame that carries the load work and the engine time from
//   gotoScene to the scene shown, against the curtain's 500 ms floor;
// - the show's ball and decoration taps (TapTimes): the frame thread's CPU time of the touch that
//   picks, against the goal of a frame's CPU side under 1 ms.
#include <benchmark/benchmark.h>

#include "SceneBench.h"
#include "ScriptFrames.h"
#include "TapTimes.h"
#include "game/scenes/P012_show.h"
#include "game/shell/Loading.h"
#include "game/widgets/ScrollDoubleLayer.h"
#include "support/PlayDriver.h"
#include "support/PlayJavaSide.h"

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

// The show as it opens from the hub, then each iteration a ball (the fourteen in turn, each on
// the next pop) and a decoration (the twelve in turn, on a random pop), as the player picks them.
void BM_CakePopShowTaps(benchmark::State& state) {
    if (!script_frames::atHub()) {
        state.SkipWithError("no headless game at the hub");
        return;
    }
    testing_support::PlayDriver driver(&script_frames::java());
    TapTimes taps(driver);
    P012_show* scene = nullptr;
    if (Loading::gotoScene(GameP012Show, nullptr) && driver.enterScene(GameP012Show))
        scene = dynamic_cast<P012_show*>(driver.scene());
    ScrollDoubleLayer* list = scene ? scene->getList() : nullptr;
    if (!list || !driver.panelReady(list)) {
        state.SkipWithError("the show did not open");
        return;
    }
    driver.wait(1.0f);
    int turn = 0;
    for (auto _ : state) {
        const int ball = turn % 14;
        // Cell 0 of the decorations is the cancel cell.
        const int decoration = turn % 12 + 1;
        ++turn;
        // The cells slide in for about a second after a menu tap; a tap before then only stops them.
        if (!driver.tapMenu(list, P012_show::kMenuBalls)) break;
        driver.wait(1.5f);
        taps.time("ball", [&] { driver.tapCell(list, ball); });
        driver.wait(1.0f);
        if (!driver.tapMenu(list, P012_show::kMenuDecorations)) break;
        driver.wait(1.5f);
        taps.time("decoration", [&] { driver.tapCell(list, decoration); });
        driver.wait(1.0f);
    }
    taps.report(state);
    script_frames::backToHub(driver);
}
BENCHMARK(BM_CakePopShowTaps)->Unit(benchmark::kMillisecond)->Iterations(12);

}  // namespace
