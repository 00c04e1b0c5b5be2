#pragma once
// Event definitions of a skeleton and the events fired by its animations.

#include <string>

namespace skel {

struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

// One key of an event timeline; its values default to the definition's. Owned by the timeline.
struct Event {
    const EventData* data = nullptr;
    float time = 0;  // seconds into the animation
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

}  // namespace skel
