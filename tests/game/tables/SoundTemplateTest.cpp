/*
 * Checks the sound table, a keyed set of rows that ConfigDataTemplate loads for SoundTemplate,
 * against expectations written out by hand. The tests reach rows by group through Lis, by key
 * through Tem, and as a whole through mapdata, and small helpers build the expected key lists and
 * split the joined text columns. The table and the current language are shared by the tests, and
 * some durations depend on the language, so the fixture selects language 1 before each test. The
 * fixed total of 299 rows is checked again after language changes and after failed lookups, so
 * neither may add or lose a row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/tables/SoundTemplate.h"

namespace {

using Sounds = ConfigDataTemplate<SoundTemplate>;

// Both ends are included, and numbers are padded to three digits, so run("P001", 4, 8) gives
// "P001:004" to "P001:008". The padding keeps numeric order and text order the same up to 999,
// which is why a single run can be compared without passing through keysOf.
std::vector<std::string> run(const std::string& group, int first, int last) {
    std::vector<std::string> keys;
    for (int n = first; n <= last; ++n) {
        char number[8];
        std::snprintf(number, sizeof number, "%03d", n);
        keys.push_back(group + ":" + number);
    }
    return keys;
}

// The keys of several runs, in table order.
std::vector<std::string> keysOf(std::initializer_list<std::vector<std::string>> parts) {
    // The set sorts by character code and drops duplicates. Digits come before letters there, so
    // "Common:001" precedes "Common:button" although the parts are given the other way round.
    std::set<std::string> sorted;
    for (const auto& p : parts) sorted.insert(p.begin(), p.end());
    return std::vector<std::string>(sorted.begin(), sorted.end());
}

// Keeps the order in which Lis hands out the rows, so a comparison with the result also checks
// that order.
std::vector<std::string> listed(const std::string& group) {
    std::vector<std::string> keys;
    for (SoundTemplate* s : *Sounds::Lis(group)) keys.push_back(s->key);
    return keys;
}

class SoundTemplateTest : public ::testing::Test {
  protected:
    // Rows such as P001:005 last 5 seconds in language 1 but 4 seconds in languages 0 and 6, so
    // the expected values below hold only with this setting.
    void SetUp() override { ConfigLanguageSetting::instance()->setCurLanguage(1); }
};

// The gaps between the runs matter as much as the runs: a row added in a gap, or one missing from
// a run, makes the vectors differ. A new row has to be entered here and in the total of 299.
TEST_F(SoundTemplateTest, EveryGroupHoldsExactlyItsKeys) {
    struct Group {
        const char* name;
        std::vector<std::string> keys;
    };
    const std::vector<Group> groups = {
        {"Common", keysOf({{"Common:button", "Common:camera", "Common:close", "Common:popup"},
                           {"Common:001", "Common:003", "Common:005"},
                           run("Common", 8, 10),
                           run("Common", 12, 15),
                           {"Common:017"},
                           run("Common", 19, 33),
                           run("Common", 35, 39)})},
        {"BGM", keysOf({{"BGM:Homepage"}, run("BGM", 1, 4)})},
        {"Home", run("Home", 1, 5)},
        {"P001", keysOf({{"P001:001", "P001:002"}, run("P001", 4, 8)})},
        {"P002", run("P002", 1, 15)},
        {"P003", run("P003", 1, 31)},
        {"P004", keysOf({run("P004", 1, 21), {"P004:023", "P004:024"}})},
        {"P005", run("P005", 1, 23)},
        {"P006", keysOf({run("P006", 1, 8), run("P006", 10, 20)})},
        {"P007", run("P007", 1, 19)},
        {"P008",
         keysOf({run("P008", 1, 10), {"P008:014", "P008:015"}, run("P008", 17, 21), run("P008", 23, 25)})},
        {"P009", keysOf({run("P009", 1, 13), {"P009:015", "P009:016", "P009:018", "P009:019", "P009:021"}})},
        {"P010", keysOf({run("P010", 1, 15), run("P010", 17, 21), run("P010", 23, 28)})},
        {"P011", keysOf({run("P011", 1, 8), run("P011", 11, 13), run("P011", 15, 22)})},
        {"P012", run("P012", 1, 28)},
        {"P013", keysOf({run("P013", 1, 4), {"P013:006", "P013:007"}})},
    };
    // Adds up the expected keys, not the listed ones: 35 for Common, 5 each for BGM and Home, and
    // 254 for P001 to P013 make 299.
    size_t inGroups = 0;
    for (const Group& g : groups) {
        SCOPED_TRACE(g.name);
        EXPECT_EQ(listed(g.name), g.keys);
        inGroups += g.keys.size();
    }
    // No row outside these groups.
    EXPECT_EQ(Sounds::mapdata.size(), inGroups);
    // The literal total also catches a row dropped from both the data and the lists above, which
    // the sum alone would accept.
    EXPECT_EQ(Sounds::mapdata.size(), 299u);
}

// Compares whole rows picked for their unusual columns, with the text taken exactly as stored.
// Home:002 has a single blank as its blockers, P006:014 ends its mode with a blank, P007:012 names
// one file twice, and several rows use a file named after another row. Trimming or removing
// duplicates while loading would break these.
TEST_F(SoundTemplateTest, SpotRowsMatchTheSoundList) {
    struct Row {
        const char* key;
        const char* files;
        const char* playMode;
        float duration;
        float delay;
        const char* blockers;
        float volume;
    };
    const Row rows[] = {
        {"Common:button", "sound/button.mp3", "NoRepetitionRandom", 0, 0, "", 1},
        {"Common:009", "", "Order", 0, 0, "", 0},
        {"Common:001", "", "NoRepetitionRandom", 0, 0, "", 1},
        {"Common:013", "sound/Common_036.mp3", "NoRepetitionRandom", 0, 0, "", 1},
        {"Common:024", "sound/popup.mp3", "NoRepetitionRandom", 0, 0, "", 1},
        {"Common:028", "sound/Nelvi_072.mp3:sound/Nelvi_073.mp3", "NoRepetitionRandom", 0, 0, "P008:008", 1},
        {"BGM:Homepage", "sound/BGM_Homepage.mp3", "NoRepetitionRandom", 0, 0, "", 1},
        {"Home:002", "sound/Home_002.mp3", "NoRepetitionRandom", 0, 0, " ", 1},
        {"Home:003", "sound/Home_002.mp3", "NoRepetitionRandom", 0, 0, "", 1},
        {"P001:005",
         "sound/Nelvi_002.mp3:sound/Nelvi_003.mp3:sound/Nelvi_078.mp3:sound/Nelvi_022.mp3:sound/"
         "Nelvi_064.mp3",
         "NoRepetitionRandom", 5.0f, 0, "P001:001,P001:005,P001:006", 1},
        {"P001:007", "sound/P001_007.mp3", "Order", 0, 0, "", 1},
        {"P003:014", "sound/P003_014.mp3:sound/P003_014_1.mp3", "Order", 0, 0, "", 1},
        {"P003:020", "sound/Nelvi_063.mp3:sound/Nelvi_064.mp3:sound/Nelvi_074.mp3", "NoRepetitionRandom",
         5.0f, 0, "P003:017,P003:018,P003:019,P003:020,P003:021,P003:022,P003:023", 1},
        {"P004:014", "sound/P004_014.mp3", "Order", 2.0f, 0, "P004:014", 1},
        {"P005:010", "sound/P005_007.mp3", "NoRepetitionRandom", 0, 0, "", 1},
        {"P005:014", "sound/OtherPrincess_001.mp3:sound/OtherPrincess_002.mp3:sound/OtherPrincess_003.mp3",
         "NoRepetitionRandom", 5.0f, 0, "P005:019,P005:018,P005:017,P005:016,P005:015,P005:014", 1},
        {"P006:014", "sound/P006_014.mp3", "NoRepetitionRandom ", 0, 0, "", 1},
        {"P006:019", "sound/P006_019.mp3", "Order ", 0, 0, "", 1},
        {"P006:020", "sound/Common_010.mp3", "Order ", 0, 0, "", 1},
        {"P007:012",
         "sound/Nelvi_030.mp3:sound/Nelvi_036.mp3:sound/Nelvi_029.mp3:sound/Nelvi_008.mp3:sound/"
         "Nelvi_006.mp3:"
         "sound/Nelvi_036.mp3",
         "NoRepetitionRandom", 0, 4.0f, "P007:007,P007:012", 1},
        {"P007:016", "sound/P008_015.mp3", "Order", 0, 0, "P007:016", 1},
        {"P007:018", "sound/P007_011.mp3", "Order", 1.2f, 0, "P007:018", 1},
        {"P008:015", "sound/P008_015.mp3", "Order", 0.7f, 0, "P008:015", 1},
        {"P009:013",
         "sound/P009_013_1.mp3:sound/P009_013_2.mp3:sound/P009_013_3.mp3:sound/P009_013_4.mp3:"
         "sound/P009_013_5.mp3:sound/P009_013_6.mp3:sound/P009_013_7.mp3:sound/P009_013_8.mp3",
         "Order", 0, 0, "", 1},
        {"P010:015", "sound/button.mp3", "Order", 0, 0, "", 1},
        {"P010:017", "sound/P001_004.mp3", "Order", 0, 0, "", 1},
        {"P011:015", "sound/Nelvi_050.mp3:sound/Nelvi_016.mp3:sound/Nelvi_108.mp3", "NoRepetitionRandom", 0,
         0, "P011:016", 1},
        {"P012:028", "sound/P012_028.mp3", "Order", 0, 0, "", 1},
        {"P013:002", "", "Order", 0, 0, "", 1},
        {"P013:004", "sound/popup.mp3", "Order", 0, 0, "", 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        const SoundTemplate* s = Sounds::Tem(r.key);
        // The lines below dereference the row, so a missing key ends the whole test here and the
        // later rows go unchecked.
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->key, r.key);
        EXPECT_EQ(s->files, r.files);
        EXPECT_EQ(s->playMode, r.playMode);
        EXPECT_FLOAT_EQ(s->duration, r.duration);
        EXPECT_FLOAT_EQ(s->delay, r.delay);
        EXPECT_FALSE(s->loop);
        EXPECT_EQ(s->blockers, r.blockers);
        EXPECT_FLOAT_EQ(s->volume, r.volume);
    }
}

// Always returns at least one part: an empty text gives one empty part, and two separators in a
// row give an empty part between them. For "P001:001,P001:005" the first search stops at 8, the
// part is the first 8 characters, and the next search starts at 9.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        // When no separator is left, end is npos and the length becomes huge; substr cuts it to
        // the rest of the text.
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

TEST_F(SoundTemplateTest, EveryRowFollowsTheTableRules) {
    // The three mode texts stored with a trailing blank.
    const std::map<std::string, std::string> oddModes = {
        {"P006:014", "NoRepetitionRandom "}, {"P006:019", "Order "}, {"P006:020", "Order "}};
    std::vector<std::string> withoutFile;
    // The walk below reads mapdata directly, with no Lis or Tem call before it, so the test asks
    // for the data itself. An empty map stops it at once, as the loop would then check nothing.
    Sounds::InitData();
    ASSERT_FALSE(Sounds::mapdata.empty());
    for (const auto& entry : Sounds::mapdata) {
        const SoundTemplate& s = *entry.second;
        SCOPED_TRACE(s.key);
        EXPECT_EQ(s.key, entry.first);

        // A row plays in list order or at random without repeating itself.
        const auto odd = oddModes.find(s.key);
        // These rows are held to their exact stored text, so removing the blank from the data
        // fails here until the map above is changed too.
        if (odd != oddModes.end()) {
            EXPECT_EQ(s.playMode, odd->second);
        } else {
            EXPECT_TRUE(s.playMode == "Order" || s.playMode == "NoRepetitionRandom") << s.playMode;
        }

        // Files are MP3 files under "sound/", joined by ':' with none left empty.
        if (s.files.empty()) withoutFile.push_back(s.key);
        // An empty column must skip the split, which would return one empty name and fail the
        // checks on it. A stray ':' in a filled column still yields an empty name and is caught.
        for (const std::string& file : s.files.empty() ? std::vector<std::string>() : split(s.files, ':')) {
            // A reverse search from position 0 can match only at the start, so this is a prefix
            // test.
            EXPECT_EQ(file.rfind("sound/", 0), 0u) << file;
            // Demands at least one character between folder and extension. It is fatal because
            // substr below would throw on a name shorter than four characters.
            ASSERT_GT(file.size(), std::string("sound/.mp3").size()) << file;
            EXPECT_EQ(file.substr(file.size() - 4), ".mp3") << file;
        }

        // A sound that holds its time keeps itself busy for it, and every blocker is a row.
        const std::vector<std::string> blockers = split(s.blockers, ',');
        // The rule runs one way only: P007:016 blocks itself with a duration of 0, which is
        // allowed.
        if (s.duration > 0) {
            EXPECT_NE(std::find(blockers.begin(), blockers.end(), s.key), blockers.end()) << s.blockers;
        }
        for (const std::string& b : blockers) {
            if (b.find_first_not_of(' ') == std::string::npos) continue;  // a blank list
            // Parts are not trimmed, so a blank next to a key inside the list makes the lookup
            // fail.
            EXPECT_EQ(Sounds::mapdata.count(b), 1u) << b;
        }

        EXPECT_GE(s.delay, 0.0f);
        EXPECT_FALSE(s.loop);
        // Full volume, but for the one silent row, which has no file either.
        EXPECT_FLOAT_EQ(s.volume, s.key == "Common:009" ? 0.0f : 1.0f);
    }
    // The keys were gathered in the order of the walk, so this expects ascending key order as well
    // as exactly these five rows.
    EXPECT_EQ(withoutFile,
              (std::vector<std::string>{"Common:001", "Common:009", "Common:025", "Common:027", "P013:002"}));
}

TEST_F(SoundTemplateTest, VoiceMedleyDurationsFollowTheLanguage) {
    struct Case {
        int language;
        float duration;
    };
    // Language 1 comes back at the end to show that the durations follow each change in both
    // directions and do not stay at the last value.
    const Case cases[] = {{1, 5.0f}, {0, 4.0f}, {6, 4.0f}, {1, 5.0f}};
    for (const Case& c : cases) {
        ConfigLanguageSetting::instance()->setCurLanguage(c.language);
        SCOPED_TRACE(ConfigLanguageSetting::instance()->getCurLanguageName());
        for (const char* key : {"P001:001", "P001:005", "P001:006"})
            EXPECT_FLOAT_EQ(Sounds::Tem(key)->duration, c.duration);
        // The contrast to the three rows above: its duration is 5 seconds in each of these
        // languages.
        EXPECT_FLOAT_EQ(Sounds::Tem("P003:017")->duration, 5.0f);
        EXPECT_EQ(Sounds::mapdata.size(), 299u);
    }
}

// Each key lies in a gap of the expected lists, as P001:003 does between 002 and 004. The lookup
// comes before the count, so a Tem that inserted an empty row for an unknown key would be noticed.
TEST_F(SoundTemplateTest, KeysTheGamePlaysButTheListLacksStayAbsent) {
    for (const char* key : {"Common:002", "Common:016", "P004:022", "P006:009", "P008:016", "P009:014",
                            "P009:017", "P010:016", "P013:005", "P001:003"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(Sounds::Tem(key), nullptr);
        EXPECT_EQ(Sounds::mapdata.count(key), 0u);
    }
    EXPECT_EQ(Sounds::mapdata.size(), 299u);
}

}  // namespace
