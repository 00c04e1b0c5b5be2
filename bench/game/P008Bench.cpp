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
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/EngineClock.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/render/GLContext.h"
#include "engine/storage/FileUtils.h"
#include "framework/utils/QZUtils.h"
#include "game/scenes/P008.h"
#include "game/shell/AppShell.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "java/JavaBridge.h"
#include "skeleton/EngineTextureLoader.h"
#include "support/PlayDriver.h"
#include "support/PlayJavaSide.h"
#include "support/PlayScript.h"

using namespace engine;
using testing_support::PlayDriver;
using testing_support::PlayScript;

namespace {

constexpr int kWidth = 1363, kHeight = 768;

struct FrameTimes {
    std::vector<double> wall, cpu, gpu;
};

double at(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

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

// The game launched headless and played to the hub's map by the hub's script.
struct Game {
    std::unique_ptr<GLContext> context = GLContext::createHeadless(kWidth, kHeight);
    testing_support::InProcessPlayJavaSide java;
    std::unique_ptr<AppShell> app;
    bool ready = false;

    Game() {
        if (!context) return;
        FileUtils::getInstance()->setAssetRoot(QZ_ASSET_DIR "/");
        char folder[] = "/tmp/qz-p008-bench-XXXXXX";
        if (!mkdtemp(folder)) return;
        FileUtils::getInstance()->setWritablePath(std::string(folder) + "/");
        skel::EngineTextureLoader::install();
        EngineClock::instance().setVirtual(true);
        java.scriptDefaults();
        JavaBridge::setPort(java.port());
        Director* director = Director::getInstance();
        GLView* view = GLView::create("bench", Size(kWidth, kHeight));
        view->setDesignResolutionSize(kWidth, kHeight, ResolutionPolicy::FIXED_HEIGHT);
        director->setOpenGLView(view);
        app.reset(createAppShell());
        if (!app->applicationDidFinishLaunching()) return;
        director->stepFrame(0);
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

// From the hub into the salon behind the curtain, frame by frame; false when refused.
struct ChangeTimes {
    double longest = 0, load = 0, shownAfter = 0;
};
bool changeIntoSalon(ChangeTimes& out) {
    const long long start = QZUtils::millisecond();
    if (!Loading::gotoScene(GameP008, nullptr)) return false;
    bool shown = false;
    while (Loading::s_isLoading) {
        Loading* curtain = Loading::getRunningCurtain();
        const int before = curtain ? curtain->getPhase() : -1;
        const bool pendingBefore = curtain && curtain->getPendingScene();
        FrameTimes one;
        timedFrame(PlayDriver::kFrame, &one);
        const double ms = one.wall.front();
        out.longest = std::max(out.longest, ms);
        curtain = Loading::getRunningCurtain();
        const int after = curtain ? curtain->getPhase() : -1;
        if (before == Loading::kPhaseLoading && !pendingBefore &&
            ((curtain && curtain->getPendingScene()) || after == Loading::kPhaseCurtainOut))
            out.load = std::max(out.load, ms);
        if (!shown && after == Loading::kPhaseCurtainOut) {
            shown = true;
            out.shownAfter = static_cast<double>(QZUtils::millisecond() - start);
        }
    }
    return true;
}

// The salon's script once, from the hub through the salon back to the hub.
void BM_P008PlayThrough(benchmark::State& state) {
    const PlayScript* script = PlayScript::find(GameP008);
    if (!game().ready || !script) {
        state.SkipWithError("no headless game at the hub, or no salon script");
        return;
    }
    FrameTimes times;
    PlayDriver driver(&game().java);
    for (auto _ : state) {
        ChangeTimes change;
        if (!changeIntoSalon(change)) {
            state.SkipWithError("the change into the salon was refused");
            return;
        }
        driver.setFrameStep([&times](float dt) { timedFrame(dt, &times); });
        script->run(driver);
        driver.setFrameStep({});
    }
    if (driver.failures() > 0) state.SkipWithError("the salon's script failed");
    state.counters["frames"] = static_cast<double>(times.wall.size());
    state.counters["median_frame_ms"] = at(times.wall, 0.5);
    state.counters["worst_frame_ms"] = at(times.wall, 1.0);
    state.counters["median_cpu_ms"] = at(times.cpu, 0.5);
    state.counters["worst_cpu_ms"] = at(times.cpu, 1.0);
    state.counters["median_gpu_ms"] = at(times.gpu, 0.5);
}
BENCHMARK(BM_P008PlayThrough)->Unit(benchmark::kMillisecond)->Iterations(1);

// One change per iteration: from the hub into the salon, then home again.
void BM_SceneChangeIntoP008(benchmark::State& state) {
    if (!game().ready) {
        state.SkipWithError("no headless game at the hub");
        return;
    }
    PlayDriver driver(&game().java);
    driver.setFrameStep([](float dt) { timedFrame(dt, nullptr); });
    std::vector<double> longest, load, shownAfter;
    for (auto _ : state) {
        if (!driver.enterScene(GameHome, 10)) {
            state.SkipWithError("the hub is not running");
            return;
        }
        driver.wait(1.0f);  // the hub's replay and daily bonus settle
        ChangeTimes change;
        if (!changeIntoSalon(change)) {
            state.SkipWithError("the change was refused");
            return;
        }
        longest.push_back(change.longest);
        load.push_back(change.load);
        shownAfter.push_back(change.shownAfter);
        if (!Loading::gotoScene(GameHome, nullptr)) {
            state.SkipWithError("the change home was refused");
            return;
        }
        AutoreleasePool::current().clear();
    }
    state.counters["longest_frame_ms"] = at(longest, 0.5);
    state.counters["worst_frame_ms"] = at(longest, 1.0);
    state.counters["load_ms"] = at(load, 0.5);
    state.counters["worst_load_ms"] = at(load, 1.0);
    state.counters["shown_after_ms"] = at(shownAfter, 0.5);
}
BENCHMARK(BM_SceneChangeIntoP008)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
