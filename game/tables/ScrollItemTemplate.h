#pragma once
// One cell of the side-panel item lists: its pictures and what dragging it out creates.

#include <string>

#include "engine/math/Vec2.h"
#include "game/tables/ConfigDataTemplate.h"

// Keys are a family prefix and a three-digit number from 001 ("P008_style_001"). Picture paths
// are full asset paths; an empty item file of drag type 0 or 2 means the icon file.
struct ScrollItemTemplate {
    std::string key;
    float itemBgScale = 0;  // scale of the cell's frame picture
    float itemSpacing = 0;  // added to the cell's content height; negative cells overlap
    std::string itemIconFile;
    float itemIconScale = 0;
    bool markFlag = false;      // stored, read by nothing
    bool cancelItem = false;    // the list's cancel cell: cancel picture, nothing to drag, tap cancels
    bool itemMoveAble = false;  // the icon can be dragged out of the list
    int dragOutType = 0;  // DragoutType: 0 sprite, 1 skeleton (item file is the base name), 2 decor sprite
    std::string itemFilePath;
    float itemScaleTo = 0;           // the dragged-out object grows from 0.01 to this in 0.2 s
    float itemRotateTo = 0;          // degrees, given when the object leaves the list
    engine::Vec2 offsetWhenDragOut;  // added to the touch point, on small screens only

    // Builds the 580 rows on first use and again after a change of the language name.
    static void InitData();
};
