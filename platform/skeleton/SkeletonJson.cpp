/*
 * Turns a skeleton's JSON export into a SkeletonData, with attachments made through the atlas.
 * Reading follows the references: bones, slots, constraints, skins, linked meshes, events, then
 * animations, each stage finding earlier parts by name. Damage to the core data goes through
 * fail(), whose false travels up and discards the whole result; unsupported or unfit extras go
 * through skipped(), and reading continues. The error text, source name, reported kinds and
 * pending mesh links are members that start afresh with each read. Lengths are multiplied by
 * _scale on the way in, while angles, factors and weights are not.
 */
#include "skeleton/SkeletonJson.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"
#include "skeleton/AtlasAttachmentLoader.h"
#include "skeleton/ClippingAttachment.h"
#include "skeleton/Json.h"
#include "skeleton/PathAttachment.h"
#include "skeleton/PointAttachment.h"

namespace skel {

namespace {

const char* const kTag = "skeleton";

// Reads two hex digits, high one first: "7f" gives 7 * 16 + 15 = 127. A character that is no hex
// digit counts as 0, so the caller has to make sure that two characters exist.
int hexByte(const char* s) {
    int v = 0;
    for (int i = 0; i < 2; ++i) {
        char c = s[i];
        v <<= 4;
        if (c >= '0' && c <= '9')
            v |= c - '0';
        else if (c >= 'a' && c <= 'f')
            v |= c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v |= c - 'A' + 10;
    }
    return v;
}

// "RRGGBBAA" (or "RRGGBB", opaque) into 0..1 channels; false for other lengths.
bool readColor(const char* text, float out[4]) {
    // A null text counts as length 0 and is refused, which lets callers pass the result of str()
    // directly even when the key is missing.
    size_t n = text ? std::strlen(text) : 0;
    if (n != 8 && n != 6) return false;
    // With six digits the fourth channel starts at position 6, which is not below n, so alpha
    // becomes 1. With eight digits "80" gives 128 / 255, about 0.502.
    for (size_t i = 0; i < 4; ++i) out[i] = i * 2 < n ? hexByte(text + i * 2) / 255.0f : 1.0f;
    return true;
}

// Falls back to the default also when the lookup itself yields null. Callers that put the result
// into a std::string must pass a non-null default, since a string cannot be built from null;
// callers that leave it out test for null to detect a missing key.
const char* str(const Json& map, const char* key, const char* def = nullptr) {
    const char* s = Json::getString(&map, key, def);
    return s ? s : def;
}

// Reads the key's curve into the timeline: "stepped", "linear", [cx1, cy1, cx2, cy2], or a number
// cx1 with "c2", "c3", "c4".
void readCurve(const Json& key, CurveTimeline& timeline, int index) {
    const Json* curve = key.getItem("curve");
    // Without a usable curve the key's setting in the timeline is left untouched. The same happens
    // for strings other than "stepped", "linear" among them, and for arrays of fewer than four
    // entries.
    if (!curve) return;
    if (curve->isString()) {
        if (strcasecmp(curve->valueString, "stepped") == 0) timeline.setStepped(index);
    } else if (curve->isArray() && curve->size >= 4) {
        timeline.setBezier(index, curve->getItemAt(0)->valueFloat, curve->getItemAt(1)->valueFloat,
                           curve->getItemAt(2)->valueFloat, curve->getItemAt(3)->valueFloat);
    } else if (curve->isNumber()) {
        // The missing control values default to 0, 1 and 1, so a lone "curve": 0.25 becomes the
        // control points (0.25, 0) and (1, 1).
        timeline.setBezier(index, curve->valueFloat, Json::getFloat(&key, "c2", 0),
                           Json::getFloat(&key, "c3", 1), Json::getFloat(&key, "c4", 1));
    }
}

// A number member that must stay finite (a huge literal reads as infinity, which would reach the
// vertices as NaN): the default otherwise.
float finite(const Json& map, const char* key, float def) {
    float v = Json::getFloat(&map, key, def);
    return std::isfinite(v) ? v : def;
}

// Only the literal true (or false) switches a flag away from its default.
bool flag(const Json& map, const char* key, bool def) {
    const Json* item = map.getItem(key);
    if (!item) return def;
    if (item->type == Json::Type::True) return true;
    if (item->type == Json::Type::False) return false;
    return def;
}

// Fills the timeline's times in file order. Equal neighbours are allowed, so 0, 0.5, 0.5 passes,
// but a key without "time" reads as 0 and fails after a later one. The error goes to a string of
// the caller's choice: _error where a bad list ends the read, a local one where just the timeline
// is dropped. On failure the times read so far remain, so the timeline must be discarded.
bool readTimes(const Json& keys, Timeline& timeline, std::string& error, const std::string& what) {
    timeline.times.reserve(static_cast<size_t>(keys.size));
    for (const Json* k = keys.child; k; k = k->next) {
        float t = Json::getFloat(k, "time", 0);
        if (!timeline.times.empty() && t < timeline.times.back()) {
            error = what + ": key times out of order";
            return false;
        }
        timeline.times.push_back(t);
    }
    return true;
}

}  // namespace

// Returns false so that a reader can record the message and give up in a single return statement.
bool SkeletonJson::fail(const std::string& message) {
    _error = message;
    return false;
}

void SkeletonJson::skipped(const std::string& kind, const std::string& detail) {
    // The kind is what is remembered, so it should name the general case and the detail the
    // particular one. Two meshes with the same problem give one line; two different unknown
    // attachment types give two, because the type is part of the kind.
    if (!_skippedKinds.insert(kind).second) return;
    engine::Log::print(kTag, "skeleton %s: %s skipped (%s); later ones are skipped without a line",
                       _source.c_str(), kind.c_str(), detail.c_str());
}

std::unique_ptr<SkeletonData> SkeletonJson::readSkeletonDataFile(const std::string& path) {
    std::string full = engine::FileUtils::getInstance()->existingFullPath(path);
    std::vector<unsigned char> bytes;
    if (full.empty() || !engine::FileUtils::getInstance()->getContents(full, bytes)) {
        _error = "cannot read the file";
        engine::Log::print(kTag, "skeleton %s: %s", path.c_str(), _error.c_str());
        return nullptr;
    }
    // The copy into a string supplies the terminating zero that the parser's C string input needs
    // and the raw bytes lack.
    const std::string text(bytes.begin(), bytes.end());
    return readSkeletonData(text.c_str(), path);
}

std::unique_ptr<SkeletonData> SkeletonJson::readSkeletonData(const char* json,
                                                             const std::string& sourceName) {
    _error.clear();
    std::string parseError;
    // The parsed tree has to live through the nested call, which walks it by pointer; names and
    // texts are copied into the skeleton's own strings.
    JsonPtr root(Json::parse(json, &parseError));
    if (!root) {
        _error = "invalid JSON: " + parseError;
        engine::Log::print(kTag, "skeleton %s: %s", sourceName.c_str(), _error.c_str());
        return nullptr;
    }
    return readSkeletonData(*root, sourceName);
}

std::unique_ptr<SkeletonData> SkeletonJson::readSkeletonData(const Json& root,
                                                             const std::string& sourceName) {
    // Everything kept from an earlier read is reset here, so one reader can load several
    // skeletons. Links left over from a failed read would otherwise point at meshes that were
    // destroyed with it.
    _error.clear();
    _source = sourceName;
    _skippedKinds.clear();
    _links.clear();
    auto data = std::make_unique<SkeletonData>();
    bool ok = root.isObject() || fail("the root is not an object");
    if (ok) {
        if (const Json* skeleton = root.getItem("skeleton")) {
            data->hash = str(*skeleton, "hash", "");
            data->version = str(*skeleton, "spine", "");
            data->width = Json::getFloat(skeleton, "width", 0);
            data->height = Json::getFloat(skeleton, "height", 0);
        }
        // Slots look up their bones by name, so the bones must be in place first; the && stops at
        // the first failure and keeps its message.
        ok = readBones(root, *data) && readSlots(root, *data);
        // Constraints refer to bones and, for paths, to slots, and the skins read next list
        // constraints by name. A bad constraint is skipped rather than failing, so there is no
        // result to check.
        if (ok) readConstraints(root, *data);
        ok = ok && readSkins(root, *data);
        // Has to wait for the last skin, as a linked mesh may name a parent in a skin that comes
        // later in the file. It also has to precede the animations, whose deform timelines ask the
        // meshes for their vertex data.
        if (ok) resolveLinkedMeshes(*data);
    }
    if (ok) {
        // Events come before animations because the event keys look up their definitions by name
        // and take default values from them.
        if (const Json* events = root.getItem("events")) {
            for (const Json* e = events->child; e; e = e->next) {
                auto ed = std::make_unique<EventData>();
                ed->name = e->key ? e->key : "";
                ed->intValue = Json::getInt(e, "int", 0);
                ed->floatValue = Json::getFloat(e, "float", 0);
                ed->stringValue = str(*e, "string", "");
                data->events.push_back(std::move(ed));
            }
        }
        if (const Json* animations = root.getItem("animations")) {
            for (const Json* a = animations->child; a && ok; a = a->next) ok = readAnimation(*a, *data);
        }
    }
    // Some part may already be filled in at this point; returning null lets the unique_ptr destroy
    // it, so callers never see half a skeleton.
    if (!ok) {
        engine::Log::print(kTag, "skeleton %s: %s", sourceName.c_str(), _error.c_str());
        return nullptr;
    }
    return data;
}

bool SkeletonJson::readBones(const Json& root, SkeletonData& data) {
    const Json* bones = root.getItem("bones");
    if (!bones || !bones->isArray() || bones->size == 0) return fail("no bones");
    for (const Json* b = bones->child; b; b = b->next) {
        auto bd = std::make_unique<BoneData>();
        // The index is the bone's position in the list, which weighted vertices and bone timelines
        // rely on.
        bd->index = static_cast<int>(data.bones.size());
        const char* name = str(*b, "name");
        if (!name) return fail("a bone without a name");
        bd->name = name;
        if (const char* parent = str(*b, "parent")) {
            // Searches just the bones read so far. A parent listed after its child is therefore an
            // error, which guarantees parents before children and rules out circles.
            bd->parent = data.findBone(parent);
            if (!bd->parent) return fail(std::string("parent bone not found: ") + parent);
        } else if (!data.bones.empty()) {
            // The first bone is the single one allowed to have no parent, so there is exactly one
            // root.
            return fail(std::string("bone without parent after the root: ") + name);
        }
        // Lengths and positions take the load scale. Rotation, shear and scale factors below are
        // independent of size and stay as written.
        bd->length = Json::getFloat(b, "length", 0) * _scale;
        bd->x = Json::getFloat(b, "x", 0) * _scale;
        bd->y = Json::getFloat(b, "y", 0) * _scale;
        bd->rotation = Json::getFloat(b, "rotation", 0);
        bd->scaleX = Json::getFloat(b, "scaleX", 1);
        bd->scaleY = Json::getFloat(b, "scaleY", 1);
        bd->shearX = Json::getFloat(b, "shearX", 0);
        bd->shearY = Json::getFloat(b, "shearY", 0);
        using Mode = BoneData::TransformMode;
        // When "transform" is present it decides alone, and the two older switches are not looked
        // at. The comparison ignores case.
        if (const char* mode = str(*b, "transform")) {
            static const std::pair<const char*, Mode> kModes[] = {
                {"normal", Mode::Normal},
                {"onlyTranslation", Mode::OnlyTranslation},
                {"noRotationOrReflection", Mode::NoRotationOrReflection},
                {"noScale", Mode::NoScale},
                {"noScaleOrReflection", Mode::NoScaleOrReflection}};
            bool known = false;
            for (const auto& [text, value] : kModes) {
                if (strcasecmp(mode, text) == 0) {
                    bd->transformMode = value;
                    known = true;
                }
            }
            if (!known)
                skipped("bone transform mode", std::string(mode) + " on " + name + ", read as normal");
        } else {
            // Exports before the "transform" key: two switches.
            bool rotation = flag(*b, "inheritRotation", true), scale = flag(*b, "inheritScale", true);
            // Both switches off leaves just the translation. Rotation off with scale on becomes
            // NoRotationOrReflection, and scale off with rotation on becomes NoScale.
            bd->transformMode = !rotation && !scale ? Mode::OnlyTranslation
                                : !rotation         ? Mode::NoRotationOrReflection
                                : !scale            ? Mode::NoScale
                                                    : Mode::Normal;
        }
        // The two flags are derived from the final mode, so they agree with it whichever notation
        // the file used. NoScale, for example, gives inheritRotation true and inheritScale false.
        bd->inheritRotation =
            bd->transformMode != Mode::OnlyTranslation && bd->transformMode != Mode::NoRotationOrReflection;
        bd->inheritScale =
            bd->transformMode == Mode::Normal || bd->transformMode == Mode::NoRotationOrReflection;
        bd->skinRequired = flag(*b, "skin", false);
        data.bones.push_back(std::move(bd));
    }
    return true;
}

bool SkeletonJson::readSlots(const Json& root, SkeletonData& data) {
    const Json* slots = root.getItem("slots");
    // A skeleton may have bones alone, so a missing slot list is no error, unlike a missing bone
    // list.
    if (!slots) return true;
    for (const Json* s = slots->child; s; s = s->next) {
        auto sd = std::make_unique<SlotData>();
        // File order is the setup draw order, and the index records the place in it. Skins,
        // timelines and draw order keys refer to slots by this number.
        sd->index = static_cast<int>(data.slots.size());
        const char* name = str(*s, "name");
        const char* bone = str(*s, "bone");
        if (!name || !bone) return fail("a slot without a name or bone");
        sd->name = name;
        sd->bone = data.findBone(bone);
        if (!sd->bone) return fail(std::string("slot bone not found: ") + bone);
        if (const char* color = str(*s, "color")) {
            float c[4];
            // A colour that is present but has the wrong length ends the read, whereas a slot
            // without the key keeps its default of opaque white.
            if (!readColor(color, c)) return fail(std::string("bad slot colour: ") + color);
            sd->r = c[0];
            sd->g = c[1];
            sd->b = c[2];
            sd->a = c[3];
        }
        sd->attachmentName = str(*s, "attachment", "");
        if (s->getItem("dark"))
            skipped("two-colour tint", "slot " + sd->name + " is drawn with its light colour only");
        // A blend name that matches none of the three below leaves the slot at Normal without a
        // log line.
        const char* blend = str(*s, "blend", "normal");
        if (strcasecmp(blend, "additive") == 0)
            sd->blend = SlotData::Blend::Additive;
        else if (strcasecmp(blend, "multiply") == 0)
            sd->blend = SlotData::Blend::Multiply;
        else if (strcasecmp(blend, "screen") == 0)
            sd->blend = SlotData::Blend::Screen;
        data.slots.push_back(std::move(sd));
    }
    return true;
}

bool SkeletonJson::readSkins(const Json& root, SkeletonData& data) {
    const Json* skins = root.getItem("skins");
    if (!skins) return true;
    for (const Json* s = skins->child; s; s = s->next) {
        // Skins come in two layouts: an array of objects that carry their name, or an object whose
        // keys are the skin names and whose values are the attachment maps.
        if (skins->isArray()) {
            // {"name": ..., "attachments": {...}}
            const char* name = str(*s, "name");
            const Json* attachments = s->getItem("attachments");
            if (!name) return fail("a skin without a name");
            if (!readSkin(attachments, name, data)) return false;
            // readSkin() has just appended the skin, so back() is the one these lists belong to.
            // The object layout has no place for such lists.
            readSkinLists(*s, *data.skins.back(), data);
        } else if (!readSkin(s, s->key ? s->key : "", data)) {
            return false;
        }
    }
    // Set once the list is complete; it stays null when no skin bears that name. Linked meshes
    // that name no skin look for their parent here.
    data.defaultSkin = data.findSkin("default");
    return true;
}

bool SkeletonJson::readSkin(const Json* map, const std::string& name, SkeletonData& data) {
    auto skin = std::make_unique<Skin>(name);
    // Without an attachment map the skin is still created, just empty. The array layout counts on
    // that, since it takes the new skin from the end of the list afterwards.
    if (map && map->isObject()) {
        for (const Json* slotMap = map->child; slotMap; slotMap = slotMap->next) {
            int slotIndex = data.findSlotIndex(slotMap->key ? slotMap->key : "");
            if (slotIndex < 0) return fail(std::string("skin ") + name + ": slot not found: " + slotMap->key);
            for (const Json* a = slotMap->child; a; a = a->next) {
                if (!readAttachment(*a, a->key ? a->key : "", slotIndex, *skin, data)) return false;
            }
        }
    }
    // Moving the pointer leaves the Skin object where it is, so the skin addresses noted in _links
    // while its attachments were read remain valid.
    data.skins.push_back(std::move(skin));
    return true;
}

bool SkeletonJson::readAttachment(const Json& map, const std::string& key, int slotIndex, Skin& skin,
                                  SkeletonData& data) {
    // Each name falls back on the one before it. Under the key "arm" with just "path": "img/arm",
    // the name is "arm" and the path "img/arm"; with neither, all three are "arm". The skin files
    // the attachment under the key, while the name and path go to the loader.
    std::string name = str(map, "name", key.c_str());
    std::string path = str(map, "path", name.c_str());
    // An attachment without a type is a region, the plain image case.
    std::string type = str(map, "type", "region");
    AtlasAttachmentLoader loader(_atlas);
    std::string error;
    // Opaque white unless the file gives a colour; a colour of the wrong length fails the whole
    // read.
    float color[4] = {1, 1, 1, 1};
    if (const char* c = str(map, "color")) {
        if (!readColor(c, color)) return fail("attachment " + name + ": bad colour");
    }

    if (type == "region") {
        auto region = loader.newRegionAttachment(name, path, &error);
        if (!region) return fail(error);
        region->x = Json::getFloat(&map, "x", 0) * _scale;
        region->y = Json::getFloat(&map, "y", 0) * _scale;
        region->scaleX = Json::getFloat(&map, "scaleX", 1);
        region->scaleY = Json::getFloat(&map, "scaleY", 1);
        region->rotation = Json::getFloat(&map, "rotation", 0);
        region->width = Json::getFloat(&map, "width", 32) * _scale;
        region->height = Json::getFloat(&map, "height", 32) * _scale;
        region->r = color[0];
        region->g = color[1];
        region->b = color[2];
        region->a = color[3];
        // Called last, once position, scale, rotation and size hold their final values.
        region->updateOffset();
        skin.addAttachment(slotIndex, key, std::move(region));
        return true;
    }
    // The three names are read alike. Whether a mesh is weighted follows from the length of its
    // vertex list in readVertices(), not from its type.
    if (type == "mesh" || type == "skinnedmesh" || type == "weightedmesh") {
        auto mesh = loader.newMeshAttachment(name, path, &error);
        if (!mesh) return fail(error);
        const Json* uvs = map.getItem("uvs");
        const Json* triangles = map.getItem("triangles");
        // The texture coordinates come in u, v pairs, so an odd count cannot be matched to
        // vertices. Their number sets the vertex count that the triangles and vertices are checked
        // against.
        if (!uvs || !triangles || !uvs->isArray() || !triangles->isArray() || uvs->size % 2 != 0) {
            return fail("mesh " + name + ": uvs or triangles missing");
        }
        for (const Json* v = uvs->child; v; v = v->next) mesh->regionUVs.push_back(v->valueFloat);
        int vertexCount = uvs->size / 2;
        for (const Json* t = triangles->child; t; t = t->next) {
            // Checked before the narrowing to 16 bits, so a negative index is caught instead of
            // wrapping round to a large valid-looking one.
            if (t->valueInt < 0 || t->valueInt >= vertexCount)
                return fail("mesh " + name + ": triangle index out of range");
            mesh->triangles.push_back(static_cast<uint16_t>(t->valueInt));
        }
        if (!readVertices(map, *mesh, vertexCount, data)) return false;
        const int hull = Json::getInt(&map, "hull", 0);
        // The file counts hull vertices while hullLength counts floats: a hull of 4 is stored as
        // 8. The bound keeps that length within the x, y values of the mesh.
        if (hull < 0 || hull > vertexCount) return fail("mesh " + name + ": hull count out of range");
        mesh->hullLength = hull * 2;
        mesh->width = Json::getFloat(&map, "width", 0) * _scale;
        mesh->height = Json::getFloat(&map, "height", 0) * _scale;
        mesh->r = color[0];
        mesh->g = color[1];
        mesh->b = color[2];
        mesh->a = color[3];
        mesh->updateUVs();
        skin.addAttachment(slotIndex, key, std::move(mesh));
        return true;
    }
    if (type == "boundingbox") {
        auto box = loader.newBoundingBoxAttachment(name);
        const Json* vertices = map.getItem("vertices");
        // Half the list length is right for plain x, y pairs. A weighted box has more numbers than
        // that per vertex and needs its "vertexCount".
        int count = Json::getInt(&map, "vertexCount", vertices ? vertices->size / 2 : 0);
        if (!readVertices(map, *box, count, data)) return false;
        skin.addAttachment(slotIndex, key, std::move(box));
        return true;
    }
    if (type == "linkedmesh") {
        auto mesh = loader.newMeshAttachment(name, path, &error);
        if (!mesh) return fail(error);
        mesh->width = finite(map, "width", 0) * _scale;
        mesh->height = finite(map, "height", 0) * _scale;
        mesh->r = color[0];
        mesh->g = color[1];
        mesh->b = color[2];
        mesh->a = color[3];
        // 3.x calls the switch "deform" ("ffd" before); the shape comes from the parent once
        // every skin is read.
        mesh->inheritDeform = flag(map, "deform", flag(map, "ffd", true));
        const char* parent = str(map, "parent");
        if (!parent) {
            skipped("linked mesh without a parent", "mesh " + name + " stays empty");
        } else {
            // The mesh's address is taken before ownership moves to the skin below; the object
            // itself does not move. The slot index and key are stored too, so that
            // resolveLinkedMeshes() can check that this mesh still sits in its place.
            _links.push_back({mesh.get(), &skin, slotIndex, key, str(map, "skin", ""), parent});
        }
        skin.addAttachment(slotIndex, key, std::move(mesh));
        return true;
    }
    if (type == "path" || type == "clipping") {
        const Json* vertices = map.getItem("vertices");
        // Anything but an array counts as no numbers, so a positive vertex count is refused here
        // and a zero count fails in readVertices().
        const int listed = vertices && vertices->isArray() ? vertices->size : 0;
        const int count = Json::getInt(&map, "vertexCount", listed / 2);
        // Every vertex takes at least one number, so a count above the list's length is damage
        // (and would overflow when doubled).
        if (count < 0 || count > listed) return fail("attachment " + name + ": bad vertex count");
        if (type == "path") {
            auto pathAttachment = std::make_unique<PathAttachment>(name);
            if (!readVertices(map, *pathAttachment, count, data)) return false;
            pathAttachment->closed = flag(map, "closed", false);
            pathAttachment->constantSpeed = flag(map, "constantSpeed", true);
            // These lengths are optional. Entries that are not finite become 0 instead of being
            // left out, so the later ones keep their positions.
            if (const Json* lengths = map.getItem("lengths"); lengths && lengths->isArray()) {
                for (const Json* l = lengths->child; l; l = l->next)
                    pathAttachment->lengths.push_back(std::isfinite(l->valueFloat) ? l->valueFloat * _scale
                                                                                   : 0);
            }
            skin.addAttachment(slotIndex, key, std::move(pathAttachment));
            return true;
        }
        auto clipping = std::make_unique<ClippingAttachment>(name);
        if (!readVertices(map, *clipping, count, data)) return false;
        if (const char* end = str(map, "end")) {
            // endSlot may stay null, either because the file names no slot or because the name is
            // unknown; the second case is reported.
            clipping->endSlot = data.findSlot(end);
            if (!clipping->endSlot)
                skipped("clipping end slot not found",
                        "clipping " + name + " clips to the end of the draw order");
        }
        skin.addAttachment(slotIndex, key, std::move(clipping));
        return true;
    }
    if (type == "point") {
        auto point = std::make_unique<PointAttachment>(name);
        point->x = finite(map, "x", 0) * _scale;
        point->y = finite(map, "y", 0) * _scale;
        point->rotation = finite(map, "rotation", 0);
        skin.addAttachment(slotIndex, key, std::move(point));
        return true;
    }
    // An unknown type does not spoil the skeleton: the slot lacks this one attachment, and the
    // rest of the skin is still read.
    skipped("attachment type " + type, "attachment " + name);
    return true;
}

// Reads plain or weighted vertices, telling them apart by the length of the list alone. Plain ones
// leave attachment.bones empty. Weighted ones fill it with a bone count and that many bone indices
// per vertex, while attachment.vertices gets x, y and weight per bone.
bool SkeletonJson::readVertices(const Json& map, VertexAttachment& attachment, int vertexCount,
                                SkeletonData& data) {
    const Json* vertices = map.getItem("vertices");
    if (!vertices || !vertices->isArray())
        return fail("attachment " + attachment.getName() + ": no vertices");
    // Every vertex takes at least one value (a weighted vertex's bone count), so a count beyond
    // the values is damage; the bound also keeps the doubled count inside int.
    if (vertexCount < 0 || vertexCount > vertices->size)
        return fail("attachment " + attachment.getName() + ": vertex count out of range");
    attachment.worldVerticesLength = vertexCount * 2;
    // Four plain vertices take 8 numbers. Weighted with one bone each, they take 4 * 5 = 20, so
    // the length differs and the loop below handles them.
    if (vertices->size == vertexCount * 2) {
        attachment.vertices.reserve(static_cast<size_t>(vertices->size));
        for (const Json* v = vertices->child; v; v = v->next)
            attachment.vertices.push_back(v->valueFloat * _scale);
        return true;
    }
    // Weighted: per vertex a bone count, then (bone index, x, y, weight) per bone.
    const Json* v = vertices->child;
    // A single vertex given as 2, 0, 5, 0, 0.5, 1, -5, 0, 0.5 hangs on bones 0 and 1 with equal
    // weight. It adds 2, 0, 1 to the bones and two groups of x, y, weight to the vertices.
    for (int i = 0; i < vertexCount; ++i) {
        if (!v) return fail("attachment " + attachment.getName() + ": vertices too short");
        int n = v->valueInt;
        v = v->next;
        if (n < 0) return fail("attachment " + attachment.getName() + ": bad bone count");
        attachment.bones.push_back(n);
        for (int k = 0; k < n; ++k) {
            const Json* bone = v;
            // The null checks pass an early end of the list along the chain, so testing the last
            // link, w, covers all four numbers.
            const Json* x = bone ? bone->next : nullptr;
            const Json* y = x ? x->next : nullptr;
            const Json* w = y ? y->next : nullptr;
            if (!w) return fail("attachment " + attachment.getName() + ": vertices too short");
            // Compared with the bones already loaded, which is why readBones() has to be finished
            // before any skin is read.
            if (bone->valueInt < 0 || bone->valueInt >= static_cast<int>(data.bones.size())) {
                return fail("attachment " + attachment.getName() + ": bone index out of range");
            }
            attachment.bones.push_back(bone->valueInt);
            attachment.vertices.push_back(x->valueFloat * _scale);
            attachment.vertices.push_back(y->valueFloat * _scale);
            // Positions take the load scale, but the weight is a proportion and must not.
            attachment.vertices.push_back(w->valueFloat);
            v = w->next;
        }
    }
    // Numbers left over mean that the vertex count and the list disagree, so the attachment is
    // refused rather than cut short.
    if (v) return fail("attachment " + attachment.getName() + ": vertices do not match the uvs");
    return true;
}

// Builds one animation and adds it to the data at the very end, when its timelines are complete.
// Bad bone, slot, event or draw order data fails the whole skeleton; constraint and deform
// timelines with problems are skipped one by one.
bool SkeletonJson::readAnimation(const Json& map, SkeletonData& data) {
    std::string animName = map.key ? map.key : "";
    auto animation = std::make_unique<Animation>(animName, 0.0f);
    const std::string where = "animation " + animName;

    // Timelines are keyed by bone and slot name: anything but an object has no names to follow.
    const Json* bones = map.getItem("bones");
    const Json* slots = map.getItem("slots");
    if ((bones && !bones->isObject()) || (slots && !slots->isObject()))
        return fail(where + ": bone or slot timelines are not keyed by name");
    if (bones) {
        for (const Json* boneMap = bones->child; boneMap; boneMap = boneMap->next) {
            int boneIndex = data.findBoneIndex(boneMap->key ? boneMap->key : "");
            if (boneIndex < 0) return fail(where + ": bone not found: " + boneMap->key);
            for (const Json* keys = boneMap->child; keys; keys = keys->next) {
                std::string kindName = keys->key ? keys->key : "";
                BoneTimeline::Kind kind;
                if (kindName == "rotate")
                    kind = BoneTimeline::Kind::Rotate;
                else if (kindName == "translate")
                    kind = BoneTimeline::Kind::Translate;
                else if (kindName == "scale")
                    kind = BoneTimeline::Kind::Scale;
                else if (kindName == "shear")
                    kind = BoneTimeline::Kind::Shear;
                else {
                    // A kind this reader does not know costs its own timeline alone; the other
                    // timelines of the bone still load.
                    skipped("bone timeline " + kindName, where);
                    continue;
                }
                auto timeline = std::make_unique<BoneTimeline>(kind, boneIndex);
                if (!readTimes(*keys, *timeline, _error, where)) return false;
                // The key count is set before the loop, because readCurve() addresses keys by
                // their index.
                timeline->setKeyCount(keys->size);
                // A missing component means no change from the setup pose: 1 for scale, 0 for the
                // others. Translation is the one kind measured in lengths, so it alone takes the
                // load scale. Rotation stores one value per key, the others two.
                float def = kind == BoneTimeline::Kind::Scale ? 1.0f : 0.0f;
                float scale = kind == BoneTimeline::Kind::Translate ? _scale : 1.0f;
                int i = 0;
                for (const Json* k = keys->child; k; k = k->next, ++i) {
                    if (kind == BoneTimeline::Kind::Rotate) {
                        timeline->values.push_back(Json::getFloat(k, "angle", 0));
                    } else {
                        timeline->values.push_back(Json::getFloat(k, "x", def) * scale);
                        timeline->values.push_back(Json::getFloat(k, "y", def) * scale);
                    }
                    readCurve(*k, *timeline, i);
                }
                animation->addTimeline(std::move(timeline));
            }
        }
    }

    if (slots) {
        for (const Json* slotMap = slots->child; slotMap; slotMap = slotMap->next) {
            int slotIndex = data.findSlotIndex(slotMap->key ? slotMap->key : "");
            if (slotIndex < 0) return fail(where + ": slot not found: " + slotMap->key);
            for (const Json* keys = slotMap->child; keys; keys = keys->next) {
                std::string kindName = keys->key ? keys->key : "";
                if (kindName == "attachment") {
                    auto timeline = std::make_unique<AttachmentTimeline>(slotIndex);
                    if (!readTimes(*keys, *timeline, _error, where)) return false;
                    for (const Json* k = keys->child; k; k = k->next) {
                        const char* name = str(*k, "name");
                        timeline->names.push_back(name ? name : "");
                        // Keeps a key that names no attachment apart from one with an empty name.
                        // Both lists grow together, one entry per key, in step with the times.
                        timeline->hasName.push_back(name != nullptr);
                    }
                    animation->addTimeline(std::move(timeline));
                } else if (kindName == "color") {
                    auto timeline = std::make_unique<ColorTimeline>(slotIndex);
                    if (!readTimes(*keys, *timeline, _error, where)) return false;
                    timeline->setKeyCount(keys->size);
                    int i = 0;
                    for (const Json* k = keys->child; k; k = k->next, ++i) {
                        float c[4];
                        if (!readColor(str(*k, "color"), c)) return fail(where + ": bad colour key");
                        // Four floats per key, so the colour of key i starts at values[4 * i]. A
                        // key without a colour fails, as readColor() refuses null.
                        timeline->values.insert(timeline->values.end(), c, c + 4);
                        readCurve(*k, *timeline, i);
                    }
                    animation->addTimeline(std::move(timeline));
                } else {
                    skipped("slot timeline " + kindName, where);
                }
            }
        }
    }

    if (const Json* events = map.getItem("events")) {
        auto timeline = std::make_unique<EventTimeline>();
        if (!readTimes(*events, *timeline, _error, where)) return false;
        for (const Json* k = events->child; k; k = k->next) {
            const char* name = str(*k, "name", "");
            EventData* ed = data.findEvent(name);
            // An event must be defined in the skeleton's own list. Without the definition the key
            // would have neither an identity nor defaults.
            if (!ed) return fail(where + ": event not found: " + name);
            auto e = std::make_unique<Event>();
            e->data = ed;
            e->time = Json::getFloat(k, "time", 0);
            // Each value that the key leaves out comes from the event's definition. The time
            // repeats what readTimes() read for the same key, with the same default of 0.
            e->intValue = Json::getInt(k, "int", ed->intValue);
            e->floatValue = Json::getFloat(k, "float", ed->floatValue);
            e->stringValue = str(*k, "string", ed->stringValue.c_str());
            timeline->events.push_back(std::move(e));
        }
        animation->addTimeline(std::move(timeline));
    }

    const Json* drawOrder = map.getItem("drawOrder");  // lookup ignores case: "draworder" too
    if (drawOrder) {
        auto timeline = std::make_unique<DrawOrderTimeline>();
        if (!readTimes(*drawOrder, *timeline, _error, where)) return false;
        int slotCount = static_cast<int>(data.slots.size());
        for (const Json* k = drawOrder->child; k; k = k->next) {
            const Json* offsets = k->getItem("offsets");
            std::vector<int> order;
            // A key without offsets stores an empty list instead of a full order, so one entry per
            // key still lines up with the times.
            if (offsets && offsets->size > 0) {
                // Builds the order from the moved slots and lets the others keep their relative
                // order. With four slots and slot 1 moved by +2, slot 1 goes to place 3. Slots 0,
                // 2 and 3 are unchanged and fill the remaining places, giving 0, 2, 3, 1. The
                // value -1 marks a free place.
                order.assign(static_cast<size_t>(slotCount), -1);
                std::vector<int> unchanged;
                int original = 0;
                for (const Json* o = offsets->child; o; o = o->next) {
                    int slotIndex = data.findSlotIndex(str(*o, "slot", ""));
                    if (slotIndex < 0) return fail(where + ": draw order slot not found");
                    // Entries have to come in ascending slot order, as `original` only moves
                    // forward. A slot listed twice fails here too, because `original` has already
                    // passed it.
                    if (slotIndex < original) return fail(where + ": draw order offsets out of order");
                    while (original != slotIndex) unchanged.push_back(original++);
                    int target = original + Json::getInt(o, "offset", 0);
                    // The target must lie inside the list and still be free, since two slots in
                    // one place would leave another slot without any.
                    if (target < 0 || target >= slotCount || order[static_cast<size_t>(target)] != -1) {
                        return fail(where + ": draw order offset out of range");
                    }
                    order[static_cast<size_t>(target)] = original++;
                }
                while (original < slotCount) unchanged.push_back(original++);
                // The free places and the unchanged slots are equal in number, as each moved slot
                // took one of both. Filling from the back while taking from the back therefore
                // keeps the order and cannot run out.
                for (int i = slotCount - 1; i >= 0; --i) {
                    if (order[static_cast<size_t>(i)] == -1) {
                        order[static_cast<size_t>(i)] = unchanged.back();
                        unchanged.pop_back();
                    }
                }
            }
            timeline->drawOrders.push_back(std::move(order));
        }
        animation->addTimeline(std::move(timeline));
    }

    readConstraintTimelines(map, data, *animation, where);
    // 3.x writes "deform"; earlier exports "ffd".
    if (const Json* deform = map.getItem("deform")) readDeformTimelines(*deform, data, *animation, where);
    if (const Json* ffd = map.getItem("ffd")) readDeformTimelines(*ffd, data, *animation, where);

    // The animation was created with length 0 and now lasts as long as its longest timeline. This
    // must follow the last addTimeline(), or a later timeline would not count.
    float duration = 0;
    for (auto& t : animation->getTimelines()) duration = std::max(duration, t->getDuration());
    animation->setDuration(duration);
    data.animations.push_back(std::move(animation));
    return true;
}

// Collects a constraint's bones by name. False means that the whole constraint is to be skipped,
// as a partial list would pose something else than the file describes; the reason is already
// logged.
bool SkeletonJson::readBoneList(const Json& map, const std::string& what, SkeletonData& data,
                                std::vector<BoneData*>& out) {
    const Json* bones = map.getItem("bones");
    if (!bones || !bones->isArray() || bones->size == 0) {
        skipped("constraint without bones", what);
        return false;
    }
    for (const Json* b = bones->child; b; b = b->next) {
        BoneData* bone = b->isString() ? data.findBone(b->valueString) : nullptr;
        if (!bone) {
            skipped("constraint naming a missing bone",
                    what + ": " + (b->isString() ? b->valueString : "(not a name)"));
            return false;
        }
        // A bone listed twice would be constrained twice in one pass.
        if (std::find(out.begin(), out.end(), bone) != out.end()) {
            skipped("constraint naming a bone twice", what + ": " + bone->name);
            return false;
        }
        out.push_back(bone);
    }
    return true;
}

void SkeletonJson::readConstraints(const Json& root, SkeletonData& data) {
    // Walks one kind of constraint. A return inside a reader leaves just that constraint out and
    // the loop goes on to the next.
    auto each = [](const Json* list, auto&& read) {
        if (!list || !list->isArray()) return;
        for (const Json* c = list->child; c; c = c->next) {
            if (c->isObject()) read(*c);
        }
    };
    each(root.getItem("ik"), [&](const Json& c) {
        auto ik = std::make_unique<IkConstraintData>();
        ik->name = str(c, "name", "");
        const std::string what = "IK constraint " + ik->name;
        if (!readBoneList(c, what, data, ik->bones)) return;
        // IK handles one bone, or two where the second is the direct child of the first. Two
        // unrelated bones, or a bone and its grandchild, are skipped.
        if (ik->bones.size() > 2 || (ik->bones.size() == 2 && ik->bones[1]->parent != ik->bones[0])) {
            skipped("IK constraint of unfit bones", what + ": one bone, or a bone and its child");
            return;
        }
        const char* target = str(c, "target");
        ik->target = target ? data.findBone(target) : nullptr;
        // A target among the constrained bones would move with the very bones that are meant to
        // reach it.
        if (!ik->target || std::find(ik->bones.begin(), ik->bones.end(), ik->target) != ik->bones.end()) {
            skipped("constraint target missing or constrained", what);
            return;
        }
        ik->order = Json::getInt(&c, "order", 0);
        ik->skinRequired = flag(c, "skin", false);
        ik->mix = finite(c, "mix", 1);
        // Softness is a length, so it takes the load scale; negative values are raised to 0.
        ik->softness = std::max(0.0f, finite(c, "softness", 0) * _scale);
        ik->bendDirection = flag(c, "bendPositive", true) ? 1 : -1;
        ik->compress = flag(c, "compress", false);
        ik->stretch = flag(c, "stretch", false);
        ik->uniform = flag(c, "uniform", false);
        data.ikConstraints.push_back(std::move(ik));
    });
    each(root.getItem("transform"), [&](const Json& c) {
        auto tc = std::make_unique<TransformConstraintData>();
        tc->name = str(c, "name", "");
        const std::string what = "transform constraint " + tc->name;
        if (!readBoneList(c, what, data, tc->bones)) return;
        const char* target = str(c, "target");
        tc->target = target ? data.findBone(target) : nullptr;
        if (!tc->target || std::find(tc->bones.begin(), tc->bones.end(), tc->target) != tc->bones.end()) {
            skipped("constraint target missing or constrained", what);
            return;
        }
        tc->order = Json::getInt(&c, "order", 0);
        tc->skinRequired = flag(c, "skin", false);
        tc->local = flag(c, "local", false);
        tc->relative = flag(c, "relative", false);
        tc->offsetRotation = finite(c, "rotation", 0);
        // Of the offsets just x and y are lengths and take the load scale; the rotation, scale and
        // shear offsets stay as written.
        tc->offsetX = finite(c, "x", 0) * _scale;
        tc->offsetY = finite(c, "y", 0) * _scale;
        tc->offsetScaleX = finite(c, "scaleX", 0);
        tc->offsetScaleY = finite(c, "scaleY", 0);
        tc->offsetShearY = finite(c, "shearY", 0);
        tc->rotateMix = finite(c, "rotateMix", 1);
        tc->translateMix = finite(c, "translateMix", 1);
        tc->scaleMix = finite(c, "scaleMix", 1);
        tc->shearMix = finite(c, "shearMix", 1);
        data.transformConstraints.push_back(std::move(tc));
    });
    each(root.getItem("path"), [&](const Json& c) {
        auto pc = std::make_unique<PathConstraintData>();
        pc->name = str(c, "name", "");
        const std::string what = "path constraint " + pc->name;
        if (!readBoneList(c, what, data, pc->bones)) return;
        const char* target = str(c, "target");
        // Here the target is a slot, not a bone, since the path is an attachment that the slot
        // shows.
        pc->target = target ? data.findSlot(target) : nullptr;
        if (!pc->target) {
            skipped("constraint target missing or constrained", what);
            return;
        }
        using D = PathConstraintData;
        pc->order = Json::getInt(&c, "order", 0);
        pc->skinRequired = flag(c, "skin", false);
        const char* positionMode = str(c, "positionMode", "percent");
        // A mode that is missing or not recognised gets the default: percent here, length for the
        // spacing and tangent for the rotation.
        pc->positionMode =
            strcasecmp(positionMode, "fixed") == 0 ? D::PositionMode::Fixed : D::PositionMode::Percent;
        const char* spacingMode = str(c, "spacingMode", "length");
        pc->spacingMode = strcasecmp(spacingMode, "fixed") == 0     ? D::SpacingMode::Fixed
                          : strcasecmp(spacingMode, "percent") == 0 ? D::SpacingMode::Percent
                                                                    : D::SpacingMode::Length;
        const char* rotateMode = str(c, "rotateMode", "tangent");
        pc->rotateMode = strcasecmp(rotateMode, "chain") == 0        ? D::RotateMode::Chain
                         : strcasecmp(rotateMode, "chainScale") == 0 ? D::RotateMode::ChainScale
                                                                     : D::RotateMode::Tangent;
        pc->offsetRotation = finite(c, "rotation", 0);
        pc->position = finite(c, "position", 0);
        // Must follow the reading of the mode, which gives the number its unit. With a load scale
        // of 0.5, a fixed position of 100 becomes 50, while a percent position of 0.25 stays 0.25.
        if (pc->positionMode == D::PositionMode::Fixed) pc->position *= _scale;
        pc->spacing = finite(c, "spacing", 0);
        // Both Length and Fixed spacing are measured in lengths, so just Percent is exempt from
        // the scale.
        if (pc->spacingMode != D::SpacingMode::Percent) pc->spacing *= _scale;
        pc->rotateMix = finite(c, "rotateMix", 1);
        pc->translateMix = finite(c, "translateMix", 1);
        data.pathConstraints.push_back(std::move(pc));
    });
}

// Fills the skin's lists of bones and constraints that belong to it. The constraints have to be
// loaded by then; those that were skipped earlier are reported here as not found, and the rest of
// the list still counts.
void SkeletonJson::readSkinLists(const Json& map, Skin& skin, SkeletonData& data) {
    auto names = [&](const char* key, auto&& add) {
        const Json* list = map.getItem(key);
        if (!list || !list->isArray()) return;
        for (const Json* n = list->child; n; n = n->next) {
            // The callback adds the entry if it exists and returns whether it did, so the four
            // lists share one way of reporting.
            if (!n->isString() || !add(n->valueString))
                skipped(std::string("skin ") + key + " entry not found",
                        "skin " + skin.getName() + ": " + (n->isString() ? n->valueString : "(not a name)"));
        }
    };
    names("bones", [&](const char* n) {
        const BoneData* b = data.findBone(n);
        if (b) skin.bones.push_back(b);
        return b != nullptr;
    });
    names("ik", [&](const char* n) {
        const IkConstraintData* c = data.findIkConstraint(n);
        if (c) skin.ikConstraints.push_back(c);
        return c != nullptr;
    });
    names("transform", [&](const char* n) {
        const TransformConstraintData* c = data.findTransformConstraint(n);
        if (c) skin.transformConstraints.push_back(c);
        return c != nullptr;
    });
    names("path", [&](const char* n) {
        const PathConstraintData* c = data.findPathConstraint(n);
        if (c) skin.pathConstraints.push_back(c);
        return c != nullptr;
    });
}

void SkeletonJson::resolveLinkedMeshes(SkeletonData& data) {
    // A parent may itself be linked: resolve in rounds, parents first; what never resolves (a
    // missing parent, or links in a circle) stays an empty mesh that draws nothing.
    std::vector<Link> pending = std::move(_links);
    // A moved-from vector has no promised content, so it is cleared explicitly.
    _links.clear();
    bool progress = true;
    // Repeats until a round resolves nothing. Suppose C is linked to B, B to the plain mesh A, and
    // C comes first: round one leaves C waiting and resolves B, round two resolves C. Two meshes
    // linked to each other both keep waiting, and the loop ends.
    while (!pending.empty() && progress) {
        progress = false;
        for (auto it = pending.begin(); it != pending.end();) {
            // Only while the skin still holds this very mesh (a repeated key replaces it).
            if (it->skin->getAttachment(it->slotIndex, it->key) != it->mesh) {
                it = pending.erase(it);
                continue;
            }
            // An empty skin name means the default skin, which may itself be null; the link then
            // finds no parent and stays pending. The parent is looked up in the same slot as the
            // mesh.
            Skin* parentSkin = it->parentSkin.empty() ? data.defaultSkin : data.findSkin(it->parentSkin);
            Attachment* parent = parentSkin ? parentSkin->getAttachment(it->slotIndex, it->parent) : nullptr;
            // A parent that still waits for its own parent has no shape to pass on yet.
            bool parentPending =
                std::any_of(pending.begin(), pending.end(), [&](const Link& l) { return l.mesh == parent; });
            // The type is checked before the cast below, because the key may lead to an attachment
            // of another kind.
            if (parent && parent != it->mesh && parent->getType() == Attachment::Type::Mesh &&
                !parentPending) {
                it->mesh->setParentMesh(static_cast<MeshAttachment*>(parent));
                // The texture coordinates can be worked out only now that the parent has supplied
                // the mesh data.
                it->mesh->updateUVs();
                it = pending.erase(it);
                progress = true;
            } else {
                ++it;
            }
        }
    }
    for (const Link& l : pending)
        skipped("linked mesh without its parent", "mesh " + l.mesh->getName() + " (parent " + l.parent + ")");
}

// Reads the IK, transform and path timelines of one animation. Problems are reported and cost one
// timeline or one constraint's entry; nothing here fails the skeleton, which is why the method
// returns nothing.
void SkeletonJson::readConstraintTimelines(const Json& map, SkeletonData& data, Animation& animation,
                                           const std::string& where) {
    // Gives the position in the skeleton's constraint list, which is what the timelines store. A
    // null name finds nothing.
    auto indexOf = [](const auto& list, const char* name) {
        for (size_t i = 0; i < list.size(); ++i)
            if (name && list[i]->name == name) return static_cast<int>(i);
        return -1;
    };
    // One constraint's keys into `timeline` (times, curves and what readKey takes of each key),
    // which is then added; a damaged list is skipped.
    auto addKeys = [&](const Json& keys, std::unique_ptr<CurveTimeline> timeline, const std::string& what,
                       auto&& readKey) {
        if (!keys.isArray() || keys.size == 0) {
            skipped("constraint timeline without keys", what);
            return;
        }
        // A local string keeps a skipped timeline from leaving its message in _error, which is
        // meant for failures that end the read.
        std::string error;
        if (!readTimes(keys, *timeline, error, what)) {
            skipped("constraint timeline out of order", what);
            return;
        }
        timeline->setKeyCount(keys.size);
        int i = 0;
        for (const Json* k = keys.child; k; k = k->next, ++i) {
            // Each call must append one key's values, so that they stay in step with the times and
            // the curve index.
            readKey(*k);
            readCurve(*k, *timeline, i);
        }
        animation.addTimeline(std::move(timeline));
    };
    // The timelines of each constraint of `list` named under `key`.
    auto eachNamed = [&](const Json* named, const auto& list, const char* label, auto&& read) {
        if (!named || !named->isObject()) return;
        for (const Json* keys = named->child; keys; keys = keys->next) {
            const std::string what = where + ": " + label + " " + (keys->key ? keys->key : "");
            int index = indexOf(list, keys->key);
            if (index < 0) {
                skipped("timeline of a missing constraint", what);
                continue;
            }
            read(*keys, index, what);
        }
    };

    eachNamed(map.getItem("ik"), data.ikConstraints, "IK",
              [&](const Json& keys, int index, const std::string& what) {
                  auto timeline = std::make_unique<IkConstraintTimeline>(index);
                  // The reference is taken before ownership is handed over. Moving the unique_ptr
                  // does not move the timeline, so `out` stays valid while the keys are read; if
                  // addKeys() gives up early, the callback does not run.
                  auto& out = timeline->keys;
                  addKeys(keys, std::move(timeline), what, [&](const Json& k) {
                      IkConstraintTimeline::Key key;
                      key.mix = finite(k, "mix", 1);
                      // Treated as in the constraint's setup values: scaled as a length and not
                      // below 0.
                      key.softness = std::max(0.0f, finite(k, "softness", 0) * _scale);
                      key.bendDirection = flag(k, "bendPositive", true) ? 1 : -1;
                      key.compress = flag(k, "compress", false);
                      key.stretch = flag(k, "stretch", false);
                      out.push_back(key);
                  });
              });
    eachNamed(map.getItem("transform"), data.transformConstraints, "transform",
              [&](const Json& keys, int index, const std::string& what) {
                  auto timeline = std::make_unique<TransformConstraintTimeline>(index);
                  auto& out = timeline->values;
                  addKeys(keys, std::move(timeline), what, [&](const Json& k) {
                      // Four floats per key in this fixed order; a mix that is missing or not
                      // finite counts as 1.
                      for (const char* mix : {"rotateMix", "translateMix", "scaleMix", "shearMix"})
                          out.push_back(finite(k, mix, 1));
                  });
              });
    // 3.x writes "paths"; accept the singular too.
    const Json* paths = map.getItem("paths");
    if (!paths) paths = map.getItem("path");
    eachNamed(paths, data.pathConstraints, "path",
              [&](const Json& constraint, int index, const std::string& what) {
                  // The constraint's own modes are needed because they decide whether the keyed
                  // numbers are lengths or percentages.
                  const PathConstraintData& pc = *data.pathConstraints[static_cast<size_t>(index)];
                  if (!constraint.isObject()) {
                      skipped("constraint timeline without keys", what);
                      return;
                  }
                  using Position = PathConstraintPositionTimeline;
                  for (const Json* keys = constraint.child; keys; keys = keys->next) {
                      const std::string kind = keys->key ? keys->key : "";
                      if (kind == "position" || kind == "spacing") {
                          const bool position = kind == "position";
                          // Lengths scale with the skeleton; percentages do not.
                          const float scale =
                              (position ? pc.positionMode == PathConstraintData::PositionMode::Fixed
                                        : pc.spacingMode != PathConstraintData::SpacingMode::Percent)
                                  ? _scale
                                  : 1.0f;
                          auto timeline = std::make_unique<Position>(
                              position ? Position::Kind::Position : Position::Kind::Spacing, index);
                          auto& out = timeline->values;
                          addKeys(*keys, std::move(timeline), what + " " + kind, [&](const Json& k) {
                              // The value's key in the file bears the same name as the timeline
                              // kind. The scale was settled from the constraint's mode above.
                              out.push_back(finite(k, position ? "position" : "spacing", 0) * scale);
                          });
                      } else if (kind == "mix") {
                          auto timeline = std::make_unique<PathConstraintMixTimeline>(index);
                          auto& out = timeline->values;
                          addKeys(*keys, std::move(timeline), what + " " + kind, [&](const Json& k) {
                              // Two floats per key, rotation first and then translation.
                              out.push_back(finite(k, "rotateMix", 1));
                              out.push_back(finite(k, "translateMix", 1));
                          });
                      } else {
                          skipped("path timeline " + kind, what);
                      }
                  }
              });
}

// Walks the deform data down its three levels, skin, slot and attachment key, to the lists of
// keys. An entry that cannot be matched is skipped at its own level, so its neighbours are still
// read.
void SkeletonJson::readDeformTimelines(const Json& deform, SkeletonData& data, Animation& animation,
                                       const std::string& where) {
    if (!deform.isObject()) {
        skipped("deform timelines not keyed by skin", where);
        return;
    }
    for (const Json* skinMap = deform.child; skinMap; skinMap = skinMap->next) {
        Skin* skin = skinMap->key ? data.findSkin(skinMap->key) : nullptr;
        if (!skin || !skinMap->isObject()) {
            skipped("deform of a missing skin", where + ": " + (skinMap->key ? skinMap->key : ""));
            continue;
        }
        for (const Json* slotMap = skinMap->child; slotMap; slotMap = slotMap->next) {
            int slotIndex = slotMap->key ? data.findSlotIndex(slotMap->key) : -1;
            if (slotIndex < 0 || !slotMap->isObject()) {
                skipped("deform of a missing slot", where + ": " + (slotMap->key ? slotMap->key : ""));
                continue;
            }
            for (const Json* keys = slotMap->child; keys; keys = keys->next) {
                const std::string what =
                    where + ": deform " + slotMap->key + "/" + (keys->key ? keys->key : "");
                Attachment* attachment = keys->key ? skin->getAttachment(slotIndex, keys->key) : nullptr;
                // Regions and points have no vertex list to deform. Excluding them also makes the
                // cast to VertexAttachment below valid.
                if (!attachment || attachment->getType() == Attachment::Type::Region ||
                    attachment->getType() == Attachment::Type::Point) {
                    skipped("deform of a missing or non-vertex attachment", what);
                    continue;
                }
                if (!keys->isArray() || keys->size == 0) {
                    skipped("deform timeline without keys", what);
                    continue;
                }
                const auto* vertexAttachment = static_cast<const VertexAttachment*>(attachment);
                // Kept in 64 bits so that the sum of start and list size in the range check cannot
                // overflow.
                const int64_t length = static_cast<int64_t>(vertexAttachment->getDeformLength());
                auto timeline = std::make_unique<DeformTimeline>(slotIndex, vertexAttachment);
                std::string error;
                if (!readTimes(*keys, *timeline, error, what)) {
                    skipped("deform timeline out of order", what);
                    continue;
                }
                timeline->setKeyCount(keys->size);
                bool fits = true;
                int i = 0;
                for (const Json* k = keys->child; k && fits; k = k->next, ++i) {
                    // Each key stores the full length, with zeros where the file is silent. For a
                    // length of 8, an "offset" of 2 and four numbers, places 2 to 5 are filled and
                    // the rest stay 0. A key without vertices is all zeros, meaning no
                    // deformation.
                    std::vector<float> offsets(static_cast<size_t>(length), 0.0f);
                    const Json* vertices = k->getItem("vertices");
                    if (vertices && vertices->isArray()) {
                        const int64_t start = Json::getInt(k, "offset", 0);
                        if (start < 0 || start + vertices->size > length) {
                            // One key that reaches past the attachment drops the whole timeline,
                            // as the times already include that key and the offsets must match
                            // them one to one.
                            fits = false;
                            break;
                        }
                        size_t o = static_cast<size_t>(start);
                        for (const Json* v = vertices->child; v; v = v->next, ++o)
                            offsets[o] = std::isfinite(v->valueFloat) ? v->valueFloat * _scale : 0;
                    }
                    timeline->offsets.push_back(std::move(offsets));
                    readCurve(*k, *timeline, i);
                }
                if (!fits) {
                    skipped("deform keys that do not fit their attachment", what);
                    continue;
                }
                // Reached only when the keys fit; until here the timeline belongs to this loop and
                // vanishes with each `continue`.
                animation.addTimeline(std::move(timeline));
            }
        }
    }
}

}  // namespace skel
