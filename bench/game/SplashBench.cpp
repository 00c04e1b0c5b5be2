// The splash from the launch to the hub on the headless GL ES context (Mesa llvmpipe), 1363 x 768,
// on the engine clock at 60 frames per second: every frame until the hub runs, the worst by wall
// time and by the frame thread's own CPU time (which a loaded machine does not stretch), and the
// worst of the frames that draw the prepared hub off screen (from the build to the switch), the
// frames the splash adds to the launch beside its build; and the launch's own CPU time before the
// first of those frames. The goal is every frame under 16.7 ms.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "SceneBench.h"
#include "ScriptFrames.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "game/shell/Splash.h"
#include "support/PlayJavaSide.h"

namespace {

Splash* runningSplash() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren())
        if (auto* splash = dynamic_cast<Splash*>(child)) return splash;
    return nullptr;
}

// Once: the splash runs only at the launch.
void BM_SplashFrames(benchmark::State& state) {
    // The launch itself (the application's launch hook, which makes the splash, and the splash's
    // first frame), the frame thread's CPU time.
    const double launchStart = scene_bench::threadCpuMs();
    const bool ready = scene_bench::LaunchedGame::get(script_frames::java().port()).ready;
    const double launchCpu = scene_bench::threadCpuMs() - launchStart;
    if (!ready) {
        state.SkipWithError("no headless game");
        return;
    }
    scene_bench::FrameTimes times;
    double warmWall = 0, warmCpu = 0;
    int warmFrames = 0;
    for (auto _ : state) {
        for (int i = 0; i < 400; ++i) {
            Splash* splash = runningSplash();
            if (!splash) break;
            const bool built = splash->getPreparedScene() != nullptr;
            scene_bench::timedFrame(scene_bench::kFrame, &times);
            // The build frame itself is the one that finds the prepared scene missing.
            if (built) {
                ++warmFrames;
                warmWall = std::max(warmWall, times.wall.back());
                warmCpu = std::max(warmCpu, times.thread.back());
            }
        }
    }
    scene_bench::reportFrames(state, times);
    state.counters["worst_thread_cpu_ms"] = scene_bench::quantile(times.thread, 1.0);
    state.counters["launch_thread_cpu_ms"] = launchCpu;
    state.counters["warm_frames"] = warmFrames;
    state.counters["worst_warm_frame_ms"] = warmWall;
    state.counters["worst_warm_thread_cpu_ms"] = warmCpu;
}
BENCHMARK(BM_SplashFrames)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
