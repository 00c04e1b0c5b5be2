/*
 * Sets up one shared headless game per process and measures its frames and scene changes by wall
 * time and by the frame thread's CPU time. HeadlessGame provides the context, folder, clock and an
 * empty running scene; LaunchedGame builds on it and starts the real app shell. A scene change is
 * stepped frame by frame until loading ends, and its figures are gathered over the benchmark's
 * iterations into counters. Everything goes through the director's singleton, so HeadlessGame has
 * to be ready before any frame is stepped.
 */
#include "SceneBench.h"

#include <GLES2/gl2.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/EngineClock.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/render/GLContext.h"
#include "engine/storage/FileUtils.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/AppShell.h"
#include "game/shell/Loading.h"
#include "java/JavaBridge.h"
#include "skeleton/EngineTextureLoader.h"

using namespace engine;

namespace scene_bench {

// Built on the first call and kept until exit; a failed set-up is not tried again, so `ready` then
// stays false for the whole run.
HeadlessGame& HeadlessGame::get() {
    static HeadlessGame instance;
    return instance;
}

// Stops at the first failure with `ready` still false. The empty scene gives later scene changes
// and added nodes a running scene to start from.
HeadlessGame::HeadlessGame() : context(GLContext::createHeadless(kWidth, kHeight)) {
    if (!context) return;
    FileUtils::getInstance()->setAssetRoot(QZ_ASSET_DIR "/");
    // A writable array, because mkdtemp puts the generated name over the X's.
    char folder[] = "/tmp/qz-scene-bench-XXXXXX";
    if (!mkdtemp(folder)) return;
    writableFolder = std::string(folder) + "/";
    FileUtils::getInstance()->setWritablePath(writableFolder);
    skel::EngineTextureLoader::install();
    EngineClock::instance().setVirtual(true);
    Director* director = Director::getInstance();
    GLView* view = GLView::create("bench", Size(kWidth, kHeight));
    view->setDesignResolutionSize(kWidth, kHeight, ResolutionPolicy::FIXED_HEIGHT);
    director->setOpenGLView(view);
    director->runWithScene(Scene::create());
    director->stepFrame(0);
    QZUtils::start();
    ready = true;
}

// Only the first call's `java` is used; later calls return the same instance and ignore their
// argument.
LaunchedGame& LaunchedGame::get(JavaPort* java) {
    static LaunchedGame instance(java);
    return instance;
}

// Asking for HeadlessGame first puts the context and view in place before the launch. It also
// finishes construction before this object does, so at exit it is destroyed after it, and the app
// goes while the context still exists.
LaunchedGame::LaunchedGame(JavaPort* java) {
    if (!HeadlessGame::get().ready) return;
    // The port is set before the launch, so that the app shell finds it from its first call on.
    JavaBridge::setPort(java);
    app.reset(createAppShell());
    ready = app->applicationDidFinishLaunching();
    Director::getInstance()->stepFrame(0);
}

LaunchedGame::~LaunchedGame() = default;

// The whole frame as one wall time, GL work included, for callers that need no split into sides.
double frameMs() {
    const auto start = std::chrono::steady_clock::now();
    Director::getInstance()->stepFrame(kFrame);
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Counts only time this thread spends running, so waits and other threads' work stay out. For
// example 2 s and 500000 ns give 2000.5 ms.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

// The thread's CPU reading ends before glFinish, so it covers the step alone, like `cpu`, but
// leaves out time the thread was descheduled or blocked. Each recorded frame adds one entry to all
// four vectors, which keeps their indices matched.
void timedFrame(float dt, FrameTimes* times) {
    const double cpuStart = threadCpuMs();
    const auto start = std::chrono::steady_clock::now();
    Director::getInstance()->stepFrame(dt);
    const auto submitted = std::chrono::steady_clock::now();
    const double cpuSubmitted = threadCpuMs();
    glFinish();
    const auto end = std::chrono::steady_clock::now();
    if (!times) return;
    times->cpu.push_back(std::chrono::duration<double, std::milli>(submitted - start).count());
    times->gpu.push_back(std::chrono::duration<double, std::milli>(end - submitted).count());
    times->wall.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    times->thread.push_back(cpuSubmitted - cpuStart);
}

double quantile(std::vector<double> values, double q) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(q * static_cast<double>(values.size())))];
}

// A second call with the same prefix overwrites the first one's counters, so separate parts of a
// run need prefixes of their own.
void reportFrames(benchmark::State& state, const FrameTimes& times, const std::string& prefix) {
    state.counters[prefix + "frames"] = static_cast<double>(times.wall.size());
    state.counters[prefix + "median_frame_ms"] = quantile(times.wall, 0.5);
    state.counters[prefix + "worst_frame_ms"] = quantile(times.wall, 1.0);
    state.counters[prefix + "median_cpu_ms"] = quantile(times.cpu, 0.5);
    state.counters[prefix + "worst_cpu_ms"] = quantile(times.cpu, 1.0);
    state.counters[prefix + "median_gpu_ms"] = quantile(times.gpu, 0.5);
    state.counters[prefix + "median_thread_cpu_ms"] = quantile(times.thread, 0.5);
    state.counters[prefix + "p90_thread_cpu_ms"] = quantile(times.thread, 0.9);
    state.counters[prefix + "worst_thread_cpu_ms"] = quantile(times.thread, 1.0);
    // The frames that miss the CPU side's goal, by the frame thread's own CPU.
    state.counters[prefix + "frames_over_1ms_thread_cpu"] = static_cast<double>(
        std::count_if(times.thread.begin(), times.thread.end(), [](double ms) { return ms > 1.0; }));
}

