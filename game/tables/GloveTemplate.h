#pragma once
// A pair of gloves of the heroine: the picture each of her ten glove slots takes.

#include <string>

#include "game/tables/ConfigDataTemplate.h"

// Keyed like the glove cells ("P001_glove_002" ... "P001_glove_007"; 001 is the cancel cell and
// has no row). The picture of slot i is folder + imageFile[i].
struct GloveTemplate {
    static constexpr int kSlotCount = 10;

    std::string key;
    std::string folder;
    std::string slotName[kSlotCount];
    std::string imageFile[kSlotCount];

    // Builds the 6 rows on first use and again after a change of the language name.
    static void InitData();
};
