// QZUtils sound and effects over the audio mixer: the music, the mute switches and their store,
// the effect registry, the whole-game silence and restore, and volume fades.
#include <string>
#include <vector>

#include "../FrameworkTest.h"
#include "audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/storage/UserDefault.h"
#include "framework/actions/QZActionStopEffect.h"

using engine::AudioEngine;

namespace {

// Plays music and effects through the static QZUtils calls and reads the outcome back from the
// mixer: the ids alive, their volumes and the cached files. The QZUtils sound state, the mixer and
// the stored switches are shared by the whole process, so the fixture resets the sound around each
// test. An effect has to be registered with addEffect before it can be played by key, while music
// is played straight from its path. Fades move only while the test steps time.
constexpr const char* kMusicA = "sound/BGM_001.mp3";
constexpr const char* kMusicB = "sound/BGM_002.mp3";
constexpr const char* kClick = "sound/Common_008.mp3";
constexpr const char* kPop = "sound/Common_010.mp3";

class QZUtilsSoundTest : public FrameworkTest {
  protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        // This forgets the loaded mute switches but leaves the store alone; the persistence test
        // calls it midway for just that reason.
        QZUtils::resetSoundForTests();
    }
    void TearDown() override {
        QZUtils::resetSoundForTests();
        FrameworkTest::TearDown();
    }

    AudioEngine* audio() const { return AudioEngine::getInstance(); }
    // The volume set on the sound itself. Muted music shows up here as 0, while the effect mute
    // and the whole-game silence are checked through the audible volume below.
    float own(int id) const { return audio()->getVolume(id); }
    float heard(int id) const { return audio()->getAudibleVolume(id); }

    // The store as the next launch reads it.
    static int storedInt(const char* key) {
        engine::UserDefault::resetForTests();
        // A switch is stored as 0 or 1, so the default of -7 makes a key that was never written
        // fail the comparison instead of passing as "off".
        return engine::UserDefault::getInstance()->getIntegerForKey(key, -7);
    }
};

TEST_F(QZUtilsSoundTest, MusicIsNotRestartedForTheSameFile) {
    const int a = QZUtils::playBackgroundMusic(kMusicA, 0.7f);
    ASSERT_NE(a, -1);
    // The same file returns the running id before the new volume is looked at, so 0.2 is ignored.
    EXPECT_EQ(QZUtils::playBackgroundMusic(kMusicA, 0.2f), a);
    EXPECT_FLOAT_EQ(own(a), 0.7f) << "the kept music keeps its volume";
    EXPECT_EQ(audio()->getAudioIds(), std::vector<int>{a});
    EXPECT_TRUE(audio()->isLoop(a));

    const int b = QZUtils::playBackgroundMusic(kMusicB, 0.5f);
    EXPECT_NE(b, a);
    // Only one music is alive at a time: starting another file stops the first one.
    EXPECT_EQ(audio()->getAudioIds(), std::vector<int>{b});
    EXPECT_EQ(QZUtils::getBackgroundMusicId(), b);

    QZUtils::stopBackgroundMusic();
    EXPECT_EQ(QZUtils::getBackgroundMusicId(), -1);
    EXPECT_TRUE(audio()->getAudioIds().empty());
    const int again = QZUtils::playBackgroundMusic(kMusicB, 0.5f);
    EXPECT_NE(again, -1);
    EXPECT_NE(again, b) << "stopping forgot the file, so the same file starts anew";

    QZUtils::pauseBackgroundMusic();
    // The effect queries take any mixer id, so they serve for the music as well.
    EXPECT_TRUE(QZUtils::isEffectPaused(again));
    QZUtils::resumeBackgroundMusic();
    EXPECT_TRUE(QZUtils::isEffectPlaying(again));
    QZUtils::setBackgroundMusicVolume(0.3f);
    EXPECT_FLOAT_EQ(QZUtils::getBackgroundMusicVolume(), 0.3f);
    EXPECT_FLOAT_EQ(heard(again), 0.3f);
}

