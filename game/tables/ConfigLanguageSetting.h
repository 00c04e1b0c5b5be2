#pragma once
// The current language of the game: a number in the platform's language numbering and its name.
// The chosen number persists as the user-default integer "LanguageType"; -1 or no value means the
// device's language. Content tables compare the name with the one they were built for and rebuild
// at their next lookup when it differs. Main thread only.

#include <string>

class ConfigLanguageSetting {
  public:
    // The process-wide instance; the first call creates it and runs queryUsedLanguage().
    static ConfigLanguageSetting* instance();
    // Deletes the instance; the next instance() reads the store and the device again.
    static void release();

    // Reads "LanguageType" (default -1); -1 takes the device's language. Stores number and name.
    int queryUsedLanguage();
    // "English", "Chinese", ... for the platform numbers 0 ... 12; "Default" for 6 and any other number.
    static std::string calcLanguageName(int number);

    int getCurLanguage() const { return _number; }
    std::string getCurLanguageName() const { return _name; }
    // Stores `number` under "LanguageType", asks the store's worker to flush, then takes number and name. Any
    // number is accepted (-1 lets the next start follow the device; the running name is "Default").
    void setCurLanguage(int number);

  private:
    ConfigLanguageSetting() = default;

    std::string _name;
    int _number = 0;

    static ConfigLanguageSetting* s_pInstance;
};
