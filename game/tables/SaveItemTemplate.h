#pragma once
// A kind of saved craft: the word its pictures are stored under and the scales it is drawn at.

#include <string>

#include "game/tables/ConfigDataTemplate.h"

// Keyed "Save_" + the DiySaveType number in three digits ("Save_001" ... "Save_006").
struct SaveItemTemplate {
    std::string key;
    std::string
        saveName;  // prefix of the slot keys (saveName + 1 ... 6), the counter (+ "Sum") and the files
    int slotCount = 0;
    bool saveFlag = false;  // true for colouring pictures and cake pops; nothing depends on it
    float saveScale = 0;    // the picture is the craft node's content size times this
    float showScale = 0;    // scale of the picture in the show-craft dialog

    // Builds the six rows on first use and again after a change of the language name.
    static void InitData();
};
