// The connect-the-stars scenes on the headless GL ES context (Mesa llvmpipe), 1363 x 768, frame by
// frame on the engine clock at 60 frames per second:
// - the scene changes into the picture menu (13) and from a picture into the drawing (14): the
//   longest frame of each change and the frame that carries the load work (release, the new scene's
//   set-up, its sound groups), which must finish inside the 500 ms floor, and the engine time from
//   gotoScene to the new scene shown;
// - the drawing's play-through: the first star, every line by a tap on its end star, the completion
//   run, until the Next button shows. Per frame the CPU side (the frame thread building and
//   submitting the frame: the ten line pictures drawn into their render textures, visit, batching)
//   and the whole frame with the rasteriser's work (glFinish); median and worst of each;
// - the figure's fade at the end of the completion run alone: every line's picture changes in
//   every one of those frames.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "SceneBench.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZSprite.h"
#include "game/scenes/P009_Line.h"
#include "game/widgets/LineLayer.h"

using namespace engine;

namespace {

using scene_bench::ChangeTimes;
using scene_bench::FrameTimes;
using scene_bench::kFrame;
using scene_bench::quantile;
using scene_bench::timedFrame;
using scene_bench::timedSceneChange;

void tapAt(const Vec2& world) {
    GLView* view = Director::getInstance()->getOpenGLView();
    const Vec2 screen = view->glToScreen(world);
    view->handleTouchesBegin({1}, {screen});
    view->handleTouchesEnd({1}, {screen});
}
Vec2 worldOf(Node* node) {
    return node->getParent()->convertToWorldSpace(node->getPosition());
}

// Picture 5's drawing (ten stars) on the running scene in place of what was there, ten frames in.
P009_Line* startDrawing() {
    Scene* root = Director::getInstance()->getRunningScene();
    root->removeAllChildrenWithCleanup(true);
    auto* game = static_cast<P009_Line*>(P009_Line::createSceneNode(reinterpret_cast<void*>(intptr_t{5})));
    root->addChild(game);
    for (int i = 0; i < 10; ++i) timedFrame(kFrame, nullptr);
    return game;
}
// The first star, then every line by a tap on its end star, `frame` stepping the frames between.
template <class Frame>
void drawEveryLine(P009_Line* game, Frame frame) {
    tapAt(worldOf(game->getStarSprite(1)));
    for (LineLayer* line : game->getLines()) {
        while (!line->getIsDrawedAble()) frame();
        tapAt(worldOf(line->getStar2()));
        while (game->getCompletedLines() < line->getLineIndex()) frame();
    }
}

// Frames, the median and worst CPU side, whole frame and frame thread's CPU.
void reportDrawingFrames(benchmark::State& state, const FrameTimes& times) {
    state.counters["frames"] = static_cast<double>(times.cpu.size());
    state.counters["cpu_median_ms"] = quantile(times.cpu, 0.5);
    state.counters["cpu_worst_ms"] = quantile(times.cpu, 1.0);
    state.counters["frame_median_ms"] = quantile(times.wall, 0.5);
    state.counters["frame_worst_ms"] = quantile(times.wall, 1.0);
    state.counters["thread_cpu_median_ms"] = quantile(times.thread, 0.5);
    state.counters["thread_cpu_worst_ms"] = quantile(times.thread, 1.0);
}

// Into the menu, then from the first picture into the drawing, per iteration.
void BM_P009SceneChanges(benchmark::State& state) {
    if (!scene_bench::HeadlessGame::get().ready) {
        state.SkipWithError("no headless GL ES context");
        return;
    }
    std::vector<double> menuLongest, menuLoad, lineLongest, lineLoad, lineLongestThread, lineBuildThread,
        lineDrawn, lineDrawnThread;
    double menuShown = 0, lineShown = 0;
    for (auto _ : state) {
        ChangeTimes menu, line;
        if (!timedSceneChange(GameP009Choose, &menu) ||
            !timedSceneChange(GameP009Line, &line, reinterpret_cast<void*>(intptr_t{1}))) {
            state.SkipWithError("a change was refused");
            return;
        }
        menuLongest.push_back(menu.longest);
        menuLoad.push_back(menu.load);
        lineLongest.push_back(line.longest);
        lineLoad.push_back(line.load);
        lineLongestThread.push_back(line.longestThreadCpu);
        lineBuildThread.push_back(line.buildThreadCpu);
        lineDrawn.push_back(line.firstDrawn);
        lineDrawnThread.push_back(line.firstDrawnThreadCpu);
        menuShown = menu.shownAfter;
        lineShown = line.shownAfter;
        AutoreleasePool::current().clear();
    }
    state.counters["menu_longest_frame_ms"] = quantile(menuLongest, 0.5);
    state.counters["menu_worst_frame_ms"] = quantile(menuLongest, 1.0);
    state.counters["menu_load_ms"] = quantile(menuLoad, 0.5);
    state.counters["menu_shown_after_ms"] = menuShown;
    state.counters["line_longest_frame_ms"] = quantile(lineLongest, 0.5);
    state.counters["line_worst_frame_ms"] = quantile(lineLongest, 1.0);
    state.counters["line_load_ms"] = quantile(lineLoad, 0.5);
    state.counters["line_shown_after_ms"] = lineShown;
    state.counters["line_longest_thread_cpu_ms"] = quantile(lineLongestThread, 0.5);
    state.counters["line_build_thread_cpu_ms"] = quantile(lineBuildThread, 0.5);
    state.counters["line_first_drawn_ms"] = quantile(lineDrawn, 0.5);
    state.counters["line_first_drawn_thread_cpu_ms"] = quantile(lineDrawnThread, 0.5);
}
BENCHMARK(BM_P009SceneChanges)->Unit(benchmark::kMillisecond)->Iterations(5);

// The drawing of picture 5 (ten stars) from the first star to the Next button, per iteration.
void BM_P009LinePlayThrough(benchmark::State& state) {
    if (!scene_bench::HeadlessGame::get().ready) {
        state.SkipWithError("no headless GL ES context");
        return;
    }
    FrameTimes times;
    for (auto _ : state) {
        state.PauseTiming();
        P009_Line* game = startDrawing();
        state.ResumeTiming();
        auto record = [&times] { timedFrame(kFrame, &times); };
        drawEveryLine(game, record);
        QZButton* next = game->getNextButton();
        for (int guard = 0;
             guard < 60 * 30 && !(next->getUserTag() == PBase::kNextShown && next->isVisible()); ++guard)
            record();
        AutoreleasePool::current().clear();
    }
    reportDrawingFrames(state, times);
}
BENCHMARK(BM_P009LinePlayThrough)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same drawing played untimed to the end of the completion run; then the frames of the lines'
// fade, from the first frame a line shows less than whole until every line is gone, per iteration.
void BM_P009LineFade(benchmark::State& state) {
    if (!scene_bench::HeadlessGame::get().ready) {
        state.SkipWithError("no headless GL ES context");
        return;
    }
    FrameTimes times;
    for (auto _ : state) {
        state.PauseTiming();
        P009_Line* game = startDrawing();
        auto untimed = [] { timedFrame(kFrame, nullptr); };
        drawEveryLine(game, untimed);
        LineLayer* first = game->getLines().front();
        for (int guard = 0; guard < 60 * 30 && first->getOpacity() == 255; ++guard) untimed();
        state.ResumeTiming();
        for (int guard = 0; guard < 60 * 5 && first->getOpacity() > 0; ++guard) timedFrame(kFrame, &times);
        AutoreleasePool::current().clear();
    }
    reportDrawingFrames(state, times);
}
BENCHMARK(BM_P009LineFade)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
