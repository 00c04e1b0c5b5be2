/*
 * Checks how the language number is chosen, named and kept from one start to the next. Setting a
 * language stores it under "LanguageType" and flushes it; a new ConfigLanguageSetting reads it
 * back and turns to the device language when the value is absent or -1. The store tests imitate a
 * new start by dropping both singletons, so what they see afterwards must have come from the file
 * or the device.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/app/Application.h"
#include "engine/storage/UserDefault.h"
#include "game/tables/ConfigLanguageSetting.h"

namespace {

TEST(ConfigLanguageSetting, NamesFollowThePlatformNumbering) {
    struct Case {
        int number;
        const char* name;
    };
    // The number 6 inside the range and the numbers outside 0 to 12 are all named "Default".
    const Case cases[] = {{0, "English"},   {1, "Chinese"},  {2, "French"},     {3, "Italian"},
                          {4, "German"},    {5, "Spanish"},  {6, "Default"},    {7, "Russian"},
                          {8, "Korean"},    {9, "Japanese"}, {10, "Hungarian"}, {11, "Portuguese"},
                          {12, "Arabic"},   {13, "Default"}, {-1, "Default"},   {-2, "Default"},
                          {1000, "Default"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(ConfigLanguageSetting::calcLanguageName(c.number), c.name);
        ConfigLanguageSetting::instance()->setCurLanguage(c.number);
        // The number is kept as given, not clamped: 1000 comes back as 1000 although its name is
        // "Default".
        EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguage(), c.number);
        EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguageName(), c.name);
    }
}

// A relaunch: the store is read back from its file and the setting is created anew.
void relaunch() {
    // Values that were set but not flushed are lost at this point, which is what lets the tests
    // prove the flush.
    engine::UserDefault::resetForTests();
    ConfigLanguageSetting::release();
}

class ConfigLanguageSettingStore : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::UserDefault::getInstance()->deleteValueForKey("LanguageType");
        // Without this flush the file would bring the deleted value back on the relaunch in the
        // next line.
        engine::UserDefault::getInstance()->flush();
        relaunch();
    }
    void TearDown() override {
        // Device language and setting are both process-wide, so they return to English for the
        // tests that run next.
        engine::Application::setCurrentLanguage(engine::LanguageType::ENGLISH);
        ConfigLanguageSetting::instance()->setCurLanguage(0);
    }
};

TEST_F(ConfigLanguageSettingStore, WithoutAStoredChoiceTheDeviceLanguageIsUsed) {
    engine::Application::setCurrentLanguage(engine::LanguageType::KOREAN);
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguage(), 8);
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguageName(), "Korean");

    // Writes to the store directly, past the setter, so that queryUsedLanguage has to read it
    // again; -1 counts as no choice and Japanese (9) is taken.
    engine::UserDefault::getInstance()->setIntegerForKey("LanguageType", -1);
    engine::Application::setCurrentLanguage(engine::LanguageType::JAPANESE);
    EXPECT_EQ(ConfigLanguageSetting::instance()->queryUsedLanguage(), 9);
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguageName(), "Japanese");
}

TEST_F(ConfigLanguageSettingStore, TheChoiceIsFlushedAndOutlivesARelaunch) {
    // The device differs from the choice on purpose: a lost choice would show up as 8, not 6.
    engine::Application::setCurrentLanguage(engine::LanguageType::KOREAN);
    ConfigLanguageSetting::instance()->setCurLanguage(6);
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguageName(), "Default");
    relaunch();
    // The fallback 99 is stored nowhere in this test, so a 6 can only be the value read from the
    // file.
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("LanguageType", 99), 6);
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguage(), 6);
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguageName(), "Default");

    ConfigLanguageSetting::instance()->setCurLanguage(1);
    relaunch();
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguageName(), "Chinese");
}

TEST_F(ConfigLanguageSettingStore, MinusOneHandsTheNextStartBackToTheDevice) {
    engine::Application::setCurrentLanguage(engine::LanguageType::GERMAN);
    ConfigLanguageSetting::instance()->setCurLanguage(2);
    ConfigLanguageSetting::instance()->setCurLanguage(-1);
    // In the running session -1 stays as it is; the device language, German (4), takes over only
    // after the relaunch.
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguage(), -1);
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguageName(), "Default");
    relaunch();
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguage(), 4);
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguageName(), "German");
}

}  // namespace
