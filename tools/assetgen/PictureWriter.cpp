/*
 * Draws placeholder pictures and stores them as PNG files. write() gathers the entry's own path
 * and its variants, then renders, encodes and stores them one at a time. render() works in layers:
 * fill, then label, then shape, and the shape changes only alpha, so it cuts through the label as
 * well. It takes colour and label from the path it is given, which is how variants of one entry
 * come to differ.
 */
#include "PictureWriter.h"

#include <algorithm>
#include <cstdio>

#include "AssetPack.h"
#include "Fields.h"
#include "PngWriter.h"

namespace assetgen {

std::string PictureWriter::variantPath(const std::string& path, const std::string& suffix) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a folder, not to an extension: "a.b/c" with "_s"
    // gives "a.b/c_s".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + suffix;
    return path.substr(0, dot) + suffix + path.substr(dot);
}

bool PictureWriter::render(const std::string& path, const rapidjson::Value& entry, AssetPack& pack,
                           Raster& out) {
    const auto size = Fields::pair(entry, "size", {64, 64});
    // Fractions are cut off before the range check, so 64.9 becomes 64 and 0.5 becomes 0 and is
    // refused. The upper limit keeps a raster at or below 8192 x 8192 x 4 bytes, which is 256 MiB.
    const int w = static_cast<int>(size.first), h = static_cast<int>(size.second);
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192) {
        std::fprintf(stderr, "assetgen: %s: size %d x %d is out of range\n", path.c_str(), w, h);
        return false;
    }
    Rgba colour = Raster::colourFor(path);
    if (const rapidjson::Value* c = Fields::list(entry, "colour")) {
        // Without three numbers here the colour derived from the path stays. Channels are clamped
        // rather than refused: 300 becomes 255 and -5 becomes 0.
        if (Fields::numbers(*c, 3)) {
            auto channel = [&](rapidjson::SizeType i) {
                return static_cast<uint8_t>(std::clamp(static_cast<int>((*c)[i].GetDouble()), 0, 255));
            };
            colour = Rgba{channel(0), channel(1), channel(2), 255};
        }
    }
    // Set after the colour is chosen, so it applies to a derived and to a given colour alike.
    colour.a = static_cast<uint8_t>(std::clamp(Fields::integer(entry, "alpha", 255), 0, 255));
    out = Raster(w, h, colour);
    if (Fields::flag(entry, "label", true)) {
        Rgba ink = Raster::textColourOn(colour);
        ink.a = colour.a;
        pack.painter().drawFitted(out, path, ink);
    }
    const std::string shape = Fields::text(entry, "shape");
    if (shape == "mask") {
        out.setAlphaEllipse(0, 0, w, h, 0, true);
    } else if (shape == "hole") {
        // For a 64 x 64 picture the default hole is the rectangle from (16, 16) that is 32 wide
        // and 32 high.
        int hx = w / 4, hy = h / 4, hw = w / 2, hh = h / 2;
        if (const rapidjson::Value* r = Fields::list(entry, "hole")) {
            if (Fields::numbers(*r, 4)) {
                hx = static_cast<int>((*r)[0].GetDouble()), hy = static_cast<int>((*r)[1].GetDouble());
                hw = static_cast<int>((*r)[2].GetDouble()), hh = static_cast<int>((*r)[3].GetDouble());
            }
        }
        out.setAlphaEllipse(hx, hy, hw, hh, 0, false);
    } else if (shape == "polygon") {
        std::vector<std::pair<double, double>> points;
        if (const rapidjson::Value* poly = Fields::list(entry, "polygon")) {
            for (const auto& p : poly->GetArray())
                if (Fields::numbers(p, 2)) points.emplace_back(p[0].GetDouble(), p[1].GetDouble());
        }
        // Points that are not number pairs were skipped above, so they do not count towards the
        // three.
        if (points.size() < 3) {
            std::fprintf(stderr, "assetgen: %s: a polygon needs three points\n", path.c_str());
            return false;
        }
        out.clearOutsidePolygon(points);
    } else if (!shape.empty() && shape != "none") {
        std::fprintf(stderr, "assetgen: %s: unknown shape \"%s\"\n", path.c_str(), shape.c_str());
        return false;
    }
    return true;
}

// Stops at the first failure; pictures stored before it stay in the pack.
bool PictureWriter::write(const std::string& path, const rapidjson::Value& entry, AssetPack& pack) {
    std::vector<std::string> paths{path};
    // A variant the manifests plan themselves (another size, say) is left to its own entry.
    for (const std::string& suffix : Fields::texts(entry, "variants"))
        if (!pack.planned(variantPath(path, suffix))) paths.push_back(variantPath(path, suffix));
    for (const std::string& p : paths) {
        // Only a placeholder for render() to replace; it is 1 x 1 because a raster may not be
        // empty.
        Raster raster(1, 1);
        if (!render(p, entry, pack, raster)) return false;
        const std::vector<unsigned char> png = PngWriter::encode(raster, p);
        if (png.empty() || !pack.writeFile(p, png)) return false;
    }
    return true;
}

}  // namespace assetgen
