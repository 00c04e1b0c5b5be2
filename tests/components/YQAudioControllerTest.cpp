// The sound controller over a small table of its own: file choice by mode, preloading with
// per-file counts, immediate, delayed and timed plays on the virtual clock, blockers, stops, the
// scene-change reset and the background music.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "audio/AudioEngine.h"
#include "components/YQAudioControllerT.h"
#include "engine/base/Log.h"
#include "framework/utils/QZUtils.h"
#include "support/EngineFixture.h"

using engine::AudioEngine;

namespace {

// A sound row as the controller reads it.
struct ToneRow {
    std::string key;
    std::string files;
    std::string playMode;
    float duration = 0;
    float delay = 0;
    bool loop = false;
    std::string blockers;
    float volume = 1.0f;
};

// Function-local static, so every test in the process shares one table; SetUp empties it before
// filling it, otherwise rows added by one test would show up in the next.
std::map<std::string, ToneRow>& rows() {
    static std::map<std::string, ToneRow> table;
    return table;
}

}  // namespace

// Binds the controller template to the table above and has to be declared before
// YQAudioControllerT<ToneRow> is first used. find hands out a pointer into the map: adding other
// keys leaves it valid, while clearing the table makes it dangle.
template <>
struct YQAudioTable<ToneRow> {
    static const ToneRow* find(const std::string& key) {
        auto it = rows().find(key);
        return it == rows().end() ? nullptr : &it->second;
    }
    static std::vector<std::string> groupKeys(const std::string& group) {
        // The prefix ends in ':' either way, so "G" and "G:" list the same keys and "Gx:other" is
        // left out. empty() is tested first because back() on an empty string is undefined.
        const std::string prefix = group.empty() || group.back() != ':' ? group + ":" : group;
        std::vector<std::string> keys;
        for (const auto& entry : rows())
            if (entry.first.compare(0, prefix.size(), prefix) == 0) keys.push_back(entry.first);
        return keys;
    }
};

