#include "game/tables/ConfigLanguageSetting.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ConfigLanguageSetting, NamesFollowThePlatformNumbering) {
    struct Case {
        int number;
        const char* name;
    };
    const Case cases[] = {{0, "English"},  {1, "Chinese"},   {2, "French"},     {3, "Italian"},  {4, "German"},
                          {5, "Spanish"},  {6, "Default"},   {7, "Russian"},    {8, "Korean"},   {9, "Japanese"},
                          {10, "Hungarian"}, {11, "Portuguese"}, {12, "Arabic"}, {13, "Default"}, {-1, "Default"},
                          {-2, "Default"}, {1000, "Default"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(ConfigLanguageSetting::calcLanguageName(c.number), c.name);
        ConfigLanguageSetting::instance()->setCurLanguage(c.number);
        EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguage(), c.number);
        EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguageName(), c.name);
    }
}

}  // namespace
