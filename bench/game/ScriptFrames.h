#pragma once
// The play-through of a chain of scenes by their scripts, frame by frame on the SceneBench
// helper's headless game, with every frame counted for the scene it shows (the frames under a
// curtain are the changes' and left out), and the counters of each scene; the scene change of a
// scene into itself. For the games whose
// scenes hand over to the next (a making and its show), which only play in a row. Main thread.

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <map>
#include <string>

#include "SceneBench.h"
#include "game/shell/GameNumber.h"

namespace testing_support {
class InProcessPlayJavaSide;
}

namespace script_frames {

// The in-process Java side with the play-throughs' defaults, installed in the bridge once.
testing_support::InProcessPlayJavaSide& java();

// The scripts of `scenes` one after another from the change into the first, once per iteration;
// the frames by game number. Skips the benchmark (an empty map) when a script is missing or fails.
std::map<int, scene_bench::FrameTimes> playByScene(benchmark::State& state,
                                                   std::initializer_list<GameNumber> scenes);

// One change into `number` per iteration, from the scene into itself (opened first); the entry
// settles for half a second in between.
void changesIntoItself(benchmark::State& state, GameNumber number);

// Frames, the median and the worst frame with their CPU and GPU sides, each counter's name after
// `prefix`.
void report(benchmark::State& state, const std::string& prefix, const scene_bench::FrameTimes& times);

}  // namespace script_frames
