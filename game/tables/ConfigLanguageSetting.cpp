#include "game/tables/ConfigLanguageSetting.h"

#if __has_include("engine/storage/UserDefault.h") && __has_include("engine/app/Application.h")
#include "engine/app/Application.h"
#include "engine/storage/UserDefault.h"
#define QZ_HAVE_STORE 1
#else
#define QZ_HAVE_STORE 0
#endif

namespace {

const char* const kLanguageKey = "LanguageType";

#if !QZ_HAVE_STORE
int g_storedLanguage = -1;
#endif

int storedLanguage() {
#if QZ_HAVE_STORE
    return engine::UserDefault::getInstance()->getIntegerForKey(kLanguageKey, -1);
#else
    return g_storedLanguage;
#endif
}

void storeLanguage(int number) {
#if QZ_HAVE_STORE
    engine::UserDefault::getInstance()->setIntegerForKey(kLanguageKey, number);
    engine::UserDefault::getInstance()->flush();
#else
    g_storedLanguage = number;
#endif
}

int deviceLanguage() {
#if QZ_HAVE_STORE
    return static_cast<int>(engine::Application::getInstance()->getCurrentLanguage());
#else
    return 0;
#endif
}

}  // namespace

ConfigLanguageSetting* ConfigLanguageSetting::s_pInstance = nullptr;

ConfigLanguageSetting* ConfigLanguageSetting::instance() {
    if (s_pInstance == nullptr) {
        s_pInstance = new ConfigLanguageSetting();
        s_pInstance->queryUsedLanguage();
    }
    return s_pInstance;
}

void ConfigLanguageSetting::release() {
    delete s_pInstance;
    s_pInstance = nullptr;
}

int ConfigLanguageSetting::queryUsedLanguage() {
    int number = storedLanguage();
    if (number == -1) number = deviceLanguage();
    m_number = number;
    m_name = calcLanguageName(number);
    return number;
}

std::string ConfigLanguageSetting::calcLanguageName(int number) {
    switch (number) {
        case 0: return "English";
        case 1: return "Chinese";
        case 2: return "French";
        case 3: return "Italian";
        case 4: return "German";
        case 5: return "Spanish";
        case 7: return "Russian";
        case 8: return "Korean";
        case 9: return "Japanese";
        case 10: return "Hungarian";
        case 11: return "Portuguese";
        case 12: return "Arabic";
        default: return "Default";
    }
}

void ConfigLanguageSetting::setCurLanguage(int number) {
    storeLanguage(number);
    m_number = number;
    m_name = calcLanguageName(number);
}
