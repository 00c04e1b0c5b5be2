/*
 * Pins the conventions of the math types: how rectangles treat negative sizes and touching edges,
 * which transform of a concatenation applies first, and how premultiplied bytes are rounded. The
 * matrix test runs the same point through the affine and the 4 x 4 form, so the two cannot drift
 * apart unnoticed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Color.h"
#include "engine/math/Mat4.h"

using namespace engine;

TEST(Rect, ContainsIntersectsAndUnionNormaliseNegativeSizes) {
    Rect r(10, 10, -10, -10);  // covers 0..10
    EXPECT_TRUE(r.containsPoint({0, 0}));
    EXPECT_TRUE(r.containsPoint({10, 10}));
    EXPECT_FALSE(r.containsPoint({10.5f, 5}));
    EXPECT_TRUE(r.intersectsRect(Rect(10, 10, 5, 5)));  // touching counts
    EXPECT_FALSE(r.intersectsRect(Rect(11, 0, 5, 5)));
    // The second rectangle covers x 20..21 and y -5..-4. Joined with 0..10 this spans x 0..21 and
    // y -5..10, hence 21 x 15 with a positive size.
    EXPECT_EQ(r.unionWithRect(Rect(20, -5, 1, 1)), Rect(0, -5, 21, 15));
}

TEST(AffineTransform, ConcatAppliesLeftFirstAndInverts) {
    AffineTransform scale = AffineTransform::scaling(2, -3);
    AffineTransform move = AffineTransform::translation(5, 7);
    AffineTransform t = scale.concat(move);
    // Scaling first takes (1, 1) to (2, -3), and the move then gives (7, 4). The opposite order
    // would give (12, -24).
    Vec2 p = t.apply({1, 1});
    EXPECT_FLOAT_EQ(p.x, 7);
    EXPECT_FLOAT_EQ(p.y, 4);
    Vec2 back = t.inverted().apply(p);
    EXPECT_NEAR(back.x, 1, 1e-5);
    EXPECT_NEAR(back.y, 1, 1e-5);
    // A quarter turn maps (x, y) to (-y, x), so the 4 x 2 box comes to span x -2..0 and y 0..4.
    Rect box = AffineTransform::rotation(static_cast<float>(M_PI / 2)).applyToRect(Rect(0, 0, 4, 2));
    EXPECT_NEAR(box.origin.x, -2, 1e-5);
    EXPECT_NEAR(box.size.width, 2, 1e-5);
    EXPECT_NEAR(box.size.height, 4, 1e-5);
}

TEST(Mat4, MatchesAffineAndInverse) {
    AffineTransform t = AffineTransform::rotation(0.3f).concat(AffineTransform::translation(3, -2));
    Mat4 m = Mat4::fromAffine(t);
    Vec2 a = t.apply({2, 5});
    Vec2 b = m.transformPoint(Vec2(2, 5));
    EXPECT_NEAR(a.x, b.x, 1e-5);
    EXPECT_NEAR(a.y, b.y, 1e-5);
    Mat4 id = m * m.inverted();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(id.m[i], Mat4().m[i], 1e-5);
    Mat4 ortho = Mat4::orthographic(0, 100, 0, 50, -1, 1);
    // The projection maps 0..100 and 0..50 onto -1..1, so the far corner lands on (1, 1).
    Vec2 c = ortho.transformPoint(Vec2(100, 50));
    EXPECT_NEAR(c.x, 1, 1e-6);
    EXPECT_NEAR(c.y, 1, 1e-6);
}

TEST(Color, PremultipliedColorScalesTheColourByTheOpacityRoundingToTheNearestByte) {
    struct Case {
        Color3B color;
        uint8_t opacity;
        Color4B expected;
    };
    const Case cases[] = {
        {{255, 255, 255}, 255, {255, 255, 255, 255}},  // opaque: unchanged
        {{255, 128, 10}, 0, {0, 0, 0, 0}},             // invisible: all zero
        {{255, 255, 255}, 128, {128, 128, 128, 128}},
        {{200, 100, 1}, 128, {100, 50, 1, 128}},  // 1 x 128 / 255 = 0.502 rounds up
        {{255, 3, 1}, 1, {1, 0, 0, 1}},           // 3 x 1 / 255 rounds down
    };
    for (const Case& c : cases) {
        const Color4B got = premultipliedColor(c.color, c.opacity);
        EXPECT_EQ(got, c.expected) << int(got.r) << "," << int(got.g) << "," << int(got.b) << ","
                                   << int(got.a);
    }
}
