/*
 * Checks the settings table whose keys join a platform and a setting name, such as
 * "iOS:THIS_APP_ID". The value() helper switches the shared language and then looks the row up, so
 * one expression can compare the Chinese (1) and English (0) text of a row. The tests go from the
 * presence of the rows to the form of their texts and then to the share mail with its placeholder
 * filled in. Language and table are static state that outlives a test and is not put back here, so
 * each lookup picks its own language.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "game/tables/CommonTemplate.h"

namespace {

using Settings = ConfigDataTemplate<CommonTemplate>;

// Three platforms times the seven names below give the 21 rows expected from the table.
const char* const kPlatforms[] = {"iOS", "Amazon", "Google"};
const char* const kNames[] = {"THIS_APP_ID",   "THIS_APP_STORE_URL",         "THIS_APP_STORE_URL_LONG",
                              "GOOGLE_ADS_ID", "GOOGLE_ADS_ID_INTERSTITIAL", "EMAIL_FEEDBACK",
                              "EMAIL_SHARE"};

// Hands back a copy, because a call with another language rebuilds the table and the row found
// here goes with it. A missing row becomes the marker "<absent>" instead of a null dereference.
std::string value(int language, const std::string& key) {
    ConfigLanguageSetting::instance()->setCurLanguage(language);
    const CommonTemplate* row = Settings::Tem(key);
    return row == nullptr ? std::string("<absent>") : row->value;
}

// Matches do not overlap, since the search goes on behind the last one. The part must not be
// empty: it would match at the same place again and the loop would not end.
size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// The unsigned char keeps bytes above 127 from reaching the ctype functions as negative numbers.
// Empty text fails, so a missing number does not pass as digits.
bool allOf(const std::string& text, int (*test)(int)) {
    for (unsigned char c : text) {
        if (!test(c)) return false;
    }
    return !text.empty();
}

// The publisher "ca-app-pub-" + 16 digits, '/', a ten-digit unit.
bool isAdUnit(const std::string& unit) {
    // With the 11-character prefix the full length is 11 + 16 + 1 + 10 = 38. The length is tested
    // first, so the slash at index 27 and the unit from 28 on are known to exist.
    const std::string prefix = "ca-app-pub-";
    return unit.size() == prefix.size() + 16 + 1 + 10 && unit.compare(0, prefix.size(), prefix) == 0 &&
           allOf(unit.substr(prefix.size(), 16), isdigit) && unit[prefix.size() + 16] == '/' &&
           allOf(unit.substr(prefix.size() + 17), isdigit);
}

int isUpperOrDigit(int c) {
    return std::isupper(c) || std::isdigit(c);
}

TEST(CommonTemplate, EveryPlatformHasEverySettingInBothVariants) {
    for (int language : {1, 0}) {
        SCOPED_TRACE(language);
        ConfigLanguageSetting::instance()->setCurLanguage(language);
        // Builds the table now, because mapdata is read directly on the next line without a lookup
        // to trigger the build.
        Settings::InitData();
        EXPECT_EQ(Settings::mapdata.size(), 21u);
        for (const char* platform : kPlatforms) {
            for (const char* name : kNames) {
                EXPECT_NE(value(language, std::string(platform) + ":" + name), "<absent>")
                    << platform << ":" << name;
            }
        }
        EXPECT_EQ(value(language, "Windows:THIS_APP_ID"), "<absent>");
        // Keys are case-sensitive, so "google" misses where "Google" hits. The size check that
        // follows shows that misses add no rows.
        EXPECT_EQ(value(language, "google:THIS_APP_ID"), "<absent>");
        EXPECT_EQ(Settings::mapdata.size(), 21u);
    }
}

TEST(CommonTemplate, ValuesHaveTheirFormAndVaryByLanguageWhereTheyShould) {
    for (const char* platform : kPlatforms) {
        const std::string p = platform;
        SCOPED_TRACE(p);
        const bool ios = p == "iOS";
        for (const char* name :
             {"THIS_APP_ID", "THIS_APP_STORE_URL", "THIS_APP_STORE_URL_LONG", "GOOGLE_ADS_ID"}) {
            if (ios) {
                EXPECT_NE(value(1, p + ":" + name), value(0, p + ":" + name)) << name;
            } else {
                EXPECT_EQ(value(1, p + ":" + name), value(0, p + ":" + name)) << name;
            }
        }
        // Kept out of the loop above because this value does not vary by language even on iOS,
        // where it is "none".
        EXPECT_EQ(value(1, p + ":GOOGLE_ADS_ID_INTERSTITIAL"), value(0, p + ":GOOGLE_ADS_ID_INTERSTITIAL"));
        EXPECT_NE(value(1, p + ":EMAIL_FEEDBACK"), value(0, p + ":EMAIL_FEEDBACK"));
        EXPECT_NE(value(1, p + ":EMAIL_SHARE"), value(0, p + ":EMAIL_SHARE"));

        for (int language : {1, 0}) {
            SCOPED_TRACE(language);
            const std::string id = value(language, p + ":THIS_APP_ID");
            if (ios) {
                EXPECT_EQ(id.size(), 10u);
                EXPECT_TRUE(allOf(id, isdigit));
                EXPECT_EQ(value(language, p + ":THIS_APP_STORE_URL").substr(0, 2), " h");
                EXPECT_EQ(value(language, p + ":GOOGLE_ADS_ID_INTERSTITIAL"), "none");
            } else {
                EXPECT_EQ(id.size(), 13u);
                EXPECT_TRUE(allOf(id, isUpperOrDigit));
                EXPECT_EQ(id, value(language, "Google:THIS_APP_ID"));
                EXPECT_TRUE(isAdUnit(value(language, p + ":GOOGLE_ADS_ID_INTERSTITIAL")));
            }
            EXPECT_TRUE(isAdUnit(value(language, p + ":GOOGLE_ADS_ID")));

            const std::string feedback = value(language, p + ":EMAIL_FEEDBACK");
            EXPECT_EQ(count(feedback, "|"), 1u);
            EXPECT_NE(feedback.find('@'), std::string::npos);
            // The subtraction needs at least two characters; on shorter text it would wrap around
            // and substr would throw.
            EXPECT_EQ(feedback.substr(feedback.size() - 2), " V");
            const char* note = p == "Google"   ? "(Android) V"
                               : p == "Amazon" ? "(Kindle Fire Edition) V"
                                               : ") V";
            // One line covers both cases: Google and Amazon must contain their own note, while iOS
            // must not contain even the ") V" ending of one.
            EXPECT_EQ(feedback.find(note) != std::string::npos, !ios) << note;

            const std::string share = value(language, p + ":EMAIL_SHARE");
            EXPECT_EQ(share.front(), '|');
            EXPECT_EQ(share.back(), '|');
            EXPECT_EQ(count(share, "|"), 3u);
            // The search from index 1 skips the leading bar and finds the second one, so this is
            // the last character of the first part.
            EXPECT_EQ(share[share.find('|', 1) - 1], '!');
            EXPECT_EQ(count(share, "%s"), ios ? 3u : 1u);
            if (ios) {
                // A printf-style formatter turns "%%" into "%", so this place comes out as "%@"
                // for a second formatting step.
                EXPECT_EQ(count(share, "%%@"), 1u);
            } else {
                EXPECT_EQ(count(share, "%"), 1u);  // nothing else a formatter could take for a directive
                EXPECT_NE(share.find("\n\n"), std::string::npos);
            }
        }
    }
}

TEST(CommonTemplate, GoogleShareMailTakesTheLongLink) {
    for (int language : {1, 0}) {
        std::string mail = value(language, "Google:EMAIL_SHARE");
        const std::string link = value(language, "Google:THIS_APP_STORE_URL_LONG");
        // The 2 is the length of "%s". The placeholder must be present, as replace throws when
        // given npos.
        mail.replace(mail.find("%s"), 2, link);
        EXPECT_EQ(mail.front(), '|');
        // The tail compared is the link plus one closing bar, so nothing may stand between the
        // two.
        EXPECT_EQ(mail.substr(mail.size() - link.size() - 1), link + "|");
        EXPECT_EQ(count(mail, "|"), 3u);
    }
}

}  // namespace
