/*
 * Builds an XML table in memory, one self-closing element for each row object and one attribute
 * for each of its members, and hands it to the pack in one piece, so a row that is not an object
 * ends the work before anything is written.
 */
#include "MessageTableWriter.h"

#include <cstdio>

#include "AssetPack.h"
#include "Fields.h"
#include "PlistWriter.h"

namespace assetgen {

bool MessageTableWriter::write(const std::string& path, const rapidjson::Value& entry, AssetPack& pack) {
    const std::string element = Fields::text(entry, "element", "MessageTemplate");
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<XML_TABLE>\n";
    if (const rapidjson::Value* rows = Fields::list(entry, "rows")) {
        for (const auto& row : rows->GetArray()) {
            if (!row.IsObject()) {
                std::fprintf(stderr, "assetgen: %s: a row is not an object\n", path.c_str());
                return false;
            }
            xml += "  <" + element;
            for (const auto& m : row.GetObject()) {
                // Texts are kept and ints printed in decimal; other kinds, such as 1.5, true or
                // null, give an empty attribute.
                const std::string value = m.value.IsString() ? m.value.GetString()
                                          : m.value.IsInt()  ? std::to_string(m.value.GetInt())
                                                             : std::string();
                xml += std::string(" ") + m.name.GetString() + "=\"" + PlistWriter::escape(value) + "\"";
            }
            xml += "/>\n";
        }
    }
    xml += "</XML_TABLE>\n";
    return pack.writeFile(path, xml);
}

}  // namespace assetgen
