// IK, transform and path constraints posed through Skeleton::updateWorldTransform: geometric
// properties that need no reference renderer (a tip on its target, a bone on its path), the
// order constraints run in, and the bone transform modes.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "SkeletonFixtures.h"
#include "skeleton/PathAttachment.h"
#include "skeleton/Skeleton.h"
#include "support/TestPaths.h"

using namespace skel;

namespace {

constexpr float kPi = 3.14159265358979323846f;

// The reader gets no atlas, which is enough for the inline skeletons here: they hold bones, slots,
// constraints and at most a path attachment. Callers check the result before building a Skeleton
// on it.
std::unique_ptr<SkeletonData> read(const std::string& json) {
    SkeletonJson reader(nullptr);
    return reader.readSkeletonData(json.c_str());
}

// A bone points along its local x axis, so its tip is the local point (length, 0). The result
// reflects the last computed world transform, so it is out of date if a pose value has changed
// since.
void tipOf(const Bone& bone, float& x, float& y) {
    bone.localToWorld(bone.data.length, 0, x, y);
}

// Degrees from -180 to 180, so compare results through angleGap when they may lie near the wrap.
float angleOf(float x, float y) {
    return std::atan2(y, x) * 180 / kPi;
}

// Smallest difference between two angles in degrees, whatever turn each is given in. The added 540
// is a half turn plus a full one, which keeps the fmod argument positive for differences above
// -540. For 179 and -179: 358 + 540 = 898, modulo 360 is 178, less 180 is -2, so the gap is 2.
float angleGap(float a, float b) {
    float d = std::fmod(a - b + 540.0f, 360.0f) - 180.0f;
    return std::fabs(d);
}

// root -> base (rotation, scale) -> upper (100) -> lower (80, at x 100, y lowerY) -> hand; the
// target hangs from the root.
std::string armJson(float baseRotation, float baseScaleX, float baseScaleY, float lowerY, bool bendPositive,
                    float mix = 1) {
    // The buffer must hold the whole formatted text: snprintf cuts off what does not fit, which
    // would leave broken JSON.
    char buf[1200];
    std::snprintf(buf, sizeof buf, R"({"bones":[{"name":"root"},
        {"name":"base","parent":"root","x":10,"y":20,"rotation":%g,"scaleX":%g,"scaleY":%g},
        {"name":"upper","parent":"base","length":100,"rotation":20},
        {"name":"lower","parent":"upper","length":80,"x":100,"y":%g,"rotation":-30},
        {"name":"hand","parent":"lower","x":80},
        {"name":"target","parent":"root","x":60,"y":90}],
      "ik":[{"name":"arm","bones":["upper","lower"],"target":"target","bendPositive":%s,"mix":%g}]})",
                  baseRotation, baseScaleX, baseScaleY, lowerY, bendPositive ? "true" : "false", mix);
    return buf;
}

}  // namespace

