#pragma once
// The way an object is dragged out of a side-panel list; kScrollDragNone: the cell can only be
// tapped. The numbers are stored in scenes' calls and never change.

enum ScrollDragDir : int {
    kScrollDragLeft = 0,
    kScrollDragRight = 1,
    kScrollDragUp = 2,
    kScrollDragDown = 3,
    kScrollDragNone = 4,
};
