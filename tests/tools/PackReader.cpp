/*
 * Resolves pack-relative names against the folder set at compile time in QZ_ASSET_DIR; json parses
 * what text returns, so an unreadable file ends as a parse error.
 */
#include "PackReader.h"

#include <filesystem>
#include <fstream>
#include <sstream>

std::string PackReader::packDir() {
    return QZ_ASSET_DIR;
}

bool PackReader::exists(const std::string& relative) {
    return std::filesystem::is_regular_file(path(relative));
}

std::string PackReader::text(const std::string& relative) {
    std::ifstream in(path(relative), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void PackReader::json(const std::string& relative, rapidjson::Document& doc) {
    doc.Parse(text(relative).c_str());
}
