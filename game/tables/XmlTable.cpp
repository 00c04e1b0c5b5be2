/*
 * Loads an XML file into rows kept by the value of their first attribute. Parsing passes a chain
 * of checks (path, text, well-formedness, root), and each failure logs and returns before any row
 * is touched. Several files can be parsed into one table, where rows read earlier win over later
 * ones with the same key.
 */
#include "game/tables/XmlTable.h"

#include <tinyxml2.h>

#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"

namespace {

const char* const kTag = "XmlTable";

}  // namespace

// The map holds raw owning pointers, so rows handed out by the queries die with the table.
XmlTable::~XmlTable() {
    for (auto& row : _rows) delete row.second;
}

void XmlTable::parse(std::string path) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(path);
    if (fullPath.empty() || !files->isFileExist(fullPath)) {
        engine::Log::print(kTag, "%s: not found; no rows", path.c_str());
        return;
    }
    const std::string text = files->getStringFromFile(fullPath);
    if (text.empty()) {
        engine::Log::print(kTag, "%s: unreadable or empty; no rows", path.c_str());
        return;
    }
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        engine::Log::print(kTag, "%s: not well-formed XML (%s, line %d); no rows", path.c_str(),
                           document.ErrorName(), document.ErrorLineNum());
        return;
    }
    const tinyxml2::XMLElement* root = document.FirstChildElement("XML_TABLE");
    if (root == nullptr) {
        engine::Log::print(kTag, "%s: no root element XML_TABLE; no rows", path.c_str());
        return;
    }
    for (const tinyxml2::XMLElement* element = root->FirstChildElement(); element != nullptr;
         element = element->NextSiblingElement()) {
        const tinyxml2::XMLAttribute* first = element->FirstAttribute();
        if (first == nullptr) continue;
        // The key is the first attribute in file order, whatever its name; the loop below stores
        // it as an ordinary field as well.
        const std::string key = first->Value();
        // Tested before the row is allocated, so a duplicate leaves nothing to free.
        if (_rows.count(key) != 0) continue;  // the first row of a key stays
        auto* row = new XmlTableAttributes();
        for (const tinyxml2::XMLAttribute* a = first; a != nullptr; a = a->Next())
            row->addAttribute(a->Name(), a->Value());
        _rows.emplace(key, row);
    }
}

XmlTableAttributes* XmlTable::queryAttribute(std::string key) const {
    auto it = _rows.find(key);
    return it == _rows.end() ? nullptr : it->second;
}