namespace {

using Controller = YQAudioControllerT<ToneRow>;
using State = YQAudioController::State;

// Pack sounds: short ones (0.3 s), a 2 s one and a 4 s one.
constexpr const char* kA = "sound/Common_008.mp3";
constexpr const char* kB = "sound/Common_010.mp3";
constexpr const char* kC = "sound/Common_012.mp3";
constexpr const char* kTwoSeconds = "sound/P004_014.mp3";
constexpr const char* kFourSeconds = "sound/Nelvi_037.mp3";

class YQAudioControllerTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The sound registry and the table outlive a test, so both are reset here, before any row
        // is added; the engine fixture has to be up first.
        QZUtils::resetSoundForTests();
        rows().clear();
        add("T:order", std::string(kA) + ":" + kB + ":" + kC, "Order");
        add("T:norep", std::string(kA) + ":" + kB + ":" + kC, "NoRepetitionRandom");
        add("T:norep1", kA, "NoRepetitionRandom");
        // A mode text that is neither "Order" nor "NoRepetitionRandom" gets the plain random
        // choice.
        add("T:random", std::string(kA) + ":" + kB + ":" + kC, "anything");
        add("T:short", kA, "Order", 0, 0, false, "", 0.6f);
        add("T:shared", std::string(kA) + ":" + kB, "Order");
        add("T:delayed", kB, "Order", 0, 0.3f, false, "", 0.5f);
        // Loops a 0.3 s file, so when the sound ends after about 1 s it can only be the timed stop
        // that ended it.
        add("T:timed", kC, "Order", 1.0f, 0, true, "", 1.0f);
        add("T:long", kFourSeconds, "Order", 2.0f, 0, false, "", 1.0f);
        // Two blockers in one comma-separated list; T:never has no row at all and must simply not
        // block.
        add("T:blocked", kA, "Order", 0, 0, false, "T:long,T:never", 1.0f);
        add("T:self", kTwoSeconds, "Order", 2.0f, 0, false, "T:self", 1.0f);
        add("T:hold", kA, "Order", 1.0f, 0, false, "", 1.0f);
        add("T:waits", kB, "Order", 0, 0, false, "T:hold", 1.0f);
        add("T:missing", "sound/no_such_sound.mp3", "Order");
        add("M:music", "sound/BGM_001.mp3", "Order", 0, 0, true, "", 0.4f);
        add("M:other", "sound/BGM_002.mp3", "Order", 0, 0, true, "", 0.8f);
    }
    void TearDown() override {
        // The member controller is destroyed only after TearDown has returned, so it is emptied
        // here by hand while the registry and the engine are still up.
        sound.reset();
        QZUtils::resetSoundForTests();
        EngineTest::TearDown();
    }

    static ToneRow tone(const std::string& key, const std::string& files, const std::string& mode,
                        float duration = 0, float delay = 0, bool loop = false,
                        const std::string& blockers = "", float volume = 1.0f) {
        // Positional initialisation: the values must follow the field order of ToneRow. Swapping
        // duration and delay there would still compile and silently exchange the two.
        return ToneRow{key, files, mode, duration, delay, loop, blockers, volume};
    }
    template <typename... Args>
    static void add(Args&&... args) {
        // Going through tone() keeps its default arguments usable from this template. The row is
        // stored under its own key, so adding a key again replaces the earlier row.
        const ToneRow row = tone(args...);
        rows()[row.key] = row;
    }
    AudioEngine* audio() const { return AudioEngine::getInstance(); }
    std::string fileOf(int id) const { return audio()->getFile(id); }
    bool sounding(int id) const { return QZUtils::isEffectPlayingOrPaused(id); }
    // Dereferences the record without a check, so the key must have been played or preloaded since
    // the last reset; for other keys findConParam answers nullptr.
    int state(const std::string& key) const { return sound.findConParam(key)->state; }

    // Files of n successive plays of the key.
    std::vector<std::string> playFiles(const std::string& key, int n) {
        std::vector<std::string> files;
        // Each id is turned into its file right after its play, and no time is stepped between the
        // plays. A refused or delayed play would not give a fresh id, so this suits keys that
        // start at once.
        for (int i = 0; i < n; ++i) files.push_back(fileOf(sound.play(key)));
        return files;
    }

    Controller sound;
};

TEST_F(YQAudioControllerTest, SplitKeepsEveryPiece) {
    struct Case {
        const char* text;
        const char* separator;
        std::vector<std::string> pieces;
    };
    // Separators cut without dropping anything: "a::b:" holds three of them and gives four pieces,
    // two of them empty. An empty separator cuts nowhere and returns the whole text as one piece.
    const Case cases[] = {
        {"a:b:c", ":", {"a", "b", "c"}},
        {"", ":", {""}},
        {"a::b:", ":", {"a", "", "b", ""}},
        {":", ":", {"", ""}},
        {"P001:001,P001:005", ",", {"P001:001", "P001:005"}},
        {"x--y", "--", {"x", "y"}},
        {"abc", "", {"abc"}},
    };
    for (const Case& c : cases) {
        // The entry already in the vector shows that split appends to its output and does not
        // clear it.
        std::vector<std::string> out{"kept"};
        YQAudioController::split(c.text, c.separator, out);
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(out, expected) << "\"" << c.text << "\" at \"" << c.separator << "\"";
    }
}

TEST_F(YQAudioControllerTest, OrderPlaysTheFilesInTurnAndStartsAgainAfterAReset) {
    EXPECT_EQ(playFiles("T:order", 7), (std::vector<std::string>{kA, kB, kC, kA, kB, kC, kA}));
    // Seven plays over three files end on kA, so the next in turn would be kB; getting kA again
    // shows that the reset also forgets the position.
    sound.reset();
    EXPECT_EQ(playFiles("T:order", 2), (std::vector<std::string>{kA, kB}));
}

