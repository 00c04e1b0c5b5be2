#pragma once
// A named range of frames of an action timeline (both ends inclusive, in frames).

#include <string>

namespace engine {
namespace timeline {

struct AnimationInfo {
    AnimationInfo() = default;
    AnimationInfo(std::string name_, int start, int end)
        : name(std::move(name_)), startIndex(start), endIndex(end) {}

    std::string name;
    int startIndex = 0;
    int endIndex = 0;
};

}  // namespace timeline
}  // namespace engine
