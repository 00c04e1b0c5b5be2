// The connect-the-stars scenes on the headless GL ES context (Mesa llvmpipe), 1363 x 768, frame by
// frame on the engine clock at 60 frames per second:
// - the scene changes into the picture menu (13) and from a picture into the drawing (14): the
//   longest frame of each change and the frame that carries the load work (release, the new scene's
//   set-up, its sound groups), which must finish inside the 500 ms floor, and the engine time from
//   gotoScene to the new scene shown;
// - the drawing's play-through: the first star, every line by a tap on its end star, the completion
//   run, until the Next button shows. Per frame the CPU side (the frame thread building and
//   submitting the frame: the ten line pictures drawn into their render textures, visit, batching)
//   and the whole frame with the rasteriser's work (glFinish); median and worst of each.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/EngineClock.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/render/GLContext.h"
#include "engine/storage/FileUtils.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZSprite.h"
#include "framework/utils/QZUtils.h"
#include "game/scenes/P009_Line.h"
#include "game/shell/Loading.h"
#include "game/widgets/LineLayer.h"
#include "skeleton/EngineTextureLoader.h"

using namespace engine;

namespace {

constexpr int kWidth = 1363, kHeight = 768;
constexpr float kFrame = 1.0f / 60;

struct Shell {
    std::unique_ptr<GLContext> context = GLContext::createHeadless(kWidth, kHeight);
    bool ready = false;