TEST_F(YQAudioControllerTest, NoRepetitionRandomNeverRepeatsAndFollowsTheSeed) {
    sound.play("T:short");  // the first play seeds from the clock; the runs below use fixed seeds
    QZUtils::randomizeWithSeed(11);
    const std::vector<std::string> run = playFiles("T:norep", 40);
    std::map<std::string, int> seen;
    for (size_t i = 0; i < run.size(); ++i) {
        ++seen[run[i]];
        if (i > 0) {
            EXPECT_NE(run[i], run[i - 1]) << "play " << i;
        }
    }
    EXPECT_EQ(seen.size(), 3u);

    // The reset drops the remembered last file as well. Without it the first choice of the second
    // run would have to avoid the last file of the first run, and the runs could differ despite
    // equal seeds.
    sound.reset();
    QZUtils::randomizeWithSeed(11);
    EXPECT_EQ(playFiles("T:norep", 40), run) << "the same seed gives the same choices";

    // With a single file there is nothing else to switch to, so the no-repetition rule gives way
    // and the file plays each time.
    EXPECT_EQ(playFiles("T:norep1", 3), (std::vector<std::string>{kA, kA, kA}));
}

TEST_F(YQAudioControllerTest, RandomModeMayRepeatAndKeepsNoMemory) {
    sound.play("T:short");
    QZUtils::randomizeWithSeed(5);
    const std::vector<std::string> run = playFiles("T:random", 40);
    std::map<std::string, int> seen;
    int repeats = 0;
    for (size_t i = 0; i < run.size(); ++i) {
        ++seen[run[i]];
        if (i > 0 && run[i] == run[i - 1]) ++repeats;
    }
    EXPECT_EQ(seen.size(), 3u);
    // An even choice among three files would repeat in about one of three neighbouring pairs, some
    // 13 of the 39 here; the fixed seed keeps the outcome the same on each run.
    EXPECT_GT(repeats, 0);
    // Only the seed is set back, the controller is not reset. An equal run therefore means that no
    // earlier choice influences this mode.
    QZUtils::randomizeWithSeed(5);
    EXPECT_EQ(playFiles("T:random", 40), run);
}

TEST_F(YQAudioControllerTest, PreloadRegistersEachFileOnceAndCountsItsKeys) {
    rows().clear();
    add("G:one", std::string(kA) + ":" + kB, "Order");
    add("G:two", kA, "Order");
    add("G:three", std::string(kC) + ":" + kC, "Order");
    add("Gx:other", kB, "Order");

    sound.preload("G");
    EXPECT_EQ(sound.conParamCount(), 3u) << "\"G\" lists the \"G:\" keys only";
    EXPECT_EQ(sound.fileUseCount(kA), 2);
    EXPECT_EQ(sound.fileUseCount(kB), 1);
    EXPECT_EQ(sound.fileUseCount(kC), 2) << "a file named twice by one row counts twice";
    // The registry key is the bare file name, without folder and extension: "sound/Common_008.mp3"
    // becomes "Common_008".
    EXPECT_NE(QZUtils::getEffectIndexByKey("Common_008"), -1);
    EXPECT_TRUE(audio()->isCached(kA));
    EXPECT_TRUE(audio()->getAudioIds().empty()) << "preloading plays nothing";

    // Before its first play a record holds fixed starting values and not those of the row: loop
    // reads true here although G:one was added with loop false. A play then fills in the real
    // ones.
    const YQAudioController::ConParam* c = sound.findConParam("G:one");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->effectId, -1);
    EXPECT_EQ(c->name, "none");
    EXPECT_TRUE(c->loop);
    EXPECT_EQ(c->state, State::kStateStartNow);
    EXPECT_FLOAT_EQ(c->volume, 1.0f);

    // Three more ways to reach G:two, by group, by key and by play; counting again on any of them
    // would push kA past 2.
    sound.preload("G:");
    sound.preloadOne("G:two");
    sound.play("G:two");
    EXPECT_EQ(sound.fileUseCount(kA), 2) << "a key is preloaded once";

    sound.reset();
    EXPECT_EQ(sound.conParamCount(), 0u);
    EXPECT_EQ(sound.fileUseCount(kA), 0);
    EXPECT_EQ(QZUtils::getEffectIndexByKey("Common_008"), -1) << "the registry is dropped at a reset";
}

