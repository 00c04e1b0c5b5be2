// The whole game on the headless GL ES context (Mesa llvmpipe), 1363 x 768, on the engine clock at
// 60 frames per second, played once by the registered scripts in one writable folder: the splash
// and the hub, every hub room's chain back to the hub (the party room last, furnished with what
// the others saved), then the photo wall and home. Reported: the run's wall time, its frames and
// the median and worst frame, and the process's peak resident memory at the end.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <vector>

#include "SceneBench.h"
#include "ScriptFrames.h"
#include "game/scenes/P014_Main.h"
#include "game/shell/Loading.h"
#include "support/PlayDriver.h"
#include "support/PlayJavaSide.h"
#include "support/PlayScript.h"
#include "support/WholeGame.h"

using testing_support::PlayDriver;
using testing_support::PlayScript;

namespace {

void BM_WholeGamePlayThrough(benchmark::State& state) {
    testing_support::InProcessPlayJavaSide& java = script_frames::java();
    const bool launched = scene_bench::LaunchedGame::get(java.port()).ready;
    const PlayScript* hub = PlayScript::find(GameHome);
    const PlayScript* wall = PlayScript::find(GameP013);
    if (!launched || !hub || !wall) {
        state.SkipWithError("no headless game, or no hub or photo-wall script");
        return;
    }
    scene_bench::FrameTimes times;
    PlayDriver driver(&java);
    driver.setFrameStep([&times](float dt) { scene_bench::timedFrame(dt, &times); });
    int rooms = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        hub->run(driver);
        std::vector<int> order;
        for (int room = 1; room <= P014_Main::kRoomCount; ++room)
            if (P014_Main::firstGameOfRoom(room) != GameP005) order.push_back(room);
        order.push_back(5);  // the party room after the games whose crafts it shows
        for (int room : order) {
            const std::vector<const PlayScript*> scripts = testing_support::scriptsOfRoom(room);
            if (!scripts.empty() && testing_support::playRoom(driver, room, scripts)) ++rooms;
        }
        if (Loading::gotoScene(GameP013, nullptr)) wall->run(driver);
        driver.enterScene(GameHome);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    driver.setFrameStep({});
    if (driver.failures() > 0) state.SkipWithError("a script of the run failed");
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["rooms"] = rooms;
    state.counters["wall_s"] = seconds;
    state.counters["frames"] = static_cast<double>(times.wall.size());
    state.counters["median_frame_ms"] = scene_bench::quantile(times.wall, 0.5);
    state.counters["worst_frame_ms"] = scene_bench::quantile(times.wall, 1.0);
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_WholeGamePlayThrough)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
