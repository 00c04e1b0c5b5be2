#pragma once
// Runs a function at its place in the render queue (on the main thread, inside render()). The
// function may issue GL calls and use the renderer's state helpers; the renderer forgets its
// cached GL state afterwards.

#include <functional>

namespace engine {

struct CustomCommand {
    float globalZOrder = 0;
    std::function<void()> func;
};

}  // namespace engine
