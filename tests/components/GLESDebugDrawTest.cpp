// The physics debug draw on the real GL context: a world of loaded bodies drawn through the render
// queue into a render texture and read back, each drawing primitive on its own, the particle
// points with their additive blending, and the smooth step beside the renderer.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../platform/engine/render/GLTestEnvironment.h"
#include "../platform/engine/render/RenderNodeFixture.h"
#include "components/GLESDebugDraw.h"
#include "components/PhysicsLoader.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"

using engine::Color4B;
using engine::Image;
using engine::Mat4;
using engine::MatrixStack;
using engine::RenderTexture;
using render_test::near;

namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 128;

// The render caches go after each test, so programs are rebuilt on the next context use.
class GLESDebugDrawTest : public render_test::RenderNodeTest {
  protected:
    void SetUp() override {
        RenderNodeTest::SetUp();
        engine::Log::setEchoToStderr(false);  // the pack's "broken" body logs what it leaves out
        PhysicsLoader::getInstance()->reset();
    }
    void TearDown() override {
        PhysicsLoader::getInstance()->reset();
        if (_picture) _picture->release();
        engine::Log::setEchoToStderr(true);
        RenderNodeTest::TearDown();
    }
    static engine::Renderer* renderer() { return engine::Director::getInstance()->getRenderer(); }

    // Runs `queue` between begin and end of a cleared render texture, renders, and keeps the picture.
    void paint(const std::function<void()>& queue, bool immediate = false) {
        RenderTexture* target = RenderTexture::create(kWidth, kHeight);
        ASSERT_NE(target, nullptr);
        target->setImmediateMode(immediate);
        target->beginWithClear(0, 0, 0, 0);
        queue();
        target->end();
        renderer()->render();
        if (_picture) _picture->release();
        _picture = target->newImage(false);
    }
    // Pixel (x, y) of the last picture, y up.
    Color4B at(int x, int y) const { return _picture->getPixel(x, y); }
    // The first opaque pixel of column x between rows y0 and y1 (an outline), else transparent.
    Color4B opaqueInColumn(int x, int y0, int y1) const {
        for (int y = y0; y <= y1; ++y)
            if (at(x, y).a == 255) return at(x, y);
        return Color4B::transparent();
    }
    bool anyLit(int x0, int y0, int x1, int y1) const {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (at(x, y).a != 0) return true;
        return false;
    }
    // Fill and outline of a solid shape: the fill is the outline's colour at half strength.
    static void expectHalfOf(const Color4B& fill, const Color4B& outline) {
        EXPECT_EQ(outline.a, 255);
        EXPECT_NEAR(fill.a, 128, 1);
        EXPECT_NEAR(fill.r, outline.r / 2.0, 1.5);
        EXPECT_NEAR(fill.g, outline.g / 2.0, 1.5);
        EXPECT_NEAR(fill.b, outline.b / 2.0, 1.5);
    }

    Image* _picture = nullptr;
};

