// The hub on the headless GL ES context (Mesa llvmpipe), 1363 x 768, on the engine clock at 60
// frames per second:
// - its play-through from the launch (the splash, the title's intro, the play flow down the map,
//   the daily bonus declined) by the hub's own script: the median and the worst frame, each frame
//   split into the CPU side (the frame thread's update, visit and submission) and the GPU side
//   (the wait in glFinish for the rasteriser); the goal is every frame under 16.7 ms;
// - the scene change into the hub behind the curtain (from the hub again, a map-state entry): the
//   longest frame of each change, the frame that carries the load work (release, the hub's set-up
//   with its map, snowman and sound groups) and the engine time from gotoScene to the hub shown,
//   against the curtain's 500 ms floor;
// - the splash's build of the hub, the one call that makes the title-state hub from what the
//   hub's preload function left in the caches: its wall and CPU time, each build from caches
//   emptied as the game empties them between scenes (the first launch's build).
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "SceneBench.h"
#include "ScriptFrames.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/TextureCache.h"
#include "framework/layout/QZLayerJsonPreload.h"
#include "framework/skeleton/QZSkeletonDataCache.h"
#include "game/shell/GameManager.h"
#include "game/shell/PLoader.h"
#include "support/PlayDriver.h"
#include "support/PlayJavaSide.h"
#include "support/PlayScript.h"

using namespace engine;
using testing_support::PlayDriver;

namespace {

using scene_bench::FrameTimes;
using scene_bench::quantile;
using scene_bench::timedFrame;

using script_frames::java;

scene_bench::LaunchedGame& game() {
    return scene_bench::LaunchedGame::get(java().port());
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
    PlayDriver driver(&java());
    driver.setFrameStep([&times](float dt) { timedFrame(dt, &times); });
    for (auto _ : state) script->run(driver);
    if (driver.failures() > 0) state.SkipWithError("the hub's script failed");
    scene_bench::reportFrames(state, times);
    // Past the splash's first frame, which builds the hub whole before the splash's 3 s end.
    if (times.wall.size() > 1) {
        const auto after = std::max_element(times.wall.begin() + 1, times.wall.end());
        state.counters["worst_after_build_ms"] = *after;
        state.counters["worst_after_build_no"] = static_cast<double>(after - times.wall.begin() + 1);
        state.counters["worst_cpu_after_build_ms"] =
            *std::max_element(times.cpu.begin() + 1, times.cpu.end());
    }
    // Which frame it was (1 is the splash's first, which builds the hub).
    const auto worst = std::max_element(times.wall.begin(), times.wall.end());
    state.counters["worst_frame_no"] =
        worst == times.wall.end() ? 0 : static_cast<double>(worst - times.wall.begin() + 1);
}
BENCHMARK(BM_HubPlayThrough)->Unit(benchmark::kMillisecond)->Iterations(1);

// One change per iteration: from the hub into the hub again, a map-state entry.
void BM_SceneChangeIntoHub(benchmark::State& state) {
    if (!game().ready) {
        state.SkipWithError("no headless GL ES context");
        return;
    }
    GameManager::getInstance()->setTitleState(false);
    PlayDriver driver(&java());
    driver.setFrameStep([](float dt) { timedFrame(dt, nullptr); });
    if (!driver.enterScene(GameP014Main, 10)) {
        state.SkipWithError("the hub is not running");
        return;
    }
    // The map-state entry's daily bonus and replay settle before the next change.
    scene_bench::measureSceneChanges(state, GameP014Main, nullptr, [&driver] { driver.wait(1.0f); });
}
BENCHMARK(BM_SceneChangeIntoHub)->Unit(benchmark::kMillisecond)->Iterations(10);

// Drops what only the caches hold: the pictures, the skeleton data and the font pages.
void emptyCaches() {
    AutoreleasePool::current().clear();
    GameManager::getInstance()->removeUnusedDataAndTexture();
    TextureCache::getInstance()->removeUnusedTextures();
}

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Steps frames until the preloader has nothing left (at most 10 s of engine time).
void settlePreloads() {
    QZLayerJsonPreload* preloader = QZLayerJsonPreload::getInstance();
    for (int frame = 0; frame < 600 && !preloader->isIdle(); ++frame)
        timedFrame(scene_bench::kFrame, nullptr);
}

// The splash's build of the hub, one per iteration, after the hub's preload function has run and
// its loads have finished, as the splash waits for them. The running scene is an empty one and the
// caches are emptied before each preload, so that only what the preload brought in is cached. The
// first build is the launch's (the tables and code paths it is the first to use); the median is
// the build's steady cost. Runs last: it leaves the game without a hub.
void BM_HubBuild(benchmark::State& state) {
    PLoader* hub = PLoader::getLoader(GameP014Main);
    if (!game().ready || !hub || !hub->getCreateSceneSelector() || !hub->getAsyncLoadSceneSelector()) {
        state.SkipWithError("no headless game with the hub");
        return;
    }
    Director::getInstance()->replaceScene(Scene::create());
    std::vector<double> wall, cpu;
    for (auto _ : state) {
        state.PauseTiming();
        settlePreloads();  // what the launch queued is in before the caches are emptied
        emptyCaches();
        GameManager::getInstance()->setTitleState(true);
        hub->getAsyncLoadSceneSelector()();
        settlePreloads();
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuMs();
        Scene* prepared = Scene::create();
        if (Node* built = hub->getCreateSceneSelector()(nullptr)) prepared->addChild(built);
        prepared->retain();
        cpu.push_back(threadCpuMs() - cpuStart);
        wall.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());

        state.PauseTiming();
        const bool built = !prepared->getChildren().empty();
        // Never run, it is cleaned up by hand: the actions it started hold its nodes.
        prepared->removeAllChildrenWithCleanup(true);
        prepared->release();
        AutoreleasePool::current().clear();
        state.ResumeTiming();
        if (!built) {
            state.SkipWithError("the hub was not built");
            return;
        }
    }
    emptyCaches();
    if (wall.empty()) return;
    state.counters["first_build_ms"] = wall.front();
    state.counters["first_build_cpu_ms"] = cpu.front();
    state.counters["median_build_ms"] = quantile(wall, 0.5);
    state.counters["median_build_cpu_ms"] = quantile(cpu, 0.5);
}
BENCHMARK(BM_HubBuild)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