// The shoulder sits at (10, 20), as upper has no offset from base. With scale 1 and lowerY 0 the
// chain reaches distances from 100 - 80 = 20 to 100 + 80 = 180, and the targets lie about 82 to
// 140 away.
TEST(IkConstraintTest, TwoBoneTipReachesReachableTargetsOnTheBendSide) {
    struct Case {
        float rotation, scaleX, scaleY, lowerY;
        bool bendPositive;
    };
    // The rows cover both bend directions, a rotated base, uniform scale, a lower bone set off the
    // upper bone's axis, a mirrored base and unequal scales. The last two kinds distort or flip
    // the space in which the angles are solved.
    const Case cases[] = {
        {0, 1, 1, 0, true},           {0, 1, 1, 0, false},   {35, 1, 1, 0, true},
        {-120, 1.5f, 1.5f, 0, false}, {0, 1, 1, 15, true},   {10, -1, 1, 0, true},
        {10, -1, 1, 0, false},        {0, 1, 1.6f, 0, true}, {30, 1.3f, 0.8f, 0, false},
    };
    const float targets[][2] = {{60, 90}, {150, 20}, {-40, 120}, {10, -100}, {90, 40}};
    for (const Case& c : cases) {
        auto data = read(armJson(c.rotation, c.scaleX, c.scaleY, c.lowerY, c.bendPositive));
        ASSERT_TRUE(data);
        Skeleton skeleton(*data);
        Bone* upper = skeleton.findBone("upper");
        Bone* lower = skeleton.findBone("lower");
        Bone* target = skeleton.findBone("target");
        Bone* hand = skeleton.findBone("hand");
        for (const auto& t : targets) {
            SCOPED_TRACE(testing::Message()
                         << "base " << c.rotation << " scale " << c.scaleX << "," << c.scaleY << " lowerY "
                         << c.lowerY << " bend " << c.bendPositive << " target " << t[0] << "," << t[1]);
            // The root has no offset, rotation or scale, so these local coordinates are also the
            // target's world position. One skeleton serves all targets of a case, so each solve
            // follows a different previous pose.
            target->x = t[0];
            target->y = t[1];
            skeleton.updateWorldTransform();
            float tx, ty;
            tipOf(*lower, tx, ty);
            EXPECT_NEAR(tx, target->worldX, 1.0f);
            EXPECT_NEAR(ty, target->worldY, 1.0f);
            // Bones below the chain follow it.
            float hx, hy;
            // The hand is attached at x 80, the end of the lower bone. If children were not posed
            // again after the solve, it would stay where the unconstrained arm had put it.
            lower->localToWorld(80, 0, hx, hy);
            EXPECT_NEAR(hand->worldX, hx, 1e-3f);
            EXPECT_NEAR(hand->worldY, hy, 1e-3f);
            // The elbow lies on the bend side of the line from the shoulder to the target (the side
            // flips with a mirrored parent).
            float cross = (target->worldX - upper->worldX) * (lower->worldY - upper->worldY) -
                          (target->worldY - upper->worldY) * (lower->worldX - upper->worldX);
            // A negative product of the base scales means the parent flips handedness, which
            // reverses the sign of the cross product.
            float mirrored = c.scaleX * c.scaleY < 0 ? -1.0f : 1.0f;
            // With an unmirrored base and a positive bend the cross product must be negative. For
            // the target (150, 20) the shoulder-to-target vector is (140, 0), so the product is
            // 140 times the elbow's height above the shoulder, and the elbow must lie below the
            // line.
            EXPECT_LT(cross * mirrored * (c.bendPositive ? 1 : -1), 0);
        }
    }
}

TEST(IkConstraintTest, OutOfReachChainPointsStraightAtTheTargetAndMixBlendsRotations) {
    auto data = read(armJson(0, 1, 1, 0, true));
    ASSERT_TRUE(data);
    Skeleton skeleton(*data);
    Bone* upper = skeleton.findBone("upper");
    Bone* lower = skeleton.findBone("lower");
    Bone* target = skeleton.findBone("target");
    // The vector from the shoulder is (390, 280), about 480 long, well beyond the reach of 180.
    target->x = 400;
    target->y = 300;
    skeleton.updateWorldTransform();
    // Both bones must share this direction, about 35.7 degrees, since a chain that cannot reach
    // its target has to be stretched out straight.
    float toTarget = angleOf(target->worldX - upper->worldX, target->worldY - upper->worldY);
    EXPECT_LT(angleGap(upper->getWorldRotationX(), toTarget), 0.5f);
    EXPECT_LT(angleGap(lower->getWorldRotationX(), toTarget), 0.5f);
    for (float v : {upper->a, upper->b, lower->worldX, lower->worldY}) EXPECT_TRUE(std::isfinite(v));

    // A target on the shoulder itself gives no direction: the pose stays finite.
    target->x = 10;
    // This is exactly the shoulder position, so the distance to the target is zero and any
    // division by it or normalising of it would give values that are not finite.
    target->y = 20;
    skeleton.updateWorldTransform();
    for (float v : {upper->a, upper->c, lower->a, lower->worldX, lower->worldY})
        EXPECT_TRUE(std::isfinite(v));

    // Mix: 0 keeps the animated (FK) pose, a half turns each bone half-way to its IK rotation.
    target->x = 60;
    target->y = 90;
    IkConstraint* ik = skeleton.findIkConstraint("arm");
    ASSERT_NE(ik, nullptr);
    skeleton.updateWorldTransform();
    // Taken at full mix, as the far end of the blends checked below. The near ends are the setup
    // rotations 20 and -30.
    const float ikUpper = upper->arotation, ikLower = lower->arotation;
    ik->mix = 0;
    skeleton.updateWorldTransform();
    EXPECT_NEAR(upper->arotation, 20, 1e-3f);
    EXPECT_NEAR(lower->arotation, -30, 1e-3f);
    ik->mix = 0.5f;
    skeleton.updateWorldTransform();
    // If the full solve turned the upper bone to 60, for instance, half mix would give 20 + (60 -
    // 20) / 2 = 40.
    EXPECT_NEAR(upper->arotation, 20 + (ikUpper - 20) / 2, 0.01f);
    EXPECT_NEAR(lower->arotation, -30 + (ikLower + 30) / 2, 0.01f);
    // The setup pose brings the data's mix back.
    skeleton.setBonesToSetupPose();
    // The mix changed above belongs to this skeleton's constraint, while the data still holds the
    // 1 that armJson wrote by default. Resetting the bones therefore resets constraint settings
    // too.
    EXPECT_FLOAT_EQ(ik->mix, 1);
}

