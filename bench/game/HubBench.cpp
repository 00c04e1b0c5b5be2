// The hub on the headless GL ES context (Mesa llvmpipe), 1363 x 768, on the engine clock at 60
// frames per second:
// - its play-through from the launch (the splash, the title's intro, the play flow down the map,
//   the daily bonus declined) by the hub's own script: the median and the worst frame, each frame
//   split into the CPU side (the frame thread's update, visit and submission) and the GPU side
//   (the wait in glFinish for the rasteriser); the goal is every frame under 16.7 ms;
// - the scene change into the hub behind the curtain (from the hub again, a map-state entry): the
//   longest frame of each change, the frame that carries the load work (release, the hub's set-up
//   with its map, snowman and sound groups) and the engine time from gotoScene to the hub shown,
//   against the curtain's 500 ms floor.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "HeadlessGame.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "support/PlayDriver.h"
#include "support/PlayJavaSide.h"
#include "support/PlayScript.h"

using namespace engine;
using testing_support::PlayDriver;

namespace {

struct FrameTimes {
    std::vector<double> wall, cpu, gpu;
};

double at(const std::vector<double>& v, double q) {
    return bench_support::quantile(v, q);
}

// One frame of the engine, its CPU side and the wait for the rasteriser timed apart.
void timedFrame(float dt, FrameTimes* times) {
    const auto start = std::chrono::steady_clock::now();
    Director::getInstance()->stepFrame(dt);
    const auto submitted = std::chrono::steady_clock::now();
    glFinish();
    const auto end = std::chrono::steady_clock::now();
    if (!times) return;
    times->cpu.push_back(std::chrono::duration<double, std::milli>(submitted - start).count());
    times->gpu.push_back(std::chrono::duration<double, std::milli>(end - submitted).count());
    times->wall.push_back(std::chrono::duration<double, std::milli>(end - start).count());
}

bench_support::HeadlessGame& game() {
    static bench_support::HeadlessGame instance("/tmp/qz-hub-bench-XXXXXX");
    return instance;
}

// The launch through the hub's script, once (the first launch is the one with the title).
void BM_HubPlayThrough(benchmark::State& state) {
    if (!game().ready) {
        state.SkipWithError("no headless GL ES context");
        return;
    }
    const testing_support::PlayScript* script = testing_support::PlayScript::find(GameP014Main);
    if (!script) {
        state.SkipWithError("no hub script");
        return;
    }
    FrameTimes times;
    PlayDriver driver(&game().java);
    driver.setFrameStep([&times](float dt) { timedFrame(dt, &times); });
    for (auto _ : state) script->run(driver);
    if (driver.failures() > 0) state.SkipWithError("the hub's script failed");
    state.counters["frames"] = static_cast<double>(times.wall.size());
    state.counters["median_frame_ms"] = at(times.wall, 0.5);
    state.counters["worst_frame_ms"] = at(times.wall, 1.0);
    state.counters["median_cpu_ms"] = at(times.cpu, 0.5);
    state.counters["worst_cpu_ms"] = at(times.cpu, 1.0);
    state.counters["median_gpu_ms"] = at(times.gpu, 0.5);
}
BENCHMARK(BM_HubPlayThrough)->Unit(benchmark::kMillisecond)->Iterations(1);

// One change per iteration: from the hub into the hub again, a map-state entry.
void BM_SceneChangeIntoHub(benchmark::State& state) {
    if (!game().ready) {
        state.SkipWithError("no headless GL ES context");
        return;
    }
    GameManager::getInstance()->setTitleState(false);
    PlayDriver driver(&game().java);
    driver.setFrameStep([](float dt) { timedFrame(dt, nullptr); });
    if (!driver.enterScene(GameP014Main, 10)) {
        state.SkipWithError("the hub is not running");
        return;
    }
    double load = 0, shownAfter = 0;
    std::vector<double> longest;
    for (auto _ : state) {
        const long long start = QZUtils::millisecond();
        if (!Loading::gotoScene(GameP014Main, nullptr)) {
            state.SkipWithError("the change was refused");
            return;
        }
        bool shown = false;
        double changeLongest = 0;
        while (Loading::s_isLoading) {
            Loading* curtain = Loading::getRunningCurtain();
            const int before = curtain ? curtain->getPhase() : -1;
            const bool pendingBefore = curtain && curtain->getPendingScene();
            FrameTimes one;
            timedFrame(PlayDriver::kFrame, &one);
            const double ms = one.wall.front();
            changeLongest = std::max(changeLongest, ms);
            curtain = Loading::getRunningCurtain();
            const int after = curtain ? curtain->getPhase() : -1;
            if (before == Loading::kPhaseLoading && !pendingBefore &&
                ((curtain && curtain->getPendingScene()) || after == Loading::kPhaseCurtainOut)) {
                load = std::max(load, ms);
            }
            if (!shown && after == Loading::kPhaseCurtainOut) {
                shown = true;
                shownAfter = static_cast<double>(QZUtils::millisecond() - start);
            }
        }
        longest.push_back(changeLongest);
        // The map-state entry's daily bonus and replay settle before the next change.
        driver.wait(1.0f);
        AutoreleasePool::current().clear();
    }
    state.counters["longest_frame_ms"] = at(longest, 0.5);
    state.counters["worst_frame_ms"] = at(longest, 1.0);
    state.counters["load_ms"] = load;
    state.counters["shown_after_ms"] = shownAfter;
}
BENCHMARK(BM_SceneChangeIntoHub)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
