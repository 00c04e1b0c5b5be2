/*
 * Reads the pack's font file whole, in binary mode, and writes the bytes to the planned path,
 * ignoring everything else in the entry; an unreadable font fails that path.
 */
#include "FontWriter.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "AssetPack.h"

namespace assetgen {

bool FontWriter::write(const std::string& path, const rapidjson::Value&, AssetPack& pack) {
    std::ifstream in(pack.fontFile(), std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "assetgen: %s: cannot read the font %s\n", path.c_str(),
                     pack.fontFile().c_str());
        return false;
    }
    std::stringstream bytes;
    bytes << in.rdbuf();
    return pack.writeFile(path, bytes.str());
}

}  // namespace assetgen
