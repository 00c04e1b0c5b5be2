#pragma once
// A skeletal character: the skeleton it is built from, its first skin and its place in the
// intro dialogue.

#include <string>

#include "game/tables/ConfigDataTemplate.h"

// Keyed "model" + the model number without leading zeros ("model1" ... "model9").
struct ModelTemplate {
    std::string key;
    int modelNumber = 0;
    int modelKind = 0;  // 1 heroine, 2 male guest, 3 female guest, 4 cat, 5 dog, 6 hair
    bool isAnimal = false;
    float dialogueY = 0;       // vertical position in the intro dialogue overlay, points
    std::string skeletonFile;  // skeleton JSON, full asset path
    std::string atlasFile;
    std::string skinName;  // skin set when the model is built

    // Builds the nine rows on first use and again after a change of the language name.
    static void InitData();
};
