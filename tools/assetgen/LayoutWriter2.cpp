/*
 * Turns a manifest entry for a dialect-2 layout into a JSON document and hands its text to the
 * pack. The plan step asks the pack for the pictures that the nodes and the FileData key frames
 * name. The write step completes a private copy of the root description, lets writeNode recurse
 * through it, and lets writeFrame build the key frames of each timeline. Both helpers take memory
 * from the output document's allocator, so finished values are moved into their parents without
 * copying. A false from either helper ends the write before the pack is given a file, so a bad
 * node or frame leaves no half-built layout.
 */
#include "LayoutWriter2.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "AssetPack.h"
#include "Fields.h"
#include "JsonText.h"
#include "LayoutNodes.h"

namespace assetgen {

namespace {

using Allocator = rapidjson::Document::AllocatorType;

// Copies the characters into the allocator, so the argument may be a temporary such as the result
// of Fields::text. Values that must outlive the call go through here rather than through
// StringRef.
rapidjson::Value str(const std::string& s, Allocator& a) {
    return rapidjson::Value(s.c_str(), static_cast<rapidjson::SizeType>(s.size()), a);
}

// StringRef stores the key pointers without copying, so both keys must outlive the document; the
// callers pass string literals.
rapidjson::Value xy(const char* kx, double x, const char* ky, double y, Allocator& a) {
    rapidjson::Value v(rapidjson::kObjectType);
    v.AddMember(rapidjson::StringRef(kx), x, a);
    v.AddMember(rapidjson::StringRef(ky), y, a);
    return v;
}

// Falls back to white when the list is missing. The "A" member is a constant 255 and takes nothing
// from the manifest; a node's opacity travels separately in "Alpha".
rapidjson::Value colour(const rapidjson::Value& node, const char* key, Allocator& a, bool withAlpha) {
    int r = 255, g = 255, b = 255;
    if (const rapidjson::Value* c = Fields::list(node, key)) {
        // The three channels are taken together or not at all, so a list that fails the check
        // leaves 255 in each of them. The casts cut fractions: 127.9 becomes 127.
        if (Fields::numbers(*c, 3))
            r = static_cast<int>((*c)[0].GetDouble()), g = static_cast<int>((*c)[1].GetDouble()),
            b = static_cast<int>((*c)[2].GetDouble());
    }
    rapidjson::Value v(rapidjson::kObjectType);
    if (withAlpha) v.AddMember("A", 255, a);
    v.AddMember("R", r, a);
    v.AddMember("G", g, a);
    v.AddMember("B", b, a);
    return v;
}

// An empty path still gives a complete object, so a caller that wants the member left out has to
// test the path first, as the button pictures do.
rapidjson::Value fileData(const std::string& path, Allocator& a) {
    rapidjson::Value v(rapidjson::kObjectType);
    v.AddMember("Type", "Normal", a);
    v.AddMember("Path", str(path, a), a);
    v.AddMember("Plist", "", a);
    return v;
}

// The fallback comes from the caller because it differs by kind: sprites, image views and buttons
// pass 1 and 771, particles pass 770 and 1. Fields::pair yields doubles, and the casts make the
// members integers in the file.
rapidjson::Value blendFunc(const rapidjson::Value& node, std::pair<double, double> fallback, Allocator& a) {
    const auto blend = Fields::pair(node, "blend", fallback);
    rapidjson::Value v(rapidjson::kObjectType);
    v.AddMember("Src", static_cast<int>(blend.first), a);
    v.AddMember("Dst", static_cast<int>(blend.second), a);
    return v;
}

// Nine-slice members: "Scale9Enable" always, the insets only when the node has them.
void addScale9(rapidjson::Value& out, const rapidjson::Value& node, Allocator& a) {
    const rapidjson::Value* insets = Fields::list(node, "scale9");
    // The flag and the four insets stand or fall together, so a list that fails the check counts
    // as no list. With [10, 12, 20, 24] the origin becomes 10, 12 and the size 20 by 24.
    const bool on = insets && Fields::numbers(*insets, 4);
    out.AddMember("Scale9Enable", on, a);
    if (!on) return;
    const char* keys[] = {"Scale9OriginX", "Scale9OriginY", "Scale9Width", "Scale9Height"};
    for (rapidjson::SizeType i = 0; i < 4; ++i)
        out.AddMember(rapidjson::StringRef(keys[i]), (*insets)[i].GetDouble(), a);
}

// Must hold every kind that LayoutNodes::knownKind accepts: writeNode looks the kind up with at(),
// which throws for a missing key. A new kind therefore needs an entry here as well as there.
const std::map<std::string, const char*>& ctypes() {
    // Built once, on the first call. The values are literals, which lets writeNode refer to them
    // by pointer in the document.
    static const std::map<std::string, const char*> m{
        {"sprite", "SpriteObjectData"},     {"imageView", "ImageViewObjectData"},
        {"panel", "PanelObjectData"},       {"layer", "LayerObjectData"},
        {"node", "SingleNodeObjectData"},   {"skeleton", "YQSpineObjectData"},
        {"button", "ButtonObjectData"},     {"text", "TextObjectData"},
        {"bmText", "TextBMFontObjectData"}, {"scroll", "ScrollViewObjectData"},
        {"list", "ListViewObjectData"},     {"page", "PageViewObjectData"},
        {"particle", "ParticleObjectData"}, {"project", "ProjectNodeObjectData"},
        {"map", "GameMapObjectData"},       {"gameLayer", "GameLayerObjectData"},
        {"gameNode", "GameNodeObjectData"}};
    return m;
}

// Picks the kinds that get a "Size" even when the node gives none, along with the clipping and
// background members. "gameLayer", the default root kind, is not among them, so such a root has a
// size only if the manifest states it.
bool isLayerKind(const std::string& k) {
    return k == "panel" || k == "layer" || k == "node" || k == "scroll" || k == "list" || k == "page";
}

// Fills the output with one node and, by recursion, its whole subtree. The members common to all
// kinds come first, then those of the kind, then the "extra" overrides, and the children last. On
// false the output may be partly filled and has to be dropped, as the callers do.
bool writeNode(const std::string& path, const rapidjson::Value& node, AssetPack& pack, Allocator& a,
               rapidjson::Value& out) {
    const std::string kind = Fields::text(node, "kind");
    // Has to come before the ctype lookup below, which would throw on an unknown name instead of
    // reporting the layout and node at fault.
    if (!LayoutNodes::knownKind(kind)) {
        std::fprintf(stderr, "assetgen: %s: node \"%s\" has the unknown kind \"%s\"\n", path.c_str(),
                     Fields::text(node, "name").c_str(), kind.c_str());
        return false;
    }
    const std::string file = Fields::text(node, "file");
    const bool layerKind = isLayerKind(kind);
    out.SetObject();
    out.AddMember("ctype", rapidjson::StringRef(ctypes().at(kind)), a);
    out.AddMember("Name", str(Fields::text(node, "name"), a), a);
    if (Fields::has(node, "tag")) out.AddMember("Tag", Fields::integer(node, "tag"), a);
    if (Fields::has(node, "actionTag")) out.AddMember("ActionTag", Fields::integer(node, "actionTag"), a);
    // These kinds default to an anchor in their middle and the rest to (0, 0). An explicit
    // "anchor" wins in either case.
    const bool centred =
        kind == "sprite" || kind == "imageView" || kind == "button" || kind == "text" || kind == "bmText";
    const auto anchor =
        Fields::pair(node, "anchor", centred ? std::make_pair(0.5, 0.5) : std::make_pair(0.0, 0.0));
    out.AddMember("AnchorPoint", xy("ScaleX", anchor.first, "ScaleY", anchor.second, a), a);
    const auto pos = Fields::pair(node, "pos", {0, 0});
    out.AddMember("Position", xy("X", pos.first, "Y", pos.second, a), a);
    const auto scale = Fields::pair(node, "scale", {1, 1});
    out.AddMember("Scale", xy("ScaleX", scale.first, "ScaleY", scale.second, a), a);
    const double rotation = Fields::number(node, "rotation", 0);
    // Without a "skew" both axes repeat the rotation, so a node with "rotation": 30 gets 30 in all
    // three members. Giving [30, 0] as skew leaves "Rotation" at 30 and changes just the second
    // axis.
    const auto skew = Fields::pair(node, "skew", {rotation, rotation});
    out.AddMember("Rotation", rotation, a);
    out.AddMember("RotationSkewX", skew.first, a);
    out.AddMember("RotationSkewY", skew.second, a);
    out.AddMember("CColor", colour(node, "colour", a, true), a);
    out.AddMember("Alpha", Fields::integer(node, "alpha", 255), a);
    out.AddMember("VisibleForFrame", Fields::flag(node, "visible", true), a);
    if (Fields::has(node, "userData")) out.AddMember("UserData", str(Fields::text(node, "userData"), a), a);
    if (Fields::has(node, "callBack"))
        out.AddMember("CallBackName", str(Fields::text(node, "callBack"), a), a);

    const bool hasSize = Fields::has(node, "size");
    // The 64 by 64 fallback reaches the file only for layer kinds, image views and buttons. Other
    // kinds without a "size" get no "Size" member at all, which is why hasSize is kept apart from
    // the value.
    const auto size = Fields::pair(node, "size", {64, 64});
    if (hasSize || layerKind || kind == "imageView" || kind == "button")
        out.AddMember("Size", xy("X", size.first, "Y", size.second, a), a);
    if (kind == "sprite" || kind == "imageView" || kind == "button" || kind == "skeleton") {
        // Written only when true; a node without these flags carries neither member.
        if (Fields::flag(node, "editorOnly", false)) out.AddMember("EditorOnly", true, a);
        if (Fields::flag(node, "layoutOnly", false)) out.AddMember("LayoutOnly", true, a);
    }
    if (kind == "sprite" || kind == "imageView" || kind == "button") {
        // A button's picture belongs under "NormalFileData" further down, so it is kept out of
        // "FileData" here.
        if (kind != "button" && !file.empty()) out.AddMember("FileData", fileData(file, a), a);
        out.AddMember("FlipX", Fields::flag(node, "flipX", false), a);
        out.AddMember("FlipY", Fields::flag(node, "flipY", false), a);
        out.AddMember("BlendFunc", blendFunc(node, {1, 771}, a), a);
        if (kind != "sprite") addScale9(out, node, a);
    }
    if (kind == "button") {
        if (!file.empty()) out.AddMember("NormalFileData", fileData(file, a), a);
        // The pressed and disabled pictures are optional. Each is left out when its path is empty,
        // rather than written with an empty path.
        const std::string pressed = Fields::text(node, "pressed"), disabled = Fields::text(node, "disabled");
        if (!pressed.empty()) out.AddMember("PressedFileData", fileData(pressed, a), a);
        if (!disabled.empty()) out.AddMember("DisabledFileData", fileData(disabled, a), a);
        out.AddMember("ButtonText", str(Fields::text(node, "text"), a), a);
        out.AddMember("FontSize", Fields::integer(node, "fontSize", 14), a);
        if (Fields::has(node, "font"))
            out.AddMember("FontResource", fileData(Fields::text(node, "font"), a), a);
        out.AddMember("TextColor", colour(node, "textColour", a, false), a);
        out.AddMember("DisplayState", Fields::flag(node, "displayState", true), a);
    }
    if (layerKind) {
        out.AddMember("ClipAble", Fields::flag(node, "clip", false), a);
        out.AddMember("ComboBoxIndex", Fields::integer(node, "background", 0), a);
        out.AddMember("SingleColor", colour(node, "backgroundColour", a, false), a);
        out.AddMember("BackColorAlpha", Fields::integer(node, "backgroundAlpha", 255), a);
        // Gradient members appear as a group, only for a node that has a "gradient" object. An
        // empty object still counts and gives white to white along (0, -1).
        if (const rapidjson::Value* gradient = Fields::object(node, "gradient")) {
            out.AddMember("FirstColor", colour(*gradient, "from", a, false), a);
            out.AddMember("EndColor", colour(*gradient, "to", a, false), a);
            const auto vector = Fields::pair(*gradient, "vector", {0, -1});
            out.AddMember("ColorVector", xy("ScaleX", vector.first, "ScaleY", vector.second, a), a);
        }
        if (!file.empty()) out.AddMember("FileData", fileData(file, a), a);
        addScale9(out, node, a);
        // One manifest flag serves two member names: scroll views take "ScrollDirectionType",
        // lists and pages take "DirectionType". The other layer kinds get neither, so "vertical"
        // has no effect on them.
        const char* direction = Fields::flag(node, "vertical", false) ? "Vertical" : "Horizontal";
        if (kind == "scroll") out.AddMember("ScrollDirectionType", rapidjson::StringRef(direction), a);
        if (kind == "list" || kind == "page")
            out.AddMember("DirectionType", rapidjson::StringRef(direction), a);
    }
    if (kind == "text") {
        out.AddMember("LabelText", str(Fields::text(node, "text"), a), a);
        out.AddMember("FontSize", Fields::integer(node, "fontSize", 14), a);
        if (Fields::has(node, "font"))
            out.AddMember("FontResource", fileData(Fields::text(node, "font"), a), a);
        // Agrees with the "Size" written above: a text node has that member exactly when this flag
        // is true.
        out.AddMember("IsCustomSize", hasSize, a);
        // Left and top are the readers' defaults for an absent member; any other text but the
        // centre reads as right or bottom, so only those two are ever written.
        const std::string h = Fields::text(node, "hAlign"), v = Fields::text(node, "vAlign");
        if (h == "centre") out.AddMember("HorizontalAlignmentType", "HT_Center", a);
        if (h == "right") out.AddMember("HorizontalAlignmentType", "HT_Right", a);
        if (v == "centre") out.AddMember("VerticalAlignmentType", "VT_Center", a);
        if (v == "bottom") out.AddMember("VerticalAlignmentType", "VT_Bottom", a);
        // The presence of the object is the switch. An empty "outline" turns the outline on with a
        // white colour and size 1, and an empty "shadow" below works the same way with the offset
        // (2, -2).
        const rapidjson::Value* outline = Fields::object(node, "outline");
        out.AddMember("OutlineEnabled", outline != nullptr, a);
        if (outline) {
            out.AddMember("OutlineColor", colour(*outline, "colour", a, true), a);
            out.AddMember("OutlineSize", Fields::integer(*outline, "size", 1), a);
        }
        const rapidjson::Value* shadow = Fields::object(node, "shadow");
        out.AddMember("ShadowEnabled", shadow != nullptr, a);
        if (shadow) {
            out.AddMember("ShadowColor", colour(*shadow, "colour", a, true), a);
            const auto offset = Fields::pair(*shadow, "offset", {2, -2});
            out.AddMember("ShadowOffsetX", offset.first, a);
            out.AddMember("ShadowOffsetY", offset.second, a);
        }
    }
    if (kind == "bmText") {
        out.AddMember("LabelBMFontFile_CNB", fileData(file, a), a);
        out.AddMember("LabelText", str(Fields::text(node, "text"), a), a);
    }
    if (kind == "skeleton") {
        // A skeleton without a file fails the whole layout, whereas a sprite or image view without
        // one is written with no "FileData".
        if (file.empty()) {
            std::fprintf(stderr, "assetgen: %s: skeleton node \"%s\" needs a file\n", path.c_str(),
                         Fields::text(node, "name").c_str());
            return false;
        }
        rapidjson::Value json(rapidjson::kObjectType);
        json.AddMember("Type", "Normal", a);
        json.AddMember("Path", str(file, a), a);
        out.AddMember("JsonFile", json, a);
        if (Fields::has(node, "skin")) out.AddMember("Skin", str(Fields::text(node, "skin"), a), a);
        out.AddMember("AutoPlay", Fields::flag(node, "autoPlay", false), a);
        if (Fields::has(node, "animation"))
            out.AddMember("Animation", str(Fields::text(node, "animation"), a), a);
        out.AddMember("Loop", Fields::flag(node, "loop", true), a);
    }
    if (kind == "particle" || kind == "project" || kind == "map") {
        if (file.empty()) {
            std::fprintf(stderr, "assetgen: %s: node \"%s\" needs a file\n", path.c_str(),
                         Fields::text(node, "name").c_str());
            return false;
        }
        if (kind == "project") {
            // Compares the path text as the manifest spells it with the path of the layout being
            // written.
            if (file == path) {
                std::fprintf(stderr, "assetgen: %s: a layout cannot nest itself\n", path.c_str());
                return false;
            }
            // The target must have an entry in the pack that carries "layout2", so a layout of the
            // first dialect is refused here. The lookup needs that entry to be in the pack by the
            // time this node is written.
            const rapidjson::Value* nested = pack.entryFor(file);
            if (!nested || !Fields::has(*nested, "layout2")) {
                std::fprintf(stderr,
                             "assetgen: %s: the nested layout %s is not planned as a dialect-2 layout\n",
                             path.c_str(), file.c_str());
                return false;
            }
        }
        out.AddMember("FileData", fileData(file, a), a);
        if (kind == "particle") out.AddMember("BlendFunc", blendFunc(node, {770, 1}, a), a);
    }
    if (const rapidjson::Value* extra = Fields::object(node, "extra")) {
        if (extra->IsObject()) {
            for (const auto& m : extra->GetObject()) {
                // AddMember does not look for an existing key, so the search is what keeps a name
                // from appearing twice. With "extra": {"Alpha": 100} the 255 written earlier is
                // replaced, while an unknown name is appended. Values are deep-copied, since the
                // description belongs to another allocator.
                auto found = out.FindMember(m.name);
                if (found != out.MemberEnd())
                    found->value.CopyFrom(m.value, a);
                else
                    out.AddMember(rapidjson::Value(m.name, a), rapidjson::Value(m.value, a), a);
            }
        }
    }
    if (const rapidjson::Value* children = Fields::list(node, "children")) {
        // The dialect has no z-order member: its reader stacks children by their place in the file
        // (10, 20, 30, ...), so a manifest's "zOrder" is written as that place. Equal z-orders keep
        // the manifest's order, as the engine keeps arrival order.
        std::vector<const rapidjson::Value*> ordered;
        // Sorting pointers leaves the description untouched, which is const here. Z-orders 5, 0, 5
        // come out as the second child, then the first, then the third.
        for (const auto& child : children->GetArray()) ordered.push_back(&child);
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const rapidjson::Value* x, const rapidjson::Value* y) {
                             return Fields::integer(*x, "zOrder", 0) < Fields::integer(*y, "zOrder", 0);
                         });
        rapidjson::Value list(rapidjson::kArrayType);
        for (const rapidjson::Value* child : ordered) {
            rapidjson::Value c;
            // One failing descendant fails every ancestor, up to the write itself.
            if (!writeNode(path, *child, pack, a, c)) return false;
            list.PushBack(c, a);
        }
        out.AddMember("Children", list, a);
    }
    return true;
}

