#include "game/tables/MessageTemplate.h"

#include "game/tables/XmlTable.h"

std::string MessageTemplate::fileForLanguage(const std::string& languageName) {
    if (languageName == "Chinese") return "configXml/MessageTemplate_Chinese.xml";
    if (languageName == "Korean") return "configXml/MessageTemplate_Korean.xml";
    return "configXml/MessageTemplate.xml";
}

void MessageTemplate::InitData() {
    using Table = ConfigDataTemplateXml<MessageTemplate>;
    if (!Table::beginBuild()) return;
    XmlTable file;
    file.parse(fileForLanguage(Table::lastLoadLanguage));
    // Rows are keyed by their first attribute in the file but by "Key" here; the first record of a
    // "Key" value stays.
    for (const auto& entry : file.queryAttributes()) {
        MessageTemplate row;
        row.key = entry.second->convertToString("Key");
        row.text = entry.second->convertToString("Text");
        Table::add(row);
    }
}
