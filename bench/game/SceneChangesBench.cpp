// Every scene's change behind the loading curtain, on the headless GL ES context (Mesa llvmpipe),
// 1363 x 768, on the engine clock at 60 frames per second, launched to the hub's map by the hub's
// script first: one benchmark per game number, each change from the hub's map into the scene and
// home again outside the timing. Counters: the median and the worst change's longest frame, the
// engine time from gotoScene to the scene shown (the goals: no frame over 16.7 ms, the scene shown
// inside the curtain's 500 ms floor), and the change's frames by what they carry, each the median
// over the changes: the load frame (the release, the preloads queued, the sound groups), the build
// frame (the scene's set-up), the worst frame while the built scene waits behind the curtain (its
// deferred steps, its off-screen warming), the frame that first draws it and the worst frame of
// the curtain's rise after that; and the frame thread's own CPU time of the change's heaviest frame,
// of the build frame, of the heaviest frame while the scene waits, of the frame that first draws it, and the
// median and the worst of the frames that wait for the preloads behind the closed curtain (between the
// load frame and the build); and the first change's heaviest, build, waiting-for-preloads and
// waiting-scene frames and its time to the scene shown on their own, since a play-through enters
// each scene once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SceneBench.h"
#include "ScriptFrames.h"
#include "engine/base/AutoreleasePool.h"
#include "framework/layout/QZLayoutTreeCache.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Loading.h"
#include "support/PlayDriver.h"
#include "support/PlayJavaSide.h"

using testing_support::PlayDriver;

