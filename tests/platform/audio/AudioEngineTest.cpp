/*
 * Checks the audio mixer's volumes, states, ids, caching and finish callbacks against real MP3
 * files, without waiting in real time. files() writes the sounds once, SetUp resets the mixer and
 * the virtual clock, and a test then plays sounds and moves time with frame() or run(). A sound
 * that was stopped or has ended is no longer known to the mixer, so its id reports State::ERROR;
 * the tests use that to see that it is gone.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <vector>

#include "Mp3TestFile.h"
#include "audio/AudioEngine.h"
#include "audio/Mp3Reader.h"
#include "engine/base/EngineClock.h"
#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"
#include "support/TestPaths.h"

using engine::AudioEngine;
using engine::EngineClock;
using engine::Log;
using State = engine::AudioEngine::AudioState;

namespace {

// Sound files are written once per process; every test gets a fresh mixer and a virtual clock.
struct Files {
    // File names are appended to this without a separator, so it has to end with a slash for the
    // files to land inside the directory.
    std::string dir;
    std::string oneSecond, halfSecond, quarter, garbage, empty, missing;
};

void writeBytes(const std::string& path, const std::string& bytes) {
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before the function returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

const Files& files() {
    // The lambda runs on the first call only; later calls return the same paths. A test that
    // changes a file therefore needs one of its own, as the other tests share these.
    static const Files f = [] {
        Files r;
        r.dir = testing_support::makeTempDir("qz-audio");
        r.oneSecond = r.dir + "one.mp3";
        r.halfSecond = r.dir + "half.mp3";
        r.quarter = r.dir + "quarter.mp3";
        r.garbage = r.dir + "garbage.mp3";
        r.empty = r.dir + "empty.mp3";
        r.missing = r.dir + "missing.mp3";
        EXPECT_TRUE(testing_support::writeMp3(r.oneSecond, 1.0));
        EXPECT_TRUE(testing_support::writeMp3(r.halfSecond, 0.5, 0.0));
        EXPECT_TRUE(testing_support::writeMp3(r.quarter, 0.25));
        std::string noise;
        // The bytes depend only on i, so they are the same on each run. The remainder lies between
        // 0 and 250, so 0xFF, the byte an MPEG frame header begins with, never occurs and no frame
        // can be found by chance.
        for (int i = 0; i < 4096; ++i) noise.push_back(static_cast<char>((i * 7919 + 13) % 251));
        writeBytes(r.garbage, "\x89PNG\r\n\x1a\n" + noise);
        writeBytes(r.empty, "");
        return r;
    }();
    return f;
}

class AudioEngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Makes sure the sounds exist before anything looks for them, even when a single test is
        // run alone.
        files();
        EngineClock::instance().setVirtual(true);
        EngineClock::instance().resetVirtual();
        audio()->reset();
        // The directory of the sounds becomes the place where bare names such as "half.mp3" are
        // found; the second directory is made anew for each test.
        engine::FileUtils::getInstance()->resetForTests(files().dir,
                                                        testing_support::makeTempDir("qz-audio-w"));
        // Cleared last, so that a test sees only log lines written after the setup.
        Log::clear();
    }
    // Finish callbacks capture a test's local variables by reference, so no sound holding one may
    // live on into the next test.
    void TearDown() override { audio()->reset(); }

    static AudioEngine* audio() { return AudioEngine::getInstance(); }
    // One frame of the engine: the clock moves, then the mixer's per-frame update runs.
    static void frame(double dt) {
        EngineClock::instance().advanceFrame(dt);
        audio()->update(static_cast<float>(dt));
    }
    static void run(double seconds, double dt = 1.0 / 60.0) {
        // The last frame is cut to the time left: run(0.49) makes 29 full frames and one of about
        // 0.0067 s. The 1e-9 keeps rounding in the summed t from adding a tiny extra frame, so
        // run(0.2) stays at twelve.
        for (double t = 0; t + 1e-9 < seconds; t += dt) frame(std::min(dt, seconds - t));
    }
};

TEST_F(AudioEngineTest, DurationsComeFromTheMp3Data) {
    struct Case {
        const std::string* path;
        double seconds;
    } cases[] = {{&files().oneSecond, 1.0}, {&files().halfSecond, 0.5}, {&files().quarter, 0.25}};
    for (const Case& c : cases) {
        double seconds = 0;
        std::string error;
        ASSERT_TRUE(engine::Mp3Reader::readDuration(*c.path, &seconds, &error)) << *c.path << ": " << error;
        // An MP3 frame holds 1152 samples, about 26 ms at 44.1 kHz. One second is 38.3 frames, and
        // rounding up to 39 would give 1.019 s, outside the 2 ms allowed, so the reader has to
        // take the encoder's padding into account.
        EXPECT_NEAR(seconds, c.seconds, 0.002) << *c.path;
    }
}

TEST_F(AudioEngineTest, UnusableFilesGiveNoSoundAndALogLine) {
    for (const std::string* path : {&files().missing, &files().garbage, &files().empty}) {
        // Cleared for each path, so that a line logged for the one before cannot satisfy the
        // check.
        Log::clear();
        double seconds = -1;
        std::string error;
        EXPECT_FALSE(engine::Mp3Reader::readDuration(*path, &seconds, &error)) << *path;
        EXPECT_FALSE(error.empty()) << *path;

        EXPECT_EQ(audio()->play(*path), AudioEngine::INVALID_AUDIO_ID) << *path;
        EXPECT_TRUE(Log::contains(*path, "AudioEngine")) << *path;
        EXPECT_FALSE(audio()->preload(*path)) << *path;
        // A failed play or preload leaves no cache entry behind, and after the loop no id either.
        EXPECT_FALSE(audio()->isCached(*path)) << *path;
    }
    EXPECT_TRUE(audio()->getAudioIds().empty());
}

TEST_F(AudioEngineTest, AssetNamesResolveThroughTheFileUtilities) {
    const int byName = audio()->play("half.mp3");
    ASSERT_NE(byName, AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(audio()->getFile(byName), "half.mp3");
    EXPECT_NEAR(audio()->getDuration(byName), 0.5f, 0.002f);
    // One cache entry for the name and the path it stands for.
    EXPECT_TRUE(audio()->isCached(files().halfSecond));
    const int byPath = audio()->play(files().halfSecond);
    // Dropping the entry by its short name also stops the sound started by full path, because both
    // share that entry.
    audio()->uncache("half.mp3");
    EXPECT_EQ(audio()->getState(byName), State::ERROR);
    EXPECT_EQ(audio()->getState(byPath), State::ERROR);

    EXPECT_EQ(audio()->play("nothing/here.mp3"), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_TRUE(Log::contains("nothing/here.mp3: cannot use the sound file: no such file", "AudioEngine"));
    EXPECT_EQ(audio()->play(""), AudioEngine::INVALID_AUDIO_ID);
}

TEST_F(AudioEngineTest, IdsStartAtOneAndAreNeverReused) {
    const int a = audio()->play(files().oneSecond);
    const int b = audio()->play(files().halfSecond, true, 0.5f);
    // Counting from 1 relies on the reset in SetUp starting the numbering over, whatever ran
    // before in the process.
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    audio()->stop(a);
    EXPECT_EQ(audio()->getState(a), State::ERROR);
    const int c = audio()->play(files().oneSecond);
    // Id 1 is free again by now, yet the next sound gets 3, so an old id kept by a caller cannot
    // come to mean another sound.
    EXPECT_EQ(c, 3);
    EXPECT_EQ(audio()->getAudioIds(), (std::vector<int>{b, c}));

    EXPECT_EQ(audio()->getState(b), State::PLAYING);
    EXPECT_EQ(audio()->getFile(b), files().halfSecond);
    EXPECT_TRUE(audio()->isLoop(b));
    EXPECT_FALSE(audio()->isLoop(c));
    EXPECT_NEAR(audio()->getDuration(b), 0.5f, 0.002f);
}

// The own volume is the given one clamped to 0..1, with NaN taken as 0. The audible volume is the
// own one times the clamped factor, or the own one alone when the factor is ignored. So 1.5 at
// factor 0.5 is heard at 0.5, where multiplying before clamping would give 0.75.
TEST_F(AudioEngineTest, OwnAndAudibleVolumeFollowTheFactorRules) {
    struct Case {
        float factor;
        float volume;
        bool ignoreFactor;
        float own;
        float audible;
    } cases[] = {
        {1.0f, 0.8f, false, 0.8f, 0.8f}, {0.5f, 0.8f, false, 0.8f, 0.4f},
        {0.5f, 0.8f, true, 0.8f, 0.8f},  {0.0f, 1.0f, false, 1.0f, 0.0f},
        {0.5f, 1.5f, false, 1.0f, 0.5f},  // clamped before the factor
        {0.5f, -0.2f, true, 0.0f, 0.0f}, {1.0f, std::numeric_limits<float>::quiet_NaN(), false, 0.0f, 0.0f},
        {2.0f, 0.6f, false, 0.6f, 0.6f},  // the factor is clamped too
    };
    for (const Case& c : cases) {
        audio()->setVolumeFactor(c.factor);
        const int played = audio()->play(files().oneSecond, false, c.volume, c.ignoreFactor);
        // Starts with different values and is then changed through setVolume, so each row checks
        // that play and setVolume follow the same rules.
        const int set = audio()->play(files().oneSecond, false, 0.3f, true);
        audio()->setVolume(set, c.volume, c.ignoreFactor);
        for (int id : {played, set}) {
            EXPECT_FLOAT_EQ(audio()->getVolume(id), c.own) << c.factor << " " << c.volume;
            EXPECT_FLOAT_EQ(audio()->getAudibleVolume(id), c.audible) << c.factor << " " << c.volume;
        }
    }
}

TEST_F(AudioEngineTest, FactorAloneTouchesOnlyLaterSoundsWhileAllExceptReappliesIt) {
    const int music = audio()->play(files().oneSecond, true, 0.8f, true);
    const int effect = audio()->play(files().halfSecond, true, 0.6f);
    const int other = audio()->play(files().quarter, true, 1.0f);

    audio()->setVolumeFactor(0.0f);
    // Setting the factor leaves running sounds as they are: the effect stays at 0.6, while the
    // sound started next is silent at 1.0 times 0.
    EXPECT_FLOAT_EQ(audio()->getAudibleVolume(effect), 0.6f);
    const int later = audio()->play(files().quarter, true, 1.0f);
    EXPECT_FLOAT_EQ(audio()->getAudibleVolume(later), 0.0f);

    // Every sound but the excepted one, the ignore-flag music included when it is not excepted.
    audio()->setVolumeAllExcept(music, 0.5f);
    EXPECT_FLOAT_EQ(audio()->getVolumeFactor(), 0.5f);
    EXPECT_FLOAT_EQ(audio()->getAudibleVolume(music), 0.8f);
    // The call stores the new factor and applies it to the running sounds from their own volumes:
    // 0.6 times 0.5 is 0.3, and the silent one rises to 0.5.
    EXPECT_FLOAT_EQ(audio()->getAudibleVolume(effect), 0.3f);
    EXPECT_FLOAT_EQ(audio()->getAudibleVolume(other), 0.5f);
    EXPECT_FLOAT_EQ(audio()->getAudibleVolume(later), 0.5f);

    // The invalid id excepts no sound and -3 is clamped to 0, so the music falls silent too
    // despite its ignore flag.
    audio()->setVolumeAllExcept(AudioEngine::INVALID_AUDIO_ID, -3.0f);
    EXPECT_FLOAT_EQ(audio()->getVolumeFactor(), 0.0f);
    for (int id : {music, effect, other, later}) EXPECT_FLOAT_EQ(audio()->getAudibleVolume(id), 0.0f);
    // Own volumes are what the sounds come back to.
    EXPECT_FLOAT_EQ(audio()->getVolume(music), 0.8f);
    audio()->setVolumeAllExcept(AudioEngine::INVALID_AUDIO_ID, 1.0f);
    EXPECT_FLOAT_EQ(audio()->getAudibleVolume(effect), 0.6f);
    EXPECT_FLOAT_EQ(audio()->getAudibleVolume(music), 0.8f);
}

TEST_F(AudioEngineTest, AllButFormsSpareExactlyTheGivenIds) {
    struct Case {
        const char* name;
        std::vector<int> except;  // positions 0..3 of the sounds below; -1 is the invalid id
    } cases[] = {{"one", {1}}, {"list", {0, 3}}, {"empty list", {}}, {"invalid id", {-1}}};
    for (const Case& c : cases) {
        // Each row starts with an empty mixer, so its four looping sounds are the only ones the
        // all-but calls can touch.
        audio()->reset();
        std::vector<int> ids;
        for (int i = 0; i < 4; ++i) ids.push_back(audio()->play(files().oneSecond, true));
        std::vector<int> except;
        // The table holds positions because the real ids are known only after play has returned
        // them.
        for (int p : c.except) except.push_back(p < 0 ? AudioEngine::INVALID_AUDIO_ID : ids[size_t(p)]);
        auto spared = [&](int id) { return std::find(except.begin(), except.end(), id) != except.end(); };

        audio()->pauseAllExcept(except);
        for (int id : ids)
            EXPECT_EQ(audio()->getState(id), spared(id) ? State::PLAYING : State::PAUSED) << c.name;
        // Brings all four to the paused state, so that the spared ones can be told by staying
        // paused when the others resume.
        audio()->pauseAll();
        audio()->resumeAllExcept(except);
        for (int id : ids)
            EXPECT_EQ(audio()->getState(id), spared(id) ? State::PAUSED : State::PLAYING) << c.name;
        // Sets all playing again, so that a spared sound must read PLAYING after the stop.
        audio()->resumeAll();
        audio()->stopAllExcept(except);
        for (int id : ids)
            EXPECT_EQ(audio()->getState(id), spared(id) ? State::PLAYING : State::ERROR) << c.name;
    }
    // The single-id forms are the one-element lists.
    const int a = audio()->play(files().oneSecond, true);
    const int b = audio()->play(files().oneSecond, true);
    audio()->pauseAllExcept(a);
    EXPECT_EQ(audio()->getState(a), State::PLAYING);
    EXPECT_EQ(audio()->getState(b), State::PAUSED);
    audio()->stopAllExcept(AudioEngine::INVALID_AUDIO_ID);
    EXPECT_TRUE(audio()->getAudioIds().empty());
}

TEST_F(AudioEngineTest, SoundsEndOnTheEngineClockAndPausedTimeDoesNotCount) {
    std::vector<std::pair<int, std::string>> finished;
    auto record = [&](int id, const std::string& file) { finished.emplace_back(id, file); };
    const int once = audio()->play(files().halfSecond);
    const int paused = audio()->play(files().halfSecond);
    const int looped = audio()->play(files().quarter, true);
    for (int id : {once, paused, looped}) audio()->setFinishCallback(id, record);

    // The sounds start together. After 0.45 s the unpaused half-second sound is at 0.45 s, and the
    // one paused at 0.2 s is still there.
    run(0.2);
    audio()->pause(paused);
    run(0.25);
    EXPECT_NEAR(audio()->getCurrentTime(once), 0.45f, 1e-3f);
    EXPECT_NEAR(audio()->getCurrentTime(paused), 0.2f, 1e-3f);
    EXPECT_NEAR(audio()->getCurrentTime(looped), 0.2f, 1e-3f);  // 0.45 s into a 0.25 s loop
    EXPECT_TRUE(finished.empty());

    run(0.1);  // past the half second of `once`
    ASSERT_EQ(finished.size(), 1u);
    // The callback gets the sound's id and the file as it was given to play.
    EXPECT_EQ(finished[0], std::make_pair(once, files().halfSecond));
    EXPECT_EQ(audio()->getState(once), State::ERROR);

    audio()->resume(paused);
    // The resumed sound has 0.3 s left: 0.29 s more brings it to 0.49 s, still playing, and the
    // next 0.02 s carries it past its end at 0.5 s.
    run(0.29);
    EXPECT_EQ(audio()->getState(paused), State::PLAYING);
    run(0.02);
    EXPECT_EQ(audio()->getState(paused), State::ERROR);
    ASSERT_EQ(finished.size(), 2u);
    EXPECT_EQ(finished[1].first, paused);

    // Twenty more rounds of the quarter-second loop neither end it nor call its callback.
    run(5.0);
    EXPECT_EQ(audio()->getState(looped), State::PLAYING);
    EXPECT_EQ(finished.size(), 2u);
}

TEST_F(AudioEngineTest, OneLongFrameEndsASoundAndStopNeverCallsTheCallback) {
    int calls = 0;
    const int a = audio()->play(files().quarter);
    const int b = audio()->play(files().quarter);
    audio()->setFinishCallback(a, [&](int, const std::string&) { ++calls; });
    audio()->setFinishCallback(b, [&](int, const std::string&) { ++calls; });
    audio()->stop(b);
    // A frame twelve times as long as the sound ends it with a single call; the stopped sound adds
    // none, and the second frame does not call again.
    frame(3.0);
    EXPECT_EQ(calls, 1);
    frame(1.0);
    EXPECT_EQ(calls, 1);
}

TEST_F(AudioEngineTest, FinishCallbacksMayStartAndStopSounds) {
    const int keep = audio()->play(files().oneSecond, true);
    const int a = audio()->play(files().quarter);
    const int b = audio()->play(files().quarter);
    int chained = AudioEngine::INVALID_AUDIO_ID;
    audio()->setFinishCallback(a, [&](int, const std::string&) {
        chained = audio()->play(files().quarter);
        audio()->stop(keep);
    });
    audio()->setFinishCallback(b, [&](int, const std::string&) { audio()->stop(chained); });
    // Both quarter-second sounds end within this one update. Their callbacks start and stop sounds
    // while the mixer is still working through the finished ones, so it must bear changes to its
    // list at that point. `chained` is captured by reference, which lets the second callback read
    // the id the first one stored.
    frame(0.3);
    EXPECT_EQ(audio()->getState(keep), State::ERROR);
    // b's callback runs after a's in the same update and sees the sound a's callback started.
    EXPECT_NE(chained, AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(audio()->getState(chained), State::ERROR);
    EXPECT_TRUE(audio()->getAudioIds().empty());
}

TEST_F(AudioEngineTest, LeavingTheLoopPlaysOutTheCurrentRound) {
    const int id = audio()->play(files().quarter, true);
    run(0.6);  // 0.1 s into the third round
    audio()->setLoop(id, false);
    // The third round ends at 0.75 s. After 0.6 + 0.14 = 0.74 s the sound still plays, and 0.02 s
    // more takes it past the end.
    run(0.14);
    EXPECT_EQ(audio()->getState(id), State::PLAYING);
    run(0.02);
    EXPECT_EQ(audio()->getState(id), State::ERROR);
}

TEST_F(AudioEngineTest, PreloadCachesAndUncacheStopsTheFilesSounds) {
    EXPECT_TRUE(audio()->preload(files().oneSecond));
    EXPECT_TRUE(audio()->isCached(files().oneSecond));
    const int a = audio()->play(files().oneSecond, true);
    const int b = audio()->play(files().halfSecond, true);
    // Only the sounds of this file stop; the other loop plays on.
    audio()->uncache(files().oneSecond);
    EXPECT_FALSE(audio()->isCached(files().oneSecond));
    EXPECT_EQ(audio()->getState(a), State::ERROR);
    EXPECT_EQ(audio()->getState(b), State::PLAYING);
    // Playing again reads the file again.
    EXPECT_NE(audio()->play(files().oneSecond), AudioEngine::INVALID_AUDIO_ID);
    audio()->uncacheAll();
    EXPECT_TRUE(audio()->getAudioIds().empty());
    EXPECT_FALSE(audio()->isCached(files().halfSecond));
}

// Every scene change drops the sounds and preloads them again: an unchanged file's length is
// remembered, a file that changed or went is read again.
TEST_F(AudioEngineTest, AnUncachedFileIsDecodedAgainOnlyOnceItChanged) {
    // Has a file of its own, because the test overwrites and deletes it.
    const std::string path = files().dir + "known.mp3";
    ASSERT_TRUE(testing_support::writeMp3(path, 1.0));
    ASSERT_TRUE(audio()->preload(path));
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);

    // Same size and change time, content no longer a sound: the remembered length is used.
    audio()->uncache(path);
    // Writes as many zero bytes as the MP3 had, so the size stays equal while there is nothing
    // left to decode.
    writeBytes(path, std::string(static_cast<size_t>(before.st_size), '\0'));
    const timespec times[2] = {before.st_atim, before.st_mtim};
    // Writing moved the modification time; this puts the earlier times back to the nanosecond.
    // Otherwise the file would count as changed, be read again and be refused.
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    const int unchanged = audio()->play(path);
    ASSERT_NE(unchanged, AudioEngine::INVALID_AUDIO_ID);
    EXPECT_NEAR(audio()->getDuration(unchanged), 1.0f, 0.03f);

    // A new file at the same path: its own length.
    audio()->uncache(path);
    // The shorter sound changes the file's size, so the remembered second no longer applies.
    ASSERT_TRUE(testing_support::writeMp3(path, 0.25));
    const int changed = audio()->play(path);
    ASSERT_NE(changed, AudioEngine::INVALID_AUDIO_ID);
    EXPECT_NEAR(audio()->getDuration(changed), 0.25f, 0.03f);

    // Gone: refused and logged, as a file never read.
    audio()->uncache(path);
    ASSERT_EQ(std::remove(path.c_str()), 0);
    // A remembered length does not stand in for a file that is gone.
    EXPECT_FALSE(audio()->preload(path));
    EXPECT_TRUE(Log::contains("known.mp3: cannot use the sound file", "AudioEngine"));
}

TEST_F(AudioEngineTest, FinishNowAndUnknownIds) {
    int calls = 0;
    const int id = audio()->play(files().oneSecond, true);
    audio()->setFinishCallback(id, [&](int, const std::string&) { ++calls; });
    // Ends even a looping sound at once and calls its callback before returning, without a frame
    // in between. The id is then unknown, so a second call returns false.
    EXPECT_TRUE(audio()->finishNow(id));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(audio()->getState(id), State::ERROR);
    EXPECT_FALSE(audio()->finishNow(id));

    // Nothing happens for ids that name no sound.
    const int live = audio()->play(files().oneSecond, false, 0.7f);
    // Covers the invalid id, 0, which lies below the first id, an id already finished and one
    // never given out. Setters ignore them, and getters answer with ERROR, volume 0, duration -1
    // and an empty file name.
    for (int unknown : {AudioEngine::INVALID_AUDIO_ID, 0, id, 999}) {
        audio()->pause(unknown);
        audio()->resume(unknown);
        audio()->stop(unknown);
        audio()->setVolume(unknown, 0.2f);
        audio()->setLoop(unknown, true);
        audio()->setFinishCallback(unknown, [&](int, const std::string&) { ++calls; });
        EXPECT_EQ(audio()->getState(unknown), State::ERROR);
        EXPECT_FLOAT_EQ(audio()->getVolume(unknown), 0.0f);
        EXPECT_FLOAT_EQ(audio()->getDuration(unknown), -1.0f);
        EXPECT_EQ(audio()->getFile(unknown), "");
    }
    // The calls with unknown ids did not reach the sound that is playing: it keeps its 0.7 and not
    // the 0.2 from the loop.
    EXPECT_FLOAT_EQ(audio()->getVolume(live), 0.7f);
    EXPECT_EQ(audio()->getState(live), State::PLAYING);
    EXPECT_EQ(calls, 1);
}

TEST_F(AudioEngineTest, PauseAndResumeOnlyChangeTheMatchingState) {
    const int id = audio()->play(files().oneSecond);
    audio()->resume(id);  // resuming a playing sound does not restart its time
    run(0.5);
    audio()->pause(id);
    // A second pause changes nothing, and the following second does not count towards the
    // position.
    audio()->pause(id);
    run(1.0);
    EXPECT_EQ(audio()->getState(id), State::PAUSED);
    EXPECT_NEAR(audio()->getCurrentTime(id), 0.5f, 1e-3f);
    audio()->resume(id);
    // 0.5 + 0.49 = 0.99 s is just short of the one-second end; the next 0.02 s passes it.
    run(0.49);
    EXPECT_EQ(audio()->getState(id), State::PLAYING);
    run(0.02);
    EXPECT_EQ(audio()->getState(id), State::ERROR);
}

}  // namespace
