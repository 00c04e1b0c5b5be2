#pragma once
// Vertex formats shared by the renderer and the nodes that build geometry.

#include "engine/math/Color.h"
#include "engine/math/Mat4.h"

namespace engine {

struct Tex2F {
    float u = 0, v = 0;
};

// 24 bytes: position (3 floats), colour (4 normalised bytes), texture coordinate (2 floats).
struct V3F_C4B_T2F {
    Vec3 vertices;
    Color4B colors;
    Tex2F texCoords;
};

// Corners of a sprite quad; drawn as the triangles (tl, bl, tr) and (tr, bl, br).
struct V3F_C4B_T2F_Quad {
    V3F_C4B_T2F tl, bl, tr, br;
};

struct V2F_C4B_T2F {
    Vec2 vertices;
    Color4B colors;
    Tex2F texCoords;
};

}  // namespace engine
