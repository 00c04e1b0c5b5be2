// The make-up room on the headless GL ES context (Mesa llvmpipe), 1363 x 768, on the engine clock
// at 60 frames per second, launched to the hub's map by the hub's script first:
// - the room's play-through by its own script (the freckles wiped, eyebrows, eyeshadow and cheeks
//   brushed, the eraser, a lipstick, two stickers, the photo frame and a photo, Next and the star
//   reward back to the hub): the median and the worst frame, each frame split into the CPU side
//   (the frame thread's update, visit and submission, the make-up layers' compositing and pixel
//   read-backs included) and the GPU side (the wait in glFinish); the goals are every frame under
//   16.7 ms and the CPU side under 1 ms;
// - the scene change from the hub into the room behind the curtain: the longest frame of each
//   change, the frame that carries the load work (release, the room's set-up with its face
//   skeleton and freckle layer, its sound groups) and the engine time from gotoScene to the room
//   shown, against the curtain's 500 ms floor;
// - the camera button's tap in the room (the screenshot for sharing, the photo card with its
//   capture), each tap closed again and its card gone before the next: the frame thread's CPU
//   time of the tap itself, the wall time of the tap with the rasteriser's work finished, and the
//   card's first frame after it;
// - the talk skipped in a room entered anew each iteration (TapTimes): the skip button's release
//   and the frame that follows it, where the talk ends and the freckles' step begins, the first
//   frame of play after the curtain.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "SceneBench.h"
#include "ScriptFrames.h"
#include "TapTimes.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/storage/FileUtils.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/layout/QZLayerJsonPreload.h"
#include "framework/layout/QZLayoutTreeCache.h"
#include "framework/utils/QZUtils.h"
#include "game/scenes/P007_MakeUp.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"
#include "game/shell/SavePhotoDialog.h"
#include "support/PlayDriver.h"
#include "support/PlayJavaSide.h"