// The bone starts at the origin, 100 long and turned by 70, so a target on the x axis must bring
// its rotation to 0 in every case. Only the length behaviour differs between the rows.
TEST(IkConstraintTest, OneBoneAimsAndCompressOrStretchMakesTheTipReach) {
    struct Case {
        float targetX;
        const char* flags;
        bool reaches;
    };
    // Stretch only lengthens and compress only shortens. Reaching 150 needs a scale of 1.5 and
    // reaching 60 needs 0.6; a flag of the wrong kind leaves the tip at 100.
    const Case cases[] = {{150, "", false},
                          {150, R"(,"stretch":true)", true},
                          {60, R"(,"compress":true)", true},
                          {60, R"(,"stretch":true)", false},
                          {150, R"(,"compress":true)", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("target ") + std::to_string(c.targetX) + c.flags);
        // Each non-empty flag text starts with its own comma because it is appended straight after
        // the target field. The empty one still leaves valid JSON.
        std::string json =
            R"({"bones":[{"name":"root"},{"name":"bone","parent":"root","length":100,"rotation":70},
            {"name":"target","parent":"root","x":)" +
            std::to_string(c.targetX) + R"(,"y":0}],
            "ik":[{"name":"aim","bones":["bone"],"target":"target")" +
            c.flags + "}]}";
        auto data = read(json);
        ASSERT_TRUE(data);
        // Nothing calls updateWorldTransform before the checks, so construction itself must leave
        // the skeleton posed with its constraints applied.
        Skeleton skeleton(*data);
        Bone* bone = skeleton.findBone("bone");
        EXPECT_NEAR(bone->getWorldRotationX(), 0, 1e-3f);
        float tx, ty;
        tipOf(*bone, tx, ty);
        // Comparing the two booleans also makes the other rows fail if the tip does reach. Without
        // the matching flag it misses by 50 for the target at 150 and by 40 for the one at 60.
        EXPECT_EQ(std::fabs(tx - c.targetX) < 0.5f, c.reaches) << tx;
        EXPECT_NEAR(ty, 0, 1e-3f);
    }
}

TEST(TransformConstraintTest, WorldAndLocalModesMoveTheBonesTowardsTheTarget) {
    // Shared by the three blocks below, each adding a single constraint. A mix left out of the
    // JSON acts at full strength, so a block writes only the mixes it wants reduced or switched
    // off.
    const std::string bones = R"("bones":[{"name":"root"},{"name":"target","parent":"root","x":50,"y":20,
        "rotation":30,"scaleX":2},{"name":"bone","parent":"root","x":-10,"y":5,"rotation":-20}])";
    {
        auto data = read("{" + bones + R"(,"transform":[{"name":"t","bones":["bone"],"target":"target",
            "x":10,"rotation":15,"scaleMix":0,"shearMix":0}]})");
        ASSERT_TRUE(data);
        Skeleton skeleton(*data);
        const Bone* target = skeleton.findBone("target");
        const Bone* bone = skeleton.findBone("bone");
        float ox, oy;
        // The target doubles x and turns by 30 degrees, so the offset (10, 0) becomes about
        // (17.32, 10) in the world and the bone lands near (67.32, 30).
        target->localToWorld(10, 0, ox, oy);  // the offset is in the target's space
        EXPECT_NEAR(bone->worldX, ox, 1e-3f);
        EXPECT_NEAR(bone->worldY, oy, 1e-3f);
        // The target's 30 plus the constraint's 15. The bone's own -20 is replaced, not added to.
        EXPECT_NEAR(bone->getWorldRotationX(), 45, 1e-3f);
        EXPECT_NEAR(bone->getWorldScaleX(), 1, 1e-3f);
    }
    {
        // Half the translation, the scale taken over, in world space.
        auto data = read("{" + bones + R"(,"transform":[{"name":"t","bones":["bone"],"target":"target",
            "rotateMix":0,"translateMix":0.5,"shearMix":0}]})");
        ASSERT_TRUE(data);
        Skeleton skeleton(*data);
        const Bone* bone = skeleton.findBone("bone");
        // Half-way from the bone to the target: x from -10 to 50 gives 20, and y from 5 to 20
        // gives 12.5.
        EXPECT_NEAR(bone->worldX, 20, 1e-3f);
        EXPECT_NEAR(bone->worldY, 12.5f, 1e-3f);
        EXPECT_NEAR(bone->getWorldRotationX(), -20, 1e-3f);
        EXPECT_NEAR(bone->getWorldScaleX(), 2, 1e-3f);
    }
    {
        // Local relative: the target's local values are added to the bone's.
        auto data = read("{" + bones + R"(,"transform":[{"name":"t","bones":["bone"],"target":"target",
            "local":true,"relative":true,"scaleMix":0,"shearMix":0}]})");
        ASSERT_TRUE(data);
        Skeleton skeleton(*data);
        const Bone* bone = skeleton.findBone("bone");
        // Sums of bone and target: -20 + 30 = 10 for the rotation, -10 + 50 = 40 for x and 5 + 20
        // = 25 for y. An absolute copy would give 30, 50 and 20.
        EXPECT_NEAR(bone->arotation, 10, 1e-3f);
        EXPECT_NEAR(bone->worldX, 40, 1e-3f);
        EXPECT_NEAR(bone->worldY, 25, 1e-3f);
    }
}