TEST_F(YQAudioControllerTest, MissingFilesAndKeysPlayNothing) {
    sound.preloadOne("T:missing");
    EXPECT_TRUE(engine::Log::contains("WARNING addEffect: Not found sound file: sound/no_such_sound.mp3"));
    EXPECT_EQ(sound.play("T:missing"), -1);

    // Both overloads must cope with a key that has no row, the short one that takes its values
    // from the row and the long one that is given them.
    EXPECT_EQ(sound.play("T:unknown"), -1);
    EXPECT_EQ(sound.play("T:unknown", 0, 0, false, nullptr, 1.0f), -1);
    sound.preloadOne("T:unknown");
    EXPECT_EQ(sound.findConParam("T:unknown"), nullptr);
    EXPECT_EQ(sound.getSoundFilePath("T:unknown", nullptr), "");
    EXPECT_TRUE(engine::Log::contains("no sound row \"T:unknown\"", "YQAudioController"));
    EXPECT_TRUE(audio()->getAudioIds().empty());

    // A row without a file is silent: nothing is registered or reported, and it plays nothing.
    add("T:silent", "", "Order");
    // T:missing has already logged a "Not found sound file" line; without clearing the log the two
    // negative checks below would fail on that old line.
    engine::Log::clear();
    sound.preloadOne("T:silent");
    EXPECT_NE(sound.findConParam("T:silent"), nullptr);
    EXPECT_EQ(sound.fileUseCount(""), 0);
    EXPECT_FALSE(engine::Log::contains("Not found sound file"));
    EXPECT_EQ(sound.play("T:silent"), -1);
    EXPECT_FALSE(engine::Log::contains("Not found sound file"));

    // A row handed in by the caller is used, also for a key the table lacks.
    const ToneRow own = tone("X:own", kB, "Order");
    const int id = sound.play("X:own", 0, 0, false, &own, 1.0f);
    EXPECT_EQ(fileOf(id), kB);
    // The play itself registered the file, as no preload came before it.
    EXPECT_EQ(sound.fileUseCount(kB), 1);
}

TEST_F(YQAudioControllerTest, ImmediatePlayStartsAtOnceWithTheGivenValues) {
    // The tick is started by the first play, not by building the controller.
    EXPECT_FALSE(sound.isTickStarted());
    const int id = sound.play("T:short");
    EXPECT_TRUE(sound.isTickStarted());
    ASSERT_NE(id, -1);
    EXPECT_TRUE(sounding(id));
    EXPECT_FALSE(audio()->isLoop(id));
    EXPECT_FLOAT_EQ(audio()->getVolume(id), 0.6f) << "the row's own volume";
    const YQAudioController::ConParam* c = sound.findConParam("T:short");
    EXPECT_EQ(c->effectId, id);
    EXPECT_EQ(c->name, "Common_008");
    // Idle means that no delay or timed stop is running, not that the key is silent: the effect is
    // still sounding here. The blocker rules depend on this difference.
    EXPECT_EQ(c->state, State::kStateIdle);

    // The long form takes duration, delay, loop, row and volume. A null row means that the table
    // is searched, while the given loop and volume win over those of the row (0.25 instead of
    // 0.6).
    const int looped = sound.play("T:short", 0, 0, true, nullptr, 0.25f);
    EXPECT_NE(looped, id);
    EXPECT_TRUE(sounding(id)) << "a new play does not stop the key's earlier effect";
    EXPECT_TRUE(audio()->isLoop(looped));
    EXPECT_FLOAT_EQ(audio()->getVolume(looped), 0.25f);
}

