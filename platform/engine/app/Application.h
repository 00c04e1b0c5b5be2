#pragma once
// The application object: the device's language and platform, the lifecycle hooks the host calls,
// and opening links. The game derives its app delegate from it; constructing one makes it the
// instance getInstance() returns. Without one, getInstance() gives a plain default object.
// Language queries are thread-safe (the file utilities read them from worker threads).

#include <string>

namespace engine {

// The platform's language numbering (6 is unused).
enum class LanguageType : int {
    ENGLISH = 0,
    CHINESE = 1,
    FRENCH = 2,
    ITALIAN = 3,
    GERMAN = 4,
    SPANISH = 5,
    RUSSIAN = 7,
    KOREAN = 8,
    JAPANESE = 9,
    HUNGARIAN = 10,
    PORTUGUESE = 11,
    ARABIC = 12,
};

enum class Platform { LINUX, ANDROID };

class Application {
  public:
    Application();
    virtual ~Application();

    static Application* getInstance();

    // Launch, background and foreground hooks, called by the host on the main thread.
    virtual bool applicationDidFinishLaunching() { return true; }
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}

    // The device language: the one set with setCurrentLanguage, else read from the LANG
    // environment variable ("zh_CN.UTF-8" -> CHINESE; unknown or unset -> ENGLISH).
    LanguageType getCurrentLanguage() const;
    // Two-letter code of the current language ("en", "zh", ...).
    std::string getCurrentLanguageCode() const;
    // Overrides the device language (tests; also the desktop host's command line).
    static void setCurrentLanguage(LanguageType language);
    static void setCurrentLanguage(int number);
    // Drops the override so the environment decides again.
    static void clearCurrentLanguage();

    // The game is built for Android; the desktop host behaves as that device.
    Platform getTargetPlatform() const { return Platform::ANDROID; }

    // There is no browser here: the link is logged and false is returned.
    bool openURL(const std::string& url);

    // The language a LANG-style locale text names ("de_DE.UTF-8" -> GERMAN); ENGLISH when unknown.
    static LanguageType languageFromLocale(const std::string& locale);
};

}  // namespace engine
