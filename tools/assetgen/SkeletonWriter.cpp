/*
 * Turns one manifest entry into a skeleton document and the atlas that goes with it. The document
 * is built in order of dependence: bones, then the slots that hang from them, then skins, events
 * and animations that refer to slots. On the way it gathers the bone and slot names seen so far,
 * the size and attachment name of the drawn slots and a list of atlas regions, and later sections
 * check or reuse these. An unknown bone or slot, or a bad time, prints a message and ends the
 * write with false. The pack is touched only at the end, first for the atlas and then for the
 * skeleton file.
 */
#include "SkeletonWriter.h"

#include <cstdio>
#include <map>
#include <set>

#include "AssetPack.h"
#include "AtlasWriter.h"
#include "Fields.h"
#include "JsonText.h"

namespace assetgen {

namespace {

using Allocator = rapidjson::Document::AllocatorType;

// The characters are copied into the document's allocator, so the result may outlive the string it
// came from. Names built in a loop need this; string literals are passed to rapidjson directly
// because they last for the whole run.
rapidjson::Value str(const std::string& s, Allocator& a) {
    return rapidjson::Value(s.c_str(), static_cast<rapidjson::SizeType>(s.size()), a);
}

// A list member of names or named objects, each name once: the object form wins over a bare
// name, otherwise the first wins.
std::vector<const rapidjson::Value*> named(const rapidjson::Value& entry, const char* key,
                                           std::vector<std::string>& names) {
    // The result and `names` run in parallel: names[i] belongs to out[i], which callers rely on
    // when they loop over both by index, so `names` must be empty on entry. The pointers lead into
    // `entry` and are valid only as long as it is left alone.
    std::vector<const rapidjson::Value*> out;
    std::map<std::string, size_t> index;
    const rapidjson::Value* list = Fields::list(entry, key);
    if (!list || !list->IsArray()) return out;
    for (const auto& item : list->GetArray()) {
        std::string name = item.IsString() ? item.GetString() : Fields::text(item, "name");
        // An item without a name cannot be referred to, so it is dropped without a message.
        if (name.empty()) continue;
        auto found = index.find(name);
        if (found == index.end()) {
            index[name] = out.size();
            out.push_back(&item);
            names.push_back(name);
        } else if (out[found->second]->IsString() && item.IsObject()) {
            // The object takes the place of the bare name, so the order of first appearance stays
            // and `names` needs no change. For example "hat", {"name": "hat", "x": 5}, "hat" gives
            // one element, the object, at the position of the first "hat".
            out[found->second] = &item;
        }
    }
    return out;
}

}  // namespace

// Returns false after a message on stderr when the entry does not hold together. None of those
// checks comes after the first use of `pack`, so a rejected entry adds nothing to it.
bool SkeletonWriter::write(const std::string& path, const rapidjson::Value& entry, AssetPack& pack) {
    rapidjson::Document doc(rapidjson::kObjectType);
    Allocator& a = doc.GetAllocator();
    // Used for the header and for the rectangle given to boxes without usable vertices; slots have
    // their own size.
    const auto size = Fields::pair(entry, "size", {200, 400});
    std::vector<AtlasWriter::Region> regions;

    // FNV-1a over the bytes of the path, with the multiplication meant to wrap at 32 bits. It
    // depends on the path alone, so the value is the same on every run and does not change when
    // the entry's content does. The loop variable is unsigned so that bytes from 0x80 up are not
    // sign-extended.
    uint32_t hash = 2166136261u;
    for (unsigned char c : path) hash = (hash ^ c) * 16777619u;
    rapidjson::Value header(rapidjson::kObjectType);
    header.AddMember("hash", str(std::to_string(hash), a), a);
    // The format's version field names the generation of the format the files follow, not the
    // release of any tool that writes it.
    header.AddMember("spine", "3.x", a);
    header.AddMember("width", size.first, a);
    header.AddMember("height", size.second, a);
    // AddMember moves its value and leaves `header` null. Every section here is therefore
    // completed before it is added, and not touched afterwards.
    doc.AddMember("skeleton", header, a);

    // Bones: root first, parents before children (a bone's parent must be listed earlier).
    std::vector<std::string> boneNames;
    const auto boneEntries = named(entry, "bones", boneNames);
    rapidjson::Value bones(rapidjson::kArrayType);
    rapidjson::Value root(rapidjson::kObjectType);
    root.AddMember("name", "root", a);
    bones.PushBack(root, a);
    // Holds just the bones already written, which is how the order rule is enforced: "hand" with
    // the parent "arm" fails if "arm" comes later in the list, even though it exists.
    std::set<std::string> known{"root"};
    std::string firstBone;
    for (size_t i = 0; i < boneEntries.size(); ++i) {
        const rapidjson::Value& boneEntry = *boneEntries[i];
        const std::string& name = boneNames[i];
        // The root has already been written, so an entry of that name is passed over together with
        // any position or rotation it gives.
        if (name == "root") continue;
        const std::string parent = boneEntry.IsObject() ? Fields::text(boneEntry, "parent", "root") : "root";
        if (!known.count(parent)) {
            std::fprintf(stderr, "assetgen: %s: bone %s names the parent %s before it is listed\n",
                         path.c_str(), name.c_str(), parent.c_str());
            return false;
        }
        rapidjson::Value bone(rapidjson::kObjectType);
        bone.AddMember("name", str(name, a), a);
        bone.AddMember("parent", str(parent, a), a);
        // Members that are missing or not numbers are left out instead of being written as zero,
        // since a scale of 0 would collapse the bone. StringRef keeps just the pointer to the key,
        // which is fine here because the keys are literals.
        for (const char* key : {"length", "x", "y", "rotation", "scaleX", "scaleY"})
            if (boneEntry.IsObject() && boneEntry.HasMember(key) && boneEntry[key].IsNumber())
                bone.AddMember(rapidjson::StringRef(key), boneEntry[key].GetDouble(), a);
        bones.PushBack(bone, a);
        known.insert(name);
        // Remembered for the animations, which rotate this bone. It stays empty when the skeleton
        // has no bone but the root.
        if (firstBone.empty()) firstBone = name;
    }
    doc.AddMember("bones", bones, a);

    // Slots, then bounding-box slots, in draw order.
    std::vector<std::string> slotNames;
    auto slotEntries = named(entry, "slots", slotNames);
    // Static because its address goes into slotEntries beside pointers into the entry. As a bare
    // string it takes the same path as a slot given by name: bone "root", 40 x 40, at (0, 0).
    static const rapidjson::Value kDefaultSlot("body");
    // An entry that gives a list of boxes is taken to want just those, so it does not get the
    // default slot.
    if (slotEntries.empty() && !Fields::list(entry, "boxes")) {
        slotEntries.push_back(&kDefaultSlot);
        slotNames.push_back("body");
    }
    rapidjson::Value slots(rapidjson::kArrayType);
    rapidjson::Value defaultSkin(rapidjson::kObjectType);
    // Filled for a slot even when it shows nothing at first, because skins look up here the name
    // under which they must file their own attachment.
    std::map<std::string, std::string> setupAttachment;  // slot -> attachment name
    std::map<std::string, std::pair<int, int>> slotSize;
    std::string firstSlot;
    std::set<std::string> slotSet;
    auto boneOf = [&](const rapidjson::Value& slotEntry) -> std::string {
        const std::string bone = slotEntry.IsObject() ? Fields::text(slotEntry, "bone", "root") : "root";
        return bone;
    };
    for (size_t i = 0; i < slotEntries.size(); ++i) {
        const rapidjson::Value& slotEntry = *slotEntries[i];
        const std::string& name = slotNames[i];
        const std::string bone = boneOf(slotEntry);
        if (!known.count(bone)) {
            std::fprintf(stderr, "assetgen: %s: slot %s names the unknown bone %s\n", path.c_str(),
                         name.c_str(), bone.c_str());
            return false;
        }
        const auto sz =
            slotEntry.IsObject() ? Fields::pair(slotEntry, "size", {40, 40}) : std::make_pair(40.0, 40.0);
        // Fractions are cut off, so 40.7 becomes 40. The same whole numbers go to the attachment
        // and to the atlas region, which keeps the two in step.
        const int w = static_cast<int>(sz.first), h = static_cast<int>(sz.second);
        bool hasAttachment = true;
        std::string attachment = name;
        // Three cases: no member means the slot's own name, a non-empty string is used as it is,
        // and anything else, such as null or "", leaves the slot bare at the start. In the last
        // case `attachment` still holds the slot's name, so "hat" with null gets no setup
        // attachment but does get an attachment and a region called "hat".
        if (slotEntry.IsObject() && slotEntry.HasMember("attachment")) {
            if (slotEntry["attachment"].IsString() && slotEntry["attachment"].GetStringLength() > 0)
                attachment = slotEntry["attachment"].GetString();
            else
                hasAttachment = false;
        }
        rapidjson::Value slot(rapidjson::kObjectType);
        slot.AddMember("name", str(name, a), a);
        slot.AddMember("bone", str(bone, a), a);
        slot.AddMember("color", "ffffffff", a);
        if (hasAttachment) slot.AddMember("attachment", str(attachment, a), a);
        slots.PushBack(slot, a);
        slotSet.insert(name);
        setupAttachment[name] = attachment;
        slotSize[name] = {w, h};
        // The first slot in draw order stands in for skins that list no slots, and carries the
        // colour keys of the animations.
        if (firstSlot.empty()) firstSlot = name;
        // The region exists for every slot, so a slot without a setup attachment can still be
        // shown by a skin or a key.
        rapidjson::Value region(rapidjson::kObjectType);
        region.AddMember("x", slotEntry.IsObject() ? Fields::number(slotEntry, "x", 0) : 0.0, a);
        region.AddMember("y", slotEntry.IsObject() ? Fields::number(slotEntry, "y", 0) : 0.0, a);
        for (const char* key : {"rotation", "scaleX", "scaleY"})
            if (slotEntry.IsObject() && slotEntry.HasMember(key) && slotEntry[key].IsNumber())
                region.AddMember(rapidjson::StringRef(key), slotEntry[key].GetDouble(), a);
        region.AddMember("width", w, a);
        region.AddMember("height", h, a);
        // A skin is nested as slot name, then attachment name, then the attachment itself; the
        // boxes and the named skins below follow the same shape.
        rapidjson::Value slotAttachments(rapidjson::kObjectType);
        slotAttachments.AddMember(str(attachment, a), region, a);
        defaultSkin.AddMember(str(name, a), slotAttachments, a);
        regions.push_back({attachment, w, h});
    }
    if (const rapidjson::Value* boxes = Fields::list(entry, "boxes")) {
        for (const auto& box : boxes->GetArray()) {
            const std::string name = Fields::text(box, "slot", "box");
            // A slot name may occur once, so a box is dropped if a drawn slot or an earlier box
            // already has its name.
            if (slotSet.count(name)) continue;
            const std::string bone = Fields::text(box, "bone", "root");
            if (!known.count(bone)) {
                std::fprintf(stderr, "assetgen: %s: box %s names the unknown bone %s\n", path.c_str(),
                             name.c_str(), bone.c_str());
                return false;
            }
            rapidjson::Value slot(rapidjson::kObjectType);
            slot.AddMember("name", str(name, a), a);
            slot.AddMember("bone", str(bone, a), a);
            slot.AddMember("attachment", str(name, a), a);
            slots.PushBack(slot, a);
            // Box slots go into slotSet but not into setupAttachment. An attachment key may
            // therefore name one, while a skin that names one is refused as naming an unknown
            // slot.
            slotSet.insert(name);
            rapidjson::Value vertices(rapidjson::kArrayType);
            if (const rapidjson::Value* v = Fields::list(box, "vertices")) {
                for (const auto& n : v->GetArray())
                    if (n.IsNumber()) vertices.PushBack(n.GetDouble(), a);
            }
            // Fewer than three points, or a coordinate without its partner, is no polygon, so a
            // rectangle of the skeleton's size replaces it. It stands on the bone's origin: with
            // the default 200 x 400 its corners are (-100, 0), (100, 0), (100, 400) and (-100,
            // 400).
            if (vertices.Size() < 6 || vertices.Size() % 2) {
                const double hw = size.first / 2, h = size.second;
                vertices.SetArray();
                for (double n : {-hw, 0.0, hw, 0.0, hw, h, -hw, h}) vertices.PushBack(n, a);
            }
            rapidjson::Value att(rapidjson::kObjectType);
            att.AddMember("type", "boundingbox", a);
            // Counts points, not numbers, so the eight numbers of the rectangle give 4. It has to
            // be read before the next AddMember, which moves the array away and leaves `vertices`
            // null.
            att.AddMember("vertexCount", vertices.Size() / 2, a);
            att.AddMember("vertices", vertices, a);
            rapidjson::Value slotAttachments(rapidjson::kObjectType);
            slotAttachments.AddMember(str(name, a), att, a);
            defaultSkin.AddMember(str(name, a), slotAttachments, a);
        }
    }
    // Reached when a boxes list is present but yields no slot, for instance because it is empty,
    // and there are no drawn slots either.
    if (slots.Empty()) {
        std::fprintf(stderr, "assetgen: %s: a skeleton needs a slot\n", path.c_str());
        return false;
    }
    doc.AddMember("slots", slots, a);

    rapidjson::Value skins(rapidjson::kObjectType);
    skins.AddMember("default", defaultSkin, a);
    if (const rapidjson::Value* skinEntries = Fields::object(entry, "skins")) {
        if (skinEntries->IsObject()) {
            for (const auto& skinEntry : skinEntries->GetObject()) {
                const std::string skinName = skinEntry.name.GetString();
                // The default skin has already been assembled from the slots, and a second member
                // of that name would clash with it.
                if (skinName == "default") continue;
                // Slot names with the size the skin wants for them; -1 stands for the slot's own
                // size. A skin may be an array of names, which carries no sizes, or an object from
                // slot name to settings.
                std::vector<std::pair<std::string, std::pair<int, int>>> covered;
                if (skinEntry.value.IsArray()) {
                    for (const auto& s : skinEntry.value.GetArray())
                        if (s.IsString()) covered.push_back({s.GetString(), {-1, -1}});
                } else if (skinEntry.value.IsObject()) {
                    for (const auto& s : skinEntry.value.GetObject()) {
                        const auto sz = Fields::pair(s.value, "size", {-1, -1});
                        covered.push_back(
                            {s.name.GetString(), {static_cast<int>(sz.first), static_cast<int>(sz.second)}});
                    }
                }
                if (covered.empty()) covered.push_back({firstSlot, {-1, -1}});
                rapidjson::Value skin(rapidjson::kObjectType);
                std::set<std::string> done;
                for (const auto& c : covered) {
                    // A slot named twice in one skin keeps its first size; a second member under
                    // the same key would make the object ambiguous.
                    if (!done.insert(c.first).second) continue;
                    if (!setupAttachment.count(c.first)) {
                        std::fprintf(stderr, "assetgen: %s: skin %s names the unknown slot %s\n",
                                     path.c_str(), skinName.c_str(), c.first.c_str());
                        return false;
                    }
                    const std::string attachment = setupAttachment[c.first];
                    // Width and height fall back separately. A size of [60, 0] on a 40 x 40 slot
                    // gives 60 x 40.
                    const int w = c.second.first > 0 ? c.second.first : slotSize[c.first].first;
                    const int h = c.second.second > 0 ? c.second.second : slotSize[c.first].second;
                    // The attachment keeps the slot's attachment name as its key, and "name"
                    // points it at another region. For the skin "skin001" and the slot "hat" the
                    // key stays "hat" while the picture is "skin001_hat", so animation keys that
                    // show "hat" work under either skin.
                    const std::string region = skinName + "_" + attachment;
                    rapidjson::Value att(rapidjson::kObjectType);
                    att.AddMember("name", str(region, a), a);
                    att.AddMember("x", 0, a);
                    att.AddMember("y", 0, a);
                    att.AddMember("width", w, a);
                    att.AddMember("height", h, a);
                    rapidjson::Value slotAttachments(rapidjson::kObjectType);
                    slotAttachments.AddMember(str(attachment, a), att, a);
                    skin.AddMember(str(c.first, a), slotAttachments, a);
                    regions.push_back({region, w, h});
                }
                skins.AddMember(str(skinName, a), skin, a);
            }
        }
    }
    doc.AddMember("skins", skins, a);

    // Events: declared ones first, then those animations use.
    std::vector<std::string> eventNames;
    const auto eventEntries = named(entry, "events", eventNames);
    std::vector<std::string> animationNames;
    const auto animationEntries = named(entry, "animations", animationNames);
    // Just the name is added, so animationNames is now longer than animationEntries. The loop
    // below checks the index against the entries for this reason.
    if (animationEntries.empty()) {
        animationNames.push_back("aniIdle");
    }
    rapidjson::Value events(rapidjson::kObjectType);
    std::set<std::string> declared;
    // The first call for a name decides its values and later calls do nothing. Declared events go
    // first, so "step" with the string "a" keeps it when an animation fires "step"; an event known
    // only from a key gets 0, 0.0 and an empty string.
    auto declare = [&](const std::string& name, const rapidjson::Value* eventEntry) {
        if (!declared.insert(name).second) return;
        rapidjson::Value e(rapidjson::kObjectType);
        e.AddMember("int", eventEntry ? Fields::integer(*eventEntry, "int", 0) : 0, a);
        e.AddMember("float", eventEntry ? Fields::number(*eventEntry, "float", 0) : 0.0, a);
        e.AddMember("string", str(eventEntry ? Fields::text(*eventEntry, "string") : std::string(), a), a);
        events.AddMember(str(name, a), e, a);
    };
    for (size_t i = 0; i < eventEntries.size(); ++i)
        declare(eventNames[i], eventEntries[i]->IsObject() ? eventEntries[i] : nullptr);

    rapidjson::Value animations(rapidjson::kObjectType);
    for (size_t i = 0; i < animationNames.size(); ++i) {
        const rapidjson::Value* animationEntry =
            i < animationEntries.size() && animationEntries[i]->IsObject() ? animationEntries[i] : nullptr;
        const double duration = animationEntry ? Fields::number(*animationEntry, "duration", 0.5) : 0.5;
        // Written as a negation so that a NaN would be refused as well as zero and negative
        // numbers.
        if (!(duration > 0)) {
            std::fprintf(stderr, "assetgen: %s: animation %s needs a positive duration\n", path.c_str(),
                         animationNames[i].c_str());
            return false;
        }
        rapidjson::Value anim(rapidjson::kObjectType);
        rapidjson::Value slotTimelines(rapidjson::kObjectType);
        rapidjson::Value colour(rapidjson::kArrayType);
        // Both keys are opaque white, so they change nothing on screen. Their purpose is the time
        // of the second one, which makes the animation last for the full duration even without
        // other keys.
        for (double t : {0.0, duration}) {
            rapidjson::Value key(rapidjson::kObjectType);
            key.AddMember("time", t, a);
            key.AddMember("color", "ffffffff", a);
            colour.PushBack(key, a);
        }
        // Kept apart until the attachment keys have been sorted by slot, because the first slot
        // may have both kinds of timeline and they must end up in a single member.
        rapidjson::Value firstSlotTimelines(rapidjson::kObjectType);
        firstSlotTimelines.AddMember("color", colour, a);
        if (animationEntry) {
            if (const rapidjson::Value* keys = Fields::list(*animationEntry, "attachments")) {
                // Keys for one slot may be scattered through the list, but the format wants one
                // timeline per slot. Within a slot they keep the order of the manifest.
                std::map<std::string, rapidjson::Value> bySlot;
                for (const auto& k : keys->GetArray()) {
                    const std::string slot = Fields::text(k, "slot");
                    if (!slotSet.count(slot)) {
                        std::fprintf(stderr, "assetgen: %s: an attachment key names the unknown slot %s\n",
                                     path.c_str(), slot.c_str());
                        return false;
                    }
                    rapidjson::Value key(rapidjson::kObjectType);
                    key.AddMember("time", Fields::number(k, "time", 0), a);
                    // A key without a name, or with null, is written with a null name, which hides
                    // whatever the slot shows from that time on.
                    if (Fields::has(k, "name") && k["name"].IsString())
                        key.AddMember("name", str(k["name"].GetString(), a), a);
                    else
                        key.AddMember("name", rapidjson::Value(rapidjson::kNullType), a);
                    auto& list = bySlot[slot];
                    // A slot seen for the first time has just been created by the map as a null
                    // value, which cannot take PushBack.
                    if (!list.IsArray()) list.SetArray();
                    list.PushBack(key, a);
                }
                for (auto& s : bySlot) {
                    if (s.first == firstSlot) {
                        firstSlotTimelines.AddMember("attachment", s.second, a);
                    } else {
                        rapidjson::Value t(rapidjson::kObjectType);
                        t.AddMember("attachment", s.second, a);
                        slotTimelines.AddMember(str(s.first, a), t, a);
                    }
                }
            }
        }
        slotTimelines.AddMember(str(firstSlot, a), firstSlotTimelines, a);
        anim.AddMember("slots", slotTimelines, a);
        if (!firstBone.empty()) {
            rapidjson::Value rotate(rapidjson::kArrayType);
            // The angle goes out and returns to 0, so the animation can loop without a jump. A
            // duration of 2 puts the keys at 0, 1 and 2.
            const double times[] = {0, duration / 2, duration};
            const double angles[] = {0, 5, 0};
            for (int k = 0; k < 3; ++k) {
                rapidjson::Value key(rapidjson::kObjectType);
                key.AddMember("time", times[k], a);
                key.AddMember("angle", angles[k], a);
                rotate.PushBack(key, a);
            }
            rapidjson::Value boneTimelines(rapidjson::kObjectType);
            boneTimelines.AddMember("rotate", rotate, a);
            rapidjson::Value bonesOfAnim(rapidjson::kObjectType);
            bonesOfAnim.AddMember(str(firstBone, a), boneTimelines, a);
            anim.AddMember("bones", bonesOfAnim, a);
        }
        if (animationEntry) {
            if (const rapidjson::Value* keys = Fields::list(*animationEntry, "events")) {
                rapidjson::Value list(rapidjson::kArrayType);
                for (const auto& k : keys->GetArray()) {
                    const std::string name = Fields::text(k, "name");
                    const double time = Fields::number(k, "time", 0);
                    // Both ends are allowed. With the default duration of 0.5 a key at 0.5 is
                    // accepted, while one at 0.6 fails the whole skeleton, as it would make the
                    // animation longer than stated.
                    if (name.empty() || time < 0 || time > duration) {
                        std::fprintf(
                            stderr,
                            "assetgen: %s: an event key needs a name and a time within the animation\n",
                            path.c_str());
                        return false;
                    }
                    // A key must refer to an event in the events section, so an undeclared one is
                    // added there now.
                    declare(name, nullptr);
                    rapidjson::Value key(rapidjson::kObjectType);
                    key.AddMember("time", time, a);
                    key.AddMember("name", str(name, a), a);
                    // Values are written only if the key gives them; otherwise the event's
                    // declared values apply.
                    if (Fields::has(k, "int")) key.AddMember("int", Fields::integer(k, "int"), a);
                    if (Fields::has(k, "float")) key.AddMember("float", Fields::number(k, "float"), a);
                    if (Fields::has(k, "string"))
                        key.AddMember("string", str(Fields::text(k, "string"), a), a);
                    list.PushBack(key, a);
                }
                anim.AddMember("events", list, a);
            }
        }
        animations.AddMember(str(animationNames[i], a), anim, a);
    }
    // Must come after the animation loop, because declare() still adds to `events` while the keys
    // are read, and this call moves the object into the document.
    doc.AddMember("events", events, a);
    doc.AddMember("animations", animations, a);

    const std::string atlas = Fields::text(entry, "atlas", Fields::withExtension(path, ".atlas"));
    // Regions were collected from slots and skins alike, so the atlas can only be written now. If
    // that fails the skeleton file is not written, which avoids a skeleton without its atlas.
    if (!AtlasWriter::writeAtlas(atlas, regions, pack)) return false;
    return pack.writeFile(path, JsonText::write(doc));
}

}  // namespace assetgen