TEST_F(GLESDebugDrawTest, AWorldOfLoadedBodiesIsDrawnAtItsPlaceInTheQueue) {
    PhysicsLoader* loader = PhysicsLoader::getInstance();
    ASSERT_TRUE(loader->addShapesWithFile("dormant/bodies.plist"));
    b2World world(b2Vec2(0, -10));
    b2BodyDef def;
    b2Body* ground = world.CreateBody(&def);
    def.type = b2_dynamicBody;
    def.position.Set(3, 3);
    b2Body* crate = world.CreateBody(&def);
    ASSERT_TRUE(loader->addFixturesToBodyWithFilter(ground, "ground"));
    ASSERT_TRUE(loader->addFixturesToBodyWithFilter(crate, "crate"));
    world.Step(1.0f / 60, 8, 3);

    GLESDebugDraw draw(16);  // 16 points per metre
    draw.SetFlags(b2Draw::e_shapeBit);
    const Mat4 moved = Mat4::translation(8, 4);
    const Mat4 modelViewBefore = renderer()->getMatrix(MatrixStack::ModelView);
    paint([&] { draw.draw(&world, 0, renderer(), moved); });
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(renderer()->getMatrix(MatrixStack::ModelView).m[i], modelViewBefore.m[i]);

    // Ground: 20 m x 1 m from the origin, moved by (8, 4): rows 4 ... 20, its top edge at row 20.
    const Color4B groundFill = at(100, 12);
    const Color4B groundEdge = opaqueInColumn(100, 18, 22);
    expectHalfOf(groundFill, groundEdge);
    EXPECT_GT(groundEdge.g, groundEdge.r) << "Box2D draws static bodies green";
    // Crate: 2 m x 2 m from its body position.
    const b2Vec2 corner = crate->GetPosition();
    const int cx = static_cast<int>(corner.x * 16 + 8 + 16), cy = static_cast<int>(corner.y * 16 + 4 + 16);
    const Color4B crateFill = at(cx, cy);
    const Color4B crateEdge = opaqueInColumn(cx, cy + 13, cy + 19);
    expectHalfOf(crateFill, crateEdge);
    EXPECT_NE(crateEdge, groundEdge) << "a moving body has a colour of its own";
    EXPECT_EQ(at(cx, cy + 30), Color4B::transparent());
    EXPECT_EQ(at(4, 2), Color4B::transparent()) << "nothing below the moved ground";

    // The command sorts by its global z: under an opaque quad at z 1, or over it.
    for (float z : {0.0f, 2.0f}) {
        SCOPED_TRACE(z);
        paint([&] {
            render_test::queueQuad(
                *renderer(), render_test::makeQuad(engine::Rect(0, 0, kWidth, kHeight), Color4B::white()),
                nullptr, engine::BlendFunc::alphaPremultiplied(), 1);
            draw.draw(&world, z, renderer(), moved);
        });
        EXPECT_EQ(at(100, 12) == Color4B::white(), z < 1);
    }
}

