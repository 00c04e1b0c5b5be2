// The game's sound controller over the real sound table: the key test, the modes of real rows,
// delayed, timed and blocked voices on the virtual clock, group preloads and each scene's music.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"
#include "game/shell/SoundTable.h"
#include "support/EngineFixture.h"

using engine::AudioEngine;

namespace {

using State = YQAudioController::State;

// Fixture that drives the shared sound controller directly and reads the results back from the
// audio engine by voice id. The controller and the sound state outlive a single test, so both are
// reset before and after: an id, a position in an ordered row or a running block left by one test
// would change what the next one hears.
class SoundControllerTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        QZUtils::resetSoundForTests();
        Common::sound.reset();
    }
    // Undoes the set-up in reverse, so the controller and the sound state are cleared while the
    // engine fixture still stands.
    void TearDown() override {
        Common::sound.reset();
        QZUtils::resetSoundForTests();
        EngineTest::TearDown();
    }

    AudioEngine* audio() const { return AudioEngine::getInstance(); }
    bool sounding(int id) const { return QZUtils::isEffectPlayingOrPaused(id); }
    std::string fileOf(int id) const { return audio()->getFile(id); }
    // The key needs a parameter entry already, since findConParam gives null without one; the
    // tests play the key first.
    int state(const std::string& key) const { return Common::sound.findConParam(key)->state; }

    // No time passes between the plays, so the list shows the row's choice of file alone, not the
    // effect of voices ending.
    std::vector<std::string> playFiles(const std::string& key, int n) {
        std::vector<std::string> files;
        for (int i = 0; i < n; ++i) files.push_back(fileOf(Common::sound.play(key)));
        return files;
    }
};

TEST_F(SoundControllerTest, OnlyRowsOfTheTableAreSoundKeys) {
    struct Case {
        const char* key;
        bool row;
    };
    // "Common:016" and "P006:009" are played by scenes but have no row: they stay silent.
    const Case cases[] = {
        {"Common:button", true}, {"BGM:Homepage", true}, {"P009:013", true}, {"P013:002", true},
        {"Common:016", false},   {"P006:009", false},    {"Common", false},  {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hasSoundKey(c.key), c.row) << c.key;
        if (!c.row) {
            EXPECT_EQ(Common::sound.play(c.key), -1) << c.key;
            EXPECT_EQ(hasSoundKey(c.key), false) << "asking does not make " << c.key << " a row";
        }
    }
    // Keys with a row were only asked about, and the others refused to play, so no voice may
    // exist.
    EXPECT_TRUE(audio()->getAudioIds().empty());
}

TEST_F(SoundControllerTest, RealRowsChooseTheirFilesByMode) {
    std::vector<std::string> medley;
    for (int i = 1; i <= 8; ++i) medley.push_back("sound/P009_013_" + std::to_string(i) + ".mp3");
    std::vector<std::string> expected = medley;
    // Nine plays over eight files: plays 1 to 8 give _1 to _8 and the ninth is _1 again.
    expected.push_back(medley[0]);
    EXPECT_EQ(playFiles("P009:013", 9), expected) << "\"Order\" plays the files in table order and wraps";
    // The reset drops the position in the row. Without it the tenth play would give _2, the file
    // after the wrapped _1.
    Common::sound.reset();  // a scene change
    EXPECT_EQ(playFiles("P009:013", 1), std::vector<std::string>{medley[0]});

    // "NoRepetitionRandom" over two files alternates once it has started.
    const std::vector<std::string> star = playFiles("Common:028", 8);
    // Starts at 1 because the first play has no predecessor to differ from; its file is a free
    // choice, hence the two names accepted below.
    for (size_t i = 1; i < star.size(); ++i) EXPECT_NE(star[i], star[i - 1]) << "play " << i;
    EXPECT_TRUE(star[0] == "sound/Nelvi_072.mp3" || star[0] == "sound/Nelvi_073.mp3") << star[0];

    EXPECT_EQ(playFiles("Common:button", 3), std::vector<std::string>(3, "sound/button.mp3"));
}

TEST_F(SoundControllerTest, DelayedAndTimedVoicesRunOnTheTick) {
    // "P007:007" waits 4 s; its play answers the key's previous id.
    EXPECT_EQ(Common::sound.play("P007:007"), -1);
    EXPECT_EQ(state("P007:007"), State::kStateWaiting);
    // 3.9 s is still inside the 4 s delay; the 0.25 s step below brings the total to 4.15 s, just
    // past it.
    stepTime(3.9f);
    EXPECT_TRUE(audio()->getAudioIds().empty());
    stepTime(0.25f);
    // The id has to come from the parameter, because play returned before the delayed voice
    // existed.
    const int first = Common::sound.findConParam("P007:007")->effectId;
    EXPECT_TRUE(sounding(first));
    // Its blockers include itself: a new play waits until the voice has ended.
    EXPECT_EQ(Common::sound.play("P007:007"), -1);
    // Bounded to 600 frames, so a voice that never ends fails the assertion below instead of
    // hanging the test.
    for (int i = 0; i < 600 && sounding(first); ++i) stepFrames(1);
    ASSERT_FALSE(sounding(first));
    // This play is accepted and waits again, so it answers the id of the voice that just ended.
    // The -1 before the loop was a refusal, as a previous id already existed then.
    EXPECT_EQ(Common::sound.play("P007:007"), first);

    // "P004:014" plays 2 s and blocks itself meanwhile.
    const int shake = Common::sound.play("P004:014");
    ASSERT_NE(shake, -1);
    EXPECT_EQ(state("P004:014"), State::kStatePlaying);
    stepTime(1.0f);
    EXPECT_EQ(Common::sound.play("P004:014"), -1);
    // 1.0 s and 1.2 s make 2.2 s, past the 2 s limit. The refused play at 1.0 s must not restart
    // the time, or the voice would run until 3.0 s and still be playing here.
    stepTime(1.2f);
    EXPECT_EQ(state("P004:014"), State::kStateIdle);
    EXPECT_FALSE(sounding(shake));
    EXPECT_NE(Common::sound.play("P004:014"), -1);
}

