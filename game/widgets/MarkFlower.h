#pragma once
// One flower place of the wreath: a Mark whose node is the layout's placeholder ("flower" + two
// digits) until a flower is put there, with the place's drop target ("tip_" + two digits, tagged
// with the place number) and its blinking hint ("note_" + two digits). Nodes are the layout's.

#include "game/widgets/Mark.h"

struct MarkFlower : public Mark {
    engine::Node* tip = nullptr;   // not owned
    engine::Node* note = nullptr;  // not owned
};