TEST(PathConstraintTest, BonesSitOnThePathWithItsTangent) {
    const std::string dir = testing_support::assetDir() + "/fixtures/skeleton/";
    auto atlas = Atlas::createFromFile(dir + "rig.atlas");
    ASSERT_TRUE(atlas);
    SkeletonJson reader(atlas.get());
    auto data = reader.readSkeletonDataFile(dir + "rig.json");
    ASSERT_TRUE(data) << reader.getError();
    Skeleton skeleton(*data);
    PathConstraint* ride = skeleton.findPathConstraint("ride");
    ASSERT_NE(ride, nullptr);
    const Bone* rider = skeleton.findBone("rider");
    const Slot* rail = skeleton.findSlot("rail");
    ASSERT_EQ(rail->getAttachment()->getType(), Attachment::Type::Path);
    // The cast is valid only because the attachment type was asserted just above.
    const auto& path = static_cast<const PathAttachment&>(*rail->getAttachment());
    // The points are stored as x, y pairs and computed once. They stay correct for the whole test
    // because later steps change only the ride constraint's settings, not the rail.
    std::vector<float> world(static_cast<size_t>(path.worldVerticesLength));
    path.computeWorldVertices(*rail, world.data());

    // Distance from the densely sampled path and the sample's tangent.
    auto nearest = [&](float x, float y, float& tangent) {
        // Starts far above any real distance so the first sample replaces it. The tangent is an
        // output, overwritten each time a closer sample turns up.
        float best = 1e9f;
        for (int c = 0; c < path.getCurveCount(); ++c) {
            // Points are stored as handle, anchor, handle for each anchor. The first pair is a
            // handle before the path starts, so curve 0 uses floats 2 to 9: anchor, two handles,
            // anchor. The next curve begins 6 floats later and shares that last anchor.
            const float* p = &world[static_cast<size_t>(6 * c + 2)];
            // Both ends are included, so the anchors themselves are tested as well.
            for (int s = 0; s <= 400; ++s) {
                float t = s / 400.0f, mt = 1 - t;
                float px =
                    mt * mt * mt * p[0] + 3 * mt * mt * t * p[2] + 3 * mt * t * t * p[4] + t * t * t * p[6];
                float py =
                    mt * mt * mt * p[1] + 3 * mt * mt * t * p[3] + 3 * mt * t * t * p[5] + t * t * t * p[7];
                float d = std::hypot(px - x, py - y);
                if (d < best) {
                    best = d;
                    // The derivative of the cubic at the same t gives the direction of travel,
                    // which is what the rider's rotation has to match.
                    float dx =
                        3 * mt * mt * (p[2] - p[0]) + 6 * mt * t * (p[4] - p[2]) + 3 * t * t * (p[6] - p[4]);
                    float dy =
                        3 * mt * mt * (p[3] - p[1]) + 6 * mt * t * (p[5] - p[3]) + 3 * t * t * (p[7] - p[5]);
                    tangent = angleOf(dx, dy);
                }
            }
        }
        return best;
    };
    for (float position : {0.0f, 0.25f, 0.5f, 0.8f, 1.0f}) {
        SCOPED_TRACE(position);
        ride->position = position;
        skeleton.updateWorldTransform();
        float tangent = 0;
        EXPECT_LT(nearest(rider->worldX, rider->worldY, tangent), 0.5f);
        EXPECT_LT(angleGap(rider->getWorldRotationX(), tangent), 1.0f);
    }
    // The ends of the open path are its first and last points; past them it goes straight on.
    ride->position = 0;
    // World positions change only when the skeleton is posed again, so each new position value is
    // followed by this call.
    skeleton.updateWorldTransform();
    EXPECT_NEAR(rider->worldX, -100, 0.01f);
    EXPECT_NEAR(rider->worldY, -100, 0.01f);
    ride->position = 0.5f;
    skeleton.updateWorldTransform();
    EXPECT_NEAR(rider->worldX, 0, 0.5f);  // the path is symmetric: half its length is the middle
    EXPECT_NEAR(rider->worldY, -50, 0.5f);
    ride->position = 1.5f;
    skeleton.updateWorldTransform();
    // The open path has two curves, so its last anchor is the pair at 14 and 15. The handles
    // around it, at 12 and 16, give the direction in which the path leaves its end.
    float endTangent = angleOf(world[16] - world[12], world[17] - world[13]);
    // The rider's offset is measured from the last point, (100, -100). Only its direction is
    // checked, not how far past the end it sits.
    EXPECT_LT(angleGap(angleOf(rider->worldX - 100, rider->worldY + 100), endTangent), 0.5f);

    // Mix 0 leaves the bone where its animation put it.
    ride->translateMix = ride->rotateMix = 0;
    skeleton.updateWorldTransform();
    EXPECT_FLOAT_EQ(rider->worldX, 0);
    EXPECT_FLOAT_EQ(rider->worldY, 0);
}

