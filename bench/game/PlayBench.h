#pragma once
// What the play-through benchmarks share: the game launched headless on the GL ES context (Mesa
// llvmpipe), 1363 x 768, on the engine clock, with the in-process Java side; one engine frame
// timed as its CPU side (update, visit, submission) and its GPU side (the wait in glFinish); and
// the scene change into a scene behind the curtain measured frame by frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "game/shell/GameNumber.h"
#include "support/PlayJavaSide.h"

namespace engine {
class GLContext;
}
class AppShell;

namespace testing_support {
class PlayDriver;
}

namespace bench {

struct FrameTimes {
    std::vector<double> wall, cpu, gpu;
};

// The q-quantile (0 ... 1) of the values; 0 for none.
double quantile(std::vector<double> values, double q);

// One engine frame of `dt` seconds, its sides timed into `times` (null: not recorded).
void timedFrame(float dt, FrameTimes* times);

// The frame counters of a play-through: frames, the median and worst frame, CPU and GPU sides,
// each name after `prefix`.
void reportFrames(benchmark::State& state, const FrameTimes& times, const std::string& prefix = "");

struct BenchGame {
    static constexpr int kWidth = 1363, kHeight = 768;
    std::unique_ptr<engine::GLContext> context;
    testing_support::InProcessPlayJavaSide java;
    std::unique_ptr<AppShell> app;
    bool ready = false;

    // The launch, the splash's first frame done; writes under a fresh folder named after `name`.
    explicit BenchGame(const char* name);
    ~BenchGame();
};

// One scene change into `number` from the running scene: the longest frame of the change, the
// frame that carries the load work, and the engine milliseconds from gotoScene until the curtain
// starts to rise. False when the change was refused.
struct ChangeTimes {
    double longest = 0, load = 0, shownAfter = 0;
};
bool timedSceneChange(GameNumber number, ChangeTimes* times);

}  // namespace bench
