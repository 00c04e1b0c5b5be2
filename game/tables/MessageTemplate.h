#pragma once
// A message text read from the language's message file; a text may hold alternatives separated
// by "|||" of which the reader picks one.

#include <string>

#include "game/tables/ConfigDataTemplateXml.h"

// Looked up through ConfigDataTemplateXml<MessageTemplate>::Tem("notifi:nextday").
struct MessageTemplate {
    std::string key;
    std::string text;

    // Builds the table from "configXml/MessageTemplate_Chinese.xml", "..._Korean.xml" or
    // "configXml/MessageTemplate.xml" by the current language name, on first use and after a change
    // of the name. A missing or damaged file gives an empty table (and a log line).
    static void InitData();
    // The message file of a language name.
    static std::string fileForLanguage(const std::string& languageName);
};