    Shell() {
        if (!context) return;
        FileUtils::getInstance()->setAssetRoot(QZ_ASSET_DIR "/");
        char folder[] = "/tmp/qz-p009-bench-XXXXXX";
        if (!mkdtemp(folder)) return;
        FileUtils::getInstance()->setWritablePath(std::string(folder) + "/");
        skel::EngineTextureLoader::install();
        EngineClock::instance().setVirtual(true);
        Director* director = Director::getInstance();
        GLView* view = GLView::create("bench");
        view->setDesignResolutionSize(kWidth, kHeight, ResolutionPolicy::FIXED_HEIGHT);
        director->setOpenGLView(view);
        director->runWithScene(Scene::create());
        director->stepFrame(0);
        QZUtils::start();
        ready = true;
    }
};

Shell& shell() {
    static Shell instance;
    return instance;
}

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One frame: the CPU side, then the whole frame once the rasteriser has finished.
struct FrameTime {
    double cpu = 0, wall = 0;
};
FrameTime frame() {
    const auto start = Clock::now();
    Director::getInstance()->stepFrame(kFrame);
    FrameTime t;
    t.cpu = msSince(start);
    glFinish();
    t.wall = msSince(start);
    return t;
}

void tapAt(const Vec2& world) {
    GLView* view = Director::getInstance()->getOpenGLView();
    const Vec2 screen = view->glToScreen(world);
    view->handleTouchesBegin({1}, {screen});
    view->handleTouchesEnd({1}, {screen});
}
Vec2 worldOf(Node* node) {
    return node->getParent()->convertToWorldSpace(node->getPosition());
}

// The scene layer of game `n` in the running engine scene, or null.
template <class T>
T* running(GameNumber n) {
    for (Node* child : Director::getInstance()->getRunningScene()->getChildren()) {
        auto* scene = dynamic_cast<T*>(child);
        if (scene && scene->getGameNumber() == n) return scene;
    }
    return nullptr;
}

// Runs a scene change frame by frame; false when it was refused.
struct ChangeTimes {
    double longest = 0, load = 0, shownAfter = 0;
};
bool change(GameNumber number, void* parameter, ChangeTimes& out) {
    const long long start = QZUtils::millisecond();
    if (!Loading::gotoScene(number, parameter)) return false;
    bool shown = false;
    while (Loading::s_isLoading) {
        Loading* curtain = Loading::getRunningCurtain();
        const int before = curtain ? curtain->getPhase() : -1;
        const bool pendingBefore = curtain && curtain->getPendingScene();
        const double ms = frame().wall;
        out.longest = std::max(out.longest, ms);
        curtain = Loading::getRunningCurtain();
        const int after = curtain ? curtain->getPhase() : -1;
        if (before == Loading::kPhaseLoading && !pendingBefore &&
            ((curtain && curtain->getPendingScene()) || after == Loading::kPhaseCurtainOut))
            out.load = std::max(out.load, ms);
        if (!shown && after == Loading::kPhaseCurtainOut) {
            shown = true;
            out.shownAfter = static_cast<double>(QZUtils::millisecond() - start);
        }
    }
    return true;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
double worst(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

// Into the menu, then from the first picture into the drawing, per iteration.
void BM_P009SceneChanges(benchmark::State& state) {
    if (!shell().ready) {
        state.SkipWithError("no headless GL ES context");
        return;
    }
    std::vector<double> menuLongest, menuLoad, lineLongest, lineLoad;
    double menuShown = 0, lineShown = 0;
    for (auto _ : state) {
        ChangeTimes menu, line;
        if (!change(GameP009Choose, nullptr, menu) ||
            !change(GameP009Line, reinterpret_cast<void*>(intptr_t{1}), line)) {
            state.SkipWithError("a change was refused");
            return;
        }
        menuLongest.push_back(menu.longest);
        menuLoad.push_back(menu.load);
        lineLongest.push_back(line.longest);
        lineLoad.push_back(line.load);
        menuShown = menu.shownAfter;
        lineShown = line.shownAfter;
        AutoreleasePool::current().clear();
    }
    state.counters["menu_longest_frame_ms"] = median(menuLongest);
    state.counters["menu_worst_frame_ms"] = worst(menuLongest);
    state.counters["menu_load_ms"] = median(menuLoad);
    state.counters["menu_shown_after_ms"] = menuShown;
    state.counters["line_longest_frame_ms"] = median(lineLongest);
    state.counters["line_worst_frame_ms"] = worst(lineLongest);
    state.counters["line_load_ms"] = median(lineLoad);
    state.counters["line_shown_after_ms"] = lineShown;
}
BENCHMARK(BM_P009SceneChanges)->Unit(benchmark::kMillisecond)->Iterations(5);

// The drawing of picture 5 (ten stars) from the first star to the Next button, per iteration.
void BM_P009LinePlayThrough(benchmark::State& state) {
    if (!shell().ready) {
        state.SkipWithError("no headless GL ES context");
        return;
    }
    std::vector<double> cpu, wall;
    for (auto _ : state) {
        state.PauseTiming();
        Scene* root = Director::getInstance()->getRunningScene();
        root->removeAllChildrenWithCleanup(true);
        auto* game =
            static_cast<P009_Line*>(P009_Line::createSceneNode(reinterpret_cast<void*>(intptr_t{5})));
        root->addChild(game);
        for (int i = 0; i < 10; ++i) frame();
        state.ResumeTiming();
        auto record = [&] {
            const FrameTime t = frame();
            cpu.push_back(t.cpu);
            wall.push_back(t.wall);
        };
        tapAt(worldOf(game->getStarSprite(1)));
        for (LineLayer* line : game->getLines()) {
            while (!line->getIsDrawedAble()) record();
            tapAt(worldOf(line->getStar2()));
            while (game->getCompletedLines() < line->getLineIndex()) record();
        }
        QZButton* next = game->getNextButton();
        for (int guard = 0;
             guard < 60 * 30 && !(next->getUserTag() == PBase::kNextShown && next->isVisible()); ++guard)
            record();
        AutoreleasePool::current().clear();
    }
    state.counters["frames"] = static_cast<double>(cpu.size());
    state.counters["cpu_median_ms"] = median(cpu);
    state.counters["cpu_worst_ms"] = worst(cpu);
    state.counters["frame_median_ms"] = median(wall);
    state.counters["frame_worst_ms"] = worst(wall);
}
BENCHMARK(BM_P009LinePlayThrough)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
