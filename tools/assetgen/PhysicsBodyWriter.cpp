/*
 * Translates the manifest's short description of physics bodies into the nested property list of
 * bodies, fixtures and shapes. write() picks the entry's bodies or a built-in default, walks body
 * by body and fixture by fixture, and fills absent members with defaults. The tree is built from
 * the inside out, because RapidJSON moves a value into its parent and leaves the source null.
 * PlistWriter then gives the text that the pack stores.
 */
#include "PhysicsBodyWriter.h"

#include <cstdio>

#include "AssetPack.h"
#include "Fields.h"
#include "PlistWriter.h"

namespace assetgen {

namespace {
// Coordinates are stored as text, so (0.5, 0.5) becomes "{0.5,0.5}". %g keeps six significant
// digits and needs at most 13 characters for a number, which the buffer holds with room to spare.
std::string point(double x, double y) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "{%g,%g}", x, y);
    return buf;
}
}  // namespace

bool PhysicsBodyWriter::write(const std::string& path, const rapidjson::Value& entry, AssetPack& pack) {
    // Declared at this level because bodies may point into it until the loop below has ended.
    rapidjson::Document defaults;
    defaults.Parse(
        R"({"body":{"anchor":[0.5,0.5],"fixtures":[{"type":"POLYGON","polygons":[[[0,0],[64,0],[64,64],[0,64]]]}]}})");
    const rapidjson::Value* bodies = Fields::object(entry, "bodies");
    if (!bodies) bodies = &defaults;
    // GetObject() below asserts on other kinds of value, so this has to be checked first.
    if (!bodies->IsObject()) {
        std::fprintf(stderr, "assetgen: %s: \"bodies\" must be an object\n", path.c_str());
        return false;
    }
    rapidjson::Document plist(rapidjson::kObjectType);
    auto& a = plist.GetAllocator();
    // Copies the characters into the plist's allocator, since the strings passed in are mostly
    // temporaries that are gone before the plist is written.
    auto text = [&](const std::string& s) { return rapidjson::Value(s.c_str(), a); };
    rapidjson::Value outBodies(rapidjson::kObjectType);
    for (const auto& body : bodies->GetObject()) {
        rapidjson::Value b(rapidjson::kObjectType);
        const auto anchor = Fields::pair(body.value, "anchor", {0.5, 0.5});
        b.AddMember("anchorpoint", text(point(anchor.first, anchor.second)), a);
        rapidjson::Value fixtures(rapidjson::kArrayType);
        // A body without a fixture list is still written, with an empty array.
        if (const rapidjson::Value* list = Fields::list(body.value, "fixtures")) {
            for (const auto& f : list->GetArray()) {
                rapidjson::Value fx(rapidjson::kObjectType);
                fx.AddMember("filter_categoryBits", Fields::integer(f, "categoryBits", 1), a);
                // 65535 sets the sixteen low bits, so the default mask includes the default
                // category bit 1.
                fx.AddMember("filter_maskBits", Fields::integer(f, "maskBits", 65535), a);
                fx.AddMember("filter_groupIndex", Fields::integer(f, "groupIndex", 0), a);
                fx.AddMember("friction", Fields::number(f, "friction", 0.2), a);
                fx.AddMember("density", Fields::number(f, "density", 2), a);
                fx.AddMember("restitution", Fields::number(f, "restitution", 0), a);
                fx.AddMember("isSensor", Fields::flag(f, "isSensor", false), a);
                fx.AddMember("userdataCbValue", Fields::integer(f, "userdataCbValue", 0), a);
                const std::string type = Fields::text(f, "type", "POLYGON");
                fx.AddMember("fixture_type", text(type), a);
                // The comparison is exact: "CIRCLE" gets a circle member, and other type texts are
                // written as given but with a polygons member.
                if (type == "CIRCLE") {
                    rapidjson::Value circle(rapidjson::kObjectType);
                    const auto pos = Fields::pair(f, "position", {0, 0});
                    circle.AddMember("radius", Fields::number(f, "radius", 32), a);
                    circle.AddMember("position", text(point(pos.first, pos.second)), a);
                    fx.AddMember("circle", circle, a);
                } else {
                    rapidjson::Value polygons(rapidjson::kArrayType);
                    if (const rapidjson::Value* polys = Fields::list(f, "polygons")) {
                        for (const auto& poly : polys->GetArray()) {
                            // Damaged input is dropped piece by piece: a polygon that is not an
                            // array is left out whole, while a bad point is left out of its
                            // polygon and the other points stay in order.
                            if (!poly.IsArray()) continue;
                            rapidjson::Value pts(rapidjson::kArrayType);
                            for (const auto& p : poly.GetArray())
                                if (Fields::numbers(p, 2))
                                    pts.PushBack(text(point(p[0].GetDouble(), p[1].GetDouble())), a);
                            polygons.PushBack(pts, a);
                        }
                    }
                    fx.AddMember("polygons", polygons, a);
                }
                fixtures.PushBack(fx, a);
            }
        }
        b.AddMember("fixtures", fixtures, a);
        // Body names belong to the entry or to defaults, so the name is copied into the plist's
        // allocator.
        outBodies.AddMember(rapidjson::Value(body.name, a), b, a);
    }
    rapidjson::Value meta(rapidjson::kObjectType);
    meta.AddMember("format", 1, a);
    meta.AddMember("ptm_ratio", Fields::number(entry, "ptm", 32), a);
    plist.AddMember("bodies", outBodies, a);
    plist.AddMember("metadata", meta, a);
    return pack.writeFile(path, PlistWriter::write(plist));
}

}  // namespace assetgen
