#pragma once
// Immediate-style vector drawing kept as geometry: dots, segments, lines, polygons, circles, rects
// and points, in node space. Colours are straight (0..1) and premultiplied when added; the node
// blends (ONE, ONE_MINUS_SRC_ALPHA) by default. Drawn by a custom command with the position-colour
// program; the geometry stays until clear(). Main thread.

#include <vector>

#include "engine/core/Node.h"
#include "engine/math/BlendFunc.h"
#include "engine/render/Vertex.h"

namespace engine {

class DrawNode : public Node {
  public:
    ENGINE_CREATE_FUNC(DrawNode)
    bool init() override;

    void drawDot(const Vec2& pos, float radius, const Color4F& color);
    // A thick segment with round ends, `radius` = half the thickness.
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    // A one-pixel line.
    void drawLine(const Vec2& from, const Vec2& to, const Color4F& color);
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    // A convex polygon filled with `fill` and outlined with thick segments when borderWidth > 0.
    void drawPolygon(const Vec2* vertices, int count, const Color4F& fill, float borderWidth,
                     const Color4F& border);
    void drawSolidPoly(const Vec2* vertices, int count, const Color4F& color);
    void drawPoly(const Vec2* vertices, int count, bool closed, const Color4F& color);
    void drawTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color);
    // Outline (lines) of a circle; angle in radians, optional line to the centre.
    void drawCircle(const Vec2& center, float radius, float angle, int segments, bool lineToCenter,
                    const Color4F& color);
    void drawSolidCircle(const Vec2& center, float radius, float angle, int segments, const Color4F& color);
    // A square point of `size` pixels.
    void drawPoint(const Vec2& point, float size, const Color4F& color);
    void clear();

    void setBlendFunc(const BlendFunc& blend) { _blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    size_t getTriangleVertexCount() const { return _triangles.size(); }
    size_t getLineVertexCount() const { return _lines.size(); }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

  private:
    struct Vertex {
        Vec2 pos;
        Color4B color;
    };
    static Color4B premultiplied(const Color4F& c);
    void addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4B& color);

    std::vector<Vertex> _triangles;
    std::vector<Vertex> _lines;
    BlendFunc _blendFunc = BlendFunc::alphaPremultiplied();
};

}  // namespace engine
