#pragma once
// A crown of the heroine: the pictures of its two skeleton slots.

#include <string>

#include "game/tables/ConfigDataTemplate.h"

// Keyed like the crown cells ("P001_crown_002" ... "P001_crown_013"); pictures are full paths.
struct CrownTemplate {
    static constexpr int kSlotCount = 2;

    std::string key;
    std::string slotName[kSlotCount];
    std::string imageFile[kSlotCount];

    // Builds the 12 rows on first use and again after a change of the language name.
    static void InitData();
};
