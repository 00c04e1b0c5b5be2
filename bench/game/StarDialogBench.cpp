// The star dialog's opening in the scenes that end with it, on the launched game over the headless
// GL ES context (Mesa llvmpipe), 1363 x 768, on the engine clock at 60 frames per second: each
// scene's script from the hub, and of its frames those from the Next tap (the frame whose touch
// disabled the scene: a second before the dialog shows in the scenes that open it after a delay)
// to a second after the dialog came in,
// where the craft's picture is drawn, read back and stored. Per frame the CPU side as the tour
// counts it (the touches, update, visit and batching less the time inside the GL calls that do GPU
// work) and the frame thread's own CPU time; the worst of each, the frame it came in (frames from
// the dialog's, negative before it) and the frames over 1 ms of CPU side. With STAR_DIALOG_FRAMES
// set in the environment every frame of the window is printed (stderr), to see which one is slow.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "SceneBench.h"
#include "ScriptFrames.h"
#include "components/YQModalDialog.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "game/shell/Loading.h"
#include "game/shell/PBase.h"
#include "game/shell/ShowStar.h"
#include "support/PlayDriver.h"
#include "support/PlayJavaSide.h"
#include "support/PlayScript.h"

using testing_support::PlayDriver;
using testing_support::PlayScript;

namespace {

// The frames of the window after the dialog came in.
constexpr int kFramesAfter = 60;

struct Frame {
    double cpuSide = 0, threadCpu = 0;
    bool dialog = false;   // a star dialog stands in the scene
    bool enabled = false;  // the scene takes touches
};

// The scene that runs with no curtain up, or null.
PBase* shownScene() {
    engine::Scene* root = engine::Director::getInstance()->getRunningScene();
    if (!root || Loading::getRunningCurtain()) return nullptr;
    for (engine::Node* child : root->getChildren())
        if (auto* scene = dynamic_cast<PBase*>(child)) return scene;
    return nullptr;
}

bool hasStarDialog(PBase* scene) {
    for (engine::Node* node : scene->getChildren()) {
        auto* modal = dynamic_cast<YQModalDialog*>(node);
        if (modal && dynamic_cast<ShowStar*>(modal->getContentNode())) return true;
    }
    return false;
}

// One frame as the tour times it, the touches given before it included.
Frame timedFrame(PlayDriver& driver, float dt) {
    const PlayDriver::InputTime input = driver.takeInputTime();
    engine::Director* director = engine::Director::getInstance();
    const double cpuStart = scene_bench::threadCpuMs();
    const auto start = std::chrono::steady_clock::now();
    director->stepFrame(dt);
    const auto submitted = std::chrono::steady_clock::now();
    const double cpuSubmitted = scene_bench::threadCpuMs();
    glFinish();
    const engine::Director::FrameTiming& timing = director->getLastFrameTiming();
    Frame frame;
    // The GL work between the frames is the touches' (the scripts' own calls are in no part).
    frame.cpuSide = input.wallMs - std::clamp(timing.glBeforeMs, 0.0, input.wallMs) +
                    std::chrono::duration<double, std::milli>(submitted - start).count() - timing.glMs();
    frame.threadCpu = input.threadCpuMs + cpuSubmitted - cpuStart;
    if (PBase* scene = shownScene()) {
        frame.dialog = hasStarDialog(scene);
        frame.enabled = scene->isEnabled();
    }
    return frame;
}

void BM_StarDialogOpening(benchmark::State& state) {
    const auto number = static_cast<GameNumber>(state.range(0));
    const PlayScript* script = PlayScript::find(number);
    if (!script_frames::atHub() || !script) {
        state.SkipWithError("no headless game at the hub, or no script");
        return;
    }
    PlayDriver driver(&script_frames::java());
    std::vector<double> worstCpu, worstThread, worstAt, over, dialogCpu, afterCpu;
    for (auto _ : state) {
        std::vector<Frame> frames;
        if (!engine::Director::getInstance() || !Loading::gotoScene(number, nullptr) ||
            !driver.enterScene(number)) {
            state.SkipWithError("the change was refused");
            return;
        }
        driver.setFrameStep([&frames, &driver, number](float dt) {
            const bool shown = driver.sceneNumber() == number && !Loading::getRunningCurtain();
            Frame frame = timedFrame(driver, dt);
            if (shown) frames.push_back(frame);
        });
        script->run(driver);
        driver.setFrameStep({});
        size_t first = 0;
        while (first < frames.size() && !frames[first].dialog) ++first;
        if (first == frames.size()) {
            state.SkipWithError("no star dialog came");
            return;
        }
        // From the frame whose touch disabled the scene.
        size_t from = first;
        while (from > 0 && !frames[from - 1].enabled) --from;
        const size_t to = std::min(frames.size(), first + kFramesAfter);
        double cpu = 0, thread = 0, at = 0, n = 0;
        for (size_t i = from; i < to; ++i) {
            if (frames[i].cpuSide > cpu) {
                cpu = frames[i].cpuSide;
                at = static_cast<double>(i) - static_cast<double>(first);
            }
            thread = std::max(thread, frames[i].threadCpu);
            n += frames[i].cpuSide > 1.0;
            if (std::getenv("STAR_DIALOG_FRAMES"))
                std::fprintf(stderr, "%d %d: cpu %.3f thread %.3f\n", static_cast<int>(number),
                             static_cast<int>(i) - static_cast<int>(first), frames[i].cpuSide,
                             frames[i].threadCpu);
        }
        worstCpu.push_back(cpu);
        worstThread.push_back(thread);
        worstAt.push_back(at);
        over.push_back(n);
        dialogCpu.push_back(frames[first].cpuSide);
        afterCpu.push_back(first + 1 < frames.size() ? frames[first + 1].cpuSide : 0);
        if (driver.failures() > 0) {
            state.SkipWithError("the script failed");
            return;
        }
        engine::AutoreleasePool::current().clear();
    }
    state.counters["worst_cpu_ms"] = scene_bench::quantile(worstCpu, 0.5);
    state.counters["worst_cpu_max_ms"] = scene_bench::quantile(worstCpu, 1.0);
    state.counters["worst_cpu_frame"] = scene_bench::quantile(worstAt, 0.5);
    state.counters["worst_thread_cpu_ms"] = scene_bench::quantile(worstThread, 0.5);
    state.counters["frames_over_1ms"] = scene_bench::quantile(over, 0.5);
    state.counters["dialog_frame_cpu_ms"] = scene_bench::quantile(dialogCpu, 0.5);
    state.counters["next_frame_cpu_ms"] = scene_bench::quantile(afterCpu, 0.5);
}
BENCHMARK(BM_StarDialogOpening)
    ->Arg(GameP002)
    ->Arg(GameP003TakePhotoes)
    ->Arg(GameP006Deco)
    ->Arg(GameP009Line)
    ->Arg(GameP012Show)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