TEST_F(YQAudioControllerTest, DelayedPlayStartsOnTheFirstTickThatUsesUpTheDelay) {
    EXPECT_EQ(sound.play("T:delayed"), -1) << "nothing started yet and the key never played";
    EXPECT_EQ(state("T:delayed"), State::kStateWaiting);
    EXPECT_TRUE(audio()->getAudioIds().empty());

    float elapsed = 0;
    // The second condition ends the loop after one virtual second, so a play that never starts
    // fails the checks below instead of hanging the test.
    while (audio()->getAudioIds().empty() && elapsed < 1.0f) {
        stepFrames(1);
        elapsed += 1.0f / 60.0f;
    }
    EXPECT_GE(elapsed, 0.29f);
    EXPECT_LE(elapsed, 0.42f) << "third or fourth tick";
    const int first = sound.findConParam("T:delayed")->effectId;
    EXPECT_EQ(fileOf(first), kB);
    EXPECT_FLOAT_EQ(audio()->getVolume(first), 0.5f);
    EXPECT_EQ(state("T:delayed"), State::kStateIdle);

    // The new effect does not exist until a later tick, so the only id that can be returned is
    // that of the earlier play.
    EXPECT_EQ(sound.play("T:delayed"), first) << "a delayed play answers the previous id";
    EXPECT_EQ(state("T:delayed"), State::kStateWaiting);

    // Driven by hand: 0.3 s is used up by a tick that leaves it at or below 0.
    sound.play("T:delayed", 0.5f, 0.25f, false, nullptr, 1.0f);
    // Calling tick directly leaves the clock alone. The 0.25 s delay given above replaces the one
    // still pending: the first tick leaves 0.125 and keeps waiting, the second leaves exactly 0
    // and starts the effect.
    sound.tick(0.125f);
    EXPECT_EQ(state("T:delayed"), State::kStateWaiting);
    sound.tick(0.125f);
    EXPECT_EQ(state("T:delayed"), State::kStatePlaying)
        << "a delayed start with a duration gets a timed stop";
    EXPECT_NE(sound.findConParam("T:delayed")->effectId, first);
}

TEST_F(YQAudioControllerTest, TimedPlayStopsOnlyOnceTheTimeFallsBelowZero) {
    const int id = sound.play("T:timed");
    ASSERT_NE(id, -1);
    EXPECT_EQ(state("T:timed"), State::kStatePlaying);
    float elapsed = 0;
    while (sounding(id) && elapsed < 2.0f) {
        stepFrames(1);
        elapsed += 1.0f / 60.0f;
    }
    EXPECT_GE(elapsed, 0.99f);
    EXPECT_LE(elapsed, 1.22f);
    EXPECT_EQ(state("T:timed"), State::kStateIdle);

    // By hand with exact binary fractions: a tick that leaves exactly 0 does not stop it.
    const int again = sound.play("T:timed", 0.5f, 0, true, nullptr, 1.0f);
    sound.tick(0.25f);
    sound.tick(0.25f);
    EXPECT_TRUE(sounding(again));
    EXPECT_EQ(state("T:timed"), State::kStatePlaying);
    // From 0.5 s the ticks leave 0.25, 0 and then -0.25, and only the last one stops the effect. A
    // delay, in contrast, is already over at exactly 0.
    sound.tick(0.25f);
    EXPECT_FALSE(sounding(again));
    EXPECT_EQ(state("T:timed"), State::kStateIdle);
}

