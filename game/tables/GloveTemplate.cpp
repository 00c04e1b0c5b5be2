/*
 * Generates the glove rows by number, one picture per slot, and passes them to the keyed table
 * when a build is due.
 */
#include "game/tables/GloveTemplate.h"

#include <cstdio>
#include <vector>

namespace {

// The position here is the index into both arrays of a row. The special case of the last pair
// relies on it: index 3 is "glove004", 8 is "glove011" and 9 is "glove013".
const char* const kSlots[GloveTemplate::kSlotCount] = {"glove001", "glove002", "glove003", "glove004",
                                                       "glove007", "glove008", "glove009", "glove010",
                                                       "glove011", "glove013"};

// The slot name serves as folder and as file suffix: "glove004" with 5 gives
// "glove004/cloth005_glove004.png".
std::string picture(const std::string& slot, int number) {
    char text[8];
    std::snprintf(text, sizeof text, "%03d", number);
    return slot + "/cloth" + text + "_" + slot + ".png";
}

std::vector<GloveTemplate> gloveRows() {
    std::vector<GloveTemplate> rows;
    // Glove cell NNN wears the pictures numbered NNN - 1 (cell 001 is the cancel cell).
    for (int n = 2; n <= 7; ++n) {
        GloveTemplate row;
        char number[8];
        std::snprintf(number, sizeof number, "%03d", n);
        row.key = std::string("P001_glove_") + number;
        row.folder = "game/03_minigame/p001/clothes/";
        for (int i = 0; i < GloveTemplate::kSlotCount; ++i) {
            row.slotName[i] = kSlots[i];
            row.imageFile[i] = picture(kSlots[i], n - 1);
        }
        // Must follow the slot loop, which has just written cloth006 names into these entries.
        if (n == 7) {
            // The last pair reuses the fifth pair's "glove004" picture and leaves two slots empty.
            row.imageFile[3] = picture("glove004", 5);
            row.imageFile[8] = "none.png";
            row.imageFile[9] = "none.png";
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

void GloveTemplate::InitData() {
    using Table = ConfigDataTemplate<GloveTemplate>;
    if (!Table::beginBuild()) return;
    for (const GloveTemplate& row : gloveRows()) Table::add(row);
}
