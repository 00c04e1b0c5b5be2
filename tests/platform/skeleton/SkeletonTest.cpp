#include <gtest/gtest.h>

#include "SkeletonFixtures.h"
#include "skeleton/AtlasAttachmentLoader.h"
#include "skeleton/MeshAttachment.h"
#include "skeleton/RegionAttachment.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonBounds.h"

using namespace skel;

namespace {
constexpr float kEps = 1e-3f;

void expectCorners(const float* v, const float (&expected)[8]) {
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(v[i], expected[i], kEps) << "coordinate " << i;
}
}  // namespace

TEST(SkeletonTest, SetupPoseAndWorldTransforms) {
    auto l = skeleton_fixtures::load();
    ASSERT_TRUE(l.data);
    Skeleton skeleton(*l.data);
    Bone* body = skeleton.findBone("body");
    Bone* head = skeleton.findBone("head");
    ASSERT_TRUE(body && head);
    EXPECT_EQ(skeleton.getRootBone(), skeleton.findBone("root"));
    EXPECT_EQ(skeleton.findBone("tail"), nullptr);
    EXPECT_NEAR(body->worldY, 50, kEps);
    EXPECT_NEAR(body->getWorldRotationX(), 90, kEps);
    // head sits 100 along the rotated body: straight up.
    EXPECT_NEAR(head->worldX, 0, kEps);
    EXPECT_NEAR(head->worldY, 150, kEps);
    EXPECT_NEAR(head->getWorldRotationX(), 90, kEps);
    EXPECT_NEAR(head->getWorldScaleX(), 1, kEps);

    // Local changes reach the world after updateWorldTransform; children follow parents.
    skeleton.getRootBone()->x = 10;
    body->scaleX = 2;
    skeleton.updateWorldTransform();
    EXPECT_NEAR(head->worldX, 10, kEps);
    EXPECT_NEAR(head->worldY, 250, kEps);
    EXPECT_NEAR(head->getWorldScaleX(), 2, kEps);
    float lx, ly;
    body->worldToLocal(10, 250, lx, ly);
    EXPECT_NEAR(lx, 100, kEps);
    EXPECT_NEAR(ly, 0, kEps);

    // Slots: setup colour and attachment, restored by the setup pose.
    Slot* headSlot = skeleton.findSlot("head");
    EXPECT_NEAR(headSlot->g, 128 / 255.0f, kEps);
    EXPECT_EQ(headSlot->getAttachment(), skeleton.getAttachment("head", "head"));
    headSlot->a = 0.25f;
    skeleton.setAttachment("head", "");
    EXPECT_EQ(headSlot->getAttachment(), nullptr);
    skeleton.setToSetupPose();
    skeleton.updateWorldTransform();
    EXPECT_FLOAT_EQ(headSlot->a, 1);
    EXPECT_NE(headSlot->getAttachment(), nullptr);
    EXPECT_NEAR(head->worldY, 150, kEps);
}

TEST(SkeletonTest, SkinsAndAttachmentLookup) {
    auto l = skeleton_fixtures::load();
    Skeleton skeleton(*l.data);
    Slot* hat = skeleton.findSlot("hat");
    EXPECT_EQ(skeleton.getAttachment("hat", "hat"), nullptr);  // only in named skins
    EXPECT_FALSE(skeleton.setAttachment("hat", "hat"));
    EXPECT_FALSE(skeleton.setAttachment("nose", "hat"));

    ASSERT_TRUE(skeleton.setSkin("skin001"));
    Attachment* red = skeleton.getAttachment("hat", "hat");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(static_cast<RegionAttachment*>(red)->rendererObject, l.atlas->findRegion("hat_red"));
    EXPECT_NE(skeleton.getAttachment("body", "body"), nullptr);  // falls back to the default skin
    EXPECT_TRUE(skeleton.setAttachment("hat", "hat"));
    EXPECT_EQ(hat->getAttachment(), red);

    // Switching skins swaps what the old skin showed, under the same name.
    ASSERT_TRUE(skeleton.setSkin("skin002"));
    Attachment* blue = hat->getAttachment();
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(static_cast<RegionAttachment*>(blue)->rendererObject, l.atlas->findRegion("hat_blue"));

    // An unknown skin name is a harmless no-op.
    EXPECT_FALSE(skeleton.setSkin("hair10"));
    EXPECT_EQ(skeleton.getSkin()->getName(), "skin002");
    EXPECT_EQ(hat->getAttachment(), blue);
    EXPECT_TRUE(skeleton.setSkin(""));
    EXPECT_EQ(skeleton.getSkin(), nullptr);
}

