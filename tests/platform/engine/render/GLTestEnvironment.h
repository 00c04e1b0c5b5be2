#pragma once
// One headless GL context for a whole test executable, plus small drawing helpers.

#include "engine/math/BlendFunc.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/render/Vertex.h"

namespace engine {
class GLContext;
class Renderer;
class Texture2D;
class GLProgramState;
}  // namespace engine

namespace render_test {

// The context (screen 1363 x 768, the design size), made current on the main test thread. Never null in
// tests: a missing GL stack fails the environment set-up.
engine::GLContext* context();

// An axis-aligned quad over `rect` with one colour; texcoords cover the whole texture, v = 0 at
// the top edge as sprites map it.
engine::V3F_C4B_T2F_Quad makeQuad(const engine::Rect& rect, const engine::Color4B& color);
// Queues `quad` drawn with `texture` (a 1x1 white one when null) and `blend`.
void queueQuad(engine::Renderer& renderer, const engine::V3F_C4B_T2F_Quad& quad, engine::Texture2D* texture,
               const engine::BlendFunc& blend, float globalZ = 0, engine::GLProgramState* state = nullptr);
// A 1x1 texture holding one RGBA pixel (autoreleased).
engine::Texture2D* solidTexture(const engine::Color4B& pixel, bool premultiplied = true);

// True when each channel is within `tolerance`.
bool near(const engine::Color4B& a, const engine::Color4B& b, int tolerance = 1);

}  // namespace render_test
