/*
 * Checks how the engine picks a language and which application object answers for the process. The
 * first test maps locale strings to languages, then drives the shared instance through LANG and an
 * override, with the override taking precedence until it is cleared. The second puts a subclass
 * object in place of the default and checks that calls reach it until it is destroyed. LANG, the
 * override and the log are process-wide, so whatever is changed here has to be put back.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/app/Application.h"
#include "engine/base/Log.h"

using namespace engine;

TEST(Application, LanguageFromTheLocaleOrTheOverride) {
    struct Case {
        const char* locale;
        LanguageType language;
    };
    // The language part is compared whole and without regard to case: ZH_cn is Chinese, but zha is
    // English although it begins with zh. Unlisted languages, C, POSIX and an empty locale also
    // end as English.
    const Case cases[] = {
        {"zh_CN.UTF-8", LanguageType::CHINESE},
        {"zh_TW", LanguageType::CHINESE},
        {"en_US.UTF-8", LanguageType::ENGLISH},
        {"fr_FR", LanguageType::FRENCH},
        {"it", LanguageType::ITALIAN},
        {"de_DE@euro", LanguageType::GERMAN},
        {"es-ES", LanguageType::SPANISH},
        {"ru_RU", LanguageType::RUSSIAN},
        {"ko_KR", LanguageType::KOREAN},
        {"ja_JP", LanguageType::JAPANESE},
        {"hu_HU", LanguageType::HUNGARIAN},
        {"pt_BR", LanguageType::PORTUGUESE},
        {"ar_EG", LanguageType::ARABIC},
        {"ZH_cn", LanguageType::CHINESE},
        {"C", LanguageType::ENGLISH},
        {"POSIX", LanguageType::ENGLISH},
        {"", LanguageType::ENGLISH},
        {"nl_NL", LanguageType::ENGLISH},
        {"zha", LanguageType::ENGLISH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(Application::languageFromLocale(c.locale), c.language);
    }

    Application* app = Application::getInstance();
    ASSERT_NE(app, nullptr);
    const char* saved = std::getenv("LANG");
    // Copied because setenv may invalidate the pointer from getenv; later that pointer is only
    // tested for null, to tell an unset LANG from an empty one.
    const std::string savedText = saved ? saved : "";
    Application::clearCurrentLanguage();
    ::setenv("LANG", "zh_CN.UTF-8", 1);
    EXPECT_EQ(app->getCurrentLanguage(), LanguageType::CHINESE);
    EXPECT_EQ(app->getCurrentLanguageCode(), "zh");
    Application::setCurrentLanguage(LanguageType::GERMAN);  // the override wins over the environment
    EXPECT_EQ(app->getCurrentLanguage(), LanguageType::GERMAN);
    Application::setCurrentLanguage(12);
    EXPECT_EQ(static_cast<int>(app->getCurrentLanguage()), 12);
    Log::setEchoToStderr(false);
    Application::setCurrentLanguage(6);  // a gap in the numbering
    Log::setEchoToStderr(true);
    // LANG still says Chinese here, so English comes from the unknown number itself and not from a
    // return to the environment.
    EXPECT_EQ(app->getCurrentLanguage(), LanguageType::ENGLISH);
    Application::clearCurrentLanguage();
    EXPECT_EQ(app->getCurrentLanguage(), LanguageType::CHINESE);
    if (saved)
        ::setenv("LANG", savedText.c_str(), 1);
    else
        ::unsetenv("LANG");
}

namespace {
struct GameApp : Application {
    bool applicationDidFinishLaunching() override { return launched = true; }
    bool launched = false;
};
}  // namespace

TEST(Application, TheGamesSubclassBecomesTheInstance) {
    Application* fallback = Application::getInstance();
    {
        // The inner block ends this object's life before the last expectation runs.
        GameApp game;
        EXPECT_EQ(Application::getInstance(), &game);
        EXPECT_TRUE(Application::getInstance()->applicationDidFinishLaunching());
        EXPECT_TRUE(game.launched);
        EXPECT_EQ(game.getTargetPlatform(), Platform::ANDROID);
        Log::clear();
        Log::setEchoToStderr(false);
        EXPECT_FALSE(game.openURL("https://example.org/page"));
        Log::setEchoToStderr(true);
        EXPECT_TRUE(Log::contains("https://example.org/page"));
    }
    EXPECT_EQ(Application::getInstance(), fallback)
        << "after the game's object goes, the default answers again";
}
