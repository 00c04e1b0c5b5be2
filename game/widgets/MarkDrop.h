#pragma once
// An anchor of the dream catcher's hoop: a Mark on a drop or ornament bone, with the two ring
// sprites that pulse over it while it is free. The rings are children of the style's host layer.

#include "game/widgets/Mark.h"

class QZSprite;

struct MarkDrop : public Mark {
    using Mark::Mark;

    QZSprite* tip1 = nullptr;  // not owned
    QZSprite* tip2 = nullptr;  // not owned
};