TEST_F(SoundControllerTest, StarVoiceWaitsForTheLongVoiceItNames) {
    const int voice = Common::sound.play("P008:008");  // 4 s
    ASSERT_NE(voice, -1);
    EXPECT_EQ(Common::sound.play("Common:028"), -1);
    stepTime(3.5f);
    EXPECT_EQ(Common::sound.play("Common:028"), -1);
    // 3.5 s was still within the 4 s voice; 4.2 s in total is past its end, which lifts the block.
    stepTime(0.7f);
    EXPECT_FALSE(sounding(voice));
    EXPECT_NE(Common::sound.play("Common:028"), -1);

    Common::sound.play("P008:008");
    // No time is stepped between the two calls, so only the stop itself can free the waiting key.
    Common::sound.stopAll();  // stopping counts as the end of the voice
    EXPECT_NE(Common::sound.play("Common:028"), -1);
}

TEST_F(SoundControllerTest, CommonGroupsPreloadOncePerFile) {
    Common::loadCommonEffect();
    for (const char* key : {"Common:button", "Common:028", "Common:039", "Home:001", "Home:005"})
        EXPECT_NE(Common::sound.findConParam(key), nullptr) << key;
    // Null shows that loading the common groups does not pull in rows of a single scene.
    EXPECT_EQ(Common::sound.findConParam("P001:001"), nullptr);
    // "Home:002" and "Home:003" share one file.
    EXPECT_EQ(Common::sound.fileUseCount("sound/Home_002.mp3"), 2);
    // The registry goes by the bare file name: "sound/Home_002.mp3" is found as "Home_002",
    // without folder or extension.
    EXPECT_NE(QZUtils::getEffectIndexByKey("Home_002"), -1);
    // Rows without a file are silent rows: nothing of them reaches the registry, nothing is reported.
    EXPECT_FALSE(engine::Log::contains("Not found sound file"));
    EXPECT_EQ(Common::sound.play("Common:001"), -1);
    EXPECT_TRUE(audio()->getAudioIds().empty());

    // Two rows use Home_002, so the reset has to give back both uses before the file can leave the
    // registry.
    Common::sound.reset();
    EXPECT_EQ(Common::sound.conParamCount(), 0u);
    EXPECT_EQ(QZUtils::getEffectIndexByKey("Home_002"), -1);
}

TEST_F(SoundControllerTest, EachSceneHasItsMusic) {
    struct Case {
        int game;
        const char* key;
    };
    const Case cases[] = {
        {1, "BGM:001"},       {8, "BGM:001"},  {11, "BGM:001"}, {12, "BGM:001"}, {2, "BGM:002"},
        {5, "BGM:002"},       {7, "BGM:002"},  {13, "BGM:002"}, {14, "BGM:002"}, {3, "BGM:003"},
        {4, "BGM:003"},       {9, "BGM:003"},  {10, "BGM:003"}, {21, "BGM:003"}, {22, "BGM:003"},
        {24, "BGM:Homepage"}, {15, "BGM:004"}, {17, "BGM:004"}, {20, "BGM:004"}, {23, "BGM:004"},
    };
    for (const Case& c : cases) {
        // Compares the text of the keys, not the pointers.
        EXPECT_STREQ(getGameBgMusicKey(c.game), c.key) << "game " << c.game;
        EXPECT_TRUE(hasSoundKey(c.key)) << c.key;
    }

    Common::sound.playBackgroundMusic(getGameBgMusicKey(GameP010Post));
    const int music = QZUtils::getBackgroundMusicId();
    EXPECT_EQ(fileOf(music), "sound/BGM_004.mp3");
    EXPECT_TRUE(audio()->isLoop(music));
    Common::sound.playBackgroundMusic("BGM:missing");
    EXPECT_EQ(QZUtils::getBackgroundMusicId(), music) << "an unknown key leaves the music playing";
    // Stops the effects only: the music has an id of the same kind, yet must still be sounding
    // afterwards.
    Common::sound.stopAll();
    EXPECT_TRUE(sounding(music));
}

}  // namespace
