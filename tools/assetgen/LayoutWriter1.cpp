/*
 * Writes a layout as one JSON document: the texture sheets, the widget tree and, when given, the
 * animations. The entry's root is first copied, given defaults and has its repeats expanded; the
 * copy is then converted recursively, node by node. That conversion also records node positions by
 * name, which the animation step uses to check its targets and to fill in frames without
 * coordinates, so the tree must be built before the animations. An error is printed and ends the
 * run with false before the file is written.
 */
#include "LayoutWriter1.h"

#include <cstdio>
#include <map>

#include "AssetPack.h"
#include "Fields.h"
#include "JsonText.h"
#include "LayoutNodes.h"

namespace assetgen {

namespace {

using Allocator = rapidjson::Document::AllocatorType;

// Copies the text into the allocator, so temporary strings can be passed. The explicit size spares
// a search for the terminator.
rapidjson::Value str(const std::string& s, Allocator& a) {
    return rapidjson::Value(s.c_str(), static_cast<rapidjson::SizeType>(s.size()), a);
}

rapidjson::Value pathData(const std::string& path, Allocator& a) {
    rapidjson::Value v(rapidjson::kObjectType);
    v.AddMember("path", str(path, a), a);
    return v;
}

// Several kinds share a class: "layer" and "node" become panels, and "sprite" an image view. The
// result is null for kinds that have no entry here, such as "particle" or "map", and the caller
// must test for that.
const char* classnameOf(const std::string& kind) {
    static const std::map<std::string, const char*> m{
        {"panel", "Panel"},         {"layer", "Panel"},          {"node", "Panel"},
        {"imageView", "ImageView"}, {"sprite", "ImageView"},     {"button", "Button"},
        {"text", "Label"},          {"skeleton", "YQSpineView"}, {"bmText", "LabelBMFont"},
        {"scroll", "ScrollView"},   {"list", "ListView"},        {"page", "PageView"}};
    auto found = m.find(kind);
    return found == m.end() ? nullptr : found->second;
}

// Splits a colour array into three members whose keys are the prefix plus R, G or B: [255, 128, 0]
// with prefix "color" gives colorR 255, colorG 128 and colorB 0. A missing colour, or one that
// fails the check for three numbers, comes out as white. Fractions are cut off, not rounded.
void addColour(rapidjson::Value& options, const rapidjson::Value& node, const char* key, const char* prefix,
               Allocator& a) {
    int rgb[3] = {255, 255, 255};
    if (const rapidjson::Value* c = Fields::list(node, key))
        if (Fields::numbers(*c, 3))
            for (int i = 0; i < 3; ++i)
                rgb[i] = static_cast<int>((*c)[static_cast<rapidjson::SizeType>(i)].GetDouble());
    const char* names[] = {"R", "G", "B"};
    for (int i = 0; i < 3; ++i)
        options.AddMember(str(std::string(prefix) + names[i], a), rapidjson::Value(rgb[i]), a);
}

// Converts a node and its subtree, filling `out` just before returning true; on false it is left
// untouched. An error in a descendant ends the whole conversion. The node usually belongs to a
// different document than `a`, so whatever is taken from it has to be copied into `a`.
bool writeNode(const std::string& path, const rapidjson::Value& node, Allocator& a, rapidjson::Value& out,
               std::map<std::string, std::pair<double, double>>& positions) {
    const std::string kind = Fields::text(node, "kind");
    const char* classname = classnameOf(kind);
    if (!classname) {
        std::fprintf(stderr, "assetgen: %s: node \"%s\" has a kind this dialect lacks (\"%s\")\n",
                     path.c_str(), Fields::text(node, "name").c_str(), kind.c_str());
        return false;
    }
    const std::string name = Fields::text(node, "name");
    const std::string file = Fields::text(node, "file");
    const bool hasSize = Fields::has(node, "size");
    const auto size = Fields::pair(node, "size", {64, 64});
    const auto pos = Fields::pair(node, "pos", {0, 0});
    // Stored under the node's name before its children are visited. If two nodes share a name, the
    // one visited later replaces the earlier position.
    positions[name] = pos;
    const auto anchor = Fields::pair(node, "anchor", {0.5, 0.5});
    const auto scale = Fields::pair(node, "scale", {1, 1});

    rapidjson::Value options(rapidjson::kObjectType);
    // The class names are string literals, so a reference is enough and no copy is needed.
    options.AddMember("classname", rapidjson::StringRef(classname), a);
    options.AddMember("name", str(name, a), a);
    options.AddMember("ZOrder", Fields::integer(node, "zOrder", 0), a);
    options.AddMember("x", pos.first, a);
    options.AddMember("y", pos.second, a);
    options.AddMember("scaleX", scale.first, a);
    options.AddMember("scaleY", scale.second, a);
    options.AddMember("anchorPointX", anchor.first, a);
    options.AddMember("anchorPointY", anchor.second, a);
    options.AddMember("rotation", Fields::number(node, "rotation", 0), a);
    options.AddMember("tag", Fields::integer(node, "tag", 0), a);
    options.AddMember("visible", Fields::flag(node, "visible", true), a);
    // Without a size the 64 x 64 fallback is still written as width and height, but ignoreSize is
    // then true.
    options.AddMember("ignoreSize", !hasSize, a);
    options.AddMember("width", size.first, a);
    options.AddMember("height", size.second, a);
    options.AddMember("flipX", Fields::flag(node, "flipX", false), a);
    options.AddMember("flipY", Fields::flag(node, "flipY", false), a);
    // As a std::string the comparisons below test the characters; comparing the char pointers
    // would test addresses.
    const std::string cls = classname;
    if (cls == "Panel") {
        options.AddMember("clipAble", Fields::flag(node, "clip", false), a);
    } else if (cls == "ImageView") {
        options.AddMember("fileNameData", pathData(file, a), a);
        addColour(options, node, "colour", "color", a);
        options.AddMember("opacity", Fields::integer(node, "alpha", 255), a);
    } else if (cls == "Button") {
        options.AddMember("normalData", pathData(file, a), a);
        // A state without a picture of its own shows the normal one, so both members are present
        // in either case.
        options.AddMember("pressedData", pathData(Fields::text(node, "pressed", file), a), a);
        options.AddMember("disabledData", pathData(Fields::text(node, "disabled", file), a), a);
        // The caption needs both its text and its font; with just one of them, neither member is
        // written.
        if (Fields::has(node, "text") && Fields::has(node, "font")) {
            options.AddMember("text", str(Fields::text(node, "text"), a), a);
            options.AddMember("fontName", str(Fields::text(node, "font"), a), a);
        }
        options.AddMember("fontSize", Fields::number(node, "fontSize", 20), a);
        addColour(options, node, "textColour", "textColor", a);
        addColour(options, node, "colour", "color", a);
        options.AddMember("opacity", Fields::integer(node, "alpha", 255), a);
    } else if (cls == "Label") {
        // An area of 0 x 0 stands for a label without a size, unlike width and height above, which
        // fall back to 64.
        options.AddMember("areaWidth", hasSize ? size.first : 0.0, a);
        options.AddMember("areaHeight", hasSize ? size.second : 0.0, a);
        addColour(options, node, "colour", "color", a);
        options.AddMember("opacity", Fields::integer(node, "alpha", 255), a);
        options.AddMember("fontSize", Fields::number(node, "fontSize", 20), a);
        if (Fields::has(node, "font")) options.AddMember("fontName", str(Fields::text(node, "font"), a), a);
        const std::string h = Fields::text(node, "hAlign"), v = Fields::text(node, "vAlign");
        // Unrecognised or absent values fall to 0, that is left and top; "centre" gives 1, and
        // "right" or "bottom" gives 2.
        options.AddMember("hAlignment", h == "right" ? 2 : h == "centre" ? 1 : 0, a);
        options.AddMember("vAlignment", v == "bottom" ? 2 : v == "centre" ? 1 : 0, a);
        options.AddMember("text", str(Fields::text(node, "text"), a), a);
    } else if (cls == "YQSpineView") {
        if (file.empty()) {
            std::fprintf(stderr, "assetgen: %s: skeleton node \"%s\" needs a file\n", path.c_str(),
                         name.c_str());
            return false;
        }
        // The skeleton's settings travel as JSON text inside a string member. They are built in a
        // small document with its own allocator, serialised, and the text is copied into `a`, so
        // nothing refers to this document once the block ends.
        rapidjson::Document property(rapidjson::kObjectType);
        auto& pa = property.GetAllocator();
        property.AddMember("JsonFile", str(file, pa), pa);
        property.AddMember("AtlasFile", str(Fields::withExtension(file, ".atlas"), pa), pa);
        property.AddMember("Skin", str(Fields::text(node, "skin", "default"), pa), pa);
        property.AddMember("Animation", str(Fields::text(node, "animation"), pa), pa);
        property.AddMember("AniLoop", Fields::flag(node, "loop", false), pa);
        options.AddMember("customProperty", str(JsonText::writeCompact(property), a), a);
    } else if (cls == "LabelBMFont") {
        addColour(options, node, "colour", "color", a);
        options.AddMember("opacity", Fields::integer(node, "alpha", 255), a);
        options.AddMember("fileNameData", pathData(file, a), a);
        options.AddMember("text", str(Fields::text(node, "text"), a), a);
    } else {
        // The classes left at this point are ScrollView, ListView and PageView. Direction is 1 for
        // vertical and 2 otherwise.
        options.AddMember("direction", Fields::flag(node, "vertical", false) ? 1 : 2, a);
        options.AddMember("editorClipAble", Fields::flag(node, "clip", false), a);
    }
    // Runs after the options are complete so that it can override them. An existing member is
    // replaced in place, since AddMember would create a second one with the same key: {"opacity":
    // 128} on an image view replaces the 255, while an unknown key is appended. This touches the
    // options alone; the name and classname written beside them below, and the recorded position,
    // keep the node's own values.
    if (const rapidjson::Value* extra = Fields::object(node, "extra")) {
        if (extra->IsObject()) {
            for (const auto& m : extra->GetObject()) {
                auto found = options.FindMember(m.name);
                if (found != options.MemberEnd())
                    found->value.CopyFrom(m.value, a);
                else
                    options.AddMember(rapidjson::Value(m.name, a), rapidjson::Value(m.value, a), a);
            }
        }
    }
    rapidjson::Value children(rapidjson::kArrayType);
    if (const rapidjson::Value* list = Fields::list(node, "children")) {
        for (const auto& child : list->GetArray()) {
            rapidjson::Value c;
            if (!writeNode(path, child, a, c, positions)) return false;
            children.PushBack(c, a);
        }
    }
    // AddMember moves its values, so options and children are empty after this and must not be
    // used again. Name and classname appear here as well as inside the options.
    out.SetObject();
    out.AddMember("classname", rapidjson::StringRef(classname), a);
    out.AddMember("name", str(name, a), a);
    out.AddMember("options", options, a);
    out.AddMember("children", children, a);
    return true;
}

}  // namespace

// Plans the files named in the node tree. Sheets are left out: write() expects them to have been
// planned already and fails if they are not.
void LayoutWriter1::plan(const std::string&, const rapidjson::Value& entry, AssetPack& pack) {
    if (const rapidjson::Value* root = Fields::object(entry, "root")) LayoutNodes::plan(*root, pack);
}

bool LayoutWriter1::write(const std::string& path, const rapidjson::Value& entry, AssetPack& pack) {
    rapidjson::Document doc(rapidjson::kObjectType);
    Allocator& a = doc.GetAllocator();
    rapidjson::Value textures(rapidjson::kArrayType), texturesPng(rapidjson::kArrayType);
    if (const rapidjson::Value* sheets = Fields::list(entry, "sheets")) {
        for (const auto& s : sheets->GetArray()) {
            const std::string plist = Fields::text(s, "plist"),
                              png = Fields::text(s, "png", Fields::withExtension(plist, ".png"));
            // The plist is written as the manifest gives it but looked up with the layout's folder
            // in front, so sheet names are relative to the layout.
            if (!pack.planned(Fields::folderOf(path) + plist)) {
                std::fprintf(stderr, "assetgen: %s: the sheet %s is not planned next to the layout\n",
                             path.c_str(), plist.c_str());
                return false;
            }
            textures.PushBack(str(plist, a), a);
            texturesPng.PushBack(str(png, a), a);
        }
    }
    // Both arrays are written even when there are no sheets. They are parallel: the same index
    // holds a sheet's plist and its png.
    doc.AddMember("textures", textures, a);
    doc.AddMember("texturesPng", texturesPng, a);

    // The entry is const, while the defaults and the expansion change the tree, so they work on a
    // copy. An entry without a root yields an empty panel named "root".
    rapidjson::Document rootSpec(rapidjson::kObjectType);
    if (const rapidjson::Value* root = Fields::object(entry, "root"))
        rootSpec.CopyFrom(*root, rootSpec.GetAllocator());
    auto& ra = rootSpec.GetAllocator();
    if (!Fields::has(rootSpec, "kind")) rootSpec.AddMember("kind", "panel", ra);
    if (!Fields::has(rootSpec, "name")) rootSpec.AddMember("name", "root", ra);
    // The root's anchor defaults to its corner, [0, 0], whereas writeNode gives other nodes the
    // centre, [0.5, 0.5].
    if (!Fields::has(rootSpec, "anchor")) {
        rapidjson::Value zero(rapidjson::kArrayType);
        zero.PushBack(0, ra).PushBack(0, ra);
        rootSpec.AddMember("anchor", zero, ra);
    }
    // Must come before writeNode, which ignores "repeat". The copies' names then enter the
    // positions, so an animation addresses "coin_2", not the "coin" it was made from.
    LayoutNodes::expandRepeats(rootSpec, ra);
    std::map<std::string, std::pair<double, double>> positions;
    rapidjson::Value tree;
    if (!writeNode(path, rootSpec, a, tree, positions)) return false;
    doc.AddMember("widgetTree", tree, a);

    if (const rapidjson::Value* list = Fields::list(entry, "animations")) {
        rapidjson::Value actions(rapidjson::kArrayType);
        for (const auto& anim : list->GetArray()) {
            rapidjson::Value action(rapidjson::kObjectType);
            action.AddMember("name", str(Fields::text(anim, "name"), a), a);
            action.AddMember("loop", Fields::flag(anim, "loop", false), a);
            action.AddMember("unittime", Fields::number(anim, "unittime", 0.1), a);
            rapidjson::Value nodes(rapidjson::kArrayType);
            if (const rapidjson::Value* nl = Fields::list(anim, "nodes")) {
                for (const auto& n : nl->GetArray()) {
                    const std::string name = Fields::text(n, "name");
                    // Tested before the lookup below, because operator[] on a map would insert a
                    // missing name at (0, 0) and hide the mistake.
                    if (!positions.count(name)) {
                        std::fprintf(stderr, "assetgen: %s: animation node \"%s\" is not in the tree\n",
                                     path.c_str(), name.c_str());
                        return false;
                    }
                    const auto pos = positions[name];
                    rapidjson::Value e(rapidjson::kObjectType);
                    e.AddMember("name", str(name, a), a);
                    e.AddMember("ActionTag", Fields::integer(n, "actionTag", 0), a);
                    rapidjson::Value frames(rapidjson::kArrayType);
                    if (const rapidjson::Value* fl = Fields::list(n, "frames")) {
                        for (const auto& f : fl->GetArray()) {
                            rapidjson::Value frame(rapidjson::kObjectType);
                            frame.AddMember("frameid", Fields::integer(f, "frameid", 0), a);
                            // A frame without x or y stays at the node's layout position: for a
                            // node at [30, 5], a frame giving just y = 20 is written as (30, 20).
                            // The other defaults are fixed values, not the node's own, so a node
                            // scaled by 2 needs its scale repeated in the frames to keep it.
                            frame.AddMember("positionx", Fields::number(f, "x", pos.first), a);
                            frame.AddMember("positiony", Fields::number(f, "y", pos.second), a);
                            frame.AddMember("rotation", Fields::number(f, "rotation", 0), a);
                            frame.AddMember("scalex", Fields::number(f, "scaleX", 1), a);
                            frame.AddMember("scaley", Fields::number(f, "scaleY", 1), a);
                            frame.AddMember("opacity", Fields::integer(f, "opacity", 255), a);
                            frame.AddMember("tweenType", Fields::integer(f, "tween", 0), a);
                            frames.PushBack(frame, a);
                        }
                    }
                    e.AddMember("actionframelist", frames, a);
                    nodes.PushBack(e, a);
                }
            }
            // Covers both a missing and an empty node list. A node without frames does pass, with
            // an empty frame list.
            if (nodes.Empty()) {
                std::fprintf(stderr, "assetgen: %s: animation \"%s\" needs nodes\n", path.c_str(),
                             Fields::text(anim, "name").c_str());
                return false;
            }
            action.AddMember("actionnodelist", nodes, a);
            actions.PushBack(action, a);
        }
        rapidjson::Value animation(rapidjson::kObjectType);
        animation.AddMember("actionlist", actions, a);
        doc.AddMember("animation", animation, a);
    }
    // Reached once everything above has succeeded, so a failed layout leaves no partial file; the
    // result is then that of the file write itself.
    return pack.writeFile(path, JsonText::write(doc));
}

}  // namespace assetgen
