/*
 * Lays a list of frames out on one square PNG page and writes a plist that says where each one
 * sits. Each frame is first rendered to its own raster, since the layout needs the real sizes. The
 * layout is then tried on pages that double in size, and only afterwards are pixels copied. The
 * page goes out before the plist, so a page that fails stops the run before the plist is written.
 */
#include "SpriteSheetWriter.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "AssetPack.h"
#include "Fields.h"
#include "PictureWriter.h"
#include "PlistWriter.h"
#include "PngWriter.h"

namespace assetgen {

bool SpriteSheetWriter::write(const std::string& path, const rapidjson::Value& entry, AssetPack& pack) {
    struct Frame {
        std::string name;
        Raster raster{1, 1};
        int x = 0, y = 0;
    };
    std::vector<Frame> frames;
    const rapidjson::Value* list = Fields::list(entry, "frames");
    if (!list || !list->IsArray() || list->Empty()) {
        std::fprintf(stderr, "assetgen: %s: a sheet needs \"frames\"\n", path.c_str());
        return false;
    }
    for (const auto& f : list->GetArray()) {
        Frame frame;
        // For a frame given as a bare string this stays empty, and the renderer gets only the
        // default size added below.
        rapidjson::Document frameEntry(rapidjson::kObjectType);
        if (f.IsString()) {
            frame.name = f.GetString();
        } else if (f.IsObject() && f.HasMember("name") && f["name"].IsString()) {
            frame.name = f["name"].GetString();
            // A deep copy into this document's own allocator, so a size can be added without
            // touching the sheet's entry.
            frameEntry.CopyFrom(f, frameEntry.GetAllocator());
        } else {
            std::fprintf(stderr, "assetgen: %s: a frame needs a name\n", path.c_str());
            return false;
        }
        if (!Fields::has(frameEntry, "size")) {
            rapidjson::Value size(rapidjson::kArrayType);
            size.PushBack(32, frameEntry.GetAllocator()).PushBack(32, frameEntry.GetAllocator());
            frameEntry.AddMember("size", size, frameEntry.GetAllocator());
        }
        if (!PictureWriter::render(frame.name, frameEntry, pack, frame.raster)) return false;
        frames.push_back(std::move(frame));
    }
    int page = 64;
    for (;; page *= 2) {
        // Each page size starts again from an empty page, because positions found on a smaller one
        // no longer apply.
        int x = 0, y = 0, shelf = 0;
        bool fits = true;
        for (Frame& f : frames) {
            // A full shelf is closed at the height of its tallest frame plus a gap of 2. On a 64
            // page, three 30 x 30 frames land at (0,0), (32,0) and (0,32).
            if (x + f.raster.width() > page) x = 0, y += shelf + 2, shelf = 0;
            if (f.raster.width() > page || y + f.raster.height() > page) {
                fits = false;
                break;
            }
            f.x = x, f.y = y;
            x += f.raster.width() + 2;
            shelf = std::max(shelf, f.raster.height());
        }
        if (fits || page >= 8192) break;
    }
    Raster sheet(page, page);
    for (const Frame& f : frames) sheet.blit(f.raster, f.x, f.y);
    const std::string pagePath = Fields::withExtension(path, ".png");
    const std::vector<unsigned char> png = PngWriter::encode(sheet, pagePath);
    // An empty encoding counts as a failure.
    if (png.empty() || !pack.writeFile(pagePath, png)) return false;

    rapidjson::Document plist(rapidjson::kObjectType);
    auto& a = plist.GetAllocator();
    // Copies the string into the plist's allocator, which the temporaries passed in below need.
    auto text = [&](const std::string& s) { return rapidjson::Value(s.c_str(), a); };
    rapidjson::Value dict(rapidjson::kObjectType);
    for (const Frame& f : frames) {
        const std::string w = std::to_string(f.raster.width()), h = std::to_string(f.raster.height());
        rapidjson::Value info(rapidjson::kObjectType);
        info.AddMember(
            "frame",
            text("{{" + std::to_string(f.x) + "," + std::to_string(f.y) + "},{" + w + "," + h + "}}"), a);
        // Frames are placed whole and unrotated, so the offset is zero and the source rectangle
        // covers the full size.
        info.AddMember("offset", text("{0,0}"), a);
        info.AddMember("rotated", false, a);
        info.AddMember("sourceColorRect", text("{{0,0},{" + w + "," + h + "}}"), a);
        info.AddMember("sourceSize", text("{" + w + "," + h + "}"), a);
        dict.AddMember(text(f.name), info, a);
    }
    plist.AddMember("frames", dict, a);
    rapidjson::Value meta(rapidjson::kObjectType);
    const std::string pageName = Fields::fileNameOf(pagePath);
    meta.AddMember("format", 2, a);
    meta.AddMember("realTextureFileName", text(pageName), a);
    meta.AddMember("size", text("{" + std::to_string(page) + "," + std::to_string(page) + "}"), a);
    meta.AddMember("textureFileName", text(pageName), a);
    plist.AddMember("metadata", meta, a);
    return pack.writeFile(path, PlistWriter::write(plist));
}

}  // namespace assetgen