TEST_F(YQAudioControllerTest, BlockersRefuseWhileTheyAreTimedOrStillSounding) {
    // A blocker never played does not block.
    const int early = sound.play("T:blocked");
    EXPECT_NE(early, -1);

    const int longId = sound.play("T:long");  // 2 s timed stop of a 4 s file
    const int before = sound.findConParam("T:blocked")->effectId;
    EXPECT_EQ(sound.play("T:blocked"), -1);
    EXPECT_EQ(sound.findConParam("T:blocked")->effectId, before) << "a refused play changes nothing";

    // The extra 0.3 s covers the tick steps, since the stop waits for the first tick below zero.
    // The file itself lasts 4 s, so the silence comes from the timed stop.
    stepTime(2.3f);  // the timed stop has run
    EXPECT_EQ(state("T:long"), State::kStateIdle);
    EXPECT_FALSE(sounding(longId));
    EXPECT_NE(sound.play("T:blocked"), -1);

    // An idle blocker whose effect still sounds (it has no timed stop) blocks; paused too.
    const int loose = sound.play("T:long", 0, 0, false, nullptr, 1.0f);
    EXPECT_EQ(state("T:long"), State::kStateIdle);
    EXPECT_EQ(sound.play("T:blocked"), -1);
    QZUtils::pauseEffect(loose);
    EXPECT_EQ(sound.play("T:blocked"), -1);
    // Stopped behind the controller's back: the state was idle all along, so the block is lifted
    // purely because the effect no longer exists.
    QZUtils::stopEffect(loose);
    EXPECT_NE(sound.play("T:blocked"), -1);

    // A timed blocker blocks for its whole time, also after its file has ended.
    const int hold = sound.play("T:hold");  // 1 s timed stop of a 0.3 s file
    // At 0.5 s the 0.3 s file is over but half of the 1 s timer is left; the next step brings the
    // total to 1.2 s and clears it.
    stepTime(0.5f);
    EXPECT_FALSE(sounding(hold));
    EXPECT_EQ(sound.play("T:waits"), -1);
    stepTime(0.7f);
    EXPECT_NE(sound.play("T:waits"), -1);

    // A key that names itself refuses to restart until its timed play is over and its file ended.
    EXPECT_NE(sound.play("T:self"), -1);
    EXPECT_EQ(sound.play("T:self"), -1);
    stepTime(2.2f);
    EXPECT_NE(sound.play("T:self"), -1);
}

TEST_F(YQAudioControllerTest, StopsIdleTheKeysAndLeaveTheMusic) {
    // Stopping a key that was never played must not create a record for it.
    sound.stop("T:never");
    EXPECT_EQ(sound.findConParam("T:never"), nullptr);

    const int music = QZUtils::playBackgroundMusic("sound/BGM_001.mp3", 1.0f);
    const int timed = sound.play("T:timed");
    sound.stop("T:timed");
    EXPECT_EQ(state("T:timed"), State::kStateIdle);
    EXPECT_FALSE(sounding(timed));

    const int looped = sound.play("T:short", 0, 0, true, nullptr, 1.0f);
    sound.play("T:delayed");
    sound.stopAll();
    EXPECT_FALSE(sounding(looped));
    EXPECT_EQ(state("T:delayed"), State::kStateIdle);
    EXPECT_TRUE(sounding(music)) << "the music is not an effect";
    // Twice the 0.3 s delay of T:delayed, so a start that had survived stopAll would have happened
    // by now. Comparing the complete id list catches any stray effect.
    stepTime(0.6f);
    EXPECT_EQ(audio()->getAudioIds(), std::vector<int>{music}) << "a stopped delay never starts";
}

TEST_F(YQAudioControllerTest, BackgroundMusicUsesTheRowAndKeepsTheSameFile) {
    sound.playBackgroundMusic("M:music");
    const int id = QZUtils::getBackgroundMusicId();
    ASSERT_NE(id, -1);
    EXPECT_EQ(fileOf(id), "sound/BGM_001.mp3");
    EXPECT_FLOAT_EQ(audio()->getVolume(id), 0.4f) << "-1 takes the row's volume";

    sound.playBackgroundMusic("M:music", 0.9f);
    EXPECT_EQ(QZUtils::getBackgroundMusicId(), id) << "the same file keeps playing";

    // A key without a row leaves the current music running instead of stopping it.
    sound.playBackgroundMusic("M:unknown");
    EXPECT_EQ(QZUtils::getBackgroundMusicId(), id);

    sound.playBackgroundMusic("M:other", 0.3f);
    const int other = QZUtils::getBackgroundMusicId();
    EXPECT_EQ(fileOf(other), "sound/BGM_002.mp3");
    EXPECT_FLOAT_EQ(audio()->getVolume(other), 0.3f);
    EXPECT_FALSE(sound.isTickStarted()) << "music alone does not start the tick";
}

}  // namespace
