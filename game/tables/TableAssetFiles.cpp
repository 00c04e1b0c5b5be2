/*
 * Walks the compiled-in template tables and gathers the asset paths, skins and slots their rows
 * name. Each public method calls InitData on a template before it first reads that template's
 * mapdata. Ordered sets and maps do the merging, so results come out sorted and without repeats
 * whatever the row order. The drag type splits the item files: type 1 goes to skeletons(), the
 * others to pictures(), and files() joins both results.
 */
#include "game/tables/TableAssetFiles.h"

#include <map>
#include <set>

#include "game/tables/CappaTemplate.h"
#include "game/tables/ClothTemplate.h"
#include "game/tables/CrownTemplate.h"
#include "game/tables/GloveTemplate.h"
#include "game/tables/ModelTemplate.h"
#include "game/tables/ScrollItemTemplate.h"

namespace {

// The cell background, the picture of every cancel cell and the picture that empties a slot;
// the list widgets and the heroine model use them whatever the rows say.
const char* const kFixedPictures[] = {
    "game/03_minigame/common/ui/frame005.png",
    "game/03_minigame/common/ui/cancel.png",
    "base/none.png",
};

const char* const kHeroineJson = "game/skeleton/tavimo/princess.json";

// Adds folder + file for each picture of each row. T must offer InitData and rows with an
// imageFile list; the set absorbs a picture that several rows share.
template <class T>
void addSlotPictures(std::set<std::string>& out, const std::string& folder) {
    T::InitData();
    for (const auto& entry : ConfigDataTemplate<T>::mapdata) {
        for (const std::string& file : entry.second->imageFile) out.insert(folder + file);
    }
}

template <class T>
void addSlotNames(std::set<std::string>& out) {
    T::InitData();
    for (const auto& entry : ConfigDataTemplate<T>::mapdata) {
        for (const std::string& slot : entry.second->slotName) out.insert(slot);
    }
}

}  // namespace

std::vector<std::string> TableAssetFiles::pictures() {
    std::set<std::string> out(std::begin(kFixedPictures), std::end(kFixedPictures));
    ScrollItemTemplate::InitData();
    for (const auto& entry : ConfigDataTemplate<ScrollItemTemplate>::mapdata) {
        const ScrollItemTemplate& row = *entry.second;
        out.insert(row.itemIconFile);
        // A type 1 path is a base name without extension, not a picture, so skeletons() takes it
        // instead.
        if (row.dragOutType != 1 && !row.itemFilePath.empty()) out.insert(row.itemFilePath);
    }
    const std::string clothes = "game/03_minigame/p001/clothes/";
    addSlotPictures<ClothTemplate>(out, clothes);
    addSlotPictures<GloveTemplate>(out, clothes);
    // With an empty folder the rows' entries go in as they stand, so these two tables must hold
    // whole asset paths, unlike the two above.
    addSlotPictures<CappaTemplate>(out, "");
    addSlotPictures<CrownTemplate>(out, "");
    return {out.begin(), out.end()};
}

std::vector<TableAssetFiles::Skeleton> TableAssetFiles::skeletons() {
    struct Needs {
        std::string atlasFile;
        std::set<std::string> skins;
        std::set<std::string> slots;
    };
    std::map<std::string, Needs> byJson;

    ScrollItemTemplate::InitData();
    for (const auto& entry : ConfigDataTemplate<ScrollItemTemplate>::mapdata) {
        const ScrollItemTemplate& row = *entry.second;
        if (row.dragOutType == 1 && !row.itemFilePath.empty()) {
            // A base path "a/b" becomes the key "a/b.json" with the atlas "a/b.atlas"; rows
            // sharing a base path share one entry.
            byJson[row.itemFilePath + ".json"].atlasFile = row.itemFilePath + ".atlas";
        }
    }

    ModelTemplate::InitData();
    for (const auto& entry : ConfigDataTemplate<ModelTemplate>::mapdata) {
        // Model rows with the same skeleton file meet in one entry: their skins add up, while the
        // atlas is that of the row visited last.
        Needs& needs = byJson[entry.second->skeletonFile];
        needs.atlasFile = entry.second->atlasFile;
        needs.skins.insert(entry.second->skinName);
    }

    // The heroine wears the hair skin named after the hair cell's number ("P001_hair_010" ->
    // "hair010"), her accessory in the slot "acc" and the garments in their rows' slots.
    Needs& heroine = byJson[kHeroineJson];
    for (const auto& entry : ConfigDataTemplate<ScrollItemTemplate>::mapdata) {
        const std::string& key = entry.first;
        const std::string hairPrefix = "P001_hair_";
        // Comparing from position 0 is valid for keys shorter than the ten-character prefix too;
        // they just don't match.
        if (key.compare(0, hairPrefix.size(), hairPrefix) == 0)
            heroine.skins.insert("hair" + key.substr(hairPrefix.size()));
    }
    heroine.slots.insert("acc");
    addSlotNames<ClothTemplate>(heroine.slots);
    addSlotNames<GloveTemplate>(heroine.slots);
    addSlotNames<CappaTemplate>(heroine.slots);
    addSlotNames<CrownTemplate>(heroine.slots);

    std::vector<Skeleton> out;
    // The map's order yields the promised order by JSON file, and the sets yield sorted skins and
    // slots.
    for (const auto& entry : byJson) {
        out.push_back({entry.first,
                       entry.second.atlasFile,
                       {entry.second.skins.begin(), entry.second.skins.end()},
                       {entry.second.slots.begin(), entry.second.slots.end()}});
    }
    return out;
}

std::vector<std::string> TableAssetFiles::files() {
    // Held in a variable because both iterators must come from the same vector; two calls of
    // pictures() would give two unrelated ones.
    const std::vector<std::string> pictureList = pictures();
    std::set<std::string> out(pictureList.begin(), pictureList.end());
    for (const Skeleton& skeleton : skeletons()) {
        out.insert(skeleton.jsonFile);
        out.insert(skeleton.atlasFile);
    }
    return {out.begin(), out.end()};
}
