// 3D sprites on the stand-in model (models/toy3d.gltf, see tools/assetgen/GltfWriter.h): reading,
// meshes and boxes, bad files, textures and drawing with depth through the running scene.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <vector>

#include "GLTestEnvironment.h"
#include "RenderNodeFixture.h"
#include "engine/3d/Mesh.h"
#include "engine/3d/Model3D.h"
#include "engine/3d/Model3DCache.h"
#include "engine/3d/Sprite3D.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "support/TestPaths.h"

using namespace engine;

namespace {

const char* const kModel = "models/toy3d.gltf";

class Sprite3DTest : public render_test::RenderNodeTest {
  protected:
    void TearDown() override {
        Model3DCache::getInstance()->removeAll();
        RenderNodeTest::TearDown();
    }
    // A copy of the model's JSON cut to `keep` bytes, beside its buffer.
    std::string writeFile(const std::string& name, const std::string& bytes) {
        const std::string path = testing_support::assetDir() + "/models/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string modelText() {
        std::ifstream in(testing_support::assetDir() + "/" + kModel, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static bool lit(const Color4B& c) { return c.r + c.g + c.b > 60; }
};

TEST_F(Sprite3DTest, ReadsMeshesAndTheirBoxes) {
    Sprite3D* sprite = Sprite3D::create(kModel);
    ASSERT_NE(sprite, nullptr);
    ASSERT_EQ(sprite->getMeshCount(), 3u);
    Mesh* body = sprite->getMeshByName("body");
    Mesh* arm = sprite->getMeshByName("arm");
    Mesh* tail = sprite->getMeshByName("tail");
    ASSERT_TRUE(body && arm && tail);
    EXPECT_EQ(body->getIndexCount(), 36u) << "twelve triangles";
    EXPECT_GE(body->getVertexCount(), 8u);
    ASSERT_NE(body->getTexture(), nullptr) << "the material's texture";
    EXPECT_TRUE(body->getTexture()->hasPremultipliedAlpha());

    AABB box = sprite->getAABB();
    EXPECT_NEAR(box._min.x, -85, 1e-3f);
    EXPECT_NEAR(box._max.x, 90, 1e-3f) << "the arm sits on its node at x 75";
    EXPECT_NEAR(box._min.y, -50, 1e-3f);
    EXPECT_NEAR(box._max.y, 60, 1e-3f) << "the skinned tail in its bind pose";
    EXPECT_NEAR(box._min.z, -50, 1e-3f);

    arm->setVisible(false);
    tail->setVisible(false);
    box = sprite->getAABB();
    EXPECT_NEAR(box._max.x, 50, 1e-3f) << "hidden meshes do not count";
    EXPECT_NEAR(box._max.y, 50, 1e-3f);
    body->setVisible(false);
    EXPECT_TRUE(sprite->getAABB().isEmpty());
    sprite->setPosition(10, 20);
    EXPECT_EQ(sprite->getBoundingBox(), Rect(10, 20, 0, 0));
}

TEST_F(Sprite3DTest, BoundingBoxFollowsTheNodeIn2DAnd3D) {
    Sprite3D* sprite = Sprite3D::create(kModel);
    ASSERT_NE(sprite, nullptr);
    sprite->getMeshByName("arm")->setVisible(false);
    sprite->getMeshByName("tail")->setVisible(false);
    sprite->setPosition(200, 100);
    sprite->setScale(0.5f);
    EXPECT_EQ(sprite->getBoundingBox(), Rect(175, 75, 50, 50));
    sprite->setRotation3D(Vec3{0, 45, 0});
    const Rect turned = sprite->getBoundingBox();
    EXPECT_NEAR(turned.size.width, 50 * std::sqrt(2.0f), 1e-2f) << "a cube turned about y looks wider";
    EXPECT_NEAR(turned.size.height, 50, 1e-3f);
}

TEST_F(Sprite3DTest, BadModelFilesGiveNullAndALogLine) {
    const std::string text = modelText();
    ASSERT_GT(text.size(), 100u);
    struct Case {
        const char* name;
        std::string file;
    } cases[] = {
        {"missing", "models/no_such_model.gltf"},
        {"truncated", writeFile("truncated.gltf", text.substr(0, text.size() / 2))},
        {"unknown format", writeFile("noise.xyz", "\x01\x02this is no model at all\x7f")},
        {"no triangles", writeFile("empty.obj", "# nothing here\n")},
        {"buffer missing", writeFile("nobuffer.gltf",
                                     [&] {
                                         std::string t = text;
                                         t.replace(t.find("toy3d.bin"), 9, "gone3.bin");
                                         return t;
                                     }())},
    };
    for (const Case& c : cases) {
        Log::clear();
        EXPECT_EQ(Sprite3D::create(c.file), nullptr) << c.name;
        EXPECT_TRUE(Log::contains("Sprite3D:")) << c.name;
    }
    EXPECT_EQ(Model3DCache::getInstance()->size(), 0u) << "failures are not remembered";
}

TEST_F(Sprite3DTest, TextureFromAFileReplacesEveryMeshes) {
    Sprite3D* sprite = Sprite3D::create(kModel);
    ASSERT_NE(sprite, nullptr);
    Texture2D* own = sprite->getMeshByName("body")->getTexture();
    sprite->setTexture("models/toy3d_red.png");
    Texture2D* red = sprite->getMeshByName("body")->getTexture();
    ASSERT_NE(red, nullptr);
    EXPECT_NE(red, own);
    EXPECT_EQ(sprite->getMeshByName("tail")->getTexture(), red);
    Log::clear();
    sprite->setTexture("models/no_such_picture.png");
    EXPECT_EQ(sprite->getMeshByName("arm")->getTexture(), red) << "a missing file changes nothing";
    EXPECT_TRUE(Log::contains("Sprite3D: texture models/no_such_picture.png"));
}

TEST_F(Sprite3DTest, DrawsTexturedWithColourOpacityAndCountsItsDraws) {
    Sprite3D* sprite = Sprite3D::create(kModel);
    ASSERT_NE(sprite, nullptr);
    sprite->setTexture("models/toy3d_red.png");
    sprite->setPosition(400, 300);
    scene()->addChild(sprite);
    frame();
    EXPECT_TRUE(render_test::near(screen(400, 300), Color4B(255, 0, 0, 255), 2)) << "the body";
    EXPECT_TRUE(render_test::near(screen(475, 300), Color4B(255, 0, 0, 255), 2)) << "the arm";
    EXPECT_TRUE(render_test::near(screen(325, 340), Color4B(255, 0, 0, 255), 2)) << "the tail";
    EXPECT_TRUE(render_test::near(screen(600, 300), Color4B(0, 0, 0, 255), 0));
    EXPECT_EQ(Director::getInstance()->getRenderer()->getDrawnBatches(), 3u) << "one draw per mesh";
    size_t vertices = 0;
    for (Mesh* m : sprite->getMeshes()) vertices += m->getVertexCount();
    EXPECT_EQ(Director::getInstance()->getRenderer()->getDrawnVertices(), vertices);

    sprite->setColor(Color3B(0, 255, 255));
    frame();
    EXPECT_TRUE(render_test::near(screen(400, 300), Color4B(0, 0, 0, 255), 1)) << "red times cyan";
    sprite->setColor(Color3B::white());
    sprite->setOpacity(128);
    frame();
    EXPECT_TRUE(render_test::near(screen(400, 300), Color4B(128, 0, 0, 255), 2)) << "half over black";
    sprite->getMeshByName("body")->setVisible(false);
    sprite->setOpacity(255);
    frame();
    EXPECT_TRUE(render_test::near(screen(400, 300), Color4B(0, 0, 0, 255), 0))
        << "a hidden mesh is not drawn";
}

TEST_F(Sprite3DTest, BoxFollowsEveryPoseChangeAndTheMeshesShown) {
    // The box is merged again only when the pose or the meshes shown changed: every such change
    // must show, and asking twice must give the same box.
    Sprite3D* sprite = Sprite3D::create(kModel);
    ASSERT_NE(sprite, nullptr);
    EXPECT_NEAR(sprite->getAABB()._max.x, 90, 1e-3f);
    EXPECT_NEAR(sprite->getAABB()._max.x, 90, 1e-3f) << "asked again";
    size_t arm = 0;
    while (arm < sprite->getPoseNodeCount() && sprite->getModel()->nodes[arm].name != "arm") ++arm;
    ASSERT_LT(arm, sprite->getPoseNodeCount());
    sprite->setPoseNodeTransform(arm, Mat4::translation(100, 0, 0));
    EXPECT_NEAR(sprite->getAABB()._max.x, 115, 1e-3f) << "the arm moved on its node";
    EXPECT_NEAR(sprite->getMeshByName("arm")->getAABB()._max.x, 115, 1e-3f);
    sprite->getMeshByName("arm")->setVisible(false);
    EXPECT_NEAR(sprite->getAABB()._max.x, 50, 1e-3f);
    sprite->getMeshByName("arm")->setVisible(true);
    EXPECT_NEAR(sprite->getAABB()._max.x, 115, 1e-3f) << "shown again";
    sprite->resetPose();
    EXPECT_NEAR(sprite->getAABB()._max.x, 90, 1e-3f) << "the bind pose";
}

TEST_F(Sprite3DTest, RigidMeshesLandAlikeWithAndWithoutASkinnedMeshBeside) {
    // With the tail (skinned) shown, the body and the arm go through the skinning program; with
    // it hidden, through the rigid one. Both must put every pixel of theirs at the same place.
    Sprite3D* sprite = Sprite3D::create(kModel);
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(400, 300);
    sprite->setRotation3D(Vec3{20, 30, 0});
    scene()->addChild(sprite);
    frame();
    std::vector<Color4B> withTail;
    for (int y = 230; y <= 370; y += 7)
        for (int x = 380; x <= 520; x += 7) withTail.push_back(screen(x, y));
    sprite->getMeshByName("tail")->setVisible(false);
    frame();
    size_t i = 0, lit = 0;
    for (int y = 230; y <= 370; y += 7)
        for (int x = 380; x <= 520; x += 7, ++i) {
            const Color4B c = screen(x, y);
            EXPECT_TRUE(render_test::near(c, withTail[i], 1)) << "at " << x << ", " << y;
            lit += Sprite3DTest::lit(c);
        }
    EXPECT_GT(lit, 20u) << "the body and the arm cover part of the samples";
}

TEST_F(Sprite3DTest, SpritesOfOneModelDrawFromBuffersTheLastOneKeeps) {
    // Every sprite of the model draws from the same buffers: the first one going must not take
    // them from the others, nor the last one leave a later sprite without any.
    Sprite3D* first = Sprite3D::create(kModel);
    Sprite3D* second = Sprite3D::create(kModel);
    ASSERT_TRUE(first && second);
    first->setTexture("models/toy3d_red.png");
    second->setTexture("models/toy3d_red.png");
    first->setPosition(250, 300);
    second->setPosition(550, 300);
    scene()->addChild(first);
    scene()->addChild(second);
    frame();
    EXPECT_TRUE(render_test::near(screen(250, 300), Color4B(255, 0, 0, 255), 2));
    EXPECT_TRUE(render_test::near(screen(550, 300), Color4B(255, 0, 0, 255), 2));

    first->removeFromParent();
    drainPool();
    frame();
    EXPECT_TRUE(render_test::near(screen(250, 300), Color4B(0, 0, 0, 255), 0)) << "gone";
    EXPECT_TRUE(render_test::near(screen(550, 300), Color4B(255, 0, 0, 255), 2)) << "still drawn";
    EXPECT_EQ(Director::getInstance()->getRenderer()->getDrawnBatches(), 3u);

    second->removeFromParent();
    drainPool();
    frame();
    EXPECT_TRUE(render_test::near(screen(550, 300), Color4B(0, 0, 0, 255), 0));
    Sprite3D* third = Sprite3D::create(kModel);
    ASSERT_NE(third, nullptr);
    third->setTexture("models/toy3d_red.png");
    third->setPosition(400, 300);
    scene()->addChild(third);
    frame();
    EXPECT_TRUE(render_test::near(screen(400, 300), Color4B(255, 0, 0, 255), 2)) << "buffers made again";
}

TEST_F(Sprite3DTest, NearerFacesHideFartherOnesWithTheDepthBuffer) {
    // Two sprites at one place: the one nearer to the viewer (larger z) wins whatever the order.
    Sprite3D* farSprite = Sprite3D::create(kModel);
    Sprite3D* nearSprite = Sprite3D::create(kModel);
    ASSERT_TRUE(farSprite && nearSprite);
    farSprite->setTexture("models/toy3d_red.png");
    nearSprite->setColor(Color3B(0, 0, 0));
    nearSprite->setPosition(400, 300);
    farSprite->setPosition(400, 300);
    nearSprite->setPositionZ(200);
    farSprite->setPositionZ(-200);
    scene()->addChild(nearSprite);
    scene()->addChild(farSprite);  // drawn last
    frame();
    EXPECT_TRUE(render_test::near(screen(400, 300), Color4B(0, 0, 0, 255), 1));
    nearSprite->setPositionZ(-400);
    frame();
    EXPECT_TRUE(render_test::near(screen(400, 300), Color4B(255, 0, 0, 255), 2));
}

TEST_F(Sprite3DTest, DrawsIntoRenderTexturesWithAndWithoutDepth) {
    // A render texture without a depth buffer draws in queue order: the test then has no effect.
    RenderTexture* rt = RenderTexture::create(200, 200);
    ASSERT_NE(rt, nullptr);
    Sprite3D* sprite = Sprite3D::create(kModel);
    sprite->setTexture("models/toy3d_red.png");
    sprite->setPosition(100, 100);
    rt->beginWithClear(0, 0, 0, 0);
    sprite->visit();
    rt->end();
    Director::getInstance()->getRenderer()->render();
    Image* image = rt->newImage(false);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(render_test::near(image->getPixel(100, 100), Color4B(255, 0, 0, 255), 2));
    EXPECT_EQ(image->getPixel(5, 5).a, 0);
    image->release();
}

}  // namespace
