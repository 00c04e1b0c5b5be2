#pragma once
// Coloured 3D line segments in the node's space, batched into one GL buffer and drawn in one call
// (GL_LINES, depth test on while drawing; it has an effect where the target has a depth buffer).
//
// The segments live in a client buffer of 16-byte vertex records that only grows (512 vertices
// first, then by the larger of what is asked and what it holds) and is copied whole to the vertex
// buffer when something changed. Where the device has vertex array objects one keeps the attribute
// set. On the engine's "event_come_to_foreground" (a new GL context on the device) the GL objects
// are made again. Blends premultiplied (ONE, ONE_MINUS_SRC_ALPHA) by default. Main thread only.

#include <cstdint>

#include "engine/core/Node.h"
#include "engine/math/BlendFunc.h"

namespace engine {
class EventListenerCustom;
}

class DrawNode3D : public engine::Node {
  public:
    // One vertex record: position, then colour as normalised bytes.
    struct Vertex {
        engine::Vec3 position;
        engine::Color4B color;
    };
    static constexpr int kInitialCapacity = 512;

    // Autoreleased; null when it cannot be initialised.
    ENGINE_CREATE_FUNC(DrawNode3D)
    DrawNode3D();
    ~DrawNode3D() override;
    bool init() override;

    // A segment; colour components 0..1 (stored as bytes, each component x 255).
    void drawLine(const engine::Vec3& from, const engine::Vec3& to, const engine::Color4F& color);
    // The twelve edges of a box from its eight corners in the AABB order (AABB::getCorners).
    void drawCube(const engine::Vec3* corners, const engine::Color4F& color);
    // Forgets the segments; the capacity and the GL objects stay.
    void clear();
    // Makes room for `count` more vertices (see the growth rule above).
    void ensureCapacity(int count);

    const engine::BlendFunc& getBlendFunc() const { return _blendFunc; }
    void setBlendFunc(const engine::BlendFunc& blend) { _blendFunc = blend; }

    void draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;

    // --- state, for diagnostics and tests ---
    int getCapacity() const { return _bufferCapacity; }
    int getCount() const { return _bufferCount; }
    const Vertex* getVertices() const { return _buffer; }
    bool isDirty() const { return _dirty; }
    // GL names of the current objects (0: none made yet, or no vertex array objects here).
    unsigned getVertexArray() const { return _vao; }
    unsigned getVertexBuffer() const { return _vbo; }

  protected:
    // The render command's work: program, depth test, blend, upload when dirty, one draw.
    void onDraw(engine::Renderer* renderer, const engine::Mat4& transform);

  private:
    // Program and blend, the first 512 vertices, the GL objects, dirty. Run again on returning to
    // the foreground.
    void setupBuffers();

    unsigned _vao = 0;
    unsigned _vbo = 0;
    int _bufferCapacity = 0;
    int _bufferCount = 0;
    Vertex* _buffer = nullptr;
    engine::BlendFunc _blendFunc = engine::BlendFunc::alphaPremultiplied();
    bool _dirty = false;
    engine::EventListenerCustom* _foregroundListener = nullptr;  // retained
};
