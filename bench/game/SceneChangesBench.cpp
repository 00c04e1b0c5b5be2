// Every scene's change behind the loading curtain, on the headless GL ES context (Mesa llvmpipe),
// 1363 x 768, on the engine clock at 60 frames per second, launched to the hub's map by the hub's
// script first: one benchmark per game number, each change from the hub's map into the scene and
// home again outside the timing. Counters: the median and the worst change's longest frame, the
// frame that builds the scene behind the curtain, and the engine time from gotoScene to the scene
// shown (the goals: no frame over 16.7 ms, the scene shown inside the curtain's 500 ms floor).
#include <benchmark/benchmark.h>

#include <string>

#include "SceneBench.h"
#include "game/shell/Loading.h"
#include "support/PlayDriver.h"
#include "support/PlayJavaSide.h"
#include "support/PlayScript.h"

using testing_support::PlayDriver;
using testing_support::PlayScript;

namespace {

testing_support::InProcessPlayJavaSide& javaSide() {
    static testing_support::InProcessPlayJavaSide side;
    static const bool scripted = (side.scriptDefaults(), true);
    (void)scripted;
    return side;
}

// The game launched headless and played to the hub's map by the hub's script.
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
    driver.wait(1.0f);
}

void BM_SceneChangeInto(benchmark::State& state) {
    const auto number = static_cast<GameNumber>(state.range(0));
    if (!game().ready) {
        state.SkipWithError("no headless game at the hub");
        return;
    }
    PlayDriver driver(&game().java);
    driver.setFrameStep([](float dt) { scene_bench::timedFrame(dt, nullptr); });
    scene_bench::measureSceneChanges(state, number, [&driver] { home(driver); });
    home(driver);
}
BENCHMARK(BM_SceneChangeInto)
    ->DenseRange(GameNumberFirst, GameNumberLast - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
