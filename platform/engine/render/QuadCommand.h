#pragma once
// Draws textured quads. The renderer copies the quads at addCommand() time, transformed by
// `modelView` on the CPU, and retains the texture and program state until the command has run,
// so the caller may change or free its quads right after. Consecutive commands with the same
// texture, program state and blend function are drawn in one call.

#include <cstddef>

#include "engine/math/BlendFunc.h"
#include "engine/math/Mat4.h"
#include "engine/render/Vertex.h"

namespace engine {

class GLProgramState;
class Texture2D;

struct QuadCommand {
    float globalZOrder = 0;
    Texture2D* texture = nullptr;            // null draws with texture name 0
    GLProgramState* programState = nullptr;  // null: the shared default sprite program
    BlendFunc blendFunc;
    const V3F_C4B_T2F_Quad* quads = nullptr;  // in node space
    size_t quadCount = 0;
    Mat4 modelView;  // node space -> world (or render-texture) space
};

}  // namespace engine