TEST(SkeletonTest, RegionGeometryUvsAndTheFlippedPicture) {
    auto l = skeleton_fixtures::load();
    Skeleton skeleton(*l.data);
    // The body picture (rotated -90 on a bone rotated 90) stands upright over x -50..50, y 0..200.
    auto* body = static_cast<RegionAttachment*>(skeleton.findSlot("body")->getAttachment());
    float v[8];
    body->computeWorldVertices(skeleton.findSlot("body")->bone, v);
    expectCorners(v, {-50, 0, -50, 200, 50, 200, 50, 0});
    // UV corners: bottom-left, upper-left, upper-right, bottom-right of region (0,0)-(100,200).
    const float uvs[8] = {0, 200 / 256.0f, 0, 0, 100 / 256.0f, 0, 100 / 256.0f, 200 / 256.0f};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(body->uvs[i], uvs[i]);

    // A trimmed region keeps its place inside the original rectangle.
    skeleton.setSkin("skin001");
    auto* hat = static_cast<RegionAttachment*>(skeleton.getAttachment("hat", "hat"));
    // 60x30 drawn for an 80x40 original: scale 0.75; picture 45x22.5 at offset (7.5, 3.75).
    expectCorners(hat->offset, {-22.5f, 28.75f, -22.5f, 51.25f, 22.5f, 51.25f, 22.5f, 28.75f});

    // The in-memory one-region atlas: a negative original height flips the picture in place.
    for (bool flip : {false, true}) {
        SCOPED_TRACE(flip ? "flip" : "no flip");
        std::string text =
            "\nimg.png\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\nqzattachment\n"
            "  rotate: false\n  xy: 0, 0\n  size: 128.000000, 64.000000\n";
        text += flip ? "  orig: 128.000000, -64.000000\n  offset: 0, -64.000000\n  index: -1\n"
                     : "  orig: 128.000000, 64.000000\n  offset: 0, 0\n  index: -1\n";
        AtlasTextureLoader loader;
        loader.load = [](AtlasPage&, const std::string&, AtlasTextureLoader::Result& out) {
            out.width = 128;
            out.height = 64;
            return true;
        };
        auto atlas = Atlas::createFromText(text, "", loader);
        ASSERT_TRUE(atlas);
        AtlasAttachmentLoader attachments(atlas.get());
        auto region = attachments.newRegionAttachment("qzattachment", "qzattachment");
        ASSERT_TRUE(region);
        region->width = 128;
        region->height = 64;
        region->updateOffset();
        float y = flip ? -1.0f : 1.0f;
        expectCorners(region->offset, {-64, -32 * y, -64, 32 * y, 64, 32 * y, 64, -32 * y});
        EXPECT_FLOAT_EQ(region->uvs[0], 0);  // left edge
        EXPECT_FLOAT_EQ(region->uvs[3], 0);  // top edge
    }
    std::string error;
    EXPECT_EQ(AtlasAttachmentLoader(l.atlas.get()).newRegionAttachment("x", "nothing", &error), nullptr);
    EXPECT_NE(error.find("nothing"), std::string::npos);
}

TEST(SkeletonTest, WeightedMeshAndBoundingBoxes) {
    auto l = skeleton_fixtures::load();
    Skeleton skeleton(*l.data);
    Slot* capeSlot = skeleton.findSlot("cape");
    auto* cape = static_cast<MeshAttachment*>(capeSlot->getAttachment());
    float v[8];
    cape->computeWorldVertices(*capeSlot, v);
    // Vertex 2 is half on root (64,-28) and half on body (64,-28 in body space -> (28, 114)).
    expectCorners(v, {-64, 28, 64, 28, (64 + 28) / 2.0f, (-28 + 114) / 2.0f, 28, 50 - 64});

    SkeletonBounds bounds;
    bounds.update(skeleton);
    ASSERT_EQ(bounds.getCount(), 1u);
    EXPECT_FLOAT_EQ(bounds.minX, -100);
    EXPECT_FLOAT_EQ(bounds.maxY, 400);
    struct P {
        float x, y;
        bool inside;
    };
    const P points[] = {{0, 200, true}, {-99, 1, true}, {101, 200, false}, {0, -1, false}, {0, 401, false}};
    for (const P& p : points) {
        EXPECT_EQ(bounds.containsPoint(p.x, p.y) != nullptr, p.inside) << p.x << "," << p.y;
    }
    // A concave polygon: the notch is outside.
    const std::vector<float> u = {0, 0, 30, 0, 30, 30, 20, 30, 20, 10, 10, 10, 10, 30, 0, 30};
    EXPECT_TRUE(SkeletonBounds::polygonContainsPoint(u, 5, 20));
    EXPECT_FALSE(SkeletonBounds::polygonContainsPoint(u, 15, 20));
    EXPECT_TRUE(SkeletonBounds::polygonContainsPoint(u, 15, 5));
}
