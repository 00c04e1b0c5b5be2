/*
 * Generates the crown rows by number and hands them to the keyed table, which stores its own
 * copies when a build is due.
 */
#include "game/tables/CrownTemplate.h"

#include <cstdio>
#include <vector>

namespace {

std::vector<CrownTemplate> crownRows() {
    std::vector<CrownTemplate> rows;
    const std::string folder = "game/03_minigame/p001/clothes/";
    // Crown cell NNN wears the pictures numbered NNN - 1; only four crowns have a second piece.
    for (int n = 2; n <= 13; ++n) {
        CrownTemplate row;
        char number[8], picture[8];
        std::snprintf(number, sizeof number, "%03d", n);
        // Cell 8 gives the key "P001_crown_008" with the pictures cloth007_crown.png and
        // cloth007_crown001.png.
        std::snprintf(picture, sizeof picture, "%03d", n - 1);
        row.key = std::string("P001_crown_") + number;
        row.slotName[0] = "crown";
        row.imageFile[0] = folder + "crown/cloth" + picture + "_crown.png";
        row.slotName[1] = "crown001";
        // These are cell numbers, not picture numbers. The other crowns get none.png in the second
        // slot, so both slots name a picture.
        const bool secondPiece = n == 8 || n == 10 || n == 11 || n == 13;
        row.imageFile[1] =
            secondPiece ? folder + "crown001/cloth" + picture + "_crown001.png" : folder + "none.png";
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

void CrownTemplate::InitData() {
    using Table = ConfigDataTemplate<CrownTemplate>;
    if (!Table::beginBuild()) return;
    for (const CrownTemplate& row : crownRows()) Table::add(row);
}
