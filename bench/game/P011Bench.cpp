// The colouring game on the headless GL ES context (Mesa llvmpipe), 1363 x 768, on the engine clock
// at 60 frames per second:
// - the play-through of its three scenes by their scripts, from the change into the picture menu
//   to the hub after the star dialog (a picture chosen; the three regions swept by the colour tool
//   and by the glitter box, each stroke painting three canvases and rebuilding their results;
//   the painted pieces placed on the panel): the median and the worst frame of each scene, with
//   the CPU side (the frame thread's update, visit and submission, the render textures' passes
//   included) and the GPU side (the wait in glFinish); the goals are every frame under 16.7 ms
//   and the CPU side under 1 ms;
// - the scene change into each behind the curtain (the menu and the drawing from themselves, the
//   show from a drawing that queued its painted layers): the longest frame of each change, the
//   frame that carries the load work and the engine time from gotoScene to the scene shown,
//   against the curtain's 500 ms floor;
// - the drawing's strokes: the frames of its script in which a canvas paints, each with the
//   touches it handled (a device handles them inside the frame), the colour tool's sweep and the
//   glitter box's apart; the frame thread's CPU is the figure a loaded machine does not stretch.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SceneBench.h"
#include "ScriptFrames.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "framework/painting/QZCanvas.h"
#include "game/scenes/P011_Draw.h"
#include "game/scenes/P011_Show.h"
#include "game/shell/GameDrawColorCommand.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "game/widgets/DrawLayer.h"
#include "game/widgets/ScrollItem.h"
#include "game/widgets/ScrollLayer.h"
#include "support/PlayDriver.h"
#include "support/PlayJavaSide.h"

using testing_support::PlayDriver;

