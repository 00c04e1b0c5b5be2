/*
 * Writes an orthogonal tile map whose single layer is a checkerboard of two tiles, and requests
 * the picture that holds them. plan() asks the pack for the picture and write() produces the map.
 * The two share no state: each works out the picture name and tile size from the entry, so the
 * "_tiles.png" suffix and the default tile size must stay the same in both.
 */
#include "TmxWriter.h"

#include <cstdio>

#include "AssetPack.h"
#include "Fields.h"

namespace assetgen {

void TmxWriter::plan(const std::string& path, const rapidjson::Value& entry, AssetPack& pack) {
    const auto tile = Fields::pair(entry, "tile", {40, 30});
    if (tile.first <= 0 || tile.second <= 0) return;  // write() reports it
    const std::string picturePath = Fields::withExtension(path, "_tiles.png");
    rapidjson::Document picture(rapidjson::kObjectType);
    auto& a = picture.GetAllocator();
    picture.AddMember("picture", rapidjson::Value(picturePath.c_str(), a), a);
    rapidjson::Value pictureSize(rapidjson::kArrayType);
    // Two tiles side by side: a 40 x 30 tile needs an 80 x 30 picture, the same size write()
    // states for the tileset image.
    pictureSize.PushBack(2 * static_cast<int>(tile.first), a).PushBack(static_cast<int>(tile.second), a);
    picture.AddMember("size", pictureSize, a);
    picture.AddMember("label", false, a);
    pack.require(picture);
}

bool TmxWriter::write(const std::string& path, const rapidjson::Value& entry, AssetPack& pack) {
    const auto size = Fields::pair(entry, "size", {4, 3});
    const auto tile = Fields::pair(entry, "tile", {40, 30});
    const int cols = static_cast<int>(size.first), rows = static_cast<int>(size.second);
    const int tw = static_cast<int>(tile.first), th = static_cast<int>(tile.second);
    const std::string encoding = Fields::text(entry, "encoding", "csv");
    // Other encodings are refused here because the code below treats whatever is not "csv" as xml.
    if (cols <= 0 || rows <= 0 || tw <= 0 || th <= 0 || (encoding != "csv" && encoding != "xml")) {
        std::fprintf(stderr, "assetgen: %s: bad map size, tile size or encoding\n", path.c_str());
        return false;
    }
    // The map names the picture without its folder, as image sources are relative to the map file.
    const std::string tilesFile = Fields::fileNameOf(Fields::withExtension(path, "_tiles.png"));

    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<map version=\"1.0\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"%d\" "
                  "height=\"%d\" "
                  "tilewidth=\"%d\" tileheight=\"%d\" nextobjectid=\"1\">\n"
                  " <tileset firstgid=\"1\" name=\"tiles\" tilewidth=\"%d\" tileheight=\"%d\" "
                  "tilecount=\"2\" columns=\"2\">\n"
                  "  <image source=\"%s\" width=\"%d\" height=\"%d\"/>\n"
                  " </tileset>\n"
                  " <layer name=\"layer1\" width=\"%d\" height=\"%d\">\n",
                  cols, rows, tw, th, tw, th, tilesFile.c_str(), 2 * tw, th, cols, rows);
    std::string xml = buf;
    xml += encoding == "csv" ? "  <data encoding=\"csv\">\n" : "  <data>\n";
    for (int r = 0; r < rows; ++r) {
        std::string line;
        for (int c = 0; c < cols; ++c) {
            // Ids start at 1 to match firstgid, since 0 means an empty cell. Row 0 runs 1, 2, 1
            // and row 1 runs 2, 1, 2.
            const int gid = 1 + (r + c) % 2;
            if (encoding == "csv") {
                line += std::to_string(gid);
                // A comma follows each id but the very last, also at row ends: a 2 x 2 map gives
                // "1,2," and then "2,1".
                if (r < rows - 1 || c < cols - 1) line += ",";
            } else {
                line += "   <tile gid=\"" + std::to_string(gid) + "\"/>\n";
            }
        }
        xml += encoding == "csv" ? line + "\n" : line;
    }
    xml += "  </data>\n </layer>\n</map>\n";
    return pack.writeFile(path, xml);
}

}  // namespace assetgen
