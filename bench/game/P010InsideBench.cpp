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
#include "game/shell/Loading.h"
#include "support/PlayDriver.h"
#include "support/PlayJavaSide.h"
#include "support/PlayScript.h"

using testing_support::PlayDriver;
using testing_support::PlayScript;

namespace {

using scene_bench::FrameTimes;
using scene_bench::quantile;
using scene_bench::timedFrame;

// The game launched headless and played to the hub's map by the hub's script.
// The in-process Java side with the play-throughs' answers.
testing_support::InProcessPlayJavaSide& javaSide() {
    static testing_support::InProcessPlayJavaSide side;
    static const bool scripted = (side.scriptDefaults(), true);
    (void)scripted;
    return side;
}

struct Game {
    testing_support::InProcessPlayJavaSide& java = javaSide();
    bool ready = false;

    Game() {
        const PlayScript* hub = PlayScript::find(GameP014Main);
        if (!scene_bench::LaunchedGame::get(java.port()).ready || !hub) return;
        PlayDriver driver(&java);
        hub->run(driver);
        ready = driver.failures() == 0;
    }
};

Game& game() {
    static Game instance;
    return instance;
}

// Back to the hub's map, settled, outside the timing.
void home(PlayDriver& driver) {
    if (driver.sceneNumber() != GameHome) Loading::gotoScene(GameHome, nullptr);
    driver.enterScene(GameHome, 10);
    driver.wait(1.0f);  // the hub's replay and daily bonus settle
}

// The inside's script once, from the hub into the inside to the change into the cover.
void BM_P010InsidePlayThrough(benchmark::State& state) {
    const PlayScript* script = PlayScript::find(GameP010Inside);
    if (!game().ready || !script) {
        state.SkipWithError("no headless game at the hub, or no script of the card's inside");
        return;
    }
    FrameTimes times;
    PlayDriver driver(&game().java);
    for (auto _ : state) {
        if (!Loading::gotoScene(GameP010Inside, nullptr) || !driver.enterScene(GameP010Inside)) {
            state.SkipWithError("the change into the card's inside was refused");
            return;
        }
        // Only the frames that show the inside count: the change into the cover has its own figures.
        driver.setFrameStep([&times, &driver](float dt) {
            const bool inside = driver.sceneNumber() == GameP010Inside && !Loading::getRunningCurtain();
            timedFrame(dt, inside ? &times : nullptr);
        });
        script->run(driver);
        driver.setFrameStep({});
    }
    if (driver.failures() > 0) state.SkipWithError("the inside's script failed");
    home(driver);
    state.counters["frames"] = static_cast<double>(times.wall.size());
    state.counters["median_frame_ms"] = quantile(times.wall, 0.5);
    state.counters["worst_frame_ms"] = quantile(times.wall, 1.0);
    state.counters["median_cpu_ms"] = quantile(times.cpu, 0.5);
    state.counters["worst_cpu_ms"] = quantile(times.cpu, 1.0);
    state.counters["median_gpu_ms"] = quantile(times.gpu, 0.5);
    state.counters["worst_gpu_ms"] = quantile(times.gpu, 1.0);
}
BENCHMARK(BM_P010InsidePlayThrough)->Unit(benchmark::kMillisecond)->Iterations(1);

// One change per iteration: from the hub into the inside, then home again outside the timing.
void BM_SceneChangeIntoP010Inside(benchmark::State& state) {
    if (!game().ready) {
        state.SkipWithError("no headless game at the hub");
        return;
    }
    PlayDriver driver(&game().java);
    driver.setFrameStep([](float dt) { timedFrame(dt, nullptr); });
    scene_bench::measureSceneChanges(state, GameP010Inside, [&driver] { home(driver); });
}
BENCHMARK(BM_SceneChangeIntoP010Inside)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
