/*
 * Resolves the running language from the stored number or, failing that, the device, and keeps the
 * number beside the name derived from it. The query and the setter both recompute the name with
 * the number, so the two stay in step and a table's build check, which compares names, notices the
 * change at its next lookup.
 */
#include "game/tables/ConfigLanguageSetting.h"

#include "engine/app/Application.h"
#include "engine/storage/UserDefault.h"

namespace {

const char* const kLanguageKey = "LanguageType";

}  // namespace

ConfigLanguageSetting* ConfigLanguageSetting::s_pInstance = nullptr;

ConfigLanguageSetting* ConfigLanguageSetting::instance() {
    if (s_pInstance == nullptr) {
        s_pInstance = new ConfigLanguageSetting();
        // Fills number and name before the first caller can read them.
        s_pInstance->queryUsedLanguage();
    }
    return s_pInstance;
}

void ConfigLanguageSetting::release() {
    delete s_pInstance;
    s_pInstance = nullptr;
}

int ConfigLanguageSetting::queryUsedLanguage() {
    int number = engine::UserDefault::getInstance()->getIntegerForKey(kLanguageKey, -1);
    // A missing value and a stored -1 look the same here; the device's number is used but not
    // written back.
    if (number == -1) number = static_cast<int>(engine::Application::getInstance()->getCurrentLanguage());
    _number = number;
    _name = calcLanguageName(number);
    return number;
}

std::string ConfigLanguageSetting::calcLanguageName(int number) {
    switch (number) {
        case 0:
            return "English";
        case 1:
            return "Chinese";
        case 2:
            return "French";
        case 3:
            return "Italian";
        case 4:
            return "German";
        case 5:
            return "Spanish";
        case 7:
            return "Russian";
        case 8:
            return "Korean";
        case 9:
            return "Japanese";
        case 10:
            return "Hungarian";
        case 11:
            return "Portuguese";
        case 12:
            return "Arabic";
        // Numbers 6 and 13 both end here, so switching between them leaves the name, and with it
        // the built tables, unchanged.
        default:
            return "Default";
    }
}

void ConfigLanguageSetting::setCurLanguage(int number) {
    engine::UserDefault::getInstance()->setIntegerForKey(kLanguageKey, number);
    // Written by the store's worker: the launch sets the language every time and need not wait
    // for the file's fsync.
    engine::UserDefault::getInstance()->flushSoon();
    _number = number;
    _name = calcLanguageName(number);
}
