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

#include <cstdlib>
#include <memory>
#include <string>

#include "SceneBench.h"
#include "engine/core/Director.h"
#include "game/shell/Loading.h"
#include "support/PlayDriver.h"
#include "support/PlayJavaSide.h"
#include "support/PlayScript.h"

using namespace engine;
using testing_support::PlayDriver;
using testing_support::PlayScript;

namespace {

using scene_bench::FrameTimes;
using scene_bench::quantile;
using scene_bench::timedFrame;

// The game launched headless and played to the hub's map by the hub's script.
testing_support::InProcessPlayJavaSide& java() {
    static testing_support::InProcessPlayJavaSide side;
    static const bool scripted = (side.scriptDefaults(), true);
    (void)scripted;
    return side;
}

// The game launched and the hub's script played once, to the map.
struct Game {
    bool ready = false;

    Game() {
        if (!scene_bench::LaunchedGame::get(java().port()).ready) return;
        const PlayScript* hub = PlayScript::find(GameP014Main);
        PlayDriver driver(&java());
        if (hub) hub->run(driver);
        ready = hub && driver.failures() == 0;
    }
};

Game& game() {
    static Game instance;
    return instance;
}

// From the hub into the salon behind the curtain; false when refused or never shown.
bool changeIntoSalon(PlayDriver& driver) {
    return Loading::gotoScene(GameP008, nullptr) && driver.enterScene(GameP008);
}

// The salon's script once, from the hub through the salon back to the hub.
void BM_P008PlayThrough(benchmark::State& state) {
    const PlayScript* script = PlayScript::find(GameP008);
    if (!game().ready || !script) {
        state.SkipWithError("no headless game at the hub, or no salon script");
        return;
    }
    FrameTimes times;
    PlayDriver driver(&java());
    for (auto _ : state) {
        if (!changeIntoSalon(driver)) {
            state.SkipWithError("the change into the salon was refused");
            return;
        }
        driver.setFrameStep([&times](float dt) { timedFrame(dt, &times); });
        script->run(driver);
        driver.setFrameStep({});
    }
    if (driver.failures() > 0) state.SkipWithError("the salon's script failed");
    state.counters["frames"] = static_cast<double>(times.wall.size());
    state.counters["median_frame_ms"] = quantile(times.wall, 0.5);
    state.counters["worst_frame_ms"] = quantile(times.wall, 1.0);
    state.counters["median_cpu_ms"] = quantile(times.cpu, 0.5);
    state.counters["worst_cpu_ms"] = quantile(times.cpu, 1.0);
    state.counters["median_gpu_ms"] = quantile(times.gpu, 0.5);
}
BENCHMARK(BM_P008PlayThrough)->Unit(benchmark::kMillisecond)->Iterations(1);

// One change per iteration: from the hub into the salon, then home again outside the timing.
void BM_SceneChangeIntoP008(benchmark::State& state) {
    if (!game().ready) {
        state.SkipWithError("no headless game at the hub");
        return;
    }
    PlayDriver driver(&java());
    driver.setFrameStep([](float dt) { timedFrame(dt, nullptr); });
    scene_bench::measureSceneChanges(state, GameP008, [&driver] {
        if (driver.sceneNumber() != GameHome) Loading::gotoScene(GameHome, nullptr);
        driver.enterScene(GameHome, 10);
        driver.wait(1.0f);  // the hub's replay and daily bonus settle
    });
}
BENCHMARK(BM_SceneChangeIntoP008)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
