// The splash from the launch to the hub on the headless GL ES context (Mesa llvmpipe), 1363 x 768,
// on the engine clock at 60 frames per second: every frame until the hub runs, the worst by wall
// time and by the frame thread's own CPU time (which a loaded machine does not stretch), and the
// worst of the frames that draw the prepared hub off screen (from the build to the switch), the
// frames the splash adds to the launch beside its build; and the launch's own CPU time before the
// first of those frames. The goal is every frame under 16.7 ms, and a CPU side under 1 ms: here the
// frame thread's own CPU time less its time inside the GL calls that do GPU work (the rasteriser's
// work on this thread), which a loaded machine does not stretch either.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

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
    // The CPU side by the thread's clock: its CPU time less the GL calls' time.
    std::vector<double> cpuSide;
    double buildCpuSide = 0, buildThread = 0;
    int worstFrame = -1;
    for (auto _ : state) {
        for (int i = 0; i < 400; ++i) {
            Splash* splash = runningSplash();
            if (!splash) break;
            const bool built = splash->getPreparedScene() != nullptr;
            scene_bench::timedFrame(scene_bench::kFrame, &times);
            const double side = std::max(
                0.0, times.thread.back() - engine::Director::getInstance()->getLastFrameTiming().glMs());
            cpuSide.push_back(side);
            if (worstFrame < 0 || side > cpuSide[static_cast<size_t>(worstFrame)]) worstFrame = i;
            if (!built && splash->getPreparedScene()) {
                // The frame that built the prepared scene.
                buildCpuSide = side;
                buildThread = times.thread.back();
            }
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
    state.counters["build_frame_thread_cpu_ms"] = buildThread;
    state.counters["build_frame_cpu_side_ms"] = buildCpuSide;
    state.counters["worst_cpu_side_ms"] = scene_bench::quantile(cpuSide, 1.0);
    state.counters["worst_cpu_side_frame"] = worstFrame;
    state.counters["frames_over_1ms_cpu_side"] = static_cast<double>(
        std::count_if(cpuSide.begin(), cpuSide.end(), [](double ms) { return ms > 1.0; }));
}
BENCHMARK(BM_SplashFrames)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