TEST(PathConstraintTest, ChainModesSpaceSeveralBonesAlongThePath) {
    // The six points make one curve from (0, 0) to (300, 100), with an unused handle beyond each
    // end. The bones are 30 long but spaced 50 apart along the path, so they cannot meet without
    // being scaled.
    const char* json = R"({"bones":[{"name":"root"},{"name":"a","parent":"root","length":30},
        {"name":"b","parent":"a","length":30,"x":30},{"name":"c","parent":"b","length":30,"x":30}],
      "slots":[{"name":"rail","bone":"root","attachment":"rail"}],
      "skins":{"default":{"rail":{"rail":{"type":"path","vertexCount":6,
          "vertices":[-10,0, 0,0, 100,0, 200,100, 300,100, 310,100],"lengths":[1,1]}}}},
      "path":[{"name":"p","bones":["a","b","c"],"target":"rail","spacingMode":"fixed","spacing":50,
               "rotateMode":"chainScale"}]})";
    auto data = read(json);
    ASSERT_TRUE(data);
    Skeleton skeleton(*data);
    const Bone* a = skeleton.findBone("a");
    const Bone* b = skeleton.findBone("b");
    const Bone* c = skeleton.findBone("c");
    // The constraint gives no position, so the first bone sits at the start of the path.
    EXPECT_NEAR(a->worldX, 0, 0.01f);
    EXPECT_NEAR(a->worldY, 0, 0.01f);
    // Each bone points at, and is scaled to reach, the next one.
    for (auto [from, to] : {std::make_pair(a, b), std::make_pair(b, c)}) {
        float tx, ty;
        tipOf(*from, tx, ty);
        EXPECT_NEAR(tx, to->worldX, 0.5f);
        EXPECT_NEAR(ty, to->worldY, 0.5f);
        // The straight gap is a little shorter than the 50 measured along the curve, yet longer
        // than the bone's own 30. This rules out a pass in which the bones merely stay joined end
        // to end unscaled.
        EXPECT_GT(std::hypot(to->worldX - from->worldX, to->worldY - from->worldY), 40.0f);
    }
}

