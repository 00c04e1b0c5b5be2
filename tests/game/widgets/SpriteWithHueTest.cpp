// The hue stamp: the rotation of colour space about the grey axis, and the real "hue" program
// turning a picture's colours in a render texture, shared by stamps that keep their own hues.

#include <gtest/gtest.h>

#include <cmath>

#include "WidgetPaintFixture.h"
#include "engine/render/GLProgram.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "framework/painting/QZCanvas.h"
#include "game/widgets/SpriteWithHue.h"

using namespace engine;

namespace {

const float kPi = 3.1415927f;

// rgb as a row vector times m.
void turn(const float m[3][3], const float rgb[3], float out[3]) {
    // The first index of m is the row, so row 0 is the image of pure red. out must not be rgb
    // itself, since every channel of rgb is still read after out[0] is written.
    for (int j = 0; j < 3; ++j) out[j] = rgb[0] * m[0][j] + rgb[1] * m[1][j] + rgb[2] * m[2][j];
}

void expectColour(const float m[3][3], const float in[3], const float expected[3], const char* what) {
    float out[3];
    turn(m, in, out);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(out[j], expected[j], 1e-5f) << what << " channel " << j;
}

TEST(HueMatrixTest, TurnsColoursAboutTheGreyAxis) {
    const float red[3] = {1, 0, 0}, green[3] = {0, 1, 0}, blue[3] = {0, 0, 1};
    const float grey[3] = {0.4f, 0.4f, 0.4f};
    float m[3][3];

    hueMatrix(m, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_NEAR(m[y][x], x == y ? 1.0f : 0.0f, 1e-6f) << y << "," << x;

    // A third of a turn about the grey axis carries each colour axis onto the next, so the results
    // are exact. Going red, green, blue also fixes the sense of the turn: the transposed matrix
    // would send red to blue.
    hueMatrix(m, 2 * kPi / 3);
    expectColour(m, red, green, "a third of a turn: red");
    expectColour(m, green, blue, "a third of a turn: green");
    expectColour(m, blue, red, "a third of a turn: blue");

    // Equal channels lie on the axis itself. Each output channel is 0.4 times a column sum, so
    // every column must add up to 1 whatever the angle.
    for (float angle : {0.3f, 1.7f, 4.0f}) {
        hueMatrix(m, angle);
        expectColour(m, grey, grey, "grey keeps its colour");
    }

    hueMatrix(m, 2 * kPi / 3);
    premultiplyAlpha(m, 0.5f);
    const float halfGreen[3] = {0, 0.5f, 0};
    expectColour(m, red, halfGreen, "with the opacity folded in");
}

TEST(HueMatrixTest, ProductMayBeWrittenOverEitherFactor) {
    float a[3][3], b[3][3], expected[3][3];
    // Both pairs are a sine and cosine with squares adding up to 1 (0.36 + 0.64 and 0.0784 +
    // 0.9216), so a and b are true rotations.
    xRotateMat(a, 0.6f, 0.8f);
    zRotateMat(b, -0.28f, 0.96f);
    matrixMult(a, b, expected);
    // out = b * a: row 1 of b = (-s, c, 0) times a.
    EXPECT_NEAR(expected[1][1], 0.96f * 0.8f, 1e-6f);
    // This entry tells the order of the factors: b * a gives 0.96 * 0.6 = 0.576, while a * b would
    // give 0.6. Entry [1][1] is 0.768 either way.
    EXPECT_NEAR(expected[1][2], 0.96f * 0.6f, 1e-6f);

    float onA[3][3], onB[3][3];
    std::copy(&a[0][0], &a[0][0] + 9, &onA[0][0]);
    std::copy(&b[0][0], &b[0][0] + 9, &onB[0][0]);
    // The output is also an input here, so a product written straight into it would read entries
    // it had already replaced.
    matrixMult(onA, b, onA);
    matrixMult(a, onB, onB);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_FLOAT_EQ(onA[y][x], expected[y][x]);
            EXPECT_FLOAT_EQ(onB[y][x], expected[y][x]);
        }
}

class SpriteWithHueTest : public WidgetPaintFixture {
  protected:
    // A 2 x 2 opaque red picture.
    std::string redPng() {
        // Pure red turned by a third becomes pure green, with no channel out of range to be
        // clamped.
        return writePng("red.png", 2, 2, [](int, int) { return Color4B(255, 0, 0, 255); });
    }
    // Draws the stamps (each at its own place) into a fresh 8 x 4 texture.
    RenderTexture* drawn(std::initializer_list<SpriteWithHue*> stamps) {
        RenderTexture* rt = target(8, 4);
        // Immediate stamps draw into whatever is bound: the texture has to be bound at once too.
        rt->setImmediateMode(!QZCanvas::isUseRenderQueueMode());
        rt->begin();
        // With an identity parent transform a stamp's position is its place in the texture, in
        // pixels.
        for (SpriteWithHue* s : stamps) s->visit(renderer(), Mat4(), Node::FLAGS_TRANSFORM_DIRTY);
        rt->end();
        rt->setImmediateMode(false);
        // In queue mode the draws are only recorded until this call, so it must come before any
        // pixel is read.
        renderer()->render();
        return rt;
    }
};

TEST_F(SpriteWithHueTest, StampsShareOneProgramAndDrawWithTheirOwnHue) {
    for (bool queue : {true, false}) {
        SCOPED_TRACE(queue ? "queue mode" : "immediate mode");
        // The mode is static and drawn() reads it back to choose how the texture is bound, so it
        // is set before anything is drawn.
        QZCanvas::setUseRenderQueueMode(queue);
        SpriteWithHue* plain = SpriteWithHue::create(redPng());
        ASSERT_NE(plain, nullptr);
        // Both stamps show the same texture, so a difference in colour can come only from the hue.
        SpriteWithHue* turned = SpriteWithHue::createWithTexture(plain->getTexture(), 2 * kPi / 3);
        ASSERT_NE(turned, nullptr);
        EXPECT_FLOAT_EQ(turned->getHue(), 2 * kPi / 3);
        EXPECT_EQ(plain->getGLProgram(), turned->getGLProgram()) << "one cached program";
        ASSERT_NE(plain->getGLProgram(), nullptr);
        // OpenGL gives -1 for a uniform the linked program does not use.
        EXPECT_GE(plain->getHueLocation(), 0);
        EXPECT_GE(plain->getAlphaLocation(), 0);
        // With a shared state the hue uploaded last would colour both stamps.
        EXPECT_NE(plain->getGLProgramState(), turned->getGLProgramState()) << "uniforms of its own";

        plain->setPosition(Vec2(1, 2));
        turned->setPosition(Vec2(5, 2));
        RenderTexture* rt = drawn({plain, turned});
        EXPECT_TRUE(near(pixel(rt, 1, 2), Color4B(255, 0, 0, 255), 2)) << "hue 0 keeps red";
        EXPECT_TRUE(near(pixel(rt, 5, 2), Color4B(0, 255, 0, 255), 2)) << "a third of a turn makes green";
        // The pictures are 2 wide and stand 4 apart, which leaves untouched columns between them.
        EXPECT_EQ(pixel(rt, 3, 2), Color4B(0, 0, 0, 0));
    }
}

TEST_F(SpriteWithHueTest, OpacityReachesTheMatrixAndTheAlpha) {
    SpriteWithHue* stamp = SpriteWithHue::create(redPng());
    ASSERT_NE(stamp, nullptr);
    stamp->setHue(2 * kPi / 3);
    // 128 / 255 scales the turned colour (0, 1, 0) to a green of 128. Were the opacity applied
    // twice, green would come out near 64.
    stamp->setOpacity(128);
    EXPECT_NEAR(stamp->alpha(), 128 / 255.0f, 1e-6f);
    stamp->setPosition(Vec2(2, 2));
    // Premultiplied, as every render texture holds its picture.
    EXPECT_TRUE(near(pixel(drawn({stamp}), 2, 2), Color4B(0, 128, 0, 128), 2));

    // setupDefaultSettings forgets the hue without uploading it: the stamp still draws green
    // until the next upload.
    stamp->setupDefaultSettings();
    EXPECT_EQ(stamp->getHue(), 0);
    EXPECT_TRUE(near(pixel(drawn({stamp}), 2, 2), Color4B(0, 128, 0, 128), 2));
    // The upload takes the hue of 0 together with the opacity set earlier, which the reset leaves
    // alone: red again, still at 128.
    stamp->updateColorMatrix();
    EXPECT_TRUE(near(pixel(drawn({stamp}), 2, 2), Color4B(128, 0, 0, 128), 2));
}

TEST_F(SpriteWithHueTest, OwnProgramAndBadPictures) {
    SpriteWithHue* stamp = SpriteWithHue::create(redPng());
    ASSERT_NE(stamp, nullptr);
    GLProgram* cached = stamp->getGLProgram();
    stamp->setHue(2 * kPi / 3);
    // Called after setHue on purpose: uniforms of a newly linked program start at zero, so the
    // stamp keeps its green only if the hue is sent again.
    stamp->initShader();
    EXPECT_NE(stamp->getGLProgram(), cached) << "a program outside the cache";
    // The cache still holds just the shared program; the stamp's own one is not added to it.
    EXPECT_EQ(SpriteWithHue::s_glProgramHueCache->size(), 1u);
    stamp->setPosition(Vec2(2, 2));
    EXPECT_TRUE(near(pixel(drawn({stamp}), 2, 2), Color4B(0, 255, 0, 255), 2)) << "the hue is uploaded again";

    // A picture that cannot be loaded, or a null texture, yields null instead of a stamp without a
    // picture.
    EXPECT_EQ(SpriteWithHue::create("no/such/picture.png"), nullptr);
    EXPECT_EQ(SpriteWithHue::createWithTexture(nullptr, 1), nullptr);
}

}  // namespace