namespace {

// The frames of one change, wall ms, by what they carry.
struct ChangeFrames {
    double longest = 0, shownAfter = 0;
    double load = 0, build = 0, pending = 0, firstDrawn = 0, rise = 0;
    double longestCpu = 0, buildCpu = 0, pendingCpu = 0, waitingCpu = 0, waitingWorstCpu = 0,
           firstDrawnCpu = 0;
};

bool timedChange(GameNumber number, ChangeFrames* out) {
    const long long start = QZUtils::millisecond();
    if (!Loading::gotoScene(number, nullptr)) return false;
    ChangeFrames result;
    long long loadStart = -1;
    bool loaded = false, built = false, shown = false;
    std::vector<double> waiting;
    while (Loading::s_isLoading) {
        Loading* curtain = Loading::getRunningCurtain();
        const int before = curtain ? curtain->getPhase() : -1;
        const bool pendingBefore = curtain && curtain->getPendingScene();
        scene_bench::FrameTimes frame;
        scene_bench::timedFrame(scene_bench::kFrame, &frame);
        const double ms = frame.wall.back();
        const double cpu = frame.thread.back();
        result.longest = std::max(result.longest, ms);
        result.longestCpu = std::max(result.longestCpu, cpu);
        curtain = Loading::getRunningCurtain();
        const int after = curtain ? curtain->getPhase() : -1;
        const bool pendingAfter = curtain && curtain->getPendingScene();
        const long long now = QZUtils::millisecond();
        if (before == Loading::kPhaseCurtainIn && after == Loading::kPhaseLoading) loadStart = now;
        // The load work runs in the frame that ends the load phase's 0.1 s pause.
        bool loadFrame = false;
        if (!loaded && before == Loading::kPhaseLoading && loadStart >= 0 &&
            now - loadStart >= static_cast<long long>(Loading::kLoadPauseSeconds * 1000)) {
            loaded = loadFrame = true;
            result.load = ms;
        }
        const bool shownNow = !shown && after == Loading::kPhaseCurtainOut;
        if (!built && !pendingBefore && (pendingAfter || shownNow)) {
            built = true;
            result.build = ms;
            result.buildCpu = cpu;
        } else if (pendingBefore && !shownNow) {
            result.pending = std::max(result.pending, ms);
            result.pendingCpu = std::max(result.pendingCpu, cpu);
        } else if (loaded && !loadFrame && !built) {
            waiting.push_back(cpu);
            result.waitingWorstCpu = std::max(result.waitingWorstCpu, cpu);
        }
        if (shownNow) {
            shown = true;
            result.firstDrawn = ms;
            result.firstDrawnCpu = cpu;
            result.shownAfter = static_cast<double>(now - start);
        } else if (shown) {
            result.rise = std::max(result.rise, ms);
        }
    }
    result.waitingCpu = scene_bench::quantile(waiting, 0.5);
    *out = result;
    return true;
}

void BM_SceneChangeInto(benchmark::State& state) {
    const auto number = static_cast<GameNumber>(state.range(0));
    if (!script_frames::atHub()) {
        state.SkipWithError("no headless game at the hub");
        return;
    }
    PlayDriver driver(&script_frames::java());
    driver.setFrameStep([](float dt) { scene_bench::timedFrame(dt, nullptr); });
    std::vector<double> longest, load, build, pending, firstDrawn, rise;
    std::vector<double> longestCpu, buildCpu, pendingCpu, waitingCpu, waitingWorstCpu, firstDrawnCpu;
    double shownAfter = 0, firstShownAfter = 0;
    for (auto _ : state) {
        state.PauseTiming();
        script_frames::backToHub(driver);
        state.ResumeTiming();
        ChangeFrames change;
        if (!timedChange(number, &change)) {
            state.SkipWithError("the change was refused");
            return;
        }
        longest.push_back(change.longest);
        load.push_back(change.load);
        build.push_back(change.build);
        pending.push_back(change.pending);
        firstDrawn.push_back(change.firstDrawn);
        rise.push_back(change.rise);
        longestCpu.push_back(change.longestCpu);
        buildCpu.push_back(change.buildCpu);
        pendingCpu.push_back(change.pendingCpu);
        waitingCpu.push_back(change.waitingCpu);
        waitingWorstCpu.push_back(change.waitingWorstCpu);
        firstDrawnCpu.push_back(change.firstDrawnCpu);
        shownAfter = std::max(shownAfter, change.shownAfter);
        if (longest.size() == 1) firstShownAfter = change.shownAfter;
        engine::AutoreleasePool::current().clear();
    }
    // A loaded machine stalls a frame now and then: the median change is the figure, the worst
    // change's longest frame is kept beside it.
    state.counters["longest_frame_ms"] = scene_bench::quantile(longest, 0.5);
    state.counters["worst_frame_ms"] = scene_bench::quantile(longest, 1.0);
    state.counters["shown_after_ms"] = shownAfter;
    state.counters["load_frame_ms"] = scene_bench::quantile(load, 0.5);
    state.counters["build_frame_ms"] = scene_bench::quantile(build, 0.5);
    state.counters["pending_frame_ms"] = scene_bench::quantile(pending, 0.5);
    state.counters["first_drawn_ms"] = scene_bench::quantile(firstDrawn, 0.5);
    state.counters["rise_frame_ms"] = scene_bench::quantile(rise, 0.5);
    state.counters["longest_cpu_ms"] = scene_bench::quantile(longestCpu, 0.5);
    state.counters["build_cpu_ms"] = scene_bench::quantile(buildCpu, 0.5);
    state.counters["pending_cpu_ms"] = scene_bench::quantile(pendingCpu, 0.5);
    state.counters["waiting_cpu_ms"] = scene_bench::quantile(waitingCpu, 0.5);
    state.counters["waiting_worst_cpu_ms"] = scene_bench::quantile(waitingWorstCpu, 0.5);
    state.counters["first_drawn_cpu_ms"] = scene_bench::quantile(firstDrawnCpu, 0.5);
    // The first change into the scene in the process is the one a play-through makes: what the
    // scene does once per process (first reads, first use of its tables and shaders) lands there.
    if (!longestCpu.empty()) {
        state.counters["first_longest_cpu_ms"] = longestCpu.front();
        state.counters["first_build_cpu_ms"] = buildCpu.front();
        state.counters["first_pending_cpu_ms"] = pendingCpu.front();
        state.counters["first_waiting_worst_cpu_ms"] = waitingWorstCpu.front();
        state.counters["first_shown_after_ms"] = firstShownAfter;
    }
    script_frames::backToHub(driver);
}
BENCHMARK(BM_SceneChangeInto)
    ->DenseRange(GameNumberFirst, GameNumberLast - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The change into a scene with the layout trees the preloader parsed kept for the build, and
// without (the build parses its layouts again), by turns: the build frame's CPU time of each
// side, "parsed_" in front of the names of the changes without.
void BM_SceneChangeKeptTreesByTurns(benchmark::State& state) {
    const auto number = static_cast<GameNumber>(state.range(0));
    if (!script_frames::atHub()) {
        state.SkipWithError("no headless game at the hub");
        return;
    }
    PlayDriver driver(&script_frames::java());
    driver.setFrameStep([](float dt) { scene_bench::timedFrame(dt, nullptr); });
    std::vector<double> buildCpu[2], longestCpu[2];
    // The first change into a scene in the process carries its first reads and first shader uses:
    // made once untimed, so that neither side gets it.
    ChangeFrames first;
    script_frames::backToHub(driver);
    if (!timedChange(number, &first)) {
        state.SkipWithError("the change was refused");
        return;
    }
    int turn = 0;
    for (auto _ : state) {
        const int side = turn++ % 2;
        state.PauseTiming();
        script_frames::backToHub(driver);
        QZLayoutTreeCache::getInstance()->setEnabled(side == 0);
        state.ResumeTiming();
        ChangeFrames change;
        const bool changed = timedChange(number, &change);
        QZLayoutTreeCache::getInstance()->setEnabled(true);
        if (!changed) {
            state.SkipWithError("the change was refused");
            return;
        }
        buildCpu[side].push_back(change.buildCpu);
        longestCpu[side].push_back(change.longestCpu);
        engine::AutoreleasePool::current().clear();
    }
    for (int side = 0; side < 2; ++side) {
        if (buildCpu[side].empty()) continue;
        const std::string prefix = side == 1 ? "parsed_" : "";
        state.counters[prefix + "build_cpu_ms"] = scene_bench::quantile(buildCpu[side], 0.5);
        state.counters[prefix + "longest_cpu_ms"] = scene_bench::quantile(longestCpu[side], 0.5);
    }
    script_frames::backToHub(driver);
}
BENCHMARK(BM_SceneChangeKeptTreesByTurns)
    ->Arg(GameP005)
    ->Arg(GameP007MakeUp)
    ->Arg(GameP012)
    ->Arg(GameP014Main)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);

}  // namespace