TEST(BoneTransformModeTest, ChildrenKeepWhatTheirModeInherits) {
    struct Case {
        const char* mode;
        float parentScaleX;
        float rotation, scale;
        bool mirrored;
    };
    // The parent is turned by 30 with scaleY 2. A scaleX of -2 points its x axis the opposite way,
    // hence 30 + 180; noScale keeps that mirroring and noScaleOrReflection removes it. The
    // inheritScale and inheritRotation rows expect the same results as noScale,
    // noRotationOrReflection and onlyTranslation.
    const Case cases[] = {
        {R"("transform":"normal")", 2, 30, 2, false},
        {R"("transform":"onlyTranslation")", 2, 0, 1, false},
        {R"("transform":"noRotationOrReflection")", 2, 0, 2, false},
        {R"("transform":"noScale")", 2, 30, 1, false},
        {R"("transform":"noScaleOrReflection")", 2, 30, 1, false},
        {R"("transform":"noScale")", -2, 30 + 180, 1, true},
        {R"("transform":"noScaleOrReflection")", -2, 30 + 180, 1, false},
        {R"("inheritScale":false)", 2, 30, 1, false},
        {R"("inheritRotation":false)", 2, 0, 2, false},
        {R"("inheritRotation":false,"inheritScale":false)", 2, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " parent scale " + std::to_string(c.parentScaleX));
        // The child has no rotation or scale of its own, so whatever is measured on it was
        // inherited.
        std::string json =
            R"({"bones":[{"name":"root"},{"name":"parent","parent":"root","rotation":30,"scaleX":)" +
            std::to_string(c.parentScaleX) + R"(,"scaleY":2},
            {"name":"child","parent":"parent","x":10,"y":5,)" +
            c.mode + "}]}";
        auto data = read(json);
        ASSERT_TRUE(data);
        Skeleton skeleton(*data);
        const Bone* parent = skeleton.findBone("parent");
        const Bone* child = skeleton.findBone("child");
        float px, py;
        parent->localToWorld(10, 5, px, py);  // the position always follows the parent fully
        EXPECT_NEAR(child->worldX, px, 1e-3f);
        EXPECT_NEAR(child->worldY, py, 1e-3f);
        // The gap ignores full turns, so an expected 210 also matches a rotation reported as -150.
        EXPECT_LT(angleGap(child->getWorldRotationX(), c.rotation), 1e-2f);
        EXPECT_NEAR(child->getWorldScaleX(), c.scale, 1e-3f);
        // A negative determinant of the bone's 2 x 2 matrix means its axes are mirrored.
        EXPECT_EQ(child->a * child->d - child->b * child->c < 0, c.mirrored);
    }
}

