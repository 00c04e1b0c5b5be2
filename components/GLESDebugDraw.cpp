/*
 * Draws a physics world's debug shapes with GL in two stages. Queuing stores a command; when the
 * renderer runs it, the matrix is set and the world calls back into the Draw methods here. Each
 * shape first goes through prepare(), which sets program, matrices, colour and blending, and then
 * drawArrays(), which scales and submits the points. That order matters, because drawArrays() sets
 * none of that state itself.
 */
#include "components/GLESDebugDraw.h"

#include <GLES2/gl2.h>
#include <box2d/b2_world.h>

#include <cmath>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLWorkClock.h"
#include "engine/render/Renderer.h"

using engine::GLProgram;
using engine::MatrixStack;

namespace {

const char* const kTag = "GLESDebugDraw";
constexpr int kCircleSegments = 16;
constexpr float kAxisLength = 0.4f;
constexpr float kParticleSizeFactor = 8.0f;

engine::Renderer* currentRenderer() {
    return engine::Director::getInstance()->getRenderer();
}

}  // namespace

GLESDebugDraw::GLESDebugDraw() : GLESDebugDraw(1.0f) {}

GLESDebugDraw::GLESDebugDraw(float ratio) : _ratio(ratio) {}

void GLESDebugDraw::draw(b2World* world, float globalZOrder, engine::Renderer* renderer,
                         const engine::Mat4& transform) {
    if (!world || !renderer) {
        engine::Log::print(kTag, "draw: needs a world and a renderer");
        return;
    }
    _command.globalZOrder = globalZOrder;
    // The transform is captured by value, so the caller's matrix may change before the command
    // runs; the world and this object are held as plain pointers.
    _command.func = [this, world, transform] { onDebugDraw(world, transform); };
    renderer->addCommand(_command);
}

void GLESDebugDraw::onDebugDraw(b2World* world, const engine::Mat4& transform) {
    // Taken from the Director, as in prepare(), so that the matrix pushed here is the one
    // prepare() reads for each shape.
    engine::Renderer* renderer = currentRenderer();
    if (!world || !renderer) return;
    renderer->pushMatrix(MatrixStack::ModelView);
    renderer->loadMatrix(MatrixStack::ModelView, transform);
    // Set again on every run, so the world reports to this object even if another drawer was set
    // in between.
    world->SetDebugDraw(this);
    world->DebugDraw();
    renderer->popMatrix(MatrixStack::ModelView);
}

bool GLESDebugDraw::prepare(float r, float g, float b, float a, float pointSize, Blend blend) {
    engine::Renderer* renderer = currentRenderer();
    // Looked up every time: the program cache goes with the GL context it was built on.
    _program =
        renderer
            ? engine::GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR)
            : nullptr;
    if (!_program) {
        // The flag is never reset, so one object logs this once, not once per shape and frame.
        if (!_reportedMissingProgram) engine::Log::print(kTag, "no GL context: nothing is drawn");
        _reportedMissingProgram = true;
        return false;
    }
    _colorLocation = _program->getUniformLocation("u_color");
    _pointSizeLocation = _program->getUniformLocation("u_pointSize");
    _program->setUniformsForBuiltins(renderer->getMatrix(MatrixStack::Projection),
                                     renderer->getMatrix(MatrixStack::ModelView));
    _program->setUniformLocationWith4f(_colorLocation, r, g, b, a);
    _program->setUniformLocationWith1f(_pointSizeLocation, pointSize);
    glEnable(GL_BLEND);
    // Additive multiplies the colour by its opacity while blending; Normal does not, so its
    // callers pass colours already multiplied. A red of 0.8 filled over white arrives as 0.4 at
    // opacity 0.5 and gives 0.4 + 0.5 * 1 = 0.9.
    if (blend == Blend::Additive) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    } else {
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    return true;
}

void GLESDebugDraw::drawArrays(unsigned mode, const b2Vec2* points, int32 count) {
    if (!points || count <= 0) return;
    std::vector<GLfloat> scaled(static_cast<size_t>(count) * 2);
    for (int32 i = 0; i < count; ++i) {
        // x and y sit side by side: at ratio 32 the point (1.5, 2) is stored as 48, 64.
        scaled[2 * i] = points[i].x * _ratio;
        scaled[2 * i + 1] = points[i].y * _ratio;
    }
    // The sprite batches leave their buffer and colour / texture arrays bound; these points come
    // from client memory and the program reads positions only.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
    glDisableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
    // With no buffer bound, the last argument is a real memory address, which GL reads during
    // glDrawArrays; `scaled` must therefore live until that call returns.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, scaled.data());
    {
        // The inner block ends this scope right after the draw call, leaving the counting below
        // outside it.
        const engine::GLWorkClock::Scope timed;
        glDrawArrays(mode, 0, count);
    }
    if (engine::Renderer* renderer = currentRenderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(static_cast<size_t>(count));
    }
}

void GLESDebugDraw::DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) {
    if (!prepare(color.r, color.g, color.b, 1, 1, Blend::Normal)) return;
    // The loop joins the last vertex to the first, so callers don't repeat the first one.
    drawArrays(GL_LINE_LOOP, vertices, vertexCount);
}

