#include "PictureWriter.h"

#include <cstdio>

#include "AssetPack.h"
#include "Fields.h"
#include "PngWriter.h"

namespace assetgen {

std::string PictureWriter::variantPath(const std::string& path, const std::string& suffix) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + suffix;
    return path.substr(0, dot) + suffix + path.substr(dot);
}

bool PictureWriter::render(const std::string& path, const rapidjson::Value& entry, AssetPack& pack, Raster& out) {
    const auto size = Fields::pair(entry, "size", {64, 64});
    const int w = static_cast<int>(size.first), h = static_cast<int>(size.second);
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192) {
        std::fprintf(stderr, "assetgen: %s: size %d x %d is out of range\n", path.c_str(), w, h);
        return false;
    }
    Rgba colour = Raster::colourFor(path);
    if (const rapidjson::Value* c = Fields::member(entry, "colour")) {
        if (c->IsArray() && c->Size() >= 3 && (*c)[0].IsInt() && (*c)[1].IsInt() && (*c)[2].IsInt()) {
            colour = Rgba{static_cast<uint8_t>((*c)[0].GetInt()), static_cast<uint8_t>((*c)[1].GetInt()),
                          static_cast<uint8_t>((*c)[2].GetInt()), 255};
        }
    }
    colour.a = static_cast<uint8_t>(Fields::integer(entry, "alpha", 255));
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
        int hx = w / 4, hy = h / 4, hw = w / 2, hh = h / 2;
        if (const rapidjson::Value* r = Fields::member(entry, "hole")) {
            if (r->IsArray() && r->Size() == 4) {
                hx = (*r)[0].GetInt(), hy = (*r)[1].GetInt(), hw = (*r)[2].GetInt(), hh = (*r)[3].GetInt();
            }
        }
        out.setAlphaEllipse(hx, hy, hw, hh, 0, false);
    } else if (shape == "polygon") {
        std::vector<std::pair<double, double>> points;
        if (const rapidjson::Value* poly = Fields::member(entry, "polygon")) {
            for (const auto& p : poly->GetArray())
                if (p.IsArray() && p.Size() == 2 && p[0].IsNumber() && p[1].IsNumber())
                    points.emplace_back(p[0].GetDouble(), p[1].GetDouble());
        }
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

bool PictureWriter::write(const std::string& path, const rapidjson::Value& entry, AssetPack& pack) {
    std::vector<std::string> paths{path};
    // A variant the manifests plan themselves (another size, say) is left to its own entry.
    for (const std::string& suffix : Fields::texts(entry, "variants"))
        if (!pack.planned(variantPath(path, suffix))) paths.push_back(variantPath(path, suffix));
    for (const std::string& p : paths) {
        Raster raster(1, 1);
        if (!render(p, entry, pack, raster)) return false;
        const std::vector<unsigned char> png = PngWriter::encode(raster, p);
        if (png.empty() || !pack.writeFile(p, png)) return false;
    }
    return true;
}

}  // namespace assetgen
