/*
 * Works on a manifest's node tree in two independent ways. The planning pass walks the tree
 * read-only and asks the pack for the files its nodes name, choosing the entry by node kind. The
 * expanding pass rewrites the tree in place, turning a repeated child into numbered copies.
 * Planning does not need the expanded tree, because copies name the same files as the child they
 * come from.
 */
#include "LayoutNodes.h"

#include <set>

#include "AssetPack.h"
#include "Fields.h"

namespace assetgen {

bool LayoutNodes::knownKind(const std::string& kind) {
    static const std::set<std::string> kinds{
        "sprite", "imageView", "panel", "layer",    "node",    "skeleton", "button",    "text",    "bmText",
        "scroll", "list",      "page",  "particle", "project", "map",      "gameLayer", "gameNode"};
    return kinds.count(kind) != 0;
}

// Rebuilds the children array instead of inserting into it, which would disturb the loop over it.
// The node passed in is not itself repeated, since a "repeat" is handled by the parent's loop. A
// count of zero or less drops the child.
void LayoutNodes::expandRepeats(rapidjson::Value& node, rapidjson::Document::AllocatorType& a) {
    if (!node.IsObject() || !node.HasMember("children") || !node["children"].IsArray()) return;
    rapidjson::Value expanded(rapidjson::kArrayType);
    for (auto& child : node["children"].GetArray()) {
        // Going depth first means inner repeats are already expanded when this child is copied, so
        // the work is done once and not per copy.
        expandRepeats(child, a);
        const rapidjson::Value* repeat = Fields::object(child, "repeat");
        if (!repeat) {
            expanded.PushBack(rapidjson::Value(child, a), a);
            continue;
        }
        const int count = Fields::integer(*repeat, "count", 1);
        const auto step = Fields::pair(*repeat, "step", {0, 0});
        const auto pos = Fields::pair(child, "pos", {0, 0});
        const std::string name = Fields::text(child, "name");
        for (int i = 0; i < count; ++i) {
            rapidjson::Value copy(child, a);
            // AddMember does not look for an existing key, so the old members must go first or the
            // copy would carry them twice.
            copy.RemoveMember("repeat");
            copy.RemoveMember("name");
            copy.RemoveMember("pos");
            const std::string copyName = name + "_" + std::to_string(i + 1);
            copy.AddMember("name", rapidjson::Value(copyName.c_str(), a), a);
            rapidjson::Value at(rapidjson::kArrayType);
            // The first copy stays at the child's own position: pos [10, 0], step [20, 0] and
            // count 3 give x = 10, 30 and 50, named name_1 to name_3.
            at.PushBack(pos.first + step.first * i, a).PushBack(pos.second + step.second * i, a);
            copy.AddMember("pos", at, a);
            if (Fields::has(copy, "actionTag"))
                copy["actionTag"].SetInt(Fields::integer(child, "actionTag") + i);
            expanded.PushBack(copy, a);
        }
    }
    node["children"] = expanded;
}

void LayoutNodes::plan(const rapidjson::Value& node, AssetPack& pack) {
    if (!node.IsObject()) return;
    const std::string kind = Fields::text(node, "kind");
    const std::string file = Fields::text(node, "file");
    const auto size = Fields::pair(node, "size", {64, 64});
    // StringRef keeps just the pointer, so the key must outlive the document, as the literals
    // passed below do; the path is copied.
    auto makeEntry = [](rapidjson::Document& d, const char* key, const std::string& path) {
        d.SetObject();
        d.AddMember(rapidjson::StringRef(key), rapidjson::Value(path.c_str(), d.GetAllocator()),
                    d.GetAllocator());
    };
    if (kind == "sprite" || kind == "imageView" || kind == "panel" || kind == "layer" || kind == "node" ||
        kind == "scroll" || kind == "list" || kind == "page") {
        pack.requirePicture(file, size.first, size.second);
    } else if (kind == "button") {
        pack.requirePicture(file, size.first, size.second);
        pack.requirePicture(Fields::text(node, "pressed"), size.first, size.second);
        pack.requirePicture(Fields::text(node, "disabled"), size.first, size.second);
    } else if (kind == "skeleton" && !file.empty()) {
        rapidjson::Document d;
        makeEntry(d, "skeleton", file);
        auto& a = d.GetAllocator();
        const std::string animation = Fields::text(node, "animation");
        if (!animation.empty()) {
            rapidjson::Value list(rapidjson::kArrayType);
            list.PushBack(rapidjson::Value(animation.c_str(), a), a);
            d.AddMember("animations", list, a);
        }
        const std::string skin = Fields::text(node, "skin");
        // The default skin needs no entry of its own. Another name, say "red", becomes {"red": []}
        // under "skins".
        if (!skin.empty() && skin != "default") {
            rapidjson::Value skins(rapidjson::kObjectType);
            skins.AddMember(rapidjson::Value(skin.c_str(), a), rapidjson::Value(rapidjson::kArrayType), a);
            d.AddMember("skins", skins, a);
        }
        pack.contribute(d);
    } else if (kind == "particle" && !file.empty()) {
        rapidjson::Document d;
        makeEntry(d, "particle", file);
        d.AddMember("duration", Fields::number(node, "duration", -1), d.GetAllocator());
        pack.require(d);
    } else if (kind == "bmText" && !file.empty()) {
        rapidjson::Document d;
        makeEntry(d, "bitmapFont", file);
        pack.require(d);
    } else if (kind == "map" && !file.empty()) {
        rapidjson::Document d;
        makeEntry(d, "tmx", file);
        pack.require(d);
    }
    // Kept outside the chain above because a button needs its pictures and a font as well.
    const std::string font = Fields::text(node, "font");
    if (!font.empty() && (kind == "text" || kind == "button")) {
        rapidjson::Document d;
        makeEntry(d, "font", font);
        pack.require(d);
    }
    if (const rapidjson::Value* children = Fields::list(node, "children")) {
        if (children->IsArray())
            for (const auto& child : children->GetArray()) plan(child, pack);
    }
}

}  // namespace assetgen
