// Deform timelines on plain, weighted and linked meshes, and point attachments, through the
// stand-in pack's rig and small inline skeletons.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "SkeletonFixtures.h"
#include "skeleton/MeshAttachment.h"
#include "skeleton/PointAttachment.h"
#include "skeleton/Skeleton.h"
#include "support/TestPaths.h"

using namespace skel;

namespace {

struct Rig {
    std::unique_ptr<Atlas> atlas;
    std::unique_ptr<SkeletonData> data;
};

Rig loadRig() {
    const std::string dir = testing_support::assetDir() + "/fixtures/skeleton/";
    Rig rig;
    rig.atlas = Atlas::createFromFile(dir + "rig.atlas");
    SkeletonJson reader(rig.atlas.get());
    if (rig.atlas) rig.data = reader.readSkeletonDataFile(dir + "rig.json");
    return rig;
}

std::vector<float> worldOf(const Slot& slot) {
    const auto& mesh = static_cast<const VertexAttachment&>(*slot.getAttachment());
    std::vector<float> out(static_cast<size_t>(mesh.worldVerticesLength));
    mesh.computeWorldVertices(slot, out.data());
    return out;
}

}  // namespace

TEST(DeformTimelineTest, KeysMoveMeshVerticesByTheirOffsetsAtThatTime) {
    Rig rig = loadRig();
    ASSERT_TRUE(rig.data);
    Skeleton skeleton(*rig.data);
    const Animation* wave = rig.data->findAnimation("wave");
    ASSERT_NE(wave, nullptr);
    Slot* cape = skeleton.findSlot("cape");
    ASSERT_EQ(cape->getAttachment()->getType(), Attachment::Type::Mesh);
    const std::vector<float> setup = worldOf(*cape);

    // Keys: nothing at 0, every vertex 20 up at 1; halfway is 10 up.
    for (float time : {0.0f, 0.5f, 1.0f}) {
        SCOPED_TRACE(time);
        wave->apply(skeleton, time, false, 1);
        skeleton.updateWorldTransform();
        const std::vector<float> moved = worldOf(*cape);
        ASSERT_EQ(moved.size(), setup.size());
        for (size_t i = 0; i < moved.size(); i += 2) {
            EXPECT_NEAR(moved[i], setup[i], 1e-3f);
            EXPECT_NEAR(moved[i + 1], setup[i + 1] + 20 * time, 1e-3f);
        }
    }
    // Mixed in at a quarter: a quarter of the way from the current deform.
    skeleton.setSlotsToSetupPose();
    EXPECT_TRUE(cape->deform.empty());
    wave->apply(skeleton, 1, false, 0.25f);
    EXPECT_NEAR(worldOf(*cape)[1], setup[1] + 5, 1e-3f);

    // The linked mesh of skin "red" shares the parent's shape and its deform keys.
    ASSERT_TRUE(skeleton.setSkin("red"));
    auto* linked = static_cast<MeshAttachment*>(cape->getAttachment());
    ASSERT_EQ(linked->getType(), Attachment::Type::Mesh);
    ASSERT_NE(linked->parentMesh, nullptr);
    EXPECT_EQ(linked->triangles, linked->parentMesh->triangles);
    EXPECT_EQ(linked->rendererObject, rig.atlas->findRegion("red_cape"));
    EXPECT_TRUE(cape->deform.empty());  // another attachment: the deform went with the old one
    wave->apply(skeleton, 0.5f, false, 1);
    EXPECT_NEAR(worldOf(*cape)[1], setup[1] + 10, 1e-3f);
}

TEST(DeformTimelineTest, WeightedOffsetsMoveInEachBonesSpace) {
    // The fixture's cape: vertex 0 belongs to the root, vertex 2 half to the root and half to
    // "body", which is turned 90 degrees.
    std::string json = skeleton_fixtures::skeletonJson();
    json.insert(json.size() - 2, R"(,
        "bend":{"deform":{"default":{"cape":{"cape":[{"time":0,"offset":0,"vertices":[5,0]},
                                                     {"time":1,"offset":4,"vertices":[4,0,4,0]}]}}}})");
    auto l = skeleton_fixtures::load(json.c_str());
    ASSERT_TRUE(l.data);
    Skeleton skeleton(*l.data);
    Slot* cape = skeleton.findSlot("cape");
    const std::vector<float> setup = worldOf(*cape);
    const Animation* bend = l.data->findAnimation("bend");
    ASSERT_NE(bend, nullptr);

    bend->apply(skeleton, 0, false, 1);
    std::vector<float> v = worldOf(*cape);
    EXPECT_NEAR(v[0], setup[0] + 5, 1e-3f);  // root space is skeleton space
    EXPECT_NEAR(v[1], setup[1], 1e-3f);
    for (size_t i = 2; i < v.size(); ++i) EXPECT_NEAR(v[i], setup[i], 1e-3f) << i;

    // Offset 4 covers vertex 2's two bones (entries 4..7): +4 along x of each bone's space is +2
    // in x (root, weight 0.5) and +2 in y (body, turned 90, weight 0.5).
    bend->apply(skeleton, 1, false, 1);
    v = worldOf(*cape);
    EXPECT_NEAR(v[4], setup[4] + 2, 1e-3f);
    EXPECT_NEAR(v[5], setup[5] + 2, 1e-3f);
    EXPECT_NEAR(v[0], setup[0], 1e-3f);
}

TEST(PointAttachmentTest, FollowsItsBoneWithItsDirection) {
    Rig rig = loadRig();
    ASSERT_TRUE(rig.data);
    Skeleton skeleton(*rig.data);
    const Slot* tip = skeleton.findSlot("tip");
    ASSERT_NE(tip->getAttachment(), nullptr);
    ASSERT_EQ(tip->getAttachment()->getType(), Attachment::Type::Point);
    const auto& point = static_cast<const PointAttachment&>(*tip->getAttachment());
    float x, y, ex, ey;
    point.computeWorldPosition(tip->bone, x, y);
    tip->bone.localToWorld(100, 0, ex, ey);
    EXPECT_NEAR(x, ex, 1e-3f);
    EXPECT_NEAR(y, ey, 1e-3f);
    float expected = tip->bone.getWorldRotationX() + 45;
    float gap = std::fmod(point.computeWorldRotation(tip->bone) - expected + 540.0f, 360.0f) - 180.0f;
    EXPECT_NEAR(gap, 0, 1e-2f);
}