TEST(ConstraintOrderTest, ConstraintsRunInOrderAfterWhatTheyRead) {
    // The transform constraint (order 1) copies the IK-driven lower bone, so it sees the pose
    // after the IK (order 0), whatever their file order.
    std::string json = armJson(0, 1, 1, 0, true);
    // The last closing brace ends the whole document, so the text inserted before it becomes
    // another top-level key.
    json.insert(json.rfind('}'),
                R"(,"transform":[{"name":"copy","order":1,"bones":["follower"],"target":"lower",
        "shearMix":0}])");
    // A length of 0 makes this an insertion: the follower goes into the bone list just before the
    // target and after its parent, the root.
    json.replace(json.find(R"({"name":"target")"), 0, R"({"name":"follower","parent":"root"},)");
    auto data = read(json);
    ASSERT_TRUE(data);
    // The orders are changed in the data before a skeleton is built from it, and each block below
    // builds its own skeleton so that it runs with the order set above it.
    data->ikConstraints[0]->order = 2;
    data->transformConstraints[0]->order = 1;
    {
        Skeleton skeleton(*data);  // the copy runs first: it sees the FK pose
        skeleton.updateWorldTransform();
        float tx, ty;
        tipOf(*skeleton.findBone("lower"), tx, ty);
        // The IK still runs, only later, so the tip reaches the target's x of 60. The follower has
        // already copied the lower bone from its earlier place and is left behind.
        EXPECT_NEAR(tx, 60, 1.0f);
        EXPECT_GT(std::hypot(skeleton.findBone("follower")->worldX - skeleton.findBone("lower")->worldX,
                             skeleton.findBone("follower")->worldY - skeleton.findBone("lower")->worldY),
                  1.0f);
    }
    // Now after the IK's 2, so the copy reads the solved arm. With full mixes and no offsets, the
    // follower must match the lower bone in both position and rotation.
    data->transformConstraints[0]->order = 3;
    {
        Skeleton skeleton(*data);
        const Bone* lower = skeleton.findBone("lower");
        const Bone* follower = skeleton.findBone("follower");
        EXPECT_NEAR(follower->worldX, lower->worldX, 1e-3f);
        EXPECT_NEAR(follower->worldY, lower->worldY, 1e-3f);
        EXPECT_NEAR(follower->getWorldRotationX(), lower->getWorldRotationX(), 1e-3f);
    }

    // A target below the bones it moves makes a loop: it is posed again after the constraint and
    // the solve chases it frame by frame, finite and without hanging.
    auto loop = read(R"({"bones":[{"name":"root"},{"name":"upper","parent":"root","length":100},
        {"name":"lower","parent":"upper","length":80,"x":100},{"name":"knob","parent":"upper","x":50,"y":60}],
      "ik":[{"name":"arm","bones":["upper","lower"],"target":"knob"}]})");
    ASSERT_TRUE(loop);
    Skeleton skeleton(*loop);
    // The knob hangs from the upper bone, so every solve also moves its own target. Repeating it
    // gives a growing or invalid value time to show in the checks below.
    for (int i = 0; i < 100; ++i) skeleton.updateWorldTransform();
    for (auto& bone : skeleton.getBones()) {
        for (float v : {bone->a, bone->b, bone->c, bone->d, bone->worldX, bone->worldY})
            EXPECT_TRUE(std::isfinite(v));
    }
}

// Items marked with skin stay off until a skin that lists them is chosen. The armed skin also
// lists an IK name that does not exist, which must not make loading fail, and the slot on the
// extra bone must cope with that bone being off.
TEST(ConstraintOrderTest, SkinRequiredBonesAndConstraintsFollowTheSkin) {
    auto data = read(R"({"bones":[{"name":"root"},{"name":"bone","parent":"root","length":50},
        {"name":"extra","parent":"root","skin":true},{"name":"target","parent":"root","x":0,"y":80}],
      "slots":[{"name":"s","bone":"extra"}],
      "ik":[{"name":"aim","bones":["bone"],"target":"target","skin":true}],
      "skins":[{"name":"default"},{"name":"armed","bones":["extra"],"ik":["aim","nothing"]}]})");
    ASSERT_TRUE(data);
    Skeleton skeleton(*data);
    EXPECT_FALSE(skeleton.findBone("extra")->active);
    // The constraint is off, so the bone keeps its setup rotation although the target is straight
    // above it. Once the skin is set, aiming at (0, 80) gives 90.
    EXPECT_NEAR(skeleton.findBone("bone")->getWorldRotationX(), 0, 1e-3f);
    ASSERT_TRUE(skeleton.setSkin("armed"));
    // Switching the constraint on does not by itself turn the bone in this test, which poses the
    // skeleton again before reading the rotation.
    skeleton.updateWorldTransform();
    EXPECT_TRUE(skeleton.findBone("extra")->active);
    EXPECT_NEAR(skeleton.findBone("bone")->getWorldRotationX(), 90, 1e-3f);
    skeleton.setSkin("default");
    // Read without another pose update, so setSkin itself must switch off what the new skin does
    // not list.
    EXPECT_FALSE(skeleton.findIkConstraint("aim")->active);
}
