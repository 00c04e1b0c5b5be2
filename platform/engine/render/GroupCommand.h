#pragma once
// A nested command list: everything queued between Renderer::pushGroup() and popGroup() runs
// inside it, bracketed by onBegin and onEnd (a render texture binds and unbinds its framebuffer
// there). The group sits in the parent list where pushGroup() was called; groups nest.

#include <functional>

namespace engine {

struct GroupCommand {
    float globalZOrder = 0;
    std::function<void()> onBegin;
    std::function<void()> onEnd;
};

}  // namespace engine