void GLESDebugDraw::DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) {
    if (!prepare(color.r * 0.5f, color.g * 0.5f, color.b * 0.5f, 0.5f, 1, Blend::Normal)) return;
    // A fan from the first vertex fills convex polygons correctly, which Box2D's are. The outline
    // comes second so that the fill doesn't cover it.
    drawArrays(GL_TRIANGLE_FAN, vertices, vertexCount);
    DrawPolygon(vertices, vertexCount, color);
}

void GLESDebugDraw::drawCircleOutline(const b2Vec2& center, float radius, const b2Color& color, bool filled) {
    b2Vec2 points[kCircleSegments];
    // 2π / 16 is 22.5 degrees, so point 4 lies at 90 degrees, straight above the centre. Points
    // stay in physics units here, since drawArrays() applies the ratio.
    const float step = 2.0f * b2_pi / kCircleSegments;
    for (int i = 0; i < kCircleSegments; ++i) {
        const float angle = step * static_cast<float>(i);
        points[i] = center + radius * b2Vec2(std::cos(angle), std::sin(angle));
    }
    // The fan starts at a rim point, not the centre, so the same 16 points serve fill (14
    // triangles) and outline.
    if (filled && prepare(color.r * 0.5f, color.g * 0.5f, color.b * 0.5f, 0.5f, 1, Blend::Normal))
        drawArrays(GL_TRIANGLE_FAN, points, kCircleSegments);
    if (prepare(color.r, color.g, color.b, 1, 1, Blend::Normal))
        drawArrays(GL_LINE_LOOP, points, kCircleSegments);
}

void GLESDebugDraw::DrawCircle(const b2Vec2& center, float radius, const b2Color& color) {
    drawCircleOutline(center, radius, color, false);
}

void GLESDebugDraw::DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis,
                                    const b2Color& color) {
    drawCircleOutline(center, radius, color, true);
    // The radius line makes the body's rotation visible, and being drawn last it stays on top of
    // the fill.
    DrawSegment(center, center + radius * axis, color);
}

void GLESDebugDraw::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) {
    if (!prepare(color.r, color.g, color.b, 1, 1, Blend::Normal)) return;
    const b2Vec2 points[2] = {p1, p2};
    drawArrays(GL_LINES, points, 2);
}

void GLESDebugDraw::DrawTransform(const b2Transform& xf) {
    // The length is in physics units, so it grows with the ratio: at 32 each axis is 12.8 points
    // long.
    DrawSegment(xf.p, xf.p + kAxisLength * xf.q.GetXAxis(), b2Color(1, 0, 0));
    DrawSegment(xf.p, xf.p + kAxisLength * xf.q.GetYAxis(), b2Color(0, 1, 0));
}

void GLESDebugDraw::DrawPoint(const b2Vec2& p, float size, const b2Color& color) {
    // Unlike the position, `size` isn't multiplied by the ratio.
    if (!prepare(color.r, color.g, color.b, 1, size, Blend::Normal)) return;
    drawArrays(GL_POINTS, &p, 1);
}

void GLESDebugDraw::DrawAABB(const b2AABB* aabb, const b2Color& color) {
    if (!aabb) return;
    // The corners go round the box so that the loop doesn't cross itself: bounds (0, 0) and (2, 1)
    // give (0, 0), (2, 0), (2, 1), (0, 1).
    const b2Vec2 corners[4] = {aabb->lowerBound, b2Vec2(aabb->upperBound.x, aabb->lowerBound.y),
                               aabb->upperBound, b2Vec2(aabb->lowerBound.x, aabb->upperBound.y)};
    DrawPolygon(corners, 4, color);
}

void GLESDebugDraw::DrawFlatPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) {
    // At opacity 1 the Normal blend keeps nothing of what lies beneath, so the fill is solid.
    if (!prepare(color.r, color.g, color.b, 1, 1, Blend::Normal)) return;
    drawArrays(GL_TRIANGLE_FAN, vertices, vertexCount);
}

void GLESDebugDraw::DrawString(int, int, const char*, ...) {}

void GLESDebugDraw::DrawParticles(const b2Vec2* centers, float radius, const ParticleColor* colors,
                                  int32 count) {
    if (!centers || count <= 0) return;
    // Radius 0.05 at ratio 32 gives 1.6 * 8 = 12.8 pixels.
    const float size = radius * _ratio * kParticleSizeFactor;
    if (!colors) {
        if (prepare(0.1f, 0.2f, 0.3f, 0.35f, size, Blend::Additive)) drawArrays(GL_POINTS, centers, count);
        return;
    }
    // One colour uniform per draw: each particle is its own point.
    for (int32 i = 0; i < count; ++i) {
        const ParticleColor& c = colors[i];
        // Leaves the loop on failure, as a missing program would stop the remaining particles too.
        if (!prepare(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f, size, Blend::Additive)) return;
        drawArrays(GL_POINTS, &centers[i], 1);
    }
}

float smoothstep(float x) {
    // Flat at both ends: 0.25 gives 0.15625 and 0.5 gives 0.5. x isn't clamped, and 2 gives -4, so
    // callers must keep it between 0 and 1.
    return x * x * (3 - 2 * x);
}
