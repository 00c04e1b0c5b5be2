// The snowman game on the headless GL ES context (Mesa llvmpipe), 1363 x 768, on the engine clock
// at 60 frames per second:
// - the play-through of each of its two scenes by the scenes' own scripts (the snowman scene from
//   the intro to Next: shovel, rub, rubbish, decoration and wand; the photo scene from its entry
//   to the star dialog and home): the median and the worst frame, each frame split into the CPU
//   side and the GPU side; the goal is every frame under 16.7 ms;
// - the scene change into each scene behind the curtain (from the hub): the longest frame of the
//   change, the frame that carries the load work, and the engine time from gotoScene to the scene
//   shown, against the curtain's 500 ms floor.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "SceneBench.h"
#include "ScriptFrames.h"
#include "engine/base/AutoreleasePool.h"
#include "game/shell/GameManager.h"
#include "game/widgets/DecoSnowman.h"
#include "support/PlayDriver.h"
#include "support/PlayJavaSide.h"
#include "support/PlayScript.h"

using testing_support::PlayDriver;

namespace {

using script_frames::java;

scene_bench::LaunchedGame& game() {
    return scene_bench::LaunchedGame::get(java().port());
}

// The hub in its map state, then `number` entered through the curtain.
bool enterFromHub(PlayDriver& driver, GameNumber number, scene_bench::ChangeTimes* change) {
    GameManager::getInstance()->setTitleState(false);
    if (!driver.enterScene(GameP014Main, 10)) return false;
    driver.wait(1.0f);
    return scene_bench::timedSceneChange(number, change) && driver.enterScene(number, 5);
}

// Both scenes' scripts in turn, once: the snowman scene's ends with Next into the photo scene.
void BM_SnowmanPlayThrough(benchmark::State& state) {
    if (!game().ready) {
        state.SkipWithError("no headless GL ES context");
        return;
    }
    const testing_support::PlayScript* build = testing_support::PlayScript::find(GameP003);
    const testing_support::PlayScript* photo = testing_support::PlayScript::find(GameP003TakePhotoes);
    if (!build || !photo) {
        state.SkipWithError("no snowman scripts");
        return;
    }
    DecoSnowman::setHintsForTests(false);
    scene_bench::FrameTimes buildTimes, photoTimes;
    scene_bench::FrameTimes* recording = nullptr;
    PlayDriver driver(&java());
    driver.setFrameStep([&recording](float dt) { scene_bench::timedFrame(dt, recording); });
    for (auto _ : state) {
        if (!enterFromHub(driver, GameP003, nullptr)) {
            state.SkipWithError("the snowman scene did not open");
            return;
        }
        recording = &buildTimes;
        build->run(driver);
        recording = &photoTimes;
        photo->run(driver);
        recording = nullptr;
    }
    if (driver.failures() > 0) state.SkipWithError("a snowman script failed");
    scene_bench::reportFrames(state, buildTimes);
    scene_bench::reportFrames(state, photoTimes, "photo_");
}
BENCHMARK(BM_SnowmanPlayThrough)->Unit(benchmark::kMillisecond)->Iterations(1);

// One change from the hub into the scene per iteration.
void BM_SceneChangeIntoSnowmanScene(benchmark::State& state) {
    if (!game().ready) {
        state.SkipWithError("no headless GL ES context");
        return;
    }
    const auto number = static_cast<GameNumber>(state.range(0));
    PlayDriver driver(&java());
    driver.setFrameStep([](float dt) { scene_bench::timedFrame(dt, nullptr); });
    std::vector<double> longest;
    double load = 0, shownAfter = 0;
    for (auto _ : state) {
        scene_bench::ChangeTimes change;
        if (!enterFromHub(driver, number, &change)) {
            state.SkipWithError("the change was refused");
            return;
        }
        longest.push_back(change.longest);
        load = std::max(load, change.load);
        shownAfter = change.shownAfter;
        driver.tapHome();
        engine::AutoreleasePool::current().clear();
    }
    state.counters["longest_frame_ms"] = scene_bench::quantile(longest, 0.5);
    state.counters["worst_frame_ms"] = scene_bench::quantile(longest, 1.0);
    state.counters["load_ms"] = load;
    state.counters["shown_after_ms"] = shownAfter;
}
BENCHMARK(BM_SceneChangeIntoSnowmanScene)
    ->Arg(GameP003)
    ->Arg(GameP003TakePhotoes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
