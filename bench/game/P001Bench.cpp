// The wardrobe room on the headless GL ES context (Mesa llvmpipe), 1363 x 768, frame by frame on
// the engine clock at 60 frames per second. One iteration is one visit as a player makes it: the
// scene change into the room behind the curtain (its layout and the heroine's skeleton preloaded
// by the workers), the entry tour, the panel's slide-in and first-show hints, the crown menu
// tapped, a crown tapped on and, a second later, off again.
// Counters:
// - frame_median_ms / frame_worst_ms: the wall time of the room's frames (after the curtain has
//   gone), each ending with glFinish; the goal is none over 16.7 ms;
// - cpu_median_ms / cpu_worst_ms: the frame thread's time to build and submit a frame (schedulers,
//   actions, visits, batching, GL calls); gpu_median_ms: the wait in glFinish after it;
// - menu_rebuild_ms: the frame in which a menu tap's new list is built (its plain cells, then the
//   gift-aware cells that replace them), median of the visits;
// - change_longest_ms / change_worst_ms: the longest frame of each change (median, worst), and
//   load_frame_ms the frame that carries the load work (release, the room's set-up, its sound
//   groups), which must finish inside the 500 ms floor; shown_after_ms: engine time from
//   gotoScene to the room shown.
// A loaded machine stalls a frame now and then: medians are the figures, the worst beside them.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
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
#include "framework/lists/QZVScrollLayer.h"
#include "framework/nodes/QZSprite.h"
#include "framework/utils/QZUtils.h"
#include "game/scenes/P001.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "game/widgets/ScrollDoubleLayer.h"
#include "game/widgets/ScrollItem.h"
#include "game/widgets/ScrollMenuItem.h"
#include "skeleton/EngineTextureLoader.h"

using namespace engine;

namespace {

constexpr int kWidth = 1363, kHeight = 768;
constexpr float kFrame = 1.0f / 60;
using Clock = std::chrono::steady_clock;

struct Shell {
    std::unique_ptr<GLContext> context = GLContext::createHeadless(kWidth, kHeight);
    bool ready = false;

    Shell() {
        if (!context) return;
        FileUtils::getInstance()->setAssetRoot(QZ_ASSET_DIR "/");
        char folder[] = "/tmp/qz-p001-bench-XXXXXX";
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

struct FrameTimes {
    std::vector<double> wall, cpu, gpu;
};

double frame(FrameTimes* times) {
    const auto start = Clock::now();
    Director::getInstance()->stepFrame(kFrame);
    const auto built = Clock::now();
    glFinish();
    const auto end = Clock::now();
    const double wall = std::chrono::duration<double, std::milli>(end - start).count();
    if (times) {
        times->wall.push_back(wall);
        times->cpu.push_back(std::chrono::duration<double, std::milli>(built - start).count());
        times->gpu.push_back(std::chrono::duration<double, std::milli>(end - built).count());
    }
    return wall;
}

// Frames until `done` holds (at most `seconds` of engine time); false when it never did.
bool framesUntil(const std::function<bool()>& done, float seconds, FrameTimes* times) {
    for (int frames = static_cast<int>(seconds * 60); frames > 0; --frames) {
        if (done()) return true;
        frame(times);
    }
    return done();
}

void frames(float seconds, FrameTimes* times) {
    for (int n = static_cast<int>(seconds * 60); n > 0; --n) frame(times);
}

void tap(const Vec2& world, int id) {
    GLView* view = Director::getInstance()->getOpenGLView();
    const Vec2 screen = view->glToScreen(world);
    view->handleTouchesBegin({id}, {screen});
    view->handleTouchesEnd({id}, {screen});
}

Vec2 worldOf(const Node* node) {
    const Node* parent = node->getParent();
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

P001* runningRoom() {
    for (Node* child : Director::getInstance()->getRunningScene()->getChildren())
        if (auto* room = dynamic_cast<P001*>(child)) return room;
    return nullptr;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double worst(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

void BM_P001Visit(benchmark::State& state) {
    if (!shell().ready) {
        state.SkipWithError("no headless GL ES context");
        return;
    }
    FrameTimes play;
    std::vector<double> changeLongest, rebuild;
    double load = 0, shownAfter = 0;
    int id = 1;
    for (auto _ : state) {
        P001::resetHintsForTests();  // every visit is a first one
        GameManager::getInstance()->setMakeUpItemKey("crown", "");

        // The change into the room.
        const long long start = QZUtils::millisecond();
        if (!Loading::gotoScene(GameP001, nullptr)) {
            state.SkipWithError("the change was refused");
            return;
        }
        bool shown = false;
        double longest = 0;
        while (Loading::s_isLoading) {
            Loading* curtain = Loading::getRunningCurtain();
            const int before = curtain ? curtain->getPhase() : -1;
            const bool pendingBefore = curtain && curtain->getPendingScene();
            const double ms = frame(nullptr);
            longest = std::max(longest, ms);
            curtain = Loading::getRunningCurtain();
            const int after = curtain ? curtain->getPhase() : -1;
            if (before == Loading::kPhaseLoading && !pendingBefore &&
                ((curtain && curtain->getPendingScene()) || after == Loading::kPhaseCurtainOut)) {
                load = std::max(load, ms);
            }
            if (!shown && after == Loading::kPhaseCurtainOut) {
                shown = true;
                shownAfter = static_cast<double>(QZUtils::millisecond() - start);
            }
        }
        changeLongest.push_back(longest);

        // The visit.
        P001* room = runningRoom();
        if (!room) {
            state.SkipWithError("the room did not open");
            return;
        }
        ScrollDoubleLayer* panel = room->getScrollLayer();
        const bool ready = framesUntil(
            [panel] {
                return panel->getLayerStatus() == kScrollLayerShown && panel->getMenuList()->isEnabled();
            },
            6, &play);
        if (!ready) {
            state.SkipWithError("the panel never came");
            return;
        }
        tap(worldOf(panel->getMenuItems()[kMakeItemCrown]->getItemIconSprite()), id++);
        // The frame in which the crowns replace the accessories: both lists' cells are built.
        const Node* before = panel->getItemFromIndex(0);
        framesUntil([panel, before] { return panel->getItemFromIndex(0) != before; }, 1, &play);
        if (!play.wall.empty()) rebuild.push_back(play.wall.back());
        framesUntil([panel] { return panel->getScrollList()->isEnabled(); }, 3, &play);
        auto* crown = dynamic_cast<ScrollItem*>(panel->getItemFromIndex(1));
        if (!crown) {
            state.SkipWithError("no crown cell");
            return;
        }
        tap(worldOf(crown->getItemIconSprite()), id++);
        frames(1, &play);
        tap(worldOf(crown->getItemIconSprite()), id++);
        frames(1, &play);
        AutoreleasePool::current().clear();
    }
    state.counters["frame_median_ms"] = median(play.wall);
    state.counters["frame_worst_ms"] = worst(play.wall);
    state.counters["cpu_median_ms"] = median(play.cpu);
    state.counters["cpu_worst_ms"] = worst(play.cpu);
    state.counters["gpu_median_ms"] = median(play.gpu);
    state.counters["frames"] = static_cast<double>(play.wall.size());
    state.counters["menu_rebuild_ms"] = median(rebuild);
    state.counters["change_longest_ms"] = median(changeLongest);
    state.counters["change_worst_ms"] = worst(changeLongest);
    state.counters["load_frame_ms"] = load;
    state.counters["shown_after_ms"] = shownAfter;
}
BENCHMARK(BM_P001Visit)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
