// Axis-aligned and oriented boxes and the ray tests against them.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/3d/AABB.h"
#include "engine/3d/Matrix3D.h"
#include "engine/3d/OBB.h"
#include "engine/3d/Ray.h"

using namespace engine;

namespace {

// Checks corner order, merging, transforming and point containment of boxes, then casts rays at
// whole, turned, empty and broken ones. Several tests share the constant kUnit and copy it into an
// OBB before transforming it. Vectors are compared through same(), which allows eps on each
// component and fails on a NaN, since comparisons with NaN are false. The ray tests also watch the
// distance output, which must keep its old value on a miss.
bool same(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}

// The half sizes 1, 2 and 3 differ, so a result with swapped axes cannot pass.
const AABB kUnit(Vec3{-1, -2, -3}, Vec3{1, 2, 3});

TEST(AABBTest, CornersComeInTheDrawingOrder) {
    Vec3 c[8];
    kUnit.getCorners(c);
    // The first four corners lie on the +z face and the last four on the -z face, each
    // counterclockwise when seen from outside.
    const Vec3 expected[8] = {{-1, 2, 3}, {-1, -2, 3}, {1, -2, 3},   {1, 2, 3},
                              {1, 2, -3}, {1, -2, -3}, {-1, -2, -3}, {-1, 2, -3}};
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(same(c[i], expected[i])) << "corner " << i;
}

TEST(AABBTest, EmptyBoxesMergeAsNothingAndContainNothing) {
    AABB box;
    EXPECT_TRUE(box.isEmpty());
    EXPECT_FALSE(box.containPoint(Vec3{}));
    box.merge(AABB());
    EXPECT_TRUE(box.isEmpty());
    box.merge(kUnit);
    EXPECT_TRUE(same(box._min, kUnit._min));
    EXPECT_TRUE(same(box._max, kUnit._max));
    box.merge(AABB());
    EXPECT_TRUE(same(box._max, kUnit._max)) << "an empty box changes nothing";
    box.merge(AABB(Vec3{0, 0, 0}, Vec3{5, 1, 1}));
    EXPECT_EQ(box._max.x, 5);
    box.reset();
    EXPECT_TRUE(box.isEmpty());
    AABB empty;
    // An empty box has no corners to turn, so the transform must not build a real box out of its
    // bounds.
    empty.transform(Matrix3D::rotationZ(30));
    EXPECT_TRUE(empty.isEmpty());
}

TEST(AABBTest, TransformEnclosesTheTurnedCorners) {
    AABB box(Vec3{0, 0, 0}, Vec3{2, 1, 1});
    // The rotation applies first: (x, y) becomes (-y, x), so x runs -1 to 0 and y 0 to 2. Adding
    // 10 then gives x 9 to 10.
    box.transform(Mat4::translation(10, 0, 0) * Matrix3D::rotationZ(90));
    EXPECT_TRUE(same(box._min, Vec3{9, 0, 0}));
    EXPECT_TRUE(same(box._max, Vec3{10, 2, 1}));
}

TEST(OBBTest, FollowsTranslationRotationAndScale) {
    OBB box(kUnit);
    // Scaling acts first, along the box's own x, taking that half size from 1 to 2; the turn then
    // points this axis along world y.
    box.transform(Mat4::translation(100, 50, 0) * Matrix3D::rotationZ(90) * Mat4::scaling(2, 1, 1));
    EXPECT_TRUE(same(box._center, Vec3{100, 50, 0}));
    EXPECT_TRUE(same(box._xAxis, Vec3{0, 1, 0}));
    EXPECT_TRUE(same(box._extents, Vec3{2, 2, 3}));
    // 1.9 along the box's own x is within its half size 2; the next point is 2.5 along its own y,
    // beyond 2.
    EXPECT_TRUE(box.containPoint(Vec3{100, 51.9f, 0}));
    EXPECT_FALSE(box.containPoint(Vec3{102.5f, 50, 0}));
    Vec3 c[8];
    box.getCorners(c);
    EXPECT_TRUE(same(c[3], Vec3{98, 52, 3})) << "corner 3 is +x +y +z of the box's own axes";
}

TEST(OBBTest, MirroredAndFlattenedNodesStillGiveBoxes) {
    OBB mirrored(kUnit);
    // Mirroring must not leave a negative half size, which no point could be within.
    mirrored.transform(Mat4::scaling(-1, 1, 1));
    EXPECT_TRUE(same(mirrored._extents, Vec3{1, 2, 3}));
    EXPECT_TRUE(mirrored.containPoint(Vec3{-0.9f, 0, 0}));
    OBB flat(kUnit);
    // The x axis shrinks to length zero here, and normalising it by plain division would give NaN.
    flat.transform(Mat4::scaling(0, 1, 1));
    EXPECT_FALSE(std::isnan(flat._xAxis.x));
    EXPECT_EQ(flat._extents.x, 0);
    EXPECT_TRUE(flat.containPoint(Vec3{0, 1, 1}));
}

// The distance is compared only when hits is true; rows that miss carry 0 as a filler.
struct RayCase {
    const char* name;
    Vec3 origin, direction;
    bool hits;
    float distance;
};

TEST(RayTest, AgainstTheAxisAlignedBox) {
    const RayCase cases[] = {
        {"straight through", {0, 0, 10}, {0, 0, -1}, true, 7},
        {"beside", {1.5f, 0, 10}, {0, 0, -1}, false, 0},
        {"pointing away", {0, 0, 10}, {0, 0, 1}, false, 0},
        {"from inside", {0, 0, 0}, {1, 0, 0}, true, 0},
        {"along a face", {1, 0, 10}, {0, 0, -1}, true, 7},
        {"slanted", {-10, 0, 0}, {1, 0.1f, 0}, true, 9},
        {"zero direction", {0, 0, 10}, {0, 0, 0}, false, 0},
        {"nan origin", {std::nanf(""), 0, 10}, {0, 0, -1}, false, 0},
    };
    for (const RayCase& c : cases) {
        const Ray ray(c.origin, c.direction);
        float d = -1;
        EXPECT_EQ(ray.intersects(kUnit, &d), c.hits) << c.name;
        if (c.hits) {
            // The slanted ray covers 9 in x at a direction length of about 1.005, so its true
            // distance is 9.045, just inside the tolerance.
            EXPECT_NEAR(d, c.distance, 0.05f) << c.name;
        } else {
            EXPECT_EQ(d, -1) << c.name << ": no distance on a miss";
        }
    }
}

TEST(RayTest, AgainstTheTurnedBox) {
    // A long thin box turned by 45 degrees about z: its bounding square holds points it does not.
    OBB box(AABB(Vec3{-10, -1, -1}, Vec3{10, 1, 1}));
    box.transform(Matrix3D::rotationZ(45));
    // (5, 5) lies 7.07 along the long axis, within 10; (5, -5) lies 7.07 along the thin one,
    // beyond 1. The enclosing square reaches 7.78 and holds both.
    EXPECT_TRUE(Ray(Vec3{5, 5, 50}, Vec3{0, 0, -1}).intersects(box));
    EXPECT_FALSE(Ray(Vec3{5, -5, 50}, Vec3{0, 0, -1}).intersects(box))
        << "inside the square, outside the box";
    float d = 0;
    EXPECT_TRUE(Ray(Vec3{0, 0, 50}, Vec3{0, 0, -2}).intersects(box, &d));
    EXPECT_NEAR(d, 49, 1e-3f) << "the direction is normalised";
}

TEST(RayTest, DegenerateBoxesNeverHitAndNeverGiveNaN) {
    const Ray ray(Vec3{0, 0, 10}, Vec3{0, 0, -1});
    // An arbitrary marker: it must survive every call below.
    float d = 123;
    EXPECT_FALSE(ray.intersects(AABB(), &d));
    EXPECT_FALSE(ray.intersects(OBB(AABB()), &d));
    OBB empty{AABB()};
    empty.transform(Mat4::translation(0, 0, 0));
    EXPECT_FALSE(ray.intersects(empty, &d));
    OBB broken(kUnit);
    // With its finite size this box would be hit at distance 7, so the miss comes from the
    // infinite half size alone.
    broken._extents.x = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(ray.intersects(broken, &d));
    EXPECT_EQ(d, 123);
}

}  // namespace
