// The make-up room on the headless GL ES context (Mesa llvmpipe), 1363 x 768, on the engine clock
// at 60 frames per second, launched to the hub's map by the hub's script first:
// - the room's play-through by its own script (the freckles wiped, eyebrows, eyeshadow and cheeks
//   brushed, the eraser, a lipstick, two stickers, the photo frame and a photo, Next and the star
//   reward back to the hub): the median and the worst frame, each frame split into the CPU side
//   (the frame thread's update, visit and submission, the make-up layers' compositing and pixel
//   read-backs included) and the GPU side (the wait in glFinish); the goals are every frame under
//   16.7 ms and the CPU side under 1 ms;
// - the scene change from the hub into the room behind the curtain: the longest frame of each
//   change, the frame that carries the load work (release, the room's set-up with its face
//   skeleton and freckle layer, its sound groups) and the engine time from gotoScene to the room
//   shown, against the curtain's 500 ms floor.
#include <benchmark/benchmark.h>

#include "SceneBench.h"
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
        if (!scene_bench::LaunchedGame::get(java.port()).ready) return;
        const PlayScript* hub = PlayScript::find(GameP014Main);
        PlayDriver driver(&java);
        if (hub) hub->run(driver);
        ready = hub && driver.failures() == 0;
    }
};

Game& game() {
    static Game instance;
    return instance;
}

// From the hub into the make-up room behind the curtain; false when refused or never shown.
bool changeIntoMakeUp(PlayDriver& driver) {
    return Loading::gotoScene(GameP007MakeUp, nullptr) && driver.enterScene(GameP007MakeUp);
}

// The room's script once, from the hub through the make-up and the photo back to the hub.
void BM_P007PlayThrough(benchmark::State& state) {
    const PlayScript* script = PlayScript::find(GameP007MakeUp);
    if (!game().ready || !script) {
        state.SkipWithError("no headless game at the hub, or no make-up room script");
        return;
    }
    FrameTimes times;
    PlayDriver driver(&game().java);
    for (auto _ : state) {
        if (!changeIntoMakeUp(driver)) {
            state.SkipWithError("the change into the make-up room was refused");
            return;
        }
        driver.setFrameStep([&times](float dt) { timedFrame(dt, &times); });
        script->run(driver);
        driver.setFrameStep({});
    }
    if (driver.failures() > 0) state.SkipWithError("the make-up room's script failed");
    state.counters["frames"] = static_cast<double>(times.wall.size());
    state.counters["median_frame_ms"] = quantile(times.wall, 0.5);
    state.counters["worst_frame_ms"] = quantile(times.wall, 1.0);
    state.counters["median_cpu_ms"] = quantile(times.cpu, 0.5);
    state.counters["worst_cpu_ms"] = quantile(times.cpu, 1.0);
    state.counters["median_gpu_ms"] = quantile(times.gpu, 0.5);
}
BENCHMARK(BM_P007PlayThrough)->Unit(benchmark::kMillisecond)->Iterations(1);

// One change per iteration: from the hub into the make-up room, then home again outside the timing.
void BM_SceneChangeIntoP007(benchmark::State& state) {
    if (!game().ready) {
        state.SkipWithError("no headless game at the hub");
        return;
    }
    PlayDriver driver(&game().java);
    driver.setFrameStep([](float dt) { timedFrame(dt, nullptr); });
    scene_bench::measureSceneChanges(state, GameP007MakeUp, [&driver] {
        if (driver.sceneNumber() != GameHome) Loading::gotoScene(GameHome, nullptr);
        driver.enterScene(GameHome, 10);
        driver.wait(1.0f);  // the hub's replay and daily bonus settle
    });
}
BENCHMARK(BM_SceneChangeIntoP007)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
