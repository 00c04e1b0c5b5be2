#include "skeleton/SkeletonJson.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"
#include "skeleton/AtlasAttachmentLoader.h"
#include "skeleton/Json.h"

namespace skel {

namespace {

const char* const kTag = "skeleton";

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
    size_t n = text ? std::strlen(text) : 0;
    if (n != 8 && n != 6) return false;
    for (size_t i = 0; i < 4; ++i) out[i] = i * 2 < n ? hexByte(text + i * 2) / 255.0f : 1.0f;
    return true;
}

const char* str(const Json& map, const char* key, const char* def = nullptr) {
    const char* s = Json::getString(&map, key, def);
    return s ? s : def;
}

// Reads the key's curve into the timeline: "stepped", "linear", [cx1, cy1, cx2, cy2], or a number
// cx1 with "c2", "c3", "c4".
void readCurve(const Json& key, CurveTimeline& timeline, int index) {
    const Json* curve = key.getItem("curve");
    if (!curve) return;
    if (curve->isString()) {
        if (strcasecmp(curve->valueString, "stepped") == 0) timeline.setStepped(index);
    } else if (curve->isArray() && curve->size >= 4) {
        timeline.setBezier(index, curve->getItemAt(0)->valueFloat, curve->getItemAt(1)->valueFloat,
                           curve->getItemAt(2)->valueFloat, curve->getItemAt(3)->valueFloat);
    } else if (curve->isNumber()) {
        timeline.setBezier(index, curve->valueFloat, Json::getFloat(&key, "c2", 0),
                           Json::getFloat(&key, "c3", 1), Json::getFloat(&key, "c4", 1));
    }
}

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

bool SkeletonJson::fail(const std::string& message) {
    _error = message;
    return false;
}

std::unique_ptr<SkeletonData> SkeletonJson::readSkeletonDataFile(const std::string& path) {
    std::string full = engine::FileUtils::getInstance()->existingFullPath(path);
    std::vector<unsigned char> bytes;
    if (full.empty() || !engine::FileUtils::getInstance()->getContents(full, bytes)) {
        _error = "cannot read the file";
        engine::Log::print(kTag, "skeleton %s: %s", path.c_str(), _error.c_str());
        return nullptr;
    }
    const std::string text(bytes.begin(), bytes.end());
    return readSkeletonData(text.c_str(), path);
}

std::unique_ptr<SkeletonData> SkeletonJson::readSkeletonData(const char* json,
                                                             const std::string& sourceName) {
    _error.clear();
    std::string parseError;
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
    _error.clear();
    auto data = std::make_unique<SkeletonData>();
    bool ok = root.isObject() || fail("the root is not an object");
    if (ok) {
        if (const Json* skeleton = root.getItem("skeleton")) {
            data->hash = str(*skeleton, "hash", "");
            data->version = str(*skeleton, "spine", "");
            data->width = Json::getFloat(skeleton, "width", 0);
            data->height = Json::getFloat(skeleton, "height", 0);
        }
        ok = readBones(root, *data) && readSlots(root, *data) && readSkins(root, *data);
    }
    if (ok) {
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
        bd->index = static_cast<int>(data.bones.size());
        const char* name = str(*b, "name");
        if (!name) return fail("a bone without a name");
        bd->name = name;
        if (const char* parent = str(*b, "parent")) {
            bd->parent = data.findBone(parent);
            if (!bd->parent) return fail(std::string("parent bone not found: ") + parent);
        } else if (!data.bones.empty()) {
            return fail(std::string("bone without parent after the root: ") + name);
        }
        bd->length = Json::getFloat(b, "length", 0) * _scale;
        bd->x = Json::getFloat(b, "x", 0) * _scale;
        bd->y = Json::getFloat(b, "y", 0) * _scale;
        bd->rotation = Json::getFloat(b, "rotation", 0);
        bd->scaleX = Json::getFloat(b, "scaleX", 1);
        bd->scaleY = Json::getFloat(b, "scaleY", 1);
        bd->shearX = Json::getFloat(b, "shearX", 0);
        bd->shearY = Json::getFloat(b, "shearY", 0);
        const Json* ir = b->getItem("inheritRotation");
        const Json* is = b->getItem("inheritScale");
        bd->inheritRotation = !ir || ir->type != Json::Type::False;
        bd->inheritScale = !is || is->type != Json::Type::False;
        data.bones.push_back(std::move(bd));
    }
    return true;
}

bool SkeletonJson::readSlots(const Json& root, SkeletonData& data) {
    const Json* slots = root.getItem("slots");
    if (!slots) return true;
    for (const Json* s = slots->child; s; s = s->next) {
        auto sd = std::make_unique<SlotData>();
        sd->index = static_cast<int>(data.slots.size());
        const char* name = str(*s, "name");
        const char* bone = str(*s, "bone");
        if (!name || !bone) return fail("a slot without a name or bone");
        sd->name = name;
        sd->bone = data.findBone(bone);
        if (!sd->bone) return fail(std::string("slot bone not found: ") + bone);
        if (const char* color = str(*s, "color")) {
            float c[4];
            if (!readColor(color, c)) return fail(std::string("bad slot colour: ") + color);
            sd->r = c[0];
            sd->g = c[1];
            sd->b = c[2];
            sd->a = c[3];
        }
        sd->attachmentName = str(*s, "attachment", "");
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
        if (skins->isArray()) {
            // {"name": ..., "attachments": {...}}
            const char* name = str(*s, "name");
            const Json* attachments = s->getItem("attachments");
            if (!name) return fail("a skin without a name");
            if (!readSkin(attachments, name, data)) return false;
        } else if (!readSkin(s, s->key ? s->key : "", data)) {
            return false;
        }
    }
    data.defaultSkin = data.findSkin("default");
    return true;
}

bool SkeletonJson::readSkin(const Json* map, const std::string& name, SkeletonData& data) {
    auto skin = std::make_unique<Skin>(name);
    if (map && map->isObject()) {
        for (const Json* slotMap = map->child; slotMap; slotMap = slotMap->next) {
            int slotIndex = data.findSlotIndex(slotMap->key ? slotMap->key : "");
            if (slotIndex < 0) return fail(std::string("skin ") + name + ": slot not found: " + slotMap->key);
            for (const Json* a = slotMap->child; a; a = a->next) {
                if (!readAttachment(*a, a->key ? a->key : "", slotIndex, *skin, data)) return false;
            }
        }
    }
    data.skins.push_back(std::move(skin));
    return true;
}

bool SkeletonJson::readAttachment(const Json& map, const std::string& key, int slotIndex, Skin& skin,
                                  SkeletonData& data) {
    std::string name = str(map, "name", key.c_str());
    std::string path = str(map, "path", name.c_str());
    std::string type = str(map, "type", "region");
    AtlasAttachmentLoader loader(_atlas);
    std::string error;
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
        region->updateOffset();
        skin.addAttachment(slotIndex, key, std::move(region));
        return true;
    }
    if (type == "mesh" || type == "skinnedmesh" || type == "weightedmesh") {
        auto mesh = loader.newMeshAttachment(name, path, &error);
        if (!mesh) return fail(error);
        const Json* uvs = map.getItem("uvs");
        const Json* triangles = map.getItem("triangles");
        if (!uvs || !triangles || !uvs->isArray() || !triangles->isArray() || uvs->size % 2 != 0) {
            return fail("mesh " + name + ": uvs or triangles missing");
        }
        for (const Json* v = uvs->child; v; v = v->next) mesh->regionUVs.push_back(v->valueFloat);
        int vertexCount = uvs->size / 2;
        for (const Json* t = triangles->child; t; t = t->next) {
            if (t->valueInt < 0 || t->valueInt >= vertexCount)
                return fail("mesh " + name + ": triangle index out of range");
            mesh->triangles.push_back(static_cast<uint16_t>(t->valueInt));
        }
        if (!readVertices(map, *mesh, vertexCount, data)) return false;
        const int hull = Json::getInt(&map, "hull", 0);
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
        int count = Json::getInt(&map, "vertexCount", vertices ? vertices->size / 2 : 0);
        if (!readVertices(map, *box, count, data)) return false;
        skin.addAttachment(slotIndex, key, std::move(box));
        return true;
    }
    // Kinds this runtime does not draw (paths, points, clipping, linked meshes) are left out.
    engine::Log::print(kTag, "skeleton: attachment %s of type %s skipped", name.c_str(), type.c_str());
    return true;
}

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
    if (vertices->size == vertexCount * 2) {
        attachment.vertices.reserve(static_cast<size_t>(vertices->size));
        for (const Json* v = vertices->child; v; v = v->next)
            attachment.vertices.push_back(v->valueFloat * _scale);
        return true;
    }
    // Weighted: per vertex a bone count, then (bone index, x, y, weight) per bone.
    const Json* v = vertices->child;
    for (int i = 0; i < vertexCount; ++i) {
        if (!v) return fail("attachment " + attachment.getName() + ": vertices too short");
        int n = v->valueInt;
        v = v->next;
        if (n < 0) return fail("attachment " + attachment.getName() + ": bad bone count");
        attachment.bones.push_back(n);
        for (int k = 0; k < n; ++k) {
            const Json* bone = v;
            const Json* x = bone ? bone->next : nullptr;
            const Json* y = x ? x->next : nullptr;
            const Json* w = y ? y->next : nullptr;
            if (!w) return fail("attachment " + attachment.getName() + ": vertices too short");
            if (bone->valueInt < 0 || bone->valueInt >= static_cast<int>(data.bones.size())) {
                return fail("attachment " + attachment.getName() + ": bone index out of range");
            }
            attachment.bones.push_back(bone->valueInt);
            attachment.vertices.push_back(x->valueFloat * _scale);
            attachment.vertices.push_back(y->valueFloat * _scale);
            attachment.vertices.push_back(w->valueFloat);
            v = w->next;
        }
    }
    if (v) return fail("attachment " + attachment.getName() + ": vertices do not match the uvs");
    return true;
}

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
                    engine::Log::print(kTag, "skeleton: %s: bone timeline %s skipped", where.c_str(),
                                       kindName.c_str());
                    continue;
                }
                auto timeline = std::make_unique<BoneTimeline>(kind, boneIndex);
                if (!readTimes(*keys, *timeline, _error, where)) return false;
                timeline->setKeyCount(keys->size);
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
                        timeline->values.insert(timeline->values.end(), c, c + 4);
                        readCurve(*k, *timeline, i);
                    }
                    animation->addTimeline(std::move(timeline));
                } else {
                    engine::Log::print(kTag, "skeleton: %s: slot timeline %s skipped", where.c_str(),
                                       kindName.c_str());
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
            if (!ed) return fail(where + ": event not found: " + name);
            auto e = std::make_unique<Event>();
            e->data = ed;
            e->time = Json::getFloat(k, "time", 0);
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
            if (offsets && offsets->size > 0) {
                order.assign(static_cast<size_t>(slotCount), -1);
                std::vector<int> unchanged;
                int original = 0;
                for (const Json* o = offsets->child; o; o = o->next) {
                    int slotIndex = data.findSlotIndex(str(*o, "slot", ""));
                    if (slotIndex < 0) return fail(where + ": draw order slot not found");
                    if (slotIndex < original) return fail(where + ": draw order offsets out of order");
                    while (original != slotIndex) unchanged.push_back(original++);
                    int target = original + Json::getInt(o, "offset", 0);
                    if (target < 0 || target >= slotCount || order[static_cast<size_t>(target)] != -1) {
                        return fail(where + ": draw order offset out of range");
                    }
                    order[static_cast<size_t>(target)] = original++;
                }
                while (original < slotCount) unchanged.push_back(original++);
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

    float duration = 0;
    for (auto& t : animation->getTimelines()) duration = std::max(duration, t->getDuration());
    animation->setDuration(duration);
    data.animations.push_back(std::move(animation));
    return true;
}

}  // namespace skel
