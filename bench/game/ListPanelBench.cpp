// A two-level side panel opened on the largest item family that a category of the two-level table
// names, scrolled by a finger through the real touch path at 60 frames per second, on a headless
// GL context at 1363 x 768 with the stand-in pack's pictures:
//  - the CPU side of one frame: the finger's move, scheduler, actions, visit and batching (the
//    queue is built and dropped, nothing is drawn);
//  - the same frame drawn through llvmpipe, with the draw calls it takes;
//  - the same, with every cell's frame and icon on one atlas texture (as a packed sheet would
//    give them), to show that cells of one atlas batch together.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/actions/ActionManager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/EngineClock.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/render/GLContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/storage/FileUtils.h"
#include "framework/lists/QZVScrollLayer.h"
#include "framework/nodes/QZSprite.h"
#include "framework/utils/QZUtilsTimer.h"
#include "game/tables/ScrollDoubleTemplate.h"
#include "game/tables/ScrollItemTemplate.h"
#include "game/widgets/ScrollDoubleLayer.h"
#include "game/widgets/ScrollItem.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Cuts the three-digit row number off a key, so "abc012" gives "abc"; a key of three characters or
// fewer comes back whole.
std::string familyOf(const std::string& key) {
    return key.size() > 3 ? key.substr(0, key.size() - 3) : key;
}

// The one scene that all the benchmarks here share. The finger's place in its swing, the list's
// scroll position and the sprites' textures therefore carry over from one benchmark to the next.
// The context is a member initialiser, so it exists before the constructor body creates the view
// and the scene.
struct PanelScene {
    std::unique_ptr<GLContext> context = GLContext::createHeadless(1363, 768);
    Scene* scene = nullptr;
    ScrollDoubleLayer* panel = nullptr;
    std::string family;
    int familySize = 0;
    Vec2 touchStart;
    int frame = 0;

    PanelScene() {
        Log::setEchoToStderr(false);
        EngineClock::instance().setVirtual(true);
        EngineClock::instance().resetVirtual();
        FileUtils::getInstance()->setAssetRoot(QZ_ASSET_DIR "/");
        QZUtilsTimer::getInstance();
        Director* director = Director::getInstance();
        director->reset();
        GLView* view = GLView::create("bench");
        view->setDesignResolutionSize(GLView::DESIGN_WIDTH, GLView::DESIGN_HEIGHT,
                                      ResolutionPolicy::FIXED_HEIGHT);
        director->setOpenGLView(view);
        scene = Scene::create();
        director->runWithScene(scene);
        director->stepFrame(0);

        // The item families by size, and the two-level categories that open them.
        ScrollItemTemplate::InitData();
        std::map<std::string, int> sizes;
        for (const auto& entry : ConfigDataTemplate<ScrollItemTemplate>::mapdata)
            ++sizes[familyOf(entry.first)];
        // This family is only printed, for comparison; the panel is chosen from the category rows
        // further down. On a tie the first in key order stays.
        std::string biggest;
        for (const auto& entry : sizes)
            if (biggest.empty() || entry.second > sizes[biggest]) biggest = entry.first;
        ScrollDoubleTemplate::InitData();
        std::string menuKey;
        for (const auto& entry : ConfigDataTemplate<ScrollDoubleTemplate>::mapdata) {
            const ScrollDoubleTemplate& row = *entry.second;
            // The strict comparison keeps the first of equal rows, and as familySize starts at 0,
            // a row without items is never chosen.
            if (row.itemCount > familySize) {
                familySize = row.itemCount;
                family = row.itemPrefix;
                menuKey = row.key;
            }
        }
        // Categories whose keys differ only in the last three digits belong to one menu; their
        // number is what the panel is created with.
        const std::string menuPrefix = familyOf(menuKey);
        int categories = 0;
        for (const auto& entry : ConfigDataTemplate<ScrollDoubleTemplate>::mapdata)
            if (familyOf(entry.first) == menuPrefix) ++categories;
        // Row numbers in the keys start at 001 while the panel counts categories from 0: a key
        // ending in 003 gives category 2.
        const int category = std::stoi(menuKey.substr(menuKey.size() - 3)) - 1;
        std::printf(
            "item table's biggest family %s (%d rows); largest two-level category %s (%d cells, %s of %s)\n",
            biggest.c_str(), sizes[biggest], family.c_str(), familySize, menuKey.c_str(), menuPrefix.c_str());

        Node* layout = Node::create();
        scene->addChild(layout);
        panel = ScrollDoubleLayer::create(menuPrefix.c_str(), kScrollDragLeft, categories, true, nullptr, 0);
        if (!panel) return;
        layout->addChild(panel);
        panel->show(0, ScrollDoubleLayer::kDoubleSwitchShowDistance);
        // Forty frames are two thirds of a second of engine time, spent on showing the panel
        // before its list is built again for the chosen category.
        steps(40);
        panel->initScrollLayerAgain(category);
        steps(60);

        // A finger on the second cell: it scrolls the list up and down from there.
        auto* cell = dynamic_cast<ScrollItem*>(panel->getItemFromIndex(1));
        QZSprite* icon = cell->getItemIconSprite();
        // The icon's position is in its parent's space, so the parent does the conversion.
        touchStart = icon->getParent()->convertToWorldSpace(icon->getPosition());
        // The finger goes down once and is never lifted: every later move in the benchmarks
        // continues this same touch.
        touch(0, touchStart);
        steps(2);
    }

