#pragma once
// A menu cell of a two-level side panel and the second-level list it opens.

#include <string>

#include "game/tables/ConfigDataTemplate.h"

// Keyed by the menu cell's item-table key ("P001_left_001").
struct ScrollDoubleTemplate {
    std::string key;
    std::string itemPrefix;      // item-table family of the second-level cells
    bool itemClickAble = false;  // the second-level cells answer taps
    int itemCount = 0;           // cells itemPrefix + 001 ... itemCount; 0: no second-level list
    int fileSaveType = 0;        // DiySaveType of the saved crafts the cells show, -1 for plain items
    float diyIconScale = 0;      // icon scale of a cell showing a saved craft
    float diyScaleTo = 0;        // scale-to of a saved craft dragged out of the list

    // Builds the 43 rows on first use and again after a change of the language name.
    static void InitData();
};
