// The sand-bottle scenes on the headless GL ES context (Mesa llvmpipe), 1363 x 768, on the engine
// clock at 60 frames per second, played by their own scripts from the hub: the choice (5), the
// game (6) and the show (7).
// - each scene's play-through: the median and the worst frame, and the CPU side of them (the frame
//   thread's update, visit and submission, before the wait in glFinish for the rasteriser); the
//   goals are every frame under 16.7 ms and the CPU side under 1 ms;
// - the scene change into each: the engine time from the change's start to the scene shown (the
//   curtain lifting), against the curtain's 500 ms floor, and the change's longest frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "SceneBench.h"
#include "ScriptFrames.h"
#include "engine/core/Director.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Loading.h"
#include "support/PlayDriver.h"
#include "support/PlayJavaSide.h"
#include "support/PlayScript.h"

using namespace engine;
using testing_support::PlayDriver;

namespace {

const GameNumber kScenes[] = {GameP004Select, GameP004Game, GameP004Show};

double at(const std::vector<double>& v, double q) {
    return scene_bench::quantile(v, q);
}

struct SceneTimes {
    std::vector<double> wall, cpu;
    double changeLongest = 0;
    long long changeStart = -1, shownAfter = -1;
};

// From the launch through the hub into room 4 and the three scenes' scripts, once: every frame
// is timed and counted for the scene it shows, or for the change into a scene while a curtain is
// up.
void BM_SandBottlePlayThrough(benchmark::State& state) {
    testing_support::InProcessPlayJavaSide& java = script_frames::java();
    if (!scene_bench::LaunchedGame::get(java.port()).ready) {
        state.SkipWithError("no headless GL ES context");
        return;
    }
    std::map<int, SceneTimes> times;
    PlayDriver driver(&java);
    driver.setFrameStep([&times, &driver](float dt) {
        Loading* curtain = Loading::getRunningCurtain();
        const int into = curtain ? curtain->getGameNumber() : -1;
        const int showing = driver.sceneNumber();
        if (curtain && times[into].changeStart < 0) times[into].changeStart = QZUtils::millisecond();
        scene_bench::FrameTimes one;
        scene_bench::timedFrame(dt, &one);
        const double wall = one.wall.front(), cpu = one.cpu.front();
        if (curtain) {
            SceneTimes& change = times[into];
            change.changeLongest = std::max(change.changeLongest, wall);
            Loading* after = Loading::getRunningCurtain();
            if (change.shownAfter < 0 && (!after || after->getPhase() == Loading::kPhaseCurtainOut))
                change.shownAfter = QZUtils::millisecond() - change.changeStart;
        } else {
            times[showing].wall.push_back(wall);
            times[showing].cpu.push_back(cpu);
        }
    });
    for (auto _ : state) {
        for (GameNumber number : {GameP014Main, GameP004Select, GameP004Game, GameP004Show}) {
            const testing_support::PlayScript* script = testing_support::PlayScript::find(number);
            if (!script) {
                state.SkipWithError("a script is missing");
                return;
            }
            script->run(driver);
            if (number == GameP014Main) driver.tap("room004");
        }
    }
    if (driver.failures() > 0) state.SkipWithError("a script failed");
    for (GameNumber number : kScenes) {
        const SceneTimes& t = times[number];
        const std::string key = "s" + std::to_string(static_cast<int>(number)) + "_";
        state.counters[key + "frames"] = static_cast<double>(t.wall.size());
        state.counters[key + "median_frame_ms"] = at(t.wall, 0.5);
        state.counters[key + "worst_frame_ms"] = at(t.wall, 1.0);
        state.counters[key + "median_cpu_ms"] = at(t.cpu, 0.5);
        state.counters[key + "worst_cpu_ms"] = at(t.cpu, 1.0);
        state.counters[key + "change_shown_after_ms"] = static_cast<double>(t.shownAfter);
        state.counters[key + "change_longest_frame_ms"] = t.changeLongest;
    }
}
BENCHMARK(BM_SandBottlePlayThrough)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
