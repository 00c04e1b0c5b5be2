/*
 * Turns a list of named, sized regions into a square page picture and the text that locates each
 * region on it. write() reads the regions from a manifest entry and hands them to writeAtlas(),
 * which other code can call directly. There duplicates are dropped, the page size is found by
 * trial packing, and one loop then draws the regions and describes them from the same positions.
 */
#include "AtlasWriter.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "AssetPack.h"
#include "Fields.h"
#include "PictureWriter.h"
#include "PngWriter.h"

namespace assetgen {

bool AtlasWriter::write(const std::string& path, const rapidjson::Value& entry, AssetPack& pack) {
    std::vector<Region> regions;
    if (const rapidjson::Value* list = Fields::list(entry, "regions")) {
        for (const auto& r : list->GetArray()) {
            Region region;
            if (r.IsString()) {
                // A region given as a bare string keeps the default size of Region.
                region.name = r.GetString();
            } else {
                region.name = Fields::text(r, "name");
                const auto size = Fields::pair(r, "size", {40, 40});
                // Fractions are cut off, so 40.9 becomes 40 and 0.5 becomes 0, which writeAtlas()
                // refuses.
                region.width = static_cast<int>(size.first), region.height = static_cast<int>(size.second);
            }
            regions.push_back(region);
        }
    }
    return writeAtlas(path, regions, pack);
}

bool AtlasWriter::writeAtlas(const std::string& path, const std::vector<Region>& input, AssetPack& pack) {
    std::vector<Region> regions;
    std::set<std::string> seen;
    for (const Region& r : input) {
        if (r.name.empty() || r.width <= 0 || r.height <= 0) {
            std::fprintf(stderr, "assetgen: %s: a region needs a name and a positive size\n", path.c_str());
            return false;
        }
        // insert() reports false for a name already seen, so the first size of a name stands.
        if (seen.insert(r.name).second) regions.push_back(r);
    }
    if (regions.empty()) {
        std::fprintf(stderr, "assetgen: %s: an atlas needs a region\n", path.c_str());
        return false;
    }
    std::vector<std::pair<int, int>> at(regions.size());
    int page = 64;
    for (;; page *= 2) {
        int x = 0, y = 0, shelf = 0;
        bool fits = true;
        for (size_t i = 0; i < regions.size(); ++i) {
            const Region& r = regions[i];
            // Regions go left to right on a shelf as high as its tallest region, with gaps of 2.
            // Three regions of 40 x 40 fail on a page of 64, as the second wraps to y 42 and would
            // end at 82. On 128 they land at x 0, 42 and 84, the last ending at 124.
            if (x + r.width > page) x = 0, y += shelf + 2, shelf = 0;
            if (r.width > page || y + r.height > page) {
                // Positions already stored are overwritten by the next pass, which starts again
                // from the corner.
                fits = false;
                break;
            }
            at[i] = {x, y};
            x += r.width + 2;
            shelf = std::max(shelf, r.height);
        }
        if (fits || page >= 8192) break;
    }
    const std::string pagePath = Fields::withExtension(path, ".png");
    const std::string pageName = Fields::fileNameOf(pagePath);
    Raster sheet(page, page);
    std::string text = "\n" + pageName + "\n";
    text += "size: " + std::to_string(page) + "," + std::to_string(page) + "\n";
    text += "format: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
    for (size_t i = 0; i < regions.size(); ++i) {
        const Region& r = regions[i];
        rapidjson::Document pictureEntry(rapidjson::kObjectType);
        rapidjson::Value size(rapidjson::kArrayType);
        size.PushBack(r.width, pictureEntry.GetAllocator()).PushBack(r.height, pictureEntry.GetAllocator());
        pictureEntry.AddMember("size", size, pictureEntry.GetAllocator());
        Raster picture(1, 1);
        if (!PictureWriter::render(r.name, pictureEntry, pack, picture)) return false;
        sheet.blit(picture, at[i].first, at[i].second);
        const std::string w = std::to_string(r.width), h = std::to_string(r.height);
        text += r.name + "\n";
        text += "  rotate: false\n";
        text += "  xy: " + std::to_string(at[i].first) + ", " + std::to_string(at[i].second) + "\n";
        text += "  size: " + w + ", " + h + "\n";
        // The original size equals the packed size and the offset is 0, as nothing is trimmed from
        // a region.
        text += "  orig: " + w + ", " + h + "\n";
        text += "  offset: 0, 0\n  index: -1\n";
    }
    const std::vector<unsigned char> png = PngWriter::encode(sheet, pagePath);
    // The page goes first, so a page that fails to encode or write leaves no new atlas text naming
    // it.
    if (png.empty() || !pack.writeFile(pagePath, png)) return false;
    return pack.writeFile(path, text);
}

}  // namespace assetgen
