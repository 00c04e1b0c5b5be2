/*
 * Creates one headless GL context before the first test runs, shares it through context(), and
 * destroys it after the last. The drawing helpers build a quad, wrap it in a command and queue it;
 * nothing is drawn until the caller renders.
 */
#include "GLTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/base/AutoreleasePool.h"
#include "engine/render/GLContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace render_test {

namespace {
// Empty until the environment's SetUp has run and again after TearDown, so static initialisers
// cannot use the context.
std::unique_ptr<engine::GLContext> gContext;

class Environment : public ::testing::Environment {
  public:
    void SetUp() override {
        gContext = engine::GLContext::createHeadless(1363, 768);
        ASSERT_NE(gContext, nullptr) << "headless GL ES 2 context unavailable";
    }
    void TearDown() override { gContext.reset(); }
};

// Registers during static initialisation, before main runs the tests. GoogleTest takes ownership
// of the environment and deletes it.
const auto* const kRegistered = ::testing::AddGlobalTestEnvironment(new Environment());
}  // namespace

engine::GLContext* context() {
    return gContext.get();
}

engine::V3F_C4B_T2F_Quad makeQuad(const engine::Rect& r, const engine::Color4B& c) {
    engine::V3F_C4B_T2F_Quad q;
    float l = r.origin.x, b = r.origin.y, rt = r.origin.x + r.size.width, t = r.origin.y + r.size.height;
    q.tl = {{l, t, 0}, c, {0, 0}};
    q.bl = {{l, b, 0}, c, {0, 1}};
    q.tr = {{rt, t, 0}, c, {1, 0}};
    q.br = {{rt, b, 0}, c, {1, 1}};
    return q;
}

void queueQuad(engine::Renderer& renderer, const engine::V3F_C4B_T2F_Quad& quad, engine::Texture2D* texture,
               const engine::BlendFunc& blend, float globalZ, engine::GLProgramState* state) {
    engine::QuadCommand cmd;
    cmd.globalZOrder = globalZ;
    cmd.texture = texture ? texture : solidTexture(engine::Color4B::white());
    cmd.programState = state;
    cmd.blendFunc = blend;
    // The command points at the caller's quad; it does not hold a copy.
    cmd.quads = &quad;
    cmd.quadCount = 1;
    renderer.addCommand(cmd);
}

engine::Texture2D* solidTexture(const engine::Color4B& pixel, bool premultiplied) {
    auto* t = new engine::Texture2D();
    const unsigned char data[4] = {pixel.r, pixel.g, pixel.b, pixel.a};
    t->initWithData(data, 1, 1, premultiplied);
    // Hands the creating reference to the autorelease pool, so a caller that needs the texture for
    // longer must retain it.
    t->autorelease();
    return t;
}

bool near(const engine::Color4B& a, const engine::Color4B& b, int tol) {
    // Byte channels are promoted to int before the subtraction, so a difference may go negative
    // without wrapping.
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol &&
           std::abs(a.a - b.a) <= tol;
}

}  // namespace render_test
