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
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "SceneBench.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "framework/lists/QZVScrollLayer.h"
#include "framework/nodes/QZSprite.h"
#include "game/scenes/P001.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "game/widgets/ScrollDoubleLayer.h"
#include "game/widgets/ScrollItem.h"
#include "game/widgets/ScrollMenuItem.h"

using namespace engine;

namespace {

using scene_bench::FrameTimes;
using scene_bench::quantile;

void frame(FrameTimes* times) {
    scene_bench::timedFrame(scene_bench::kFrame, times);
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

void BM_P001Visit(benchmark::State& state) {
    if (!scene_bench::HeadlessGame::get().ready) {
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
        scene_bench::ChangeTimes change;
        if (!scene_bench::timedSceneChange(GameP001, &change)) {
            state.SkipWithError("the change was refused");
            return;
        }
        load = std::max(load, change.load);
        shownAfter = change.shownAfter;
        changeLongest.push_back(change.longest);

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
    state.counters["frame_median_ms"] = quantile(play.wall, 0.5);
    state.counters["frame_worst_ms"] = quantile(play.wall, 1.0);
    state.counters["cpu_median_ms"] = quantile(play.cpu, 0.5);
    state.counters["cpu_worst_ms"] = quantile(play.cpu, 1.0);
    state.counters["gpu_median_ms"] = quantile(play.gpu, 0.5);
    state.counters["frames"] = static_cast<double>(play.wall.size());
    state.counters["menu_rebuild_ms"] = quantile(rebuild, 0.5);
    state.counters["change_longest_ms"] = quantile(changeLongest, 0.5);
    state.counters["change_worst_ms"] = quantile(changeLongest, 1.0);
    state.counters["load_frame_ms"] = load;
    state.counters["shown_after_ms"] = shownAfter;
}
BENCHMARK(BM_P001Visit)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
