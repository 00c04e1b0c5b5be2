#include "ScriptFrames.h"

#include "engine/base/AutoreleasePool.h"
#include "game/shell/Loading.h"
#include "java/JavaBridge.h"
#include "support/PlayDriver.h"
#include "support/PlayJavaSide.h"
#include "support/PlayScript.h"

using scene_bench::FrameTimes;
using scene_bench::quantile;
using testing_support::PlayDriver;
using testing_support::PlayScript;

namespace script_frames {

testing_support::InProcessPlayJavaSide& java() {
    static testing_support::InProcessPlayJavaSide side;
    static const bool scripted = [] {
        side.scriptDefaults();
        engine::JavaBridge::setPort(side.port());
        return true;
    }();
    (void)scripted;
    return side;
}

std::map<int, FrameTimes> playByScene(benchmark::State& state, std::initializer_list<GameNumber> scenes) {
    std::map<int, FrameTimes> byScene;
    if (!scene_bench::HeadlessGame::get().ready) {
        state.SkipWithError("no headless GL ES context");
        return {};
    }
    PlayDriver driver(&java());
    driver.setFrameStep([&byScene, &driver](float dt) {
        const bool changing = Loading::getRunningCurtain() != nullptr;
        scene_bench::timedFrame(dt, changing ? nullptr : &byScene[driver.sceneNumber()]);
    });
    for (auto _ : state) {
        if (!Loading::gotoScene(*scenes.begin(), nullptr)) {
            state.SkipWithError("the change was refused");
            return {};
        }
        for (GameNumber number : scenes) {
            const PlayScript* script = PlayScript::find(number);
            if (!script) {
                state.SkipWithError("a scene has no script");
                return {};
            }
            script->run(driver);
        }
    }
    if (driver.failures() > 0) {
        state.SkipWithError("a script failed");
        return {};
    }
    driver.wait(1.0f);
    engine::AutoreleasePool::current().clear();
    return byScene;
}

void changesIntoItself(benchmark::State& state, GameNumber number) {
    if (!scene_bench::HeadlessGame::get().ready) {
        state.SkipWithError("no headless GL ES context");
        return;
    }
    PlayDriver driver(&java());
    driver.setFrameStep([](float dt) { scene_bench::timedFrame(dt, nullptr); });
    if (!Loading::gotoScene(number, nullptr) || !driver.enterScene(number)) {
        state.SkipWithError("the scene does not open");
        return;
    }
    scene_bench::measureSceneChanges(state, number, nullptr, [&driver] { driver.wait(0.5f); });
}

void report(benchmark::State& state, const std::string& prefix, const FrameTimes& times) {
    state.counters[prefix + "frames"] = static_cast<double>(times.wall.size());
    state.counters[prefix + "median_frame_ms"] = quantile(times.wall, 0.5);
    state.counters[prefix + "worst_frame_ms"] = quantile(times.wall, 1.0);
    state.counters[prefix + "median_cpu_ms"] = quantile(times.cpu, 0.5);
    state.counters[prefix + "worst_cpu_ms"] = quantile(times.cpu, 1.0);
    state.counters[prefix + "median_gpu_ms"] = quantile(times.gpu, 0.5);
    state.counters[prefix + "worst_gpu_ms"] = quantile(times.gpu, 1.0);
}

}  // namespace script_frames
