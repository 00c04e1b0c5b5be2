/*
 * Keeps track of the process-wide application object and works out the current language. The
 * constructor and destructor register and unregister the object under a mutex, and getInstance
 * builds a default when none is registered. Language queries check an atomic override first and
 * then the environment. One code table serves both directions, from locale text to language and
 * from language to code.
 */
#include "engine/app/Application.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "engine/base/Log.h"

namespace engine {

namespace {

// The instance the game constructed (its app delegate), else a default one made on demand.
Application* g_instance = nullptr;
// Owned here, whereas g_instance is a plain pointer to an object owned elsewhere.
std::unique_ptr<Application> g_default;
std::mutex g_instanceMutex;

// -1: no override; the environment decides.
std::atomic<int> g_languageOverride{-1};

struct LanguageCode {
    const char* code;
    LanguageType language;
};

const LanguageCode kCodes[] = {
    {"en", LanguageType::ENGLISH},   {"zh", LanguageType::CHINESE},    {"fr", LanguageType::FRENCH},
    {"it", LanguageType::ITALIAN},   {"de", LanguageType::GERMAN},     {"es", LanguageType::SPANISH},
    {"ru", LanguageType::RUSSIAN},   {"ko", LanguageType::KOREAN},     {"ja", LanguageType::JAPANESE},
    {"hu", LanguageType::HUNGARIAN}, {"pt", LanguageType::PORTUGUESE}, {"ar", LanguageType::ARABIC},
};

bool isKnownNumber(int n) {
    // Accepts 0 to 12 except the gap: 6 and 13 are both refused.
    return n >= 0 && n <= 12 && n != 6;
}

}  // namespace

Application::Application() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    // The object constructed last replaces an earlier one.
    if (g_default.get() != this) g_instance = this;
}

Application::~Application() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    // Destroying an object that has already been replaced must not unregister the newer one.
    if (g_instance == this) g_instance = nullptr;
}

Application* Application::getInstance() {
    {
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        if (g_instance) return g_instance;
        if (g_default) return g_default.get();
    }
    // Constructed outside the lock: the constructor takes it.
    std::unique_ptr<Application> made(new Application());
    // Declared after made, so it unlocks first; if made is not kept, its destructor can then take
    // the mutex without deadlock.
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    // The constructor registered the default as if it were the game's own object; this undoes it,
    // so that the default stays a fallback.
    if (g_instance == made.get()) g_instance = nullptr;
    // Another call may have stored a default in the meantime; that one is kept and the new one is
    // dropped.
    if (!g_default) g_default = std::move(made);
    return g_instance ? g_instance : g_default.get();
}

LanguageType Application::languageFromLocale(const std::string& locale) {
    // Covers an empty text and the one-letter locale "C".
    if (locale.size() < 2) return LanguageType::ENGLISH;
    std::string code = locale.substr(0, 2);
    for (char& c : code) {
        // Converts ASCII letters only, independent of the C locale: "PT_br" gives "pt".
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    // The two letters count only when the text ends there or a separator follows, as in "pt_BR",
    // "pt-BR", "pt.UTF-8" or "pt@euro".
    if (locale.size() > 2 && locale[2] != '_' && locale[2] != '-' && locale[2] != '.' && locale[2] != '@') {
        return LanguageType::ENGLISH;  // a longer code such as "zza" is not one of ours
    }
    for (const LanguageCode& entry : kCodes) {
        if (code == entry.code) return entry.language;
    }
    return LanguageType::ENGLISH;
}

LanguageType Application::getCurrentLanguage() const {
    int override = g_languageOverride.load();
    if (override >= 0) return static_cast<LanguageType>(override);
    const char* lang = std::getenv("LANG");
    // getenv returns null for an unset variable, and a std::string must not be built from null.
    return languageFromLocale(lang ? lang : "");
}

std::string Application::getCurrentLanguageCode() const {
    LanguageType language = getCurrentLanguage();
    for (const LanguageCode& entry : kCodes) {
        if (entry.language == language) return entry.code;
    }
    // Reached when the language has no table entry, for example a number in the numbering's gap
    // cast to the enum.
    return "en";
}

void Application::setCurrentLanguage(LanguageType language) {
    g_languageOverride.store(static_cast<int>(language));
}

void Application::setCurrentLanguage(int number) {
    if (!isKnownNumber(number)) {
        Log::print("engine", "Application: language number %d is not in the numbering, using English",
                   number);
        // An unknown number still sets an override, so the environment is not consulted
        // afterwards.
        number = 0;
    }
    g_languageOverride.store(number);
}

void Application::clearCurrentLanguage() {
    g_languageOverride.store(-1);
}

bool Application::openURL(const std::string& url) {
    Log::print("engine", "Application::openURL: %s (no browser on this host)", url.c_str());
    return false;
}

}  // namespace engine