TEST_F(QZUtilsSoundTest, MutedMusicPlaysSilentlyAndTheSwitchPersists) {
    QZUtils::setIsBGMusicMute(true);
    const int m = QZUtils::playBackgroundMusic(kMusicA, 0.8f);
    EXPECT_TRUE(QZUtils::isEffectPlaying(m));
    // Mute sets the volume to 0 on a sound that keeps running, so the music has a valid id and
    // goes on playing in silence.
    EXPECT_FLOAT_EQ(own(m), 0.0f);
    QZUtils::setBackgroundMusicVolume(0.6f);
    EXPECT_FLOAT_EQ(own(m), 0.0f);
    EXPECT_EQ(storedInt("isBGMusicMute"), 1);

    QZUtils::resetSoundForTests();  // next launch: the switch is read from the store
    EXPECT_TRUE(QZUtils::getIsBGMusicMute());
    const int m2 = QZUtils::playBackgroundMusic(kMusicA, 0.8f);
    EXPECT_FLOAT_EQ(own(m2), 0.0f);
    QZUtils::setIsBGMusicMute(false);
    // The 0.8 asked for while muted comes back, so the wanted volume has to be kept apart from the
    // applied 0.
    EXPECT_FLOAT_EQ(own(m2), 0.8f);
    EXPECT_FLOAT_EQ(heard(m2), 0.8f);
    EXPECT_EQ(storedInt("isBGMusicMute"), 0);
}

// A switch that has not been read yet differs from one known to be off. If the setter returned
// early because false equals the default, nothing would be written and both reads would give -7.
TEST_F(QZUtilsSoundTest, UnreadSwitchIsWrittenEvenWhenUnchanged) {
    QZUtils::setIsBGMusicMute(false);
    QZUtils::setIsEffectMute(false);
    EXPECT_EQ(storedInt("isBGMusicMute"), 0);
    EXPECT_EQ(storedInt("isEffectMute"), 0);
}

TEST_F(QZUtilsSoundTest, EffectMuteSilencesEffectsButNotTheMusic) {
    QZUtils::addEffect(kClick);
    const int music = QZUtils::playBackgroundMusic(kMusicA, 0.9f);
    // The key comes from the path registered above, without its folder and extension.
    const int before = QZUtils::playEffect("Common_008", true, 0.5f);
    QZUtils::setIsEffectMute(true);
    EXPECT_FLOAT_EQ(heard(before), 0.0f);
    EXPECT_FLOAT_EQ(heard(music), 0.9f);

    const int during = QZUtils::playEffect("Common_008", false, 0.4f);
    EXPECT_NE(during, -1);
    EXPECT_TRUE(QZUtils::isEffectPlaying(during));
    EXPECT_FLOAT_EQ(heard(during), 0.0f);
    EXPECT_FLOAT_EQ(heard(QZUtils::playEffectForce("Common_008", false, 0.4f)), 0.0f)
        << "the forced play uses the factor in force";

    QZUtils::setIsEffectMute(false);
    // The sound started before the mute and the one started during it return to their own 0.5 and
    // 0.4, so muting must not overwrite the volume each was played with.
    EXPECT_FLOAT_EQ(heard(before), 0.5f);
    EXPECT_FLOAT_EQ(heard(during), 0.4f);
    EXPECT_FLOAT_EQ(heard(music), 0.9f);
    EXPECT_EQ(storedInt("isEffectMute"), 0);
}

