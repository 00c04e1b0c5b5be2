#pragma once
// Debug drawing of a Box2D world with GL: shapes, joints, boxes and centres of mass as the world
// reports them (choose which with SetFlags, e_shapeBit and so on; nothing by default).
//
// Every position is multiplied by the ratio (points per physics unit) and drawn through the
// model-view transform given to draw(), with the engine's position / uniform-colour program.
// Outlines are drawn in the colour at full opacity; solid shapes are first filled with half the
// colour at opacity 0.5 (blended ONE, ONE_MINUS_SRC_ALPHA, so the fill is the colour at half
// strength) and then outlined. The opacity of a Box2D colour is not used.
//
// Box2D 2.4 has no particle systems, so DrawParticles is not called by a world; it draws
// particle centres given to it directly. Main thread; the drawing runs inside the render pass.

#include <box2d/b2_collision.h>
#include <box2d/b2_draw.h>

#include <cstdint>

#include "engine/math/Mat4.h"
#include "engine/render/CustomCommand.h"

namespace engine {
class GLProgram;
class Renderer;
}  // namespace engine
class b2World;

class GLESDebugDraw : public b2Draw {
  public:
    // A particle's colour, 0 ... 255 per channel.
    struct ParticleColor {
        uint8_t r, g, b, a;
    };

    // Ratio 1: one point per physics unit.
    GLESDebugDraw();
    explicit GLESDebugDraw(float ratio);

    // Queues a render command at `globalZOrder` that runs onDebugDraw(world, transform). The
    // world and this object must live until the renderer has run its queue.
    void draw(b2World* world, float globalZOrder, engine::Renderer* renderer, const engine::Mat4& transform);
    // Pushes the model-view matrix, loads `transform`, lets the world draw its debug data through
    // this object (it becomes the world's debug draw) and pops. Needs a current GL context.
    void onDebugDraw(b2World* world, const engine::Mat4& transform);

    void DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    void DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    // 16 segments.
    void DrawCircle(const b2Vec2& center, float radius, const b2Color& color) override;
    // Filled, outlined, and the axis from the centre to centre + radius * axis.
    void DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis,
                         const b2Color& color) override;
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) override;
    // A red x axis and a green y axis of 0.4 physics units from the transform's origin.
    void DrawTransform(const b2Transform& xf) override;
    // A GL point of `size` pixels.
    void DrawPoint(const b2Vec2& p, float size, const b2Color& color) override;

    // An outline of the box.
    void DrawAABB(const b2AABB* aabb, const b2Color& color);
    // A filled polygon in the colour at full opacity.
    void DrawFlatPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color);
    // Text is not drawn.
    void DrawString(int x, int y, const char* format, ...);
    // GL points of radius * ratio * 8 pixels blended additively (SRC_ALPHA, ONE), each in its own
    // colour, or all in (0.1, 0.2, 0.3) at opacity 0.35 when `colors` is null.
    void DrawParticles(const b2Vec2* centers, float radius, const ParticleColor* colors, int32 count);

    float getRatio() const { return _ratio; }

  private:
    enum class Blend { Normal, Additive };
    // Uses the program with the current matrices, the colour and the point size; false (logged
    // once) without a GL context or program.
    bool prepare(float r, float g, float b, float a, float pointSize, Blend blend);
    // Draws the points (physics units) scaled by the ratio.
    void drawArrays(unsigned mode, const b2Vec2* points, int32 count);
    void drawCircleOutline(const b2Vec2& center, float radius, const b2Color& color, bool filled);

    float _ratio = 1.0f;
    engine::GLProgram* _program = nullptr;  // owned by the program cache
    int _colorLocation = -1;
    int _pointSizeLocation = -1;
    engine::CustomCommand _command;
    bool _reportedMissingProgram = false;
};

// x² (3 − 2x): the smooth step of x between 0 and 1.
float smoothstep(float x);
