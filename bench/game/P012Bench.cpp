// The cake-pop scenes on the headless GL ES context (Mesa llvmpipe), 1363 x 768, on the engine
// clock at 60 frames per second:
// - the play-through of the making and the show by their scripts, from the change into the making
//   to the hub after the star dialog (three crumb bags, the frosting, the stirring, five scoops,
//   five sticks; five balls dressed on the show): the median and the worst frame of each scene,
//   with the CPU side (the frame thread's update, visit and submission) and the GPU side (the
//   wait in glFinish); the goals are every frame under 16.7 ms and the CPU side under 1 ms;
// - the scene change into each behind the curtain (from the scene into itself): the longest
//   frame of each change, the frame that carries the load work and the engine time from
//   gotoScene to the scene shown, against the curtain's 500 ms floor;
// - the show's ball and decoration taps (TapTimes): the frame thread's CPU time of the touch that
//   picks, against the goal of a frame's CPU side under 1 ms;
// - the making's touches that start an effect (TapTimes): the mixer's first move, which starts the
//   first stir, and the first and the last stick taps (the last shows Next).
#include <benchmark/benchmark.h>

#include "SceneBench.h"
#include "ScriptFrames.h"
#include "TapTimes.h"
#include "framework/base/QZBase.h"
#include "framework/nodes/QZSprite.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "game/scenes/P012.h"
#include "game/scenes/P012_show.h"
#include "game/shell/Loading.h"
#include "game/widgets/ScrollDoubleLayer.h"
#include "support/PlayDriver.h"
#include "support/PlayJavaSide.h"