TEST_F(QZUtilsSoundTest, GameSilenceAndRestoreFollowTheSwitches) {
    struct Case {
        bool musicMute, effectMute;
        float music, effect;  // heard after the restore
    };
    // A restore must not undo a switch: with the music muted and effects on, the music stays at 0
    // and the effect returns to 0.5.
    const std::vector<Case> cases = {{false, false, 0.6f, 0.5f},
                                     {true, false, 0.0f, 0.5f},
                                     {false, true, 0.6f, 0.0f},
                                     {true, true, 0.0f, 0.0f}};
    QZUtils::addEffect(kClick);
    for (const Case& c : cases) {
        // The trace prints the two switches as digits, so "10" means music muted and effects on.
        SCOPED_TRACE(std::to_string(c.musicMute) + std::to_string(c.effectMute));
        QZUtils::setIsBGMusicMute(c.musicMute);
        QZUtils::setIsEffectMute(c.effectMute);
        const int music = QZUtils::playBackgroundMusic(kMusicA, 0.6f);
        const int effect = QZUtils::playEffect("Common_008", true, 0.5f);
        QZUtils::pauseGameSound();
        EXPECT_FLOAT_EQ(heard(music), 0.0f);
        EXPECT_FLOAT_EQ(heard(effect), 0.0f);
        // The silence works on the volume and does not pause, so the music still counts as
        // playing.
        EXPECT_TRUE(QZUtils::isEffectPlaying(music));
        QZUtils::resumeGameSound();
        EXPECT_FLOAT_EQ(heard(music), c.music);
        EXPECT_FLOAT_EQ(heard(effect), c.effect);
        // Both stops are needed, because this one spares the music. Music left running would make
        // the next pass get the old id back for the same file.
        QZUtils::stopAllEffect();
        QZUtils::stopBackgroundMusic();
    }
}

