#pragma once
// A leaf of the garland that the scissors can cut: a Mark on the garland's slot (its world
// position; the node is the layout's touch node of the leaf) with the cuts it still takes, the
// angle its falling picture starts at, and the times of its last accepted hit and last test.

#include <cstdint>

#include "game/widgets/Mark.h"

struct MarkLeaf : public Mark {
    using Mark::Mark;

    signed char cutsLeft = 1;
    float angle = 0;  // degrees
    bool active = true;
    int64_t lastHitTime = 0;   // ms, QZUtils::millisecond
    int64_t lastTestTime = 0;  // ms
};
