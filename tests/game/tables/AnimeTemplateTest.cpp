/*
 * Checks the dialogue table through its static lookup, with the language chosen in a shared
 * setting before each read. Some tests load the whole table and walk it, others ask for single
 * rows right after a language switch. Together they cover which keys exist, how the cells of one
 * row differ between languages, which lines are shared between rooms, and whether the sound and
 * model keys in a row lead to rows of their own tables.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "game/tables/AnimeTemplate.h"
#include "game/tables/ModelTemplate.h"
#include "game/tables/SoundTemplate.h"

namespace {

using Dialogues = ConfigDataTemplate<AnimeTemplate>;

// The language setting is a singleton that these tests change, so each one starts again from
// language 1 whatever the test before it left behind.
class AnimeTemplateTest : public ::testing::Test {
  protected:
    void SetUp() override { ConfigLanguageSetting::instance()->setCurLanguage(1); }
};

// Builds a key with the room padded to three digits: room 2, turn 1 gives "P002:1" and room 12,
// turn 3 gives "P012:3".
std::string turnKey(int room, int turn) {
    char key[16];
    std::snprintf(key, sizeof key, "P%03d:%d", room, turn);
    return key;
}

TEST_F(AnimeTemplateTest, ThreeTurnsPerRoomInBothVariants) {
    for (int language : {1, 0}) {
        ConfigLanguageSetting::instance()->setCurLanguage(language);
        SCOPED_TRACE(language);
        // Loads the table after the switch, because the size check reads the map directly.
        Dialogues::InitData();
        // 11 rooms, 2 to 12, with 3 turns each make 33 rows.
        EXPECT_EQ(Dialogues::mapdata.size(), 33u);
        for (int room = 2; room <= 12; ++room) {
            for (int turn = 1; turn <= 3; ++turn) {
                const AnimeTemplate* row = Dialogues::Tem(turnKey(room, turn));
                ASSERT_NE(row, nullptr) << turnKey(room, turn);
                EXPECT_FALSE(row->princessText.empty());
                EXPECT_FALSE(row->guestText.empty());
            }
        }
        // One turn too many, and the rooms just before and just after the range.
        EXPECT_EQ(Dialogues::Tem("P002:4"), nullptr);
        EXPECT_EQ(Dialogues::Tem("P001:1"), nullptr);
        EXPECT_EQ(Dialogues::Tem("P013:1"), nullptr);
        // A lookup that misses must not leave an empty record in the map, so the size is checked
        // again after the three misses.
        EXPECT_EQ(Dialogues::mapdata.size(), 33u);
    }
}

TEST_F(AnimeTemplateTest, SpotRowsCarryTheVariantCells) {
    struct Case {
        int language;
        const char* key;
        bool princessFirst;
        const char* princessSound;
        const char* princessAnimation;
        const char* princessLabel;
        float princessSeconds;
        int guestModel;
        const char* guestSound;
        const char* guestAnimation;
        const char* guestLabel;
        float guestSeconds;
        int healthModelIndex;
    };
    // Pairs of rows with the same key show which cells depend on the language. P002:2 changes
    // labels and seconds: the princess has "talk_02" for 2.7 in language 1 and "talk" for 3.5 in
    // language 0. P010:1 also changes the health model index, 0 against 7. Sound keys and
    // animations stay the same within each pair.
    const Case cases[] = {
        {1, "P002:2", false, "P002:004", "aniCure", "talk_02", 2.7f, 2, "P002:003", "aniNod", "talk", 4.3f,
         -1},
        {0, "P002:2", false, "P002:004", "aniCure", "talk", 3.5f, 2, "P002:003", "aniNod", "talk_02", 4.0f,
         -1},
        {1, "P007:3", true, "P007:005", "anildle3", "talk", 4.0f, 4, "P007:006", "aniSmile", "talk", 2.0f, 0},
        {0, "P007:3", true, "P007:005", "anildle3", "talk", 4.0f, 4, "P007:006", "aniSmile", "talk", 1.5f,
         -1},
        {1, "P005:3", false, "P005:006", "aniWave", "talk", 3.5f, 2, "P005:005", "aniHappy", "talk", 3.0f, 8},
        {2, "P005:3", false, "P005:006", "aniWave", "talk", 3.0f, 2, "P005:005", "aniHappy", "talk_02", 2.5f,
         8},
        {1, "P010:1", false, "P010:002", "aniNod", "talk", 3.5f, 5, "P010:001", "aniIdle01", "talk", 3.0f, 0},
        {0, "P010:1", false, "P010:002", "aniNod", "talk", 2.5f, 5, "P010:001", "aniIdle01", "talk", 2.0f, 7},
        {6, "P012:3", false, "P012:006", "aniNod", "talk", 2.5f, 4, "P012:005", "aniWave", "talk", 3.4f, -1},
        {1, "P012:3", false, "P012:006", "aniNod", "talk", 2.0f, 4, "P012:005", "aniWave", "talk_02", 5.0f,
         0},
        {1, "P004:2", false, "P002:006", "aniLookup", "talk", 2.0f, 5, "P004:003", "aniShoke", "talk", 2.7f,
         -1},
    };
    for (const Case& c : cases) {
        // No InitData follows the switch here, so Tem has to give the row of the new language by
        // itself.
        ConfigLanguageSetting::instance()->setCurLanguage(c.language);
        SCOPED_TRACE(std::string(c.key) + " " + ConfigLanguageSetting::instance()->getCurLanguageName());
        ASSERT_NE(Dialogues::Tem(c.key), nullptr);
        const AnimeTemplate row = *Dialogues::Tem(c.key);  // readers copy the record
        EXPECT_EQ(row.key, c.key);
        EXPECT_EQ(row.princessFirst, c.princessFirst);
        EXPECT_EQ(row.princessSoundKey, c.princessSound);
        EXPECT_EQ(row.princessAnimation, c.princessAnimation);
        EXPECT_EQ(row.princessLabel, c.princessLabel);
        EXPECT_FLOAT_EQ(row.princessSeconds, c.princessSeconds);
        EXPECT_EQ(row.guestModel, c.guestModel);
        EXPECT_EQ(row.guestSoundKey, c.guestSound);
        EXPECT_EQ(row.guestAnimation, c.guestAnimation);
        EXPECT_EQ(row.guestLabel, c.guestLabel);
        EXPECT_FLOAT_EQ(row.guestSeconds, c.guestSeconds);
        EXPECT_EQ(row.healthModelIndex, c.healthModelIndex);
    }
}

TEST_F(AnimeTemplateTest, TextsFollowTheLanguageAndSharedRecordingsShareTheirLine) {
    ConfigLanguageSetting::instance()->setCurLanguage(0);
    // Taken as a string of its own, so it can still be compared after the language has changed.
    const std::string english = Dialogues::Tem("P003:3")->guestText;
    EXPECT_NE(english.find("Nelvi"), std::string::npos);
    // P004:2 names the sound P002:006, a recording from room 2, so its text has to match the room
    // 2 line word for word. If one of the two texts is edited, the other must follow.
    EXPECT_EQ(Dialogues::Tem("P004:2")->princessText, Dialogues::Tem("P002:3")->princessText);
    EXPECT_EQ(Dialogues::Tem("P006:3")->princessText, Dialogues::Tem("P002:3")->princessText);
    EXPECT_EQ(Dialogues::Tem("P008:1")->princessText, Dialogues::Tem("P007:2")->princessText);

    ConfigLanguageSetting::instance()->setCurLanguage(1);
    const std::string chinese = Dialogues::Tem("P003:3")->guestText;
    EXPECT_NE(chinese, english);
    // The name is spelled this way only in the English line, so finding it here would mean that
    // the old language was still being read.
    EXPECT_EQ(chinese.find("Nelvi"), std::string::npos);
    // Sharing has to hold in each language, not only in English.
    EXPECT_EQ(Dialogues::Tem("P008:1")->princessText, Dialogues::Tem("P007:2")->princessText);
}

TEST_F(AnimeTemplateTest, EverySoundKeyAndGuestModelExists) {
    Dialogues::InitData();
    // Stops the test on an empty or partly loaded table, where the loop below would pass without
    // checking much.
    ASSERT_EQ(Dialogues::mapdata.size(), 33u);
    for (const auto& entry : Dialogues::mapdata) {
        const AnimeTemplate& row = *entry.second;
        SCOPED_TRACE(row.key);
        // The room's own keys 001 ... 006 hold its intro lines (three heroine lines borrow another room's).
        EXPECT_NE(ConfigDataTemplate<SoundTemplate>::Tem(row.princessSoundKey), nullptr);
        EXPECT_NE(ConfigDataTemplate<SoundTemplate>::Tem(row.guestSoundKey), nullptr);
        // Five characters take in the room and the colon: "P004:003" and "P004:2" both give
        // "P004:". Only the guest's key is held to this, since a princess line may come from
        // another room.
        EXPECT_EQ(row.guestSoundKey.substr(0, 5), row.key.substr(0, 5));
        EXPECT_GE(row.guestModel, 2);
        EXPECT_LE(row.guestModel, 6);
        // The number becomes a key such as "model2", so the range check alone is not enough: the
        // model table must have that row too.
        EXPECT_NE(ConfigDataTemplate<ModelTemplate>::Tem("model" + std::to_string(row.guestModel)), nullptr);
    }
}

}  // namespace
