#pragma once
// What the benchmarks of the game's scenes share: the engine on the headless GL ES context (Mesa
// llvmpipe) at 1363 x 768 with the stand-in pack, a temporary writable folder and the virtual engine
// clock; one measured engine frame; and the scene change behind the loading curtain measured frame
// by frame at 60 frames per second. Main thread only.

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/shell/GameNumber.h"

namespace engine {
class GLContext;
}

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

// One engine frame of kFrame, finished with glFinish so that the rasteriser's work counts; wall ms.
double frameMs();

// Frame times in ms, one entry per frame: whole, the CPU side (the frame thread's update, visit and
// submission) and the GPU side (the wait in glFinish for the rasteriser).
struct FrameTimes {
    std::vector<double> wall, cpu, gpu;
};

// One engine frame of `dt` seconds with its two sides timed apart into `times` (null: untimed).
void timedFrame(float dt, FrameTimes* times);

// The value at quantile q (0 ... 1) of `values`; 0 for none.
double quantile(std::vector<double> values, double q);

// One change to `number` per iteration of `state` (the running scene is whatever the caller put
// there); `beforeEach` runs before each change outside the timing, `afterEach` once the new scene
// shows (both may be empty). Counters: the median and the worst of the
// changes' longest frames, the frame that carries the load work (release, the new scene's set-up,
// its sound groups; the goal is inside the 500 ms floor) and the engine time from gotoScene to the
// new scene shown.
void measureSceneChanges(benchmark::State& state, GameNumber number, const std::function<void()>& beforeEach,
                         const std::function<void()>& afterEach = nullptr);

}  // namespace scene_bench