// Builds one key frame. The index, tween, easing and points do not depend on the property; the
// value members do, and "raw" comes last so that it can override any of them.
bool writeFrame(const std::string& path, const std::string& property, const rapidjson::Value& f, Allocator& a,
                rapidjson::Value& out) {
    out.SetObject();
    out.AddMember("FrameIndex", Fields::integer(f, "index", 0), a);
    out.AddMember("Tween", Fields::flag(f, "tween", true), a);
    if (Fields::has(f, "easing")) {
        rapidjson::Value easing(rapidjson::kObjectType);
        easing.AddMember("Type", Fields::integer(f, "easing", 0), a);
        out.AddMember("EasingData", easing, a);
    }
    if (const rapidjson::Value* points = Fields::list(f, "points")) {
        rapidjson::Value list(rapidjson::kArrayType);
        // Entries that are not a pair of numbers are skipped, so the written list can be shorter
        // than the manifest's.
        for (const auto& p : points->GetArray())
            if (Fields::numbers(p, 2)) list.PushBack(xy("X", p[0].GetDouble(), "Y", p[1].GetDouble(), a), a);
        out.AddMember("Points", list, a);
    }
    if (property == "Position" || property == "RotationSkew" || property == "AnchorPoint" ||
        property == "Scale") {
        // A missing scale axis must mean 1, because 0 would collapse the node. For the other three
        // properties 0 is the neutral value.
        const double fallback = property == "Scale" ? 1 : 0;
        out.AddMember("X", Fields::number(f, "x", fallback), a);
        out.AddMember("Y", Fields::number(f, "y", fallback), a);
    } else if (property == "VisibleForFrame") {
        out.AddMember("Value", Fields::flag(f, "value", true), a);
    } else if (property == "Alpha" || property == "ZOrder") {
        // The fallbacks match those of the nodes: full opacity for "Alpha", 0 for "ZOrder".
        out.AddMember("Value", Fields::integer(f, "value", property == "Alpha" ? 255 : 0), a);
    } else if (property == "FrameEvent") {
        out.AddMember("Value", str(Fields::text(f, "value"), a), a);
    } else if (property == "CColor") {
        out.AddMember("Color", colour(f, "colour", a, true), a);
    } else if (property == "FileData") {
        out.AddMember("TextureFile", fileData(Fields::text(f, "file"), a), a);
    } else if (property == "ActionValue") {
        out.AddMember("InnerActionType", str(Fields::text(f, "inner", "NoLoopAction"), a), a);
        out.AddMember("SingleFrameIndex", Fields::integer(f, "singleFrame", 0), a);
        out.AddMember("CurrentAniamtionName", str(Fields::text(f, "animationName", "-- ALL --"), a), a);
    } else if (!Fields::has(f, "raw")) {
        // A property not handled above passes only if the frame brings "raw" members. That lets a
        // manifest use further properties without a change here, while a misspelt one is still
        // reported.
        std::fprintf(stderr, "assetgen: %s: unknown timeline property \"%s\"\n", path.c_str(),
                     property.c_str());
        return false;
    }
    // Same merge as for a node's "extra": an existing member is replaced and a new one appended,
    // both as deep copies.
    if (const rapidjson::Value* raw = Fields::object(f, "raw")) {
        for (const auto& m : raw->GetObject()) {
            auto found = out.FindMember(m.name);
            if (found != out.MemberEnd())
                found->value.CopyFrom(m.value, a);
            else
                out.AddMember(rapidjson::Value(m.name, a), rapidjson::Value(m.value, a), a);
        }
    }
    return true;
}

}  // namespace

