#pragma once
// A cape of the heroine: the pictures of its two skeleton slots.

#include <string>

#include "game/tables/ConfigDataTemplate.h"

// Keyed like the cape cells ("P001_cappa_002" ... "P001_cappa_007"); pictures are full paths.
struct CappaTemplate {
    static constexpr int kSlotCount = 2;

    std::string key;
    std::string slotName[kSlotCount];
    std::string imageFile[kSlotCount];

    // Builds the 6 rows on first use and again after a change of the language name.
    static void InitData();
};