TEST_F(GLESDebugDrawTest, PrimitivesDrawWhereTheRatioPutsThem) {
    GLESDebugDraw draw(2);  // 2 points per unit: (20, 20) lands on pixel (40, 40)
    EXPECT_FLOAT_EQ(draw.getRatio(), 2);
    EXPECT_FLOAT_EQ(GLESDebugDraw().getRatio(), 1);
    const b2Color blue(0.2f, 0.4f, 1.0f);

    // Solid polygon: half-strength fill, full outline.
    const b2Vec2 square[4] = {{10, 10}, {30, 10}, {30, 30}, {10, 30}};
    paint([&] { draw.DrawSolidPolygon(square, 4, blue); }, true);
    expectHalfOf(at(40, 40), opaqueInColumn(40, 58, 62));
    EXPECT_NEAR(opaqueInColumn(40, 58, 62).b, 255, 1);
    EXPECT_EQ(at(70, 40), Color4B::transparent());

    // Outline only, flat fill at full strength.
    paint([&] { draw.DrawPolygon(square, 4, blue); }, true);
    EXPECT_EQ(at(40, 40), Color4B::transparent());
    EXPECT_EQ(opaqueInColumn(40, 58, 62).a, 255);
    paint([&] { draw.DrawFlatPolygon(square, 4, blue); }, true);
    EXPECT_TRUE(near(at(40, 40), Color4B(51, 102, 255, 255)));

    // Solid circle with its axis to the right; circle outline only.
    paint([&] { draw.DrawSolidCircle(b2Vec2(50.25f, 30.25f), 20, b2Vec2(1, 0), blue); }, true);
    expectHalfOf(at(100, 40), opaqueInColumn(100, 95, 102));
    EXPECT_EQ(at(120, 60).a, 255) << "the axis runs from the centre to the rim";
    EXPECT_EQ(at(80, 60).a, 128) << "no axis on the left";
    paint([&] { draw.DrawCircle(b2Vec2(50.25f, 30.25f), 20, blue); }, true);
    EXPECT_EQ(at(100, 60), Color4B::transparent());
    EXPECT_EQ(opaqueInColumn(100, 95, 102).a, 255);

    // Segment, box and point.
    paint([&] { draw.DrawSegment(b2Vec2(10, 10.25f), b2Vec2(60, 10.25f), blue); }, true);
    EXPECT_EQ(at(60, 20).a, 255);
    EXPECT_EQ(at(60, 24), Color4B::transparent());
    b2AABB box;
    box.lowerBound.Set(10, 10);
    box.upperBound.Set(40, 30);
    paint([&] { draw.DrawAABB(&box, blue); }, true);
    EXPECT_EQ(opaqueInColumn(50, 58, 62).a, 255);
    EXPECT_EQ(at(50, 40), Color4B::transparent());
    paint([&] { draw.DrawPoint(b2Vec2(40.25f, 40.25f), 6, blue); }, true);
    EXPECT_EQ(at(80, 80).a, 255);
    EXPECT_EQ(at(82, 82).a, 255) << "6 pixels wide";
    EXPECT_EQ(at(85, 80), Color4B::transparent());

    // Transform: red x axis and green y axis, 0.4 units long.
    GLESDebugDraw big(100);
    b2Transform xf(b2Vec2(0.5025f, 0.5025f), b2Rot(0));
    paint([&] { big.DrawTransform(xf); }, true);
    EXPECT_EQ(at(70, 50), Color4B(255, 0, 0, 255));
    EXPECT_EQ(at(50, 70), Color4B(0, 255, 0, 255));
    EXPECT_EQ(at(95, 50), Color4B::transparent()) << "ends at 0.4";

    // Text draws nothing.
    paint([&] { draw.DrawString(10, 10, "%d bodies", 3); }, true);
    EXPECT_FALSE(anyLit(0, 0, kWidth - 1, kHeight - 1));
}

TEST_F(GLESDebugDrawTest, ParticlesArePointsBlendedAdditively) {
    GLESDebugDraw draw(2);
    const b2Vec2 centres[2] = {{20.25f, 20.25f}, {60.25f, 20.25f}};
    // radius 0.5 x ratio 2 x 8: points 8 pixels wide; the default colour (0.1, 0.2, 0.3) at 0.35.
    paint([&] { draw.DrawParticles(centres, 0.5f, nullptr, 2); }, true);
    const Color4B once = at(40, 40);
    EXPECT_TRUE(near(once, Color4B(9, 18, 27, 31), 1));
    EXPECT_EQ(at(120, 40), once);
    EXPECT_EQ(at(43, 43), once);
    EXPECT_EQ(at(46, 40), Color4B::transparent());
    paint(
        [&] {
            draw.DrawParticles(centres, 0.5f, nullptr, 1);
            draw.DrawParticles(centres, 0.5f, nullptr, 1);
        },
        true);
    EXPECT_TRUE(near(at(40, 40), Color4B(18, 36, 54, 61), 2)) << "a second particle on top adds up";

    const GLESDebugDraw::ParticleColor colours[2] = {{255, 0, 0, 128}, {0, 255, 0, 255}};
    paint([&] { draw.DrawParticles(centres, 0.5f, colours, 2); }, true);
    EXPECT_TRUE(near(at(40, 40), Color4B(128, 0, 0, 64), 1));
    EXPECT_TRUE(near(at(120, 40), Color4B(0, 255, 0, 255), 1));
}

TEST(SmoothStepTest, EasesFromZeroToOne) {
    const float cases[][2] = {{0, 0}, {0.25f, 0.15625f}, {0.5f, 0.5f}, {0.75f, 0.84375f}, {1, 1}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(smoothstep(c[0]), c[1]) << c[0];
}

}  // namespace
