/*
 * Holds the constants of the saved crafts and copies them into the keyed table on first use or
 * after a language change; the values are the same for each language.
 */
#include "game/tables/SaveItemTemplate.h"

#include <vector>

namespace {

// Filled by position from the list below, where the two floats stand side by side: saveScale
// first, then showScale.
struct Row {
    const char* key;
    const char* saveName;
    int slotCount;
    bool saveFlag;
    float saveScale;
    float showScale;
};

// Kind 7 (none) has no row.
const Row kRows[] = {
    {"Save_001", "dream", 6, false, 0.3f, 0.65f},    // dream catcher
    {"Save_002", "snowman", 6, false, 0.25f, 1.0f},  // snowman photo
    {"Save_003", "bottle", 6, false, 0.3f, 0.7f},    // sand bottle
    {"Save_004", "garland", 6, false, 0.22f, 1.0f},  // garland
    {"Save_005", "color", 6, true, 0.3f, 0.67f},     // colouring picture
    {"Save_006", "sugar", 6, true, 0.25f, 0.85f},    // cake pop
};

std::vector<SaveItemTemplate> saveRows() {
    std::vector<SaveItemTemplate> rows;
    for (const Row& in : kRows) {
        SaveItemTemplate row;
        row.key = in.key;
        row.saveName = in.saveName;
        row.slotCount = in.slotCount;
        row.saveFlag = in.saveFlag;
        row.saveScale = in.saveScale;
        row.showScale = in.showScale;
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

void SaveItemTemplate::InitData() {
    using Table = ConfigDataTemplate<SaveItemTemplate>;
    // Clears the old records before add() runs; otherwise add() would find the keys present and
    // keep the old rows.
    if (!Table::beginBuild()) return;
    for (const SaveItemTemplate& row : saveRows()) Table::add(row);
}