// Returns false before any frame is stepped when gotoScene refuses, leaving `times` untouched.
// Otherwise the frames stepped here are what carries the change forward, until the loading flag
// drops.
bool timedSceneChange(GameNumber number, ChangeTimes* times, void* parameter) {
    const long long start = QZUtils::millisecond();
    if (!Loading::gotoScene(number, parameter)) return false;
    bool shown = false;
    ChangeTimes result;
    while (Loading::s_isLoading) {
        // Phase and pending scene are read before the step and again after it, since only the
        // difference shows which work the frame did.
        Loading* curtain = Loading::getRunningCurtain();
        const int before = curtain ? curtain->getPhase() : -1;
        const bool pendingBefore = curtain && curtain->getPendingScene();
        // A new record for each pass, so back() is this very frame.
        FrameTimes frame;
        timedFrame(kFrame, &frame);
        const double ms = frame.wall.back();
        result.longest = std::max(result.longest, ms);
        curtain = Loading::getRunningCurtain();
        const int after = curtain ? curtain->getPhase() : -1;
        const double threadCpu = frame.thread.back();
        result.longestThreadCpu = std::max(result.longestThreadCpu, threadCpu);
        // The frame in which the load phase's pause ends carries the whole load work: the
        // release, the new scene's set-up and its sound groups.
        if (before == Loading::kPhaseLoading && !pendingBefore &&
            ((curtain && curtain->getPendingScene()) || after == Loading::kPhaseCurtainOut)) {
            result.load = std::max(result.load, ms);
            result.loadCpu = std::max(result.loadCpu, frame.cpu.back());
            result.buildThreadCpu = threadCpu;
        }
        // Taken once, on the first frame that ends in the curtain-out phase. When the load frame
        // itself ends there, it is counted both as the load and as the first drawn frame.
        if (!shown && after == Loading::kPhaseCurtainOut) {
            shown = true;
            result.shownAfter = static_cast<double>(QZUtils::millisecond() - start);
            result.firstDrawn = ms;
            result.firstDrawnThreadCpu = threadCpu;
        }
    }
    if (times) *times = result;
    return true;
}

// Runs one change per iteration. `beforeEach` is kept out of the benchmark's time; `afterEach` and
// the pool's clearing are inside it but touch none of the counters, which come from ChangeTimes.
void measureSceneChanges(benchmark::State& state, GameNumber number, const std::function<void()>& beforeEach,
                         const std::function<void()>& afterEach) {
    // `load` keeps the worst change, while `shownAfter` keeps only the last one's value.
    double load = 0, shownAfter = 0;
    std::vector<double> longest, loads, loadCpus, longestThread, buildThread, drawn,
        drawnThread;  // per change
    for (auto _ : state) {
        if (beforeEach) {
            state.PauseTiming();
            beforeEach();
            state.ResumeTiming();
        }
        ChangeTimes change;
        if (!timedSceneChange(number, &change)) {
            state.SkipWithError("the change was refused");
            // Leaves before the counters are set, so a refused change reports no figures.
            return;
        }
        longest.push_back(change.longest);
        load = std::max(load, change.load);
        loads.push_back(change.load);
        loadCpus.push_back(change.loadCpu);
        longestThread.push_back(change.longestThreadCpu);
        buildThread.push_back(change.buildThreadCpu);
        drawn.push_back(change.firstDrawn);
        drawnThread.push_back(change.firstDrawnThreadCpu);
        shownAfter = change.shownAfter;
        if (afterEach) afterEach();
        // Lets go of what one change autoreleased before the next begins.
        AutoreleasePool::current().clear();
    }
    // A loaded machine stalls a frame now and then: the median change's longest frame is the figure,
    // the worst one is kept beside it.
    std::sort(longest.begin(), longest.end());
    // With ten changes this is index 5 of the sorted values; the empty check also guards back() in
    // the next counter.
    state.counters["longest_frame_ms"] = longest.empty() ? 0 : longest[longest.size() / 2];
    state.counters["worst_frame_ms"] = longest.empty() ? 0 : longest.back();
    state.counters["load_ms"] = load;
    state.counters["load_median_ms"] = quantile(loads, 0.5);
    state.counters["load_cpu_median_ms"] = quantile(loadCpus, 0.5);
    state.counters["shown_after_ms"] = shownAfter;
    state.counters["longest_thread_cpu_ms"] = quantile(longestThread, 0.5);
    state.counters["build_thread_cpu_ms"] = quantile(buildThread, 0.5);
    state.counters["first_drawn_ms"] = quantile(drawn, 0.5);
    state.counters["first_drawn_thread_cpu_ms"] = quantile(drawnThread, 0.5);
}

}  // namespace scene_bench
