#pragma once
// One place on a decoration target where one item can sit: the bone or slot it attaches to, where
// it is, whether an item sits there, which list cell that item came from and the node showing it.
// A plain record; the decoration widgets own theirs.

#include <string>

namespace engine {
class Node;
}

struct Mark {
    Mark() = default;
    Mark(const std::string& markName, float markX, float markY) : name(markName), x(markX), y(markY) {}

    // The bone or slot of the target skeleton the item attaches to.
    std::string name;
    float x = 0;
    float y = 0;
    bool placed = false;
    // 0-based cell index of the placed item in its list; -1 for none.
    int index = -1;
    // The node that shows the item; not owned (the scene graph owns it); null when none.
    engine::Node* node = nullptr;
};
