#pragma once
// The scene benchmarks' play by the scenes' scripts on the SceneBench helper's headless game,
// with the in-process Java side that answers as the play-throughs expect:
// - the game launched and played to the hub's map once, a scene's script played from there into
//   the scene and on, and the scene change from the hub into a scene;
// - the play-through of a chain of scenes, with every frame counted for the scene it shows (the
//   frames under a curtain are the changes' and left out), and the counters of each scene; the
//   scene change of a scene into itself. For the games whose scenes hand over to the next (a
//   making and its show), which only play in a row.
// Main thread.

#include <benchmark/benchmark.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <string>

#include "SceneBench.h"
#include "game/shell/GameNumber.h"

namespace testing_support {
class InProcessPlayJavaSide;
class PlayDriver;
}  // namespace testing_support

namespace script_frames {

// The in-process Java side with the play-throughs' defaults, installed in the bridge once.
testing_support::InProcessPlayJavaSide& java();

// The game launched with java() as its Java side and played to the hub's map by the hub's
// script, once for the program; false when there is no context, no hub script, or the launch or
// the script failed.
bool atHub();

// Back to the hub's map from whatever scene runs, settled (the hub's replay and daily bonus).
void backToHub(testing_support::PlayDriver& driver);

// What a play-through from the hub counts: every frame of the script, or only the frames that
// show the scene with no curtain up (for a script that ends in the change into the next scene).
enum class Count { kAll, kWhileShown };

// The script of `number` once per iteration, from the change out of the hub into the scene on to
// wherever the script ends; its frames into `times` as `count` says. `scene` names it in the
// errors ("the salon"). False, the benchmark skipped, when the game is not at the hub, the scene
// has no script or the change into it was refused; a script that fails skips the benchmark after
// its frames.
bool playFromHub(benchmark::State& state, GameNumber number, const std::string& scene, Count count,
                 scene_bench::FrameTimes* times);

// One change from the hub into `number` per iteration: the hub reached again outside the timing,
// then `beforeEach` (may be empty). Counters as scene_bench::measureSceneChanges.
void changesFromHub(benchmark::State& state, GameNumber number,
                    const std::function<void()>& beforeEach = nullptr);

// The scripts of `scenes` one after another from the change into the first, once per iteration;
// the frames by game number. Skips the benchmark (an empty map) when a script is missing or fails.
std::map<int, scene_bench::FrameTimes> playByScene(benchmark::State& state,
                                                   std::initializer_list<GameNumber> scenes);
// The same played by `driver`, whose frame step times the frames as its caller wants them; false,
// the benchmark skipped, when there is no context, the change is refused or a script is missing
// or fails.
bool playScripts(benchmark::State& state, testing_support::PlayDriver& driver,
                 std::initializer_list<GameNumber> scenes);
// playByScene, then each of `scenes`' counters by report(), named after "s<game number>_".
void playAndReportByScene(benchmark::State& state, std::initializer_list<GameNumber> scenes);

// One change into `number` per iteration, from the scene into itself (opened first); the entry
// settles for half a second in between.
void changesIntoItself(benchmark::State& state, GameNumber number);

// scene_bench::reportFrames and the worst GPU side, each counter's name after `prefix`.
void report(benchmark::State& state, const std::string& prefix, const scene_bench::FrameTimes& times);

}  // namespace script_frames