namespace {

void BM_ColouringPlayThrough(benchmark::State& state) {
    script_frames::playAndReportByScene(state, {GameP011Choose, GameP011Draw, GameP011Show});
}
BENCHMARK(BM_ColouringPlayThrough)->Unit(benchmark::kMillisecond)->Iterations(1);

bool painting(P011_Draw* draw) {
    for (const auto& layer : draw->getDrawLayers())
        if (layer->getCanvas() && layer->getCanvas()->isTouchDrawing()) return true;
    return false;
}

// The CPU side as the tour counts it: the frame's touches and its update, visit and submission,
// less the time inside the GL calls that do the GPU's work (llvmpipe does that work on this
// thread; a device's GPU would not).
struct CpuSide {
    std::vector<double> ms;
    void add(double inputMs, double stepMs) {
        const engine::Director::FrameTiming& parts = engine::Director::getInstance()->getLastFrameTiming();
        const double glInput = std::clamp(parts.glBeforeMs, 0.0, inputMs);
        ms.push_back(inputMs - glInput + std::max(0.0, stepMs - parts.glMs()));
    }
    void report(benchmark::State& state, const std::string& prefix) const {
        state.counters[prefix + "median_cpu_side_ms"] = scene_bench::quantile(ms, 0.5);
        state.counters[prefix + "p90_cpu_side_ms"] = scene_bench::quantile(ms, 0.9);
        state.counters[prefix + "worst_cpu_side_ms"] = scene_bench::quantile(ms, 1.0);
        state.counters[prefix + "frames_over_1ms_cpu_side"] =
            static_cast<double>(std::count_if(ms.begin(), ms.end(), [](double x) { return x > 1.0; }));
    }
};

// The frames of the drawing's script: those in which a canvas paints (the colour tool's sweep and
// the glitter box's apart) and those in which a tap or the end of a stroke was handled (picking a
// pen or a box, Next into the box stage, a stroke's end measuring the regions).
void BM_ColouringStrokes(benchmark::State& state) {
    scene_bench::FrameTimes colour, box, taps;
    CpuSide colourSide, boxSide, tapSide;
    PlayDriver driver(&script_frames::java());
    driver.setFrameStep([&](float dt) {
        const PlayDriver::InputTime input = driver.takeInputTime();
        auto* draw = Loading::getRunningCurtain() ? nullptr : dynamic_cast<P011_Draw*>(driver.scene());
        scene_bench::FrameTimes* times = nullptr;
        CpuSide* side = nullptr;
        if (draw && painting(draw)) {
            const bool colouring = draw->getStage() == P011_Draw::kStageColour;
            times = colouring ? &colour : &box;
            side = colouring ? &colourSide : &boxSide;
        } else if (draw && input.wallMs > 0 && driver.framesSinceInput() == 0) {
            times = &taps;
            side = &tapSide;
        }
        scene_bench::timedFrame(dt, times);
        if (!times) return;
        side->add(input.wallMs, times->cpu.back());
        times->thread.back() += input.threadCpuMs;
        times->cpu.back() += input.wallMs;
        times->wall.back() += input.wallMs;
    });
    if (!script_frames::playScripts(state, driver, {GameP011Draw})) return;
    driver.wait(1.0f);
    script_frames::report(state, "colour_", colour);
    script_frames::report(state, "box_", box);
    script_frames::report(state, "taps_", taps);
    colourSide.report(state, "colour_");
    boxSide.report(state, "box_");
    tapSide.report(state, "taps_");
}
BENCHMARK(BM_ColouringStrokes)->Unit(benchmark::kMillisecond)->Iterations(3);

bool enter(PlayDriver& driver, GameNumber number) {
    return Loading::gotoScene(number, nullptr) && driver.enterScene(number);
}

// The work of the drawing's taps, each timed on the frame thread alone: a colour pen picked (the
// three canvases each given a new hue pen of the cell's picture) and the box list made as Next
// makes it.
void BM_ColouringTapWork(benchmark::State& state) {
    if (!scene_bench::HeadlessGame::get().ready) {
        state.SkipWithError("no headless GL ES context");
        return;
    }
    PlayDriver driver(&script_frames::java());
    auto* draw = enter(driver, GameP011Draw) ? dynamic_cast<P011_Draw*>(driver.scene()) : nullptr;
    auto* cell =
        draw && draw->getList() ? dynamic_cast<ScrollItem*>(draw->getList()->getItemFromIndex(0)) : nullptr;
    if (!cell) {
        state.SkipWithError("the drawing does not open with its colour list");
        return;
    }
    driver.wait(1.0f);
    std::vector<double> pick, list;
    for (auto _ : state) {
        double start = scene_bench::threadCpuMs();
        draw->onSelectScrollItemAfter(cell, 1.0f);
        pick.push_back(scene_bench::threadCpuMs() - start);
        start = scene_bench::threadCpuMs();
        ScrollLayer* made =
            ScrollLayer::create(P011_Draw::kBoxList, kScrollDragLeft, P011_Draw::kBoxCells, true, false);
        list.push_back(scene_bench::threadCpuMs() - start);
        benchmark::DoNotOptimize(made);
        engine::AutoreleasePool::current().clear();
    }
    state.counters["pen_pick_thread_cpu_ms"] = scene_bench::quantile(pick, 0.5);
    state.counters["box_list_thread_cpu_ms"] = scene_bench::quantile(list, 0.5);
}
BENCHMARK(BM_ColouringTapWork)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_SceneChangeIntoColouringMenu(benchmark::State& state) {
    script_frames::changesIntoItself(state, GameP011Choose);
}
BENCHMARK(BM_SceneChangeIntoColouringMenu)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SceneChangeIntoColouringDrawing(benchmark::State& state) {
    script_frames::changesIntoItself(state, GameP011Draw);
}
BENCHMARK(BM_SceneChangeIntoColouringDrawing)->Unit(benchmark::kMillisecond)->Iterations(10);

// Each change starts from a drawing that queued its three layers as its Next does, so the show
// replays the copies.
void BM_SceneChangeIntoColouringShow(benchmark::State& state) {
    if (!scene_bench::HeadlessGame::get().ready) {
        state.SkipWithError("no headless GL ES context");
        return;
    }
    PlayDriver driver(&script_frames::java());
    driver.setFrameStep([](float dt) { scene_bench::timedFrame(dt, nullptr); });
    bool ready = true;
    scene_bench::measureSceneChanges(
        state, GameP011Show,
        [&driver, &ready] {
            auto* draw = enter(driver, GameP011Draw) ? dynamic_cast<P011_Draw*>(driver.scene()) : nullptr;
            if (!draw) {
                ready = false;
                return;
            }
            driver.wait(0.5f);
            GameDrawColorCommand* colours = GameDrawColorCommand::create();
            for (const auto& layer : draw->getDrawLayers()) colours->addDrawLayer(layer.get());
            colours->setDrawNumCallBack([](PBase* scene, int pieces) {
                if (auto* show = dynamic_cast<P011_Show*>(scene)) show->setDrawNum(pieces);
            });
            GameManager::getInstance()->pushGameCommandIntoGame(colours, true);
        },
        [&driver] { driver.wait(0.5f); });
    if (!ready) state.SkipWithError("the drawing does not open");
}
BENCHMARK(BM_SceneChangeIntoColouringShow)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