// An entry without a "root" asks for nothing here, as the default root that write makes up names
// no file.
void LayoutWriter2::plan(const std::string&, const rapidjson::Value& entry, AssetPack& pack) {
    if (const rapidjson::Value* root = Fields::object(entry, "root")) LayoutNodes::plan(*root, pack);
    if (const rapidjson::Value* list = Fields::list(entry, "timelines")) {
        for (const auto& t : list->GetArray()) {
            const rapidjson::Value* frames = Fields::list(t, "frames");
            // Other properties name no picture in their frames, and a timeline without frames has
            // nothing to ask for.
            if (Fields::text(t, "property") != "FileData" || !frames) continue;
            for (const auto& f : frames->GetArray()) pack.requirePicture(Fields::text(f, "file"), 64, 64);
        }
    }
}

// Builds the object tree before the timelines, then wraps both in the outer members. The pack gets
// the text in the last step, so each early return leaves the path unwritten.
bool LayoutWriter2::write(const std::string& path, const rapidjson::Value& entry, AssetPack& pack) {
    rapidjson::Document doc(rapidjson::kObjectType);
    Allocator& a = doc.GetAllocator();
    rapidjson::Value content(rapidjson::kObjectType);

    // The entry is const, but the defaults and the expanded repeats have to be added to the root.
    // They go into this deep copy, which has its own allocator.
    rapidjson::Document rootSpec(rapidjson::kObjectType);
    if (const rapidjson::Value* root = Fields::object(entry, "root"))
        rootSpec.CopyFrom(*root, rootSpec.GetAllocator());
    // The defaults fill gaps only; testing first also prevents a second "kind" or "name" member.
    if (!Fields::has(rootSpec, "kind")) rootSpec.AddMember("kind", "gameLayer", rootSpec.GetAllocator());
    if (!Fields::has(rootSpec, "name")) rootSpec.AddMember("name", "Layer", rootSpec.GetAllocator());
    // Has to run before writeNode, which reads the "children" lists as they stand and knows
    // nothing of repeats.
    LayoutNodes::expandRepeats(rootSpec, rootSpec.GetAllocator());
    rapidjson::Value objectData;
    if (!writeNode(path, rootSpec, pack, a, objectData)) return false;

    // Becomes the largest frame index over all timelines. Tracks ending at 30 and 45 give 45.
    int lastFrame = 0;
    rapidjson::Value timelines(rapidjson::kArrayType);
    if (const rapidjson::Value* list = Fields::list(entry, "timelines")) {
        for (const auto& t : list->GetArray()) {
            const int tag = Fields::integer(t, "actionTag", 0);
            const std::string property = Fields::text(t, "property");
            // A missing "actionTag" also reads as 0, so this check covers both a forgotten tag and
            // an explicit zero.
            if (tag == 0) {
                std::fprintf(stderr, "assetgen: %s: a timeline needs a non-zero action tag\n", path.c_str());
                return false;
            }
            rapidjson::Value track(rapidjson::kObjectType);
            track.AddMember("ActionTag", tag, a);
            track.AddMember("Property", str(property, a), a);
            rapidjson::Value frames(rapidjson::kArrayType);
            if (const rapidjson::Value* fl = Fields::list(t, "frames")) {
                for (const auto& f : fl->GetArray()) {
                    rapidjson::Value frame;
                    if (!writeFrame(path, property, f, a, frame)) return false;
                    lastFrame = std::max(lastFrame, Fields::integer(f, "index", 0));
                    frames.PushBack(frame, a);
                }
            }
            track.AddMember("Frames", frames, a);
            timelines.PushBack(track, a);
        }
    }
    // Has to be worked out before the timelines are moved into the animation object, because a
    // RapidJSON value is null after it has been moved from. An "animationList" alone also calls
    // for the object, then with an empty "Timelines" array.
    const bool animated = !timelines.Empty() || Fields::has(entry, "animationList");
    if (animated) {
        rapidjson::Value animation(rapidjson::kObjectType);
        // An explicit "duration" wins. Otherwise the last index is raised to at least 1, so a
        // single pose at frame 0 gives a duration of 1, not 0.
        animation.AddMember("Duration", Fields::integer(entry, "duration", std::max(1, lastFrame)), a);
        animation.AddMember("Speed", Fields::number(entry, "speed", 1.0), a);
        animation.AddMember("Timelines", timelines, a);
        content.AddMember("Animation", animation, a);
    }
    if (const rapidjson::Value* list = Fields::list(entry, "animationList")) {
        rapidjson::Value named(rapidjson::kArrayType);
        for (const auto& n : list->GetArray()) {
            rapidjson::Value item(rapidjson::kObjectType);
            item.AddMember("Name", str(Fields::text(n, "name"), a), a);
            // The ranges are copied as given and play no part in the duration. An entry with
            // ranges but no timelines gets a duration of 1 unless it states one.
            item.AddMember("StartIndex", Fields::integer(n, "start", 0), a);
            item.AddMember("EndIndex", Fields::integer(n, "end", 0), a);
            named.PushBack(item, a);
        }
        content.AddMember("AnimationList", named, a);
    }
    content.AddMember("ObjectData", objectData, a);

    // The dialect nests "Content" inside "Content"; this is the outer of the two. Each AddMember
    // moves its value, so the inner object must be complete before this point.
    rapidjson::Value outer(rapidjson::kObjectType);
    outer.AddMember("Content", content, a);
    // The "ID" is the file name with its extension, while "Name" below is the same name with the
    // extension emptied.
    doc.AddMember("ID", str(Fields::fileNameOf(path), a), a);
    doc.AddMember("Version", "3.10.0.0", a);
    doc.AddMember("Name", str(Fields::withExtension(Fields::fileNameOf(path), ""), a), a);
    doc.AddMember("Type", "Layer", a);
    doc.AddMember("Content", outer, a);
    return pack.writeFile(path, JsonText::write(doc));
}

}  // namespace assetgen
