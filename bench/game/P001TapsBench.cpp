// The wardrobe room's outfit taps on the headless GL ES context (Mesa llvmpipe), 1363 x 768, on
// the engine clock at 60 frames per second, launched to the hub's map by the hub's script first.
// One iteration is one room entry from the hub with the saved outfit emptied: then in each of the
// six menus in turn (accessory, cape, crown, dress, gloves, hair) a cell is tapped on, a second
// and a half after its menu opened (the cells grow in for about a second), and the reaction is
// left to play for a second. The iterations tap cells 1 ... 4 in turn (cell 0 is the cancel cell
// of four menus). TapTimes keeps each tap's heaviest touch: the frame thread's CPU time of the
// release that dresses the heroine ("<kind>_touch_cpu_ms"), against the goal of a frame's CPU side
// under 1 ms; "after_worst_cpu_ms" is the frame thread's worst frame in the second after a tap
// (the reaction's sparks), median of the taps.
//
// By turns (BM_P001OutfitTapsByTurns): the same entries with the room's outfit read-ahead on and
// off in turn ("off_" in front of the names of the taps without it), every other thing alike.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SceneBench.h"
#include "ScriptFrames.h"
#include "TapTimes.h"
#include "engine/base/AutoreleasePool.h"
#include "game/scenes/P001.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "game/widgets/MakeItemType.h"
#include "game/widgets/ScrollDoubleLayer.h"
#include "support/PlayDriver.h"
#include "support/PlayJavaSide.h"

using testing_support::PlayDriver;

namespace {

// One entry with every menu's tap; false (the benchmark skipped) when the room or a tap failed.
// `prefix` goes in front of the tap names.
bool outfitTaps(benchmark::State& state, PlayDriver& driver, TapTimes& taps, int cell,
                const std::string& prefix, std::vector<double>* after) {
    GameManager* game = GameManager::getInstance();
    for (int kind = kMakeItemAccessory; kind <= kMakeItemHair; ++kind)
        game->setMakeUpItemKey(makeItemTypeName(kind), "");
    P001* room = nullptr;
    if (Loading::gotoScene(GameP001, nullptr) && driver.enterScene(GameP001))
        room = dynamic_cast<P001*>(driver.scene());
    ScrollDoubleLayer* panel = room ? room->getScrollLayer() : nullptr;
    if (!panel || !driver.panelReady(panel, 8)) {
        state.SkipWithError("the room or its panel did not open");
        return false;
    }
    for (int kind = kMakeItemAccessory; kind <= kMakeItemHair; ++kind) {
        if (!driver.scrollMenuIntoView(panel, kind) || !driver.tapMenu(panel, kind)) {
            state.SkipWithError("a menu did not open");
            return false;
        }
        driver.wait(1.5f);
        taps.time(prefix + makeItemTypeName(kind), [&] { driver.tapCell(panel, cell); });
        double worst = 0;
        for (int frame = 0; frame < 60; ++frame) {
            const double start = scene_bench::threadCpuMs();
            driver.step();
            worst = std::max(worst, scene_bench::threadCpuMs() - start);
        }
        after->push_back(worst);
        const std::string key = game->getMakeUpItemKeyFromName(makeItemTypeName(kind));
        if (game->getDressUpIndexFromKey(key) != cell + 1) {
            state.SkipWithError(
                ("the tap did not dress the heroine in a " + std::string(makeItemTypeName(kind))).c_str());
            return false;
        }
    }
    script_frames::backToHub(driver);
    engine::AutoreleasePool::current().clear();
    return true;
}

void BM_P001OutfitTaps(benchmark::State& state) {
    if (!script_frames::atHub()) {
        state.SkipWithError("no headless game at the hub");
        return;
    }
    PlayDriver driver(&script_frames::java());
    TapTimes taps(driver);
    std::vector<double> after;
    int turn = 0;
    for (auto _ : state) {
        if (!outfitTaps(state, driver, taps, 1 + turn++ % 4, "", &after)) break;
    }
    taps.report(state);
    state.counters["after_worst_cpu_ms"] = scene_bench::quantile(after, 0.5);
}
BENCHMARK(BM_P001OutfitTaps)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_P001OutfitTapsByTurns(benchmark::State& state) {
    if (!script_frames::atHub()) {
        state.SkipWithError("no headless game at the hub");
        return;
    }
    PlayDriver driver(&script_frames::java());
    TapTimes taps(driver);
    std::vector<double> after[2];
    int turn = 0;
    for (auto _ : state) {
        const int side = turn % 2;
        const int cell = 1 + (turn / 2) % 4;
        ++turn;
        P001::setOutfitReadAhead(side == 0);
        const bool done = outfitTaps(state, driver, taps, cell, side == 0 ? "" : "off_", &after[side]);
        P001::setOutfitReadAhead(true);
        if (!done) break;
    }
    taps.report(state);
    state.counters["after_worst_cpu_ms"] = scene_bench::quantile(after[0], 0.5);
    state.counters["off_after_worst_cpu_ms"] = scene_bench::quantile(after[1], 0.5);
}
BENCHMARK(BM_P001OutfitTapsByTurns)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace
