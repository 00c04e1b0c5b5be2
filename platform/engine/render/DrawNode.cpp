/*
 * Collects shapes as coloured vertices and draws them through one queued command. Each shape
 * method ends up appending to one of two lists: filled shapes as triangles through addTriangle(),
 * outlines as point pairs through drawLine(). Colours are premultiplied on the way in, so the
 * lists hold final vertex colours. draw() leaves the lists untouched and queues a function that
 * later issues the GL calls, triangles first and lines second, so lines of a node lie over its
 * fills whatever the order of the calls.
 */
#include "engine/render/DrawNode.h"

#include <cmath>
#include <memory>

#include "engine/render/GLInternal.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/GLWorkClock.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {
// A dot is a fan of 24 triangles, 15 degrees each, which adds 72 vertices.
constexpr int kDotSegments = 24;
}

bool DrawNode::init() {
    return Node::init();
}

Color4B DrawNode::premultiplied(const Color4F& c) {
    // Alpha is clamped before it scales the colour, so an alpha above 1 cannot brighten it. (1,
    // 0.5, 0) at alpha 0.5 becomes (0.5, 0.25, 0, 0.5).
    float a = c.a < 0 ? 0 : (c.a > 1 ? 1 : c.a);
    return Color4F(c.r * a, c.g * a, c.b * a, a).toColor4B();
}

void DrawNode::addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4B& color) {
    _triangles.push_back({a, color});
    _triangles.push_back({b, color});
    _triangles.push_back({c, color});
}

void DrawNode::drawDot(const Vec2& pos, float radius, const Color4F& color) {
    drawSolidCircle(pos, radius, 0, kDotSegments, color);
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    Color4B c = premultiplied(color);
    float dx = to.x - from.x, dy = to.y - from.y;
    float len = std::sqrt(dx * dx + dy * dy);
    // Equal end points have no direction, and dividing by their zero length must be avoided; only
    // the dots are drawn then.
    if (len > 0) {
        // The normal of the segment, scaled to the radius. From (0, 0) to (10, 0) with radius 2 it
        // is (0, 2), so the corners are (0, 2), (0, -2), (10, 2) and (10, -2), and the two
        // triangles share the edge from b to d.
        float nx = -dy / len * radius, ny = dx / len * radius;
        Vec2 a(from.x + nx, from.y + ny), b(from.x - nx, from.y - ny);
        Vec2 d(to.x + nx, to.y + ny), e(to.x - nx, to.y - ny);
        addTriangle(a, b, d, c);
        addTriangle(d, b, e, c);
    }
    drawDot(from, radius, color);
    drawDot(to, radius, color);
}

void DrawNode::drawLine(const Vec2& from, const Vec2& to, const Color4F& color) {
    Color4B c = premultiplied(color);
    _lines.push_back({from, c});
    _lines.push_back({to, c});
}

void DrawNode::drawRect(const Vec2& o, const Vec2& d, const Color4F& color) {
    drawLine(o, Vec2(d.x, o.y), color);
    drawLine(Vec2(d.x, o.y), d, color);
    drawLine(d, Vec2(o.x, d.y), color);
    drawLine(Vec2(o.x, d.y), o, color);
}

void DrawNode::drawSolidRect(const Vec2& o, const Vec2& d, const Color4F& color) {
    const Vec2 v[4] = {o, Vec2(d.x, o.y), d, Vec2(o.x, d.y)};
    drawSolidPoly(v, 4, color);
}

void DrawNode::drawPolygon(const Vec2* v, int count, const Color4F& fill, float borderWidth,
                           const Color4F& border) {
    // Fewer than three points enclose no area, so neither fill nor border is drawn.
    if (!v || count < 3) return;
    if (fill.a > 0) drawSolidPoly(v, count, fill);
    if (borderWidth > 0 && border.a > 0)
        for (int i = 0; i < count; ++i) drawSegment(v[i], v[(i + 1) % count], borderWidth, border);
}

void DrawNode::drawSolidPoly(const Vec2* v, int count, const Color4F& color) {
    if (!v || count < 3) return;
    Color4B c = premultiplied(color);
    // A fan around v[0]: five points give the triangles 0-1-2, 0-2-3 and 0-3-4. It fills the
    // outline correctly only if the polygon is convex.
    for (int i = 1; i + 1 < count; ++i) addTriangle(v[0], v[i], v[i + 1], c);
}

void DrawNode::drawPoly(const Vec2* v, int count, bool closed, const Color4F& color) {
    if (!v || count < 2) return;
    for (int i = 0; i + 1 < count; ++i) drawLine(v[i], v[i + 1], color);
    // With two points the closing line would only repeat the first one.
    if (closed && count > 2) drawLine(v[count - 1], v[0], color);
}

void DrawNode::drawTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color) {
    addTriangle(a, b, c, premultiplied(color));
}

void DrawNode::drawCircle(const Vec2& center, float radius, float angle, int segments, bool lineToCenter,
                          const Color4F& color) {
    if (segments < 3) segments = 3;
    Vec2 prev;
    // Step 0 only sets the starting point. The last step lies a full turn further on and closes
    // the outline, so n segments give n lines.
    for (int i = 0; i <= segments; ++i) {
        float t = angle + 2 * static_cast<float>(M_PI) * i / segments;
        Vec2 p(center.x + radius * std::cos(t), center.y + radius * std::sin(t));
        if (i > 0) drawLine(prev, p, color);
        prev = p;
    }
    if (lineToCenter)
        drawLine(Vec2(center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)), center,
                 color);
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, int segments,
                               const Color4F& color) {
    if (segments < 3) segments = 3;
    Color4B c = premultiplied(color);
    // The rim starts at the given angle, and each step adds one triangle from the centre to the
    // next stretch of rim.
    Vec2 prev(center.x + radius * std::cos(angle), center.y + radius * std::sin(angle));
    for (int i = 1; i <= segments; ++i) {
        float t = angle + 2 * static_cast<float>(M_PI) * i / segments;
        Vec2 p(center.x + radius * std::cos(t), center.y + radius * std::sin(t));
        addTriangle(center, prev, p, c);
        prev = p;
    }
}

void DrawNode::drawPoint(const Vec2& p, float size, const Color4F& color) {
    // The point is centred on p: size 4 at (10, 10) covers (8, 8) to (12, 12).
    float h = size / 2;
    drawSolidRect(Vec2(p.x - h, p.y - h), Vec2(p.x + h, p.y + h), color);
}

void DrawNode::clear() {
    _triangles.clear();
    _lines.clear();
}

void DrawNode::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    if (!renderer || (_triangles.empty() && _lines.empty())) return;
    // The command owns a copy of the geometry, so the node may change or go before render().
    auto triangles = std::make_shared<std::vector<Vertex>>(_triangles);
    auto lines = std::make_shared<std::vector<Vertex>>(_lines);
    // Copied like the geometry, so a later setBlendFunc() does not affect a command already
    // queued.
    const BlendFunc blend = _blendFunc;
    CustomCommand cmd;
    cmd.globalZOrder = _globalZOrder;
    cmd.func = [renderer, triangles, lines, blend, transform] {
        GLProgramState* state =
            GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_COLOR);
        if (!state) return;
        state->apply(renderer->getMatrix(MatrixStack::Projection), transform);
        glBlendFunc(blend.src, blend.dst);
        // With no buffer bound, the attribute pointers below are read as addresses in client
        // memory, which is where the vectors live.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        // These vertices have no texture coordinates, so that array must not be read during the
        // draw; it is enabled again at the end for the commands that follow.
        glDisableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
        // An empty list returns before v[0] is touched and adds nothing to the renderer's counts.
        // The captured shared pointers keep the vertices alive through the draw call.
        auto drawArray = [renderer](const std::vector<Vertex>& v, GLenum mode) {
            if (v.empty()) return;
            glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                  &v[0].pos);
            glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE,
                                  sizeof(Vertex), &v[0].color);
            {
                const GLWorkClock::Scope timed;
                glDrawArrays(mode, 0, static_cast<GLsizei>(v.size()));
            }
            renderer->addDrawnBatches(1);
            renderer->addDrawnVertices(v.size());
        };
        drawArray(*triangles, GL_TRIANGLES);
        drawArray(*lines, GL_LINES);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
        ENGINE_CHECK_GL();
    };
    renderer->addCommand(cmd);
}

}  // namespace engine
