#pragma once
// Draws indexed textured triangles. The renderer copies the vertices at addCommand() time,
// transformed by `modelView` on the CPU, and the indices, and retains the texture and program
// state until the command has run, so the caller may reuse its arrays right after. Consecutive
// triangle commands with the same texture, program state and blend function are drawn in one call
// (the skeletons of one atlas page that follow each other in draw order, say), as long as the
// batch stays within 65536 vertices.

#include <cstddef>
#include <cstdint>

#include "engine/math/BlendFunc.h"
#include "engine/math/Mat4.h"
#include "engine/render/Vertex.h"

namespace engine {

class GLProgramState;
class Texture2D;

struct TrianglesCommand {
    float globalZOrder = 0;
    Texture2D* texture = nullptr;            // null draws with texture name 0
    GLProgramState* programState = nullptr;  // null: the shared default sprite program
    BlendFunc blendFunc;
    const V2F_C4B_T2F* vertices = nullptr;  // in node space; at most 65536
    size_t vertexCount = 0;
    const uint16_t* indices = nullptr;  // three a triangle, into `vertices`
    size_t indexCount = 0;
    Mat4 modelView;  // node space -> world (or render-texture) space
};

}  // namespace engine
