#pragma once
// A dress of the heroine: the picture each of her seven dress slots takes.

#include <string>

#include "game/tables/ConfigDataTemplate.h"

// Keyed like the dress cells ("P001_dress_001" ... "P001_dress_011"). The picture of slot i is
// folder + imageFile[i]; every row names the same slots in the same order.
struct ClothTemplate {
    static constexpr int kSlotCount = 7;

    std::string key;
    std::string folder;
    std::string slotName[kSlotCount];
    std::string imageFile[kSlotCount];

    // Builds the 11 rows on first use and again after a change of the language name.
    static void InitData();
};
