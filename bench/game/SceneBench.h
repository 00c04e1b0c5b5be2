#pragma once
// What the benchmarks of the game's scenes share: the engine on the headless GL ES context (Mesa
// llvmpipe) at 1363 x 768 with the stand-in pack, a temporary writable folder and the virtual engine
// clock; the game launched on it as the host starts it, for the benchmarks that play scenes by
// their scripts; one measured engine frame, its CPU and GPU sides apart; and the scene change
// behind the loading curtain measured frame by frame at 60 frames per second. Main thread only.

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/shell/GameNumber.h"

namespace engine {
class GLContext;
class JavaPort;
}  // namespace engine
class AppShell;

namespace scene_bench {

constexpr int kWidth = 1363, kHeight = 768;
constexpr float kFrame = 1.0f / 60;

// Made on first use and kept for the program; a running empty engine scene, the framework started.
struct HeadlessGame {
    std::unique_ptr<engine::GLContext> context;
    std::string writableFolder;  // ends in "/"
    bool ready = false;

    static HeadlessGame& get();

  private:
    HeadlessGame();
};

// HeadlessGame's engine with the application launched on it, the splash's first frame run, and
// `java` as the Java side (not owned; it must outlive the program, e.g. a static
// testing_support::InProcessPlayJavaSide with the play-throughs' answers). Made on first use,
// with the first call's `java`, and kept for the program.
struct LaunchedGame {
    std::unique_ptr<AppShell> app;
    // False when there is no context or the launch failed.
    bool ready = false;

    static LaunchedGame& get(engine::JavaPort* java);
    ~LaunchedGame();

  private:
    explicit LaunchedGame(engine::JavaPort* java);
};

// One engine frame of kFrame, finished with glFinish so that the rasteriser's work counts; wall ms.
double frameMs();

// Frames timed apart: the CPU side (the frame thread's update, visit and submission), the GPU side
// (the wait in glFinish for the rasteriser), the whole, and the frame thread's own CPU time up to
// the submission (which a loaded machine does not stretch), in ms, one entry per frame.
struct FrameTimes {
    std::vector<double> wall, cpu, gpu, thread;
};
// The calling thread's CPU time, ms.
double threadCpuMs();
// One engine frame of `dt` seconds, its times added to `times` (null: not kept).
void timedFrame(float dt, FrameTimes* times);
// The value at share q (0 the least, 0.5 the median, 1 the greatest) of `values`; 0 when empty.
double quantile(std::vector<double> values, double q);
// The frame counters of a play-through, each name after `prefix`: frames, the median and worst
// frame, the median and worst CPU side, the median GPU side, and how many frames took the frame
// thread over 1 ms of CPU.
void reportFrames(benchmark::State& state, const FrameTimes& times, const std::string& prefix = "");

// One scene change into `number` from the running scene, with `parameter` for the new scene: the
// longest frame of the change, the frame that carries the load work (release, the new scene's
// set-up, its sound groups), the engine ms from gotoScene until the curtain starts to rise, and the
// load frame's CPU side (the frame thread's work before glFinish); and the frame thread's own CPU
// time of the change's heaviest frame and of the frame that builds the new scene, and the frame
// that first draws it (the one whose update adds it and replays what it queued for its entry),
// wall and the frame thread's CPU. False when the change was refused.
struct ChangeTimes {
    double longest = 0, load = 0, shownAfter = 0, loadCpu = 0;
    double longestThreadCpu = 0, buildThreadCpu = 0, firstDrawn = 0, firstDrawnThreadCpu = 0;
};
bool timedSceneChange(GameNumber number, ChangeTimes* times, void* parameter = nullptr);

// One change to `number` per iteration of `state` (the running scene is whatever the caller put
// there); `beforeEach` runs before each change outside the timing, `afterEach` once the new scene
// shows (both may be empty). Counters: the median and the worst of the
// changes' longest frames, the frame that carries the load work (release, the new scene's set-up,
// its sound groups; the goal is inside the 500 ms floor) and the engine time from gotoScene to the
// new scene shown; the medians of the heaviest frame's, the build frame's and the first drawn
// frame's thread CPU and of the first drawn frame's wall time.
void measureSceneChanges(benchmark::State& state, GameNumber number, const std::function<void()>& beforeEach,
                         const std::function<void()>& afterEach = nullptr);

}  // namespace scene_bench