    void steps(int n) {
        for (int i = 0; i < n; ++i) Director::getInstance()->stepFrame(kFrame);
    }
    // Phase 0 puts the finger down, any other value moves it. Both use touch id 1, so a move
    // belongs to the touch begun in the constructor.
    static void touch(int phase, const Vec2& world) {
        GLView* view = Director::getInstance()->getOpenGLView();
        const Vec2 screen = view->glToScreen(world);
        if (phase == 0)
            view->handleTouchesBegin({1}, {screen});
        else
            view->handleTouchesMove({1}, {screen});
    }
    // The finger's next position: up and down 300 points every two seconds.
    void moveFinger() {
        ++frame;
        // One swing is 120 frames: frame 30 is at +300, frame 60 back at 0, frame 90 at -300. The
        // offset is always taken from touchStart, so no drift builds up.
        const float offset = 300.0f * std::sin(static_cast<float>(frame) * 6.2831853f / 120.0f);
        touch(1, touchStart + Vec2(0, offset));
    }
    // Takes each cell from the list's space through the world into the space of the list's parent,
    // so the current scroll offset counts. A cell that is partly inside is counted, one that only
    // touches the edge is not: 100 high with its centre at -40, it reaches 10 above a lower edge
    // at 0; at -50 it just misses.
    int visibleCells() const {
        QZVScrollLayer* list = panel->getScrollList();
        int n = 0;
        for (int i = 0; i < panel->getItemChildCount(); ++i) {
            Node* cell = panel->getItemFromIndex(i);
            const Vec2 at =
                list->getParent()->convertToNodeSpace(list->convertToWorldSpace(cell->getPosition()));
            const Rect& view = list->getScrollRect();
            const float half = cell->getContentSize().height / 2;
            if (at.y + half > view.getMinY() && at.y - half < view.getMaxY()) ++n;
        }
        return n;
    }
    // Every cell's frame and icon moved onto one texture, each on its own part of it.
    void packIntoOneAtlas() {
        const int side = 1024;
        std::vector<unsigned char> pixels(static_cast<size_t>(side) * side * 4, 200);
        auto* atlas = new Texture2D();
        atlas->initWithData(pixels.data(), side, side, true);
        float x = 0, y = 0;
        // Fills the atlas row by row, rows 128 apart: at x 900 a sprite 150 wide would end at
        // 1050, past 1024, so it starts the next row. The size is read before the texture is
        // swapped, so the new rect keeps the sprite's old size.
        auto place = [&](QZSprite* sprite) {
            const Size size = sprite->getContentSize();
            if (x + size.width > side) {
                x = 0;
                y += 128;
            }
            sprite->setTexture(atlas);
            sprite->setTextureRect(Rect(x, y, size.width, size.height));
            x += size.width;
        };
        for (int i = 0; i < panel->getItemChildCount(); ++i) {
            auto* cell = dynamic_cast<ScrollItem*>(panel->getItemFromIndex(i));
            place(cell->getFrameSprite());
            place(cell->getItemIconSprite());
        }
        atlas->release();
    }
};

// Built on the first call, not at program start, and kept until exit.
PanelScene& panelScene() {
    static PanelScene instance;
    return instance;
}

// Must come first in each benchmark: its first call builds the scene. On false the benchmark is
// already marked as skipped and has to return without entering its loop.
bool ready(benchmark::State& state) {
    PanelScene& s = panelScene();
    if (!s.context) {
        state.SkipWithError("no GL ES context");
        return false;
    }
    if (!s.panel) {
        state.SkipWithError("the panel could not be built from the pack");
        return false;
    }
    return true;
}

void BM_TwoLevelPanelScrollFrameCpu(benchmark::State& state) {
    if (!ready(state)) return;
    PanelScene& s = panelScene();
    Director* director = Director::getInstance();
    // A renderer of its own, which only collects the commands of the visit and never draws them.
    Renderer renderer;
    for (auto _ : state) {
        // The parts of a frame are run by hand here because stepFrame would also draw. The queue
        // and the autorelease pool must be emptied each time, or they would grow with every
        // iteration.
        EngineClock::instance().advanceFrame(kFrame);
        s.moveFinger();
        director->getScheduler()->update(kFrame);
        director->getActionManager()->update(kFrame);
        s.scene->visit(&renderer, Mat4::identity(), 0);
        renderer.clearQueue();
        AutoreleasePool::current().clear();
    }
    state.counters["cells"] = s.panel->getItemChildCount();
    state.counters["visible_cells"] = s.visibleCells();
}
BENCHMARK(BM_TwoLevelPanelScrollFrameCpu)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The timed loop of both drawn benchmarks. The counters are read once after it, so they describe
// the state the last frame left.
void drawnFrames(benchmark::State& state) {
    PanelScene& s = panelScene();
    Director* director = Director::getInstance();
    for (auto _ : state) {
        s.moveFinger();
        director->stepFrame(kFrame);
    }
    state.counters["draw_calls"] = static_cast<double>(director->getRenderer()->getDrawnBatches());
    state.counters["visible_cells"] = s.visibleCells();
}

void BM_TwoLevelPanelScrollFrameDrawn(benchmark::State& state) {
    if (!ready(state)) return;
    drawnFrames(state);
}
// Wall time is used because llvmpipe rasterises on worker threads, whose work the main thread's
// CPU time would miss.
BENCHMARK(BM_TwoLevelPanelScrollFrameDrawn)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_TwoLevelPanelScrollFrameDrawnOneAtlas(benchmark::State& state) {
    if (!ready(state)) return;
    // The benchmark function is entered again for each repetition, but the static lets the packing
    // run once, ahead of the timed loop. It is not undone, so this benchmark has to stay
    // registered after the one that draws the separate pictures.
    static const bool packed = (panelScene().packIntoOneAtlas(), true);
    (void)packed;
    drawnFrames(state);
}
BENCHMARK(BM_TwoLevelPanelScrollFrameDrawnOneAtlas)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