namespace {

void BM_CakePopPlayThrough(benchmark::State& state) {
    script_frames::playAndReportByScene(state, {GameP012, GameP012Show});
}
BENCHMARK(BM_CakePopPlayThrough)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SceneChangeIntoCakePopMaking(benchmark::State& state) {
    script_frames::changesIntoItself(state, GameP012);
}
BENCHMARK(BM_SceneChangeIntoCakePopMaking)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SceneChangeIntoCakePopShow(benchmark::State& state) {
    script_frames::changesIntoItself(state, GameP012Show);
}
BENCHMARK(BM_SceneChangeIntoCakePopShow)->Unit(benchmark::kMillisecond)->Iterations(10);

// The show as it opens from the hub, then each iteration a ball (the fourteen in turn, each on
// the next pop) and a decoration (the twelve in turn, on a random pop), as the player picks them.
void BM_CakePopShowTaps(benchmark::State& state) {
    if (!script_frames::atHub()) {
        state.SkipWithError("no headless game at the hub");
        return;
    }
    testing_support::PlayDriver driver(&script_frames::java());
    TapTimes taps(driver);
    P012_show* scene = nullptr;
    if (Loading::gotoScene(GameP012Show, nullptr) && driver.enterScene(GameP012Show))
        scene = dynamic_cast<P012_show*>(driver.scene());
    ScrollDoubleLayer* list = scene ? scene->getList() : nullptr;
    if (!list || !driver.panelReady(list)) {
        state.SkipWithError("the show did not open");
        return;
    }
    driver.wait(1.0f);
    int turn = 0;
    for (auto _ : state) {
        const int ball = turn % 14;
        // Cell 0 of the decorations is the cancel cell.
        const int decoration = turn % 12 + 1;
        ++turn;
        // The cells slide in for about a second after a menu tap; a tap before then only stops them.
        if (!driver.tapMenu(list, P012_show::kMenuBalls)) break;
        driver.wait(1.5f);
        taps.time("ball", [&] { driver.tapCell(list, ball); });
        driver.wait(1.0f);
        if (!driver.tapMenu(list, P012_show::kMenuDecorations)) break;
        driver.wait(1.5f);
        taps.time("decoration", [&] { driver.tapCell(list, decoration); });
        driver.wait(1.0f);
    }
    taps.report(state);
    script_frames::backToHub(driver);
}
BENCHMARK(BM_CakePopShowTaps)->Unit(benchmark::kMillisecond)->Iterations(12);

// A skeleton tool taken by the middle of its box and carried until its origin reaches `to`.
void carry(testing_support::PlayDriver& driver, engine::Node* node, const engine::Vec2& to) {
    QZBase* tool = QZBase::convertToQZBase(node);
    if (!tool) return;
    const engine::Rect box = tool->getContentRectInWorld();
    const engine::Vec2 middle(box.getMidX(), box.getMidY());
    const engine::Vec2 origin = node->getParent()->convertToWorldSpace(node->getPosition());
    driver.dragAt(middle, to + (middle - origin));
}

// The making from the hub, one entry per iteration, played as its script plays it: the touches
// that start the first stir ("stir", the drag of the mixer, whose first move starts it) and the
// first and the last stick taps ("first_stick", "last_stick").
void BM_CakePopMakingTouches(benchmark::State& state) {
    using testing_support::PlayDriver;
    if (!script_frames::atHub()) {
        state.SkipWithError("no headless game at the hub");
        return;
    }
    PlayDriver driver(&script_frames::java());
    TapTimes taps(driver);
    for (auto _ : state) {
        P012* scene = nullptr;
        if (Loading::gotoScene(GameP012, nullptr) && driver.enterScene(GameP012))
            scene = dynamic_cast<P012*>(driver.scene());
        engine::Node* bowl = driver.find("bowl");
        if (!scene || !bowl || !driver.skipTalk()) {
            state.SkipWithError("the making did not open");
            return;
        }
        driver.wait(0.6f);
        const engine::Vec2 intoBowl = PlayDriver::centreOf(bowl);
        for (int bag = 1; bag <= P012::kBagCount; ++bag) {
            carry(driver, driver.find("bread00" + std::to_string(bag)), intoBowl);
            driver.waitUntil([scene, bag] { return scene->getBreadCount() >= bag; }, "the crumbs poured");
        }
        driver.wait(1.2f);
        carry(driver, driver.find("frostbowl"), intoBowl);
        auto* mixer = dynamic_cast<QZSprite*>(driver.find("mixericon"));
        driver.waitUntil(
            [mixer] {
                return mixer && mixer->isMoveAble() && mixer->getPositionX() < P012::kOffScreenX - 1 &&
                       mixer->getSpriteFileName().find("_s.") != std::string::npos;
            },
            "the mixer in place");
        driver.wait(0.4f);
        taps.time("stir", [&] {
            driver.dragAt(PlayDriver::centreOf(mixer), PlayDriver::centreOf(mixer) + engine::Vec2(-60, 40),
                          8.0f);
        });
        auto* dipper = dynamic_cast<QZSkeletonAnimation*>(driver.find("dipper"));
        driver.waitUntil([dipper] { return dipper && dipper->getPositionX() < P012::kOffScreenX - 1; },
                         "the dipper coming in");
        driver.wait(1.2f);
        for (int ball = 1; ball <= P012::kBallCount; ++ball) {
            carry(driver, dipper, intoBowl);
            driver.waitUntil(
                [scene, dipper, ball] {
                    return scene->getBallCount() >= ball &&
                           (ball == P012::kBallCount ||
                            static_cast<int>(dipper->getUserTag()) == P012::kTagDipperReady);
                },
                "a ball scooped");
            driver.wait(0.4f);
        }
        driver.waitUntil([scene] { return scene->getStickList() != nullptr; }, "the stick list");
        if (!driver.panelReady(scene->getStickList())) {
            state.SkipWithError("no stick list");
            return;
        }
        for (int stick = 0; stick < P012::kBallCount; ++stick) {
            const char* name = stick == 0                      ? "first_stick"
                               : stick == P012::kBallCount - 1 ? "last_stick"
                                                               : "stick";
            taps.time(name, [&] { driver.tapCell(scene->getStickList(), 0); });
            driver.step(2);
        }
        if (driver.failures() > 0) {
            state.SkipWithError("the making's play failed");
            return;
        }
        script_frames::backToHub(driver);
    }
    taps.report(state);
}
BENCHMARK(BM_CakePopMakingTouches)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
