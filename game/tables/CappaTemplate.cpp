/*
 * Generates the cape rows from a number pattern and adds them to the keyed table whenever
 * beginBuild asks for a build.
 */
#include "game/tables/CappaTemplate.h"

#include <cstdio>
#include <vector>

namespace {

std::vector<CappaTemplate> cappaRows() {
    std::vector<CappaTemplate> rows;
    // Cape cell NNN wears the pictures numbered NNN - 1; they sit in two "glove" slots of the skeleton.
    for (int n = 2; n <= 7; ++n) {
        // For n = 2 the key is "P001_cappa_002", and slot "glove005" gets
        // "glove005/cloth001_glove005.png" under the clothes folder. Taking the picture number
        // from n itself would show the next cape's picture.
        CappaTemplate row;
        char number[8], picture[8];
        std::snprintf(number, sizeof number, "%03d", n);
        std::snprintf(picture, sizeof picture, "%03d", n - 1);
        row.key = std::string("P001_cappa_") + number;
        const char* const slots[CappaTemplate::kSlotCount] = {"glove005", "glove006"};
        for (int i = 0; i < CappaTemplate::kSlotCount; ++i) {
            const std::string slot = slots[i];
            row.slotName[i] = slot;
            row.imageFile[i] =
                "game/03_minigame/p001/clothes/" + slot + "/cloth" + picture + "_" + slot + ".png";
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

void CappaTemplate::InitData() {
    using Table = ConfigDataTemplate<CappaTemplate>;
    // Returning here keeps the existing rows from being added again.
    if (!Table::beginBuild()) return;
    for (const CappaTemplate& row : cappaRows()) Table::add(row);
}
