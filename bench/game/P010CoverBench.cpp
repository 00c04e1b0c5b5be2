// The invitation card's cover (16) and posting (17) on the headless GL ES context (Mesa
// llvmpipe), 1363 x 768, on the engine clock at 60 frames per second, launched to the hub's map by
// the hub's script first:
// - the two scenes' play-through by their scripts, from the change into the cover that the inside
//   asks for (a lace and a preset photo, Next; the five cards posted, the star dialog back to the
//   hub): each scene's median and worst frame, each frame split into the CPU side (the frame
//   thread's update, visit and submission, the photo's render texture included) and the GPU side
//   (the wait in glFinish); the goals are every frame under 16.7 ms and the CPU side under 1 ms;
// - the scene change from the hub into each behind the curtain (into the posting with the cover
//   command queued, so its five copies of the cover are made in the change): the longest frame of
//   each change, the frame that carries the load work and the engine time from gotoScene to the
//   scene shown, against the curtain's 500 ms floor;
// - the cover's lace and preset photo taps (TapTimes): the frame thread's CPU time of the touch
//   that picks, against the goal of a frame's CPU side under 1 ms.
#include <benchmark/benchmark.h>

#include "SceneBench.h"
#include "ScriptFrames.h"
#include "TapTimes.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZLayer.h"
#include "framework/nodes/QZSprite.h"
#include "game/scenes/P010_Cover.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "game/shell/P010CoverLayerCommand.h"
#include "game/widgets/ScrollDoubleLayer.h"
#include "support/PlayDriver.h"
#include "support/PlayJavaSide.h"
#include "support/PlayScript.h"

using testing_support::PlayDriver;
using testing_support::PlayScript;

namespace {

using scene_bench::FrameTimes;
using scene_bench::timedFrame;

// The cover's and the posting's scripts once, from the change into the cover to the hub; every
// frame counts for the scene it shows while no curtain is up.
void BM_P010CoverAndPostPlayThrough(benchmark::State& state) {
    const PlayScript* cover = PlayScript::find(GameP010Cover);
    const PlayScript* post = PlayScript::find(GameP010Post);
    if (!script_frames::atHub() || !cover || !post) {
        state.SkipWithError("no headless game at the hub, or no card scripts");
        return;
    }
    FrameTimes coverTimes, postTimes, other;
    PlayDriver driver(&script_frames::java());
    for (auto _ : state) {
        if (!Loading::gotoScene(GameP010Cover, new P010_Cover::Parameter(2, 1))) {
            state.SkipWithError("the change into the cover was refused");
            return;
        }
        driver.setFrameStep([&](float dt) {
            const GameNumber showing = driver.curtain() ? GameHome : driver.sceneNumber();
            timedFrame(dt, showing == GameP010Cover  ? &coverTimes
                           : showing == GameP010Post ? &postTimes
                                                     : &other);
        });
        cover->run(driver);
        post->run(driver);
        driver.setFrameStep({});
    }
    if (driver.failures() > 0) state.SkipWithError("a card script failed");
    scene_bench::reportFrames(state, coverTimes, "cover_");
    scene_bench::reportFrames(state, postTimes, "post_");
}
BENCHMARK(BM_P010CoverAndPostPlayThrough)->Unit(benchmark::kMillisecond)->Iterations(1);

// One change per iteration: from the hub into the cover (no parameter: the first card), then home
// again outside the timing.
void BM_SceneChangeIntoP010Cover(benchmark::State& state) {
    script_frames::changesFromHub(state, GameP010Cover);
}
BENCHMARK(BM_SceneChangeIntoP010Cover)->Unit(benchmark::kMillisecond)->Iterations(10);

// The same into the posting, with a cover from the cover's layout queued as the cover scene does.
void BM_SceneChangeIntoP010Post(benchmark::State& state) {
    script_frames::changesFromHub(state, GameP010Post, [] {
        QZLayerJson* layout = QZLayerJson::create(P010_Cover::kLayoutFile);
        QZLayer* panel = layout ? layout->getSubLayer(P010_Cover::kCoverPanel) : nullptr;
        if (!panel) return;
        P010CoverLayerCommand* command = P010CoverLayerCommand::create();
        command->setCoverLayer(panel);
        GameManager::getInstance()->pushGameCommandIntoGame(command, true);
    });
}
BENCHMARK(BM_SceneChangeIntoP010Post)->Unit(benchmark::kMillisecond)->Iterations(10);

// The cover of the second card (its laces carry "_a"), as the inside hands it over, then each
// iteration a lace and a preset photo other than the shown ones, as the player picks them.
void BM_P010CoverTaps(benchmark::State& state) {
    if (!script_frames::atHub()) {
        state.SkipWithError("no headless game at the hub");
        return;
    }
    PlayDriver driver(&script_frames::java());
    TapTimes taps(driver);
    P010_Cover* scene = nullptr;
    if (Loading::gotoScene(GameP010Cover, new P010_Cover::Parameter(2, 1)) &&
        driver.enterScene(GameP010Cover))
        scene = dynamic_cast<P010_Cover*>(driver.scene());
    ScrollDoubleLayer* list = scene ? scene->getList() : nullptr;
    if (!list || !driver.panelReady(list)) {
        state.SkipWithError("the cover did not open");
        return;
    }
    driver.wait(1.0f);
    int turn = 0;
    for (auto _ : state) {
        const int lace = turn % 3;
        const int photo = turn % 2;
        ++turn;
        // The cells slide in for about a second after a menu tap; a tap before then only stops them.
        if (!driver.tapMenu(list, P010_Cover::kMenuLace)) break;
        driver.wait(1.5f);
        taps.time("lace", [&] { driver.tapCell(list, lace); });
        driver.wait(1.0f);
        if (!driver.tapMenu(list, P010_Cover::kMenuPhoto)) break;
        driver.wait(1.5f);
        taps.time("photo", [&] { driver.tapCell(list, photo); });
        driver.wait(1.0f);
        if (static_cast<int>(scene->getLace()->getUserTag()) != lace ||
            static_cast<int>(scene->getFrame()->getUserTag()) != photo) {
            state.SkipWithError("a tap did not pick its cell");
            break;
        }
    }
    taps.report(state);
    script_frames::backToHub(driver);
}
BENCHMARK(BM_P010CoverTaps)->Unit(benchmark::kMillisecond)->Iterations(12);

}  // namespace