TEST_F(QZUtilsSoundTest, EffectKeysFromFileNames) {
    // The key runs from after the last slash to the last dot behind it. In "a.b/c" the dot belongs
    // to the folder, so the key is "c"; "b.c.mp3" loses only ".mp3"; in ".hidden" the dot comes
    // first and nothing is left.
    const std::vector<std::pair<std::string, std::string>> cases = {{"sound/Common_008.mp3", "Common_008"},
                                                                    {"Common_008", "Common_008"},
                                                                    {"a.b/c", "c"},
                                                                    {"a/b.c.mp3", "b.c"},
                                                                    {"dir/.hidden", ""},
                                                                    {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(QZUtils::getEffectKeyByFileName(c.first), c.second) << c.first;
}

TEST_F(QZUtilsSoundTest, RegistryLookupsAndMissingFiles) {
    QZUtils::addEffect("click", kClick);
    // The repeated key still takes a slot of its own, index 1, which is why Common_010 is found at
    // 2. The addEffectOnce call and the missing file add no slot.
    QZUtils::addEffect("click", kPop);  // a second registration of the key: the first one plays
    QZUtils::addEffect(kPop);
    QZUtils::addEffectOnce(kPop);
    QZUtils::addEffect("sound/none_such.mp3");
    EXPECT_TRUE(
        engine::Log::contains("WARNING addEffect: Not found sound file: sound/none_such.mp3", "QZUtils"));
    EXPECT_EQ(QZUtils::getEffectIndexByKey("none_such"), -1);
    EXPECT_EQ(QZUtils::getEffectIndexByKey("click"), 0);
    EXPECT_EQ(QZUtils::getEffectIndexByKey("Common_010"), 2);
    EXPECT_EQ(QZUtils::getEffectFileNameByKey("click"), kClick);
    EXPECT_EQ(QZUtils::getEffectFileNameByKey("nope"), "");
    EXPECT_TRUE(audio()->isCached(kClick));

    const int id = QZUtils::playEffect("click", false, 1.0f);
    EXPECT_EQ(audio()->getFile(id), kClick);
    EXPECT_EQ(QZUtils::playEffect("nope", false, 1.0f), -1);
    EXPECT_EQ(QZUtils::playEffectForce(nullptr, false, 1.0f), -1);
    // Three entries are registered, so 3 is the first index past the end.
    EXPECT_EQ(QZUtils::playEffectByIndex(3, false, 1.0f), -1);
    EXPECT_EQ(QZUtils::playEffectForceByIndex(-1, false, 1.0f), -1);

    QZUtils::releaseEffectByKey("click");
    EXPECT_FALSE(audio()->isCached(kClick));
    EXPECT_EQ(QZUtils::getEffectIndexByKey("click"), 0) << "the registration stays";
    // There is nothing to assert here: releasing an unknown key just has to return.
    QZUtils::releaseEffectByKey("nope");
}

TEST_F(QZUtilsSoundTest, ClearingKeepsOnlyTheListedPaths) {
    QZUtils::addEffect("a", kClick);
    QZUtils::addEffect("b", kPop);
    QZUtils::addEffect("c", kClick);
    // Entries are kept by path, not by key, so both "a" and "c" survive. The list closes up, and
    // "c" moves from index 2 to 1.
    QZUtils::clearAllEffectExcept(std::vector<std::string>{kClick});
    EXPECT_EQ(QZUtils::getEffectIndexByKey("a"), 0);
    EXPECT_EQ(QZUtils::getEffectIndexByKey("b"), -1);
    EXPECT_EQ(QZUtils::getEffectIndexByKey("c"), 1);
    EXPECT_FALSE(audio()->isCached(kPop));
    EXPECT_TRUE(audio()->isCached(kClick));

    QZUtils::addEffect("b", kPop);
    // The null ends the list of paths. Only "b" matches, and it moves from index 2 to 0; with the
    // null alone, as in the next call, nothing is kept.
    QZUtils::clearAllEffectExcept(kPop, static_cast<const char*>(nullptr));
    EXPECT_EQ(QZUtils::getEffectIndexByKey("a"), -1);
    EXPECT_EQ(QZUtils::getEffectIndexByKey("b"), 0);
    QZUtils::clearAllEffectExcept(static_cast<const char*>(nullptr));
    EXPECT_EQ(QZUtils::getEffectIndexByKey("b"), -1);

    QZUtils::addEffect("a", kClick);
    QZUtils::clearAllEffect();
    EXPECT_EQ(QZUtils::getEffectIndexByKey("a"), -1);
    EXPECT_FALSE(audio()->isCached(kClick));
}

TEST_F(QZUtilsSoundTest, StoppingAndPausingAllButTheMusic) {
    QZUtils::addEffect(kClick);
    std::vector<int> ids;
    for (int i = 0; i < 4; ++i) ids.push_back(QZUtils::playEffect("Common_008", true, 1.0f));
    // The music starts between two groups of effects, so sparing it is tested with effects started
    // both before and after it.
    const int music = QZUtils::playBackgroundMusic(kMusicA, 1.0f);
    for (int i = 0; i < 4; ++i) ids.push_back(QZUtils::playEffect("Common_008", true, 1.0f));
    ASSERT_EQ(ids.front(), 1);  // the mixer numbers from 1 after its reset

    QZUtils::pauseAllEffect();
    EXPECT_TRUE(QZUtils::isEffectPaused(ids[0]));
    EXPECT_TRUE(QZUtils::isEffectPlaying(music));
    QZUtils::resumeAllEffect();
    EXPECT_TRUE(QZUtils::isEffectPlaying(ids[0]));

    // Unlike pauseAllEffect, this pauses the music too.
    QZUtils::pauseSound3x();
    EXPECT_TRUE(QZUtils::isEffectPaused(music));
    EXPECT_TRUE(QZUtils::isEffectPlayingOrPaused(music));
    QZUtils::resumeSound();
    EXPECT_TRUE(QZUtils::isEffectPlaying(music));

    // The id behind the 0 is never read, so ids[7] is stopped although it was passed. The music
    // survives without being listed.
    QZUtils::stopAllEffectExcept(ids[4], ids[6], 0, ids[7]);  // 0 ends the list
    EXPECT_EQ(audio()->getAudioIds(), (std::vector<int>{music, ids[4], ids[6]}));
    EXPECT_FALSE(QZUtils::isEffectPlayingOrPaused(ids[7]));

    QZUtils::stopAllEffectExcept(std::vector<int>{ids[6]});
    EXPECT_EQ(audio()->getAudioIds(), (std::vector<int>{music, ids[6]}));
    QZUtils::stopAllEffect();
    EXPECT_EQ(audio()->getAudioIds(), std::vector<int>{music});
    QZUtils::stopBackgroundMusic();
    const int lone = QZUtils::playEffect("Common_008", true, 1.0f);
    QZUtils::stopAllEffect();  // no music: everything stops
    EXPECT_FALSE(QZUtils::isEffectPlayingOrPaused(lone));
}

TEST_F(QZUtilsSoundTest, FadesRampFromTheCurrentVolume) {
    QZUtils::addEffect(kClick);
    const int id = QZUtils::playEffect("Common_008", true, 0.8f);
    int done = 0;
    // Waits 0.5 s, then goes from 0.8 to 0.2 in 1 s, without stopping the sound at the end. At 1.0
    // s in all, half the ramp is done: 0.8 - 0.6 * 0.5 = 0.5, hence the bounds 0.4 and 0.6.
    const std::string key = QZUtils::setEffectVolumeFadeTo(id, 1.0f, 0.2f, 0.5f, false, [&] { ++done; });
    // The keys are numbered in order of creation, so this name holds only if the count starts
    // afresh for the test.
    EXPECT_EQ(key, "_effectTimer1");
    stepTime(0.45f);
    EXPECT_FLOAT_EQ(own(id), 0.8f) << "still in the delay";
    stepTime(0.55f);  // past the delay by about half a second
    EXPECT_GT(own(id), 0.4f);
    EXPECT_LT(own(id), 0.6f);
    stepTime(0.6f);
    EXPECT_FLOAT_EQ(own(id), 0.2f);
    EXPECT_TRUE(QZUtils::isEffectPlaying(id));
    EXPECT_EQ(done, 1);
    stepTime(0.3f);
    EXPECT_EQ(done, 1);
    QZUtils::breakEffectVolumeFade(key);  // finished: nothing happens

    // Broken midway: the volume stays where it is and nobody is told.
    const std::string second = QZUtils::setEffectVolumeFadeTo(id, 1.0f, 1.0f, 0.0f, false, [&] { ++done; });
    EXPECT_EQ(second, "_effectTimer2");
    stepTime(0.5f);
    QZUtils::breakEffectVolumeFade(second);
    const float at = own(id);
    EXPECT_GT(at, 0.3f);
    EXPECT_LT(at, 0.9f);
    // Long enough for the fade to have reached 1.0 had it still been running.
    stepTime(1.0f);
    EXPECT_FLOAT_EQ(own(id), at);
    EXPECT_EQ(done, 1);
}

TEST_F(QZUtilsSoundTest, ZeroFadeAndMusicFadeOut) {
    QZUtils::addEffect(kClick);
    const int effect = QZUtils::playEffect("Common_008", true, 0.8f);
    // A duration of zero reaches the target within one frame, and the callback may be null.
    QZUtils::setEffectVolumeFadeTo(effect, 0.0f, 0.3f, 0.0f, false, nullptr);
    stepFrames(1);
    EXPECT_FLOAT_EQ(own(effect), 0.3f);

    const int music = QZUtils::playBackgroundMusic(kMusicA, 0.8f);
    bool done = false;
    // After 0.3 s the 0.5 s fade is still going; after 0.7 s it has ended, and the sound is
    // stopped, not just silent.
    QZUtils::stopEffectFadeOut(music, 0.5f, 0.0f, [&] { done = true; });
    stepTime(0.3f);
    EXPECT_TRUE(QZUtils::isEffectPlaying(music));
    stepTime(0.4f);
    EXPECT_TRUE(done);
    EXPECT_FALSE(QZUtils::isEffectPlayingOrPaused(music));
    // Stopping the music through an effect call also has to clear the music's own record, or the
    // id would point to a dead sound.
    EXPECT_EQ(QZUtils::getBackgroundMusicId(), -1);
    EXPECT_FLOAT_EQ(QZUtils::getBackgroundMusicVolume(), 0.0f);
    EXPECT_NE(QZUtils::playBackgroundMusic(kMusicA, 0.8f), -1)
        << "the file name was cleared, so it starts again";
}

TEST_F(QZUtilsSoundTest, StopEffectActionStopsTheSound) {
    QZUtils::addEffect(kClick);
    const int id = QZUtils::playEffect("Common_008", true, 1.0f);
    QZTestHost* host = addHost({0, 0});
    // The action takes an unsigned id, so the cast suits only a valid one; the -1 of a failed play
    // would wrap to a huge number.
    host->runAction(QZActionStopEffect::create(static_cast<unsigned int>(id)));
    stepFrames(1);
    EXPECT_FALSE(QZUtils::isEffectPlayingOrPaused(id));
}

}  // namespace