namespace {

// The room's script once, from the hub through the make-up and the photo back to the hub.
void BM_P007PlayThrough(benchmark::State& state) {
    scene_bench::FrameTimes times;
    if (script_frames::playFromHub(state, GameP007MakeUp, "the make-up room", script_frames::Count::kAll,
                                   &times))
        scene_bench::reportFrames(state, times);
}
BENCHMARK(BM_P007PlayThrough)->Unit(benchmark::kMillisecond)->Iterations(1);

// One change per iteration: from the hub into the make-up room, then home again outside the timing.
void BM_SceneChangeIntoP007(benchmark::State& state) {
    script_frames::changesFromHub(state, GameP007MakeUp);
}
BENCHMARK(BM_SceneChangeIntoP007)->Unit(benchmark::kMillisecond)->Iterations(10);

// The camera button's taps in the room as it opens (the talk skipped), one per iteration, each
// closed again and its card gone before the next. With `byTurns`, every other tap finds the photo
// card's layout tree dropped (the tap then parses the layout itself, as before it was read ahead)
// and the counters give both sides: "parsed_" in front of the names of those taps.
void cameraTaps(benchmark::State& state, bool byTurns) {
    if (!script_frames::atHub()) {
        state.SkipWithError("no headless game at the hub");
        return;
    }
    testing_support::PlayDriver driver(&script_frames::java());
    // Every frame finished, as on the device: the tap's rasteriser work is its own.
    driver.setFrameStep([](float dt) { scene_bench::timedFrame(dt, nullptr); });
    P007_MakeUp* scene = nullptr;
    if (Loading::gotoScene(GameP007MakeUp, nullptr) && driver.enterScene(GameP007MakeUp))
        scene = dynamic_cast<P007_MakeUp*>(driver.scene());
    if (!scene) {
        state.SkipWithError("the make-up room did not open");
        return;
    }
    driver.skipTalk();
    driver.wait(1.0f);
    const std::string layout =
        engine::FileUtils::getInstance()->fullPathForFilename(P007_MakeUp::kPhotoDialogFile);
    QZLayoutTreeCache* trees = QZLayoutTreeCache::getInstance();
    struct Side {
        std::vector<double> thread, wall;
        scene_bench::FrameTimes next;
    } sides[2];
    int turn = 0;
    for (auto _ : state) {
        const bool parsed = byTurns && (turn++ % 2 == 1);
        Side& side = sides[parsed ? 1 : 0];
        state.PauseTiming();
        if (parsed) {
            trees->clear();
        } else if (!trees->contains(layout)) {
            QZLayerJsonPreload::getInstance()->readLayoutAhead(P007_MakeUp::kPhotoDialogFile);
            for (int frame = 0; frame < 600 && !trees->contains(layout); ++frame) driver.wait(1 / 60.0f);
        }
        state.ResumeTiming();
        QZUtils::resetClickDebounce();
        const auto start = std::chrono::steady_clock::now();
        const double cpu = scene_bench::threadCpuMs();
        scene->onClickPhotoButton(nullptr, nullptr);
        side.thread.push_back(scene_bench::threadCpuMs() - cpu);
        glFinish();
        side.wall.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        // The card's first frame, which makes what the tap left to it.
        scene_bench::timedFrame(scene_bench::kFrame, &side.next);
        SavePhotoDialog* dialog = driver.findFirst<SavePhotoDialog>();
        if (!dialog) {
            state.SkipWithError("the tap opened no photo card");
            break;
        }
        state.PauseTiming();
        driver.wait(0.6f);
        dialog->onClickButton(dialog->getLayerJson()->getSubNode("cancle"), nullptr);
        driver.wait(1.2f);
        engine::AutoreleasePool::current().clear();
        state.ResumeTiming();
    }
    for (int s = 0; s < (byTurns ? 2 : 1); ++s) {
        const Side& side = sides[s];
        if (side.thread.empty()) continue;
        const std::string prefix = s == 1 ? "parsed_" : "";
        state.counters[prefix + "tap_thread_cpu_ms"] = scene_bench::quantile(side.thread, 0.5);
        state.counters[prefix + "tap_thread_cpu_worst_ms"] = scene_bench::quantile(side.thread, 1);
        state.counters[prefix + "tap_wall_ms"] = scene_bench::quantile(side.wall, 0.5);
        state.counters[prefix + "next_frame_thread_cpu_ms"] = scene_bench::quantile(side.next.thread, 0.5);
        state.counters[prefix + "next_frame_wall_ms"] = scene_bench::quantile(side.next.wall, 0.5);
    }
    script_frames::backToHub(driver);
}

void BM_P007CameraTap(benchmark::State& state) {
    cameraTaps(state, false);
}
BENCHMARK(BM_P007CameraTap)->Unit(benchmark::kMillisecond)->Iterations(12);

// The first tap after the room opens, one room entry per iteration, the scenes' preloads on and
// off by turns (off: no read-ahead of the photo card's layout and pictures, nor of the room's
// other files, which the tap does not use): the first tap decodes whatever the card's pictures
// were not decoded ahead. "off_" in front of the names of the taps without preloads.
void BM_P007FirstCameraTapByTurns(benchmark::State& state) {
    if (!script_frames::atHub()) {
        state.SkipWithError("no headless game at the hub");
        return;
    }
    testing_support::PlayDriver driver(&script_frames::java());
    driver.setFrameStep([](float dt) { scene_bench::timedFrame(dt, nullptr); });
    std::vector<double> thread[2], wall[2];
    int turn = 0;
    for (auto _ : state) {
        const int side = turn++ % 2;
        state.PauseTiming();
        PLoader::setScenePreloadsEnabled(side == 0);
        P007_MakeUp* scene = nullptr;
        if (Loading::gotoScene(GameP007MakeUp, nullptr) && driver.enterScene(GameP007MakeUp))
            scene = dynamic_cast<P007_MakeUp*>(driver.scene());
        if (!scene) {
            PLoader::setScenePreloadsEnabled(true);
            state.SkipWithError("the make-up room did not open");
            return;
        }
        driver.skipTalk();
        driver.wait(3.0f);  // past the purge that follows the talk
        QZUtils::resetClickDebounce();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const double cpu = scene_bench::threadCpuMs();
        scene->onClickPhotoButton(nullptr, nullptr);
        thread[side].push_back(scene_bench::threadCpuMs() - cpu);
        glFinish();
        wall[side].push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        SavePhotoDialog* dialog = driver.findFirst<SavePhotoDialog>();
        if (dialog) {
            driver.wait(0.6f);
            dialog->onClickButton(dialog->getLayerJson()->getSubNode("cancle"), nullptr);
            driver.wait(1.2f);
        }
        script_frames::backToHub(driver);
        engine::AutoreleasePool::current().clear();
        state.ResumeTiming();
        if (!dialog) {
            state.SkipWithError("the tap opened no photo card");
            break;
        }
    }
    PLoader::setScenePreloadsEnabled(true);
    for (int side = 0; side < 2; ++side) {
        if (thread[side].empty()) continue;
        const std::string prefix = side == 1 ? "off_" : "";
        state.counters[prefix + "tap_thread_cpu_ms"] = scene_bench::quantile(thread[side], 0.5);
        state.counters[prefix + "tap_thread_cpu_worst_ms"] = scene_bench::quantile(thread[side], 1);
        state.counters[prefix + "tap_wall_ms"] = scene_bench::quantile(wall[side], 0.5);
    }
}
BENCHMARK(BM_P007FirstCameraTapByTurns)->Unit(benchmark::kMillisecond)->Iterations(8);

// The same taps, the photo card's layout read ahead and parsed in the tap by turns.
void BM_P007CameraTapLayoutByTurns(benchmark::State& state) {
    cameraTaps(state, true);
}
BENCHMARK(BM_P007CameraTapLayoutByTurns)->Unit(benchmark::kMillisecond)->Iterations(16);

void BM_P007TalkSkipped(benchmark::State& state) {
    if (!script_frames::atHub()) {
        state.SkipWithError("no headless game at the hub");
        return;
    }
    testing_support::PlayDriver driver(&script_frames::java());
    TapTimes taps(driver);
    for (auto _ : state) {
        if (!Loading::gotoScene(GameP007MakeUp, nullptr) || !driver.enterScene(GameP007MakeUp)) {
            state.SkipWithError("the make-up room did not open");
            return;
        }
        bool skipped = false;
        taps.time("skip_talk", [&] { skipped = driver.skipTalk(); });
        driver.wait(0.5f);
        script_frames::backToHub(driver);
        engine::AutoreleasePool::current().clear();
        if (!skipped) {
            state.SkipWithError("no talk to skip");
            break;
        }
    }
    taps.report(state);
}
BENCHMARK(BM_P007TalkSkipped)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace
