/*
 * Builds the dress rows from a running number and the kOwn grid, which decides for each slot
 * between the dress's own picture and the shared "none.png". InitData adds the rows only when
 * beginBuild asks for a build.
 */
#include "game/tables/ClothTemplate.h"

#include <cstdio>
#include <vector>

namespace {

// The order is tied to the columns of kOwn: swapping two names here would give their pictures to
// the wrong slots.
const char* const kSlots[ClothTemplate::kSlotCount] = {"dress002", "dress003", "dress004", "dress005",
                                                       "dress006", "dress007", "dress008"};

// Which slots carry the dress's own picture, in slot order; the others take "none.png".
const bool kOwn[11][ClothTemplate::kSlotCount] = {
    //  002    003    004    005    006    007    008
    {false, false, true, true, true, false, true},    // 001
    {false, false, false, false, true, false, true},  // 002
    {false, false, false, false, true, false, true},  // 003
    {false, false, true, true, true, false, true},    // 004
    {false, false, false, false, true, false, true},  // 005
    {false, false, false, false, true, false, true},  // 006
    {true, true, false, false, true, true, true},     // 007
    {false, false, false, false, true, false, true},  // 008
    {false, false, false, false, true, false, true},  // 009
    {false, false, true, true, true, false, true},    // 010
    {false, false, true, true, true, false, true},    // 011
};

std::vector<ClothTemplate> clothRows() {
    std::vector<ClothTemplate> rows;
    // The upper bound has to match the number of rows in kOwn, which is read at n - 1.
    for (int n = 1; n <= 11; ++n) {
        ClothTemplate row;
        char number[8];
        std::snprintf(number, sizeof number, "%03d", n);
        row.key = std::string("P001_dress_") + number;
        row.folder = "game/03_minigame/p001/clothes/";
        // Every slot gets an entry, including the unused ones. Dress 001 has "none.png" for
        // "dress002" but "dress004/cloth001_dress004.png" for "dress004".
        for (int i = 0; i < ClothTemplate::kSlotCount; ++i) {
            const std::string slot = kSlots[i];
            row.slotName[i] = slot;
            // Own picture: "<slot>/cloth<NNN>_<slot>.png".
            row.imageFile[i] = kOwn[n - 1][i] ? slot + "/cloth" + number + "_" + slot + ".png" : "none.png";
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

void ClothTemplate::InitData() {
    using Table = ConfigDataTemplate<ClothTemplate>;
    if (!Table::beginBuild()) return;
    for (const ClothTemplate& row : clothRows()) Table::add(row);
}
