#pragma once
// What a list cell creates when an item is dragged out of it (the item table's drag-out type):
// a framework sprite of the item picture, a skeleton of the item's base name, or a decoration
// sprite that an undo can fling away.

enum DragoutType : int {
    kDragoutSprite = 0,
    kDragoutSkeleton = 1,
    kDragoutDecorSprite = 2,
};
