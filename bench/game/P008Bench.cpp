// The nail salon on the headless GL ES context (Mesa llvmpipe), 1363 x 768, on the engine clock at
// 60 frames per second, launched to the hub's map by the hub's script first:
// - the salon's play-through by its own script (a shape, a nail opened, a pattern and a
//   decoration, the way back, two bracelets, Next and the star reward back to the hub): the median
//   and the worst frame, each frame split into the CPU side (the frame thread's update, visit and
//   submission, the nail's render textures included) and the GPU side (the wait in glFinish); the
//   goals are every frame under 16.7 ms and the CPU side under 1 ms;
// - the scene change from the hub into the salon behind the curtain: the longest frame of each
//   change, the frame that carries the load work (release, the salon's set-up with its hand, its
//   five nails and their canvases, its lists and sound groups) and the engine time from gotoScene
//   to the salon shown, against the curtain's 500 ms floor;
// - the render targets of the hand's five nails (the layout's shape, 72 x 100), made as the build
//   leaves them to its steps behind the curtain: the first nail reads the shape's picture back,
//   the others take it; cpu_ms is the frame thread's CPU time for the five, the time is up to the
//   glFinish after them;
// - the shape taps (TapTimes), each iteration in a salon entered anew: the first tap, which gives
//   the five nails fresh from the build their second shape, and a later one to another shape: the
//   frame thread's CPU time of the touch (GL calls included; "_gl_ms" is the wall time inside the
//   GL calls that do the rasteriser's work) against the goal of a frame's CPU side under 1 ms.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <vector>

#include "SceneBench.h"
#include "ScriptFrames.h"
#include "TapTimes.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/math/Vec2.h"
#include "framework/nodes/QZSprite.h"
#include "framework/utils/QZUtils.h"
#include "game/scenes/P008.h"
#include "game/shell/Loading.h"
#include "game/widgets/HandLayer.h"
#include "game/widgets/NailLayer.h"
#include "game/widgets/ScrollLayer.h"
#include "support/PlayDriver.h"
#include "support/PlayJavaSide.h"

namespace {

// The salon's script once, from the hub through the salon back to the hub.
void BM_P008PlayThrough(benchmark::State& state) {
    scene_bench::FrameTimes times;
    if (script_frames::playFromHub(state, GameP008, "the salon", script_frames::Count::kAll, &times))
        scene_bench::reportFrames(state, times);
}
BENCHMARK(BM_P008PlayThrough)->Unit(benchmark::kMillisecond)->Iterations(1);

// One change per iteration: from the hub into the salon, then home again outside the timing.
void BM_SceneChangeIntoP008(benchmark::State& state) {
    script_frames::changesFromHub(state, GameP008);
}
BENCHMARK(BM_SceneChangeIntoP008)->Unit(benchmark::kMillisecond)->Iterations(10);

// Five new nails an iteration, their targets made outside the timing's set-up.
void BM_P008NailTargetsOfFiveNails(benchmark::State& state) {
    engine::Scene* scene =
        scene_bench::HeadlessGame::get().ready ? engine::Director::getInstance()->getRunningScene() : nullptr;
    if (!scene) {
        state.SkipWithError("no headless GL ES context");
        return;
    }
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<engine::RefPtr<NailLayer>> nails;
        for (int i = 0; i < 5; ++i) {
            QZSprite* layoutNail = QZSprite::create("game/03_minigame/p008/style/001.png", true);
            if (!layoutNail) break;
            layoutNail->setAnchorPoint(engine::Vec2(0.5f, 0));
            layoutNail->setPosition(engine::Vec2(160.0f + 150.0f * static_cast<float>(i), 470));
            NailLayer* nail = NailLayer::create(layoutNail, true);
            if (!nail) break;
            nail->setNailNo(i + 1);
            scene->addChild(nail);
            nails.emplace_back(nail);
        }
        if (nails.size() != 5) {
            state.SkipWithError("the hand's nails could not be made");
            return;
        }
        glFinish();
        state.ResumeTiming();
        const double before = scene_bench::threadCpuMs();
        for (const engine::RefPtr<NailLayer>& nail : nails)
            if (!nail->makeTargets(nail.get() == nails.front().get() ? nullptr : nails.front().get())) {
                state.SkipWithError("a nail's targets could not be made");
                return;
            }
        cpu += scene_bench::threadCpuMs() - before;
        glFinish();
        state.PauseTiming();
        for (const engine::RefPtr<NailLayer>& nail : nails) nail->removeFromParent();
        nails.clear();
        engine::AutoreleasePool::current().clear();
        state.ResumeTiming();
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_P008NailTargetsOfFiveNails)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The salon entered from the hub and past its talk each iteration; its first shape tap and a
// later one, the nails' shapes checked after each.
void BM_P008StyleTaps(benchmark::State& state) {
    if (!script_frames::atHub()) {
        state.SkipWithError("no headless game at the hub");
        return;
    }
    testing_support::PlayDriver driver(&script_frames::java());
    TapTimes taps(driver);
    int turn = 0;
    for (auto _ : state) {
        P008* salon = nullptr;
        if (Loading::gotoScene(GameP008, nullptr) && driver.enterScene(GameP008) && driver.skipTalk())
            salon = dynamic_cast<P008*>(driver.scene());
        ScrollLayer* styles = salon ? salon->getStyleList() : nullptr;
        if (!styles || !driver.panelReady(styles)) {
            state.SkipWithError("the salon did not open");
            return;
        }
        driver.wait(1.0f);
        QZUtils::resetClickDebounce();
        // Cells 1 ... 5 hold the second to sixth shapes; the list shows the first four.
        const int later = 2 + turn++ % 2;
        taps.time("first_style", [&] { driver.tapCell(styles, 1); });
        driver.wait(1.0f);
        const bool firstTook = salon->getHand()->getNails().front()->getNailStyleNo() == 2;
        taps.time("style", [&] { driver.tapCell(styles, later); });
        driver.wait(1.0f);
        const bool laterTook = salon->getHand()->getNails().back()->getNailStyleNo() == later + 1;
        script_frames::backToHub(driver);
        engine::AutoreleasePool::current().clear();
        if (!firstTook || !laterTook) {
            state.SkipWithError(firstTook ? "a later shape tap did not change the nails"
                                          : "the first shape tap did not change the nails");
            break;
        }
    }
    taps.report(state);
}
BENCHMARK(BM_P008StyleTaps)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace
