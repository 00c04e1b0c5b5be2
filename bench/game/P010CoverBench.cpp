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
//   scene shown, against the curtain's 500 ms floor.
#include <benchmark/benchmark.h>

#include "SceneBench.h"
#include "ScriptFrames.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZLayer.h"
#include "game/scenes/P010_Cover.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "game/shell/P010CoverLayerCommand.h"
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

}  // namespace
