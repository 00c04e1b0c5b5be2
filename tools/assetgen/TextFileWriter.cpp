/*
 * Joins the entry's lines in order and hands the result to the pack; no lines give an empty text.
 */
#include "TextFileWriter.h"

#include "AssetPack.h"
#include "Fields.h"

namespace assetgen {

bool TextFileWriter::write(const std::string& path, const rapidjson::Value& entry, AssetPack& pack) {
    std::string text;
    for (const std::string& line : Fields::texts(entry, "lines")) text += line + "\n";
    return pack.writeFile(path, text);
}

}  // namespace assetgen
