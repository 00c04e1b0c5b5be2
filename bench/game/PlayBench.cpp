/*
 * Launches the game headless on the virtual engine clock and times it one engine frame at a time.
 * A BenchGame has to exist and be ready first, because the frame functions reach the game through
 * the director's singleton. A scene change is driven by stepping timed frames until the loading
 * flag drops, keeping the maxima of what they took. Play-throughs gather their frames in a
 * FrameTimes, whose vectors become counters through the quantile.
 */
#include "PlayBench.h"

#include <GLES2/gl2.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "engine/base/EngineClock.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/render/GLContext.h"
#include "engine/storage/FileUtils.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/AppShell.h"
#include "game/shell/Loading.h"
#include "java/JavaBridge.h"
#include "skeleton/EngineTextureLoader.h"
#include "support/PlayDriver.h"

using namespace engine;

namespace bench {

// Sorts its own copy, so the caller's order survives. With four values, 0.5 picks index 2, the
// upper of the middle two; 1.0 gives index 4, which the clamp brings back to 3, the maximum.
double quantile(std::vector<double> values, double q) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(q * static_cast<double>(values.size())))];
}

void timedFrame(float dt, FrameTimes* times) {
    const auto start = std::chrono::steady_clock::now();
    Director::getInstance()->stepFrame(dt);
    const auto submitted = std::chrono::steady_clock::now();
    // Blocks until the submitted GL work is complete; without it that work would spill into a
    // later frame's time.
    glFinish();
    const auto end = std::chrono::steady_clock::now();
    if (!times) return;
    times->cpu.push_back(std::chrono::duration<double, std::milli>(submitted - start).count());
    times->gpu.push_back(std::chrono::duration<double, std::milli>(end - submitted).count());
    times->wall.push_back(std::chrono::duration<double, std::milli>(end - start).count());
}

void reportFrames(benchmark::State& state, const FrameTimes& times, const std::string& prefix) {
    state.counters[prefix + "frames"] = static_cast<double>(times.wall.size());
    state.counters[prefix + "median_frame_ms"] = quantile(times.wall, 0.5);
    state.counters[prefix + "worst_frame_ms"] = quantile(times.wall, 1.0);
    state.counters[prefix + "median_cpu_ms"] = quantile(times.cpu, 0.5);
    state.counters[prefix + "worst_cpu_ms"] = quantile(times.cpu, 1.0);
    state.counters[prefix + "median_gpu_ms"] = quantile(times.gpu, 0.5);
}

// Each early return leaves `ready` false, so callers check it before stepping frames. The paths,
// texture loader, clock, Java port and view are all in place before the launch.
BenchGame::BenchGame(const char* name) : context(GLContext::createHeadless(kWidth, kHeight)) {
    if (!context) return;
    FileUtils::getInstance()->setAssetRoot(QZ_ASSET_DIR "/");
    std::string folder = std::string("/tmp/qz-") + name + "-bench-XXXXXX";
    // mkdtemp replaces the X's in the string itself, so `folder` then holds the real name.
    if (!mkdtemp(folder.data())) return;
    FileUtils::getInstance()->setWritablePath(folder + "/");
    skel::EngineTextureLoader::install();
    EngineClock::instance().setVirtual(true);
    java.scriptDefaults();
    JavaBridge::setPort(java.port());
    Director* director = Director::getInstance();
    GLView* view = GLView::create("bench", Size(kWidth, kHeight));
    view->setDesignResolutionSize(kWidth, kHeight, ResolutionPolicy::FIXED_HEIGHT);
    director->setOpenGLView(view);
    app.reset(createAppShell());
    ready = app->applicationDidFinishLaunching();
    director->stepFrame(0);
}

// Defined here because the header only forward-declares AppShell and GLContext, which the
// unique_ptrs must see whole to delete. Members go in reverse order: the app before the Java side
// and the context.
BenchGame::~BenchGame() = default;

bool timedSceneChange(GameNumber number, ChangeTimes* times) {
    const long long start = QZUtils::millisecond();
    if (!Loading::gotoScene(number, nullptr)) return false;
    bool shown = false;
    ChangeTimes result;
    while (Loading::s_isLoading) {
        Loading* curtain = Loading::getRunningCurtain();
        const int before = curtain ? curtain->getPhase() : -1;
        const bool pendingBefore = curtain && curtain->getPendingScene();
        FrameTimes one;
        timedFrame(testing_support::PlayDriver::kFrame, &one);
        const double ms = one.wall.front();
        result.longest = std::max(result.longest, ms);
        // Fetched again since the step may have changed or removed the curtain; -1 stands for
        // none.
        curtain = Loading::getRunningCurtain();
        const int after = curtain ? curtain->getPhase() : -1;
        // The load frame starts in the loading phase with no pending scene and ends with one, or
        // already in the curtain-out phase.
        if (before == Loading::kPhaseLoading && !pendingBefore &&
            ((curtain && curtain->getPendingScene()) || after == Loading::kPhaseCurtainOut))
            result.load = std::max(result.load, ms);
        if (!shown && after == Loading::kPhaseCurtainOut) {
            shown = true;
            result.shownAfter = static_cast<double>(QZUtils::millisecond() - start);
        }
    }
    if (times) *times = result;
    return true;
}

}  // namespace bench
