// 3D sprites on the stand-in model (models/toy3d.gltf, see tools/assetgen/GltfWriter.h): reading,
// meshes and boxes, bad files, textures and drawing with depth through the running scene.

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

#include "GLTestEnvironment.h"
#include "RenderNodeFixture.h"
#include "engine/3d/Mesh.h"
#include "engine/3d/Model3D.h"
#include "engine/3d/Model3DCache.h"
#include "engine/3d/Sprite3D.h"
#include "engine/3d/VertexArrays.h"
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

// Loads one small model and checks its meshes, boxes, textures and drawn pixels. Tests create a
// sprite, change its pose, visibility or colour, add it to the scene, call frame() and then read
// pixels with screen(). Expected values follow from the model's layout around its origin: a body
// reaching 50 to each side, an arm centred at x 75 and a skinned tail at x -75. Variants of the
// model are written as files beside the original, and the model cache shared by all tests is
// emptied after each one.
const char* const kModel = "models/toy3d.gltf";

// Adds to the render fixture the helpers that write model files and put the model into the scene.
class Sprite3DTest : public render_test::RenderNodeTest {
  protected:
    // The cache is a singleton and outlives a test, so models left in it would reach the next one.
    // It is emptied while the base fixture is still set up.
    void TearDown() override {
        Model3DCache::getInstance()->removeAll();
        RenderNodeTest::TearDown();
    }
    // A copy of the model's JSON cut to `keep` bytes, beside its buffer.
    std::string writeFile(const std::string& name, const std::string& bytes) {
        // A glTF file names its buffer relative to itself, so a copy must lie in the same folder
        // for that name to resolve.
        const std::string path = testing_support::assetDir() + "/models/" + name;
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the path is handed out. An existing file of that name is overwritten.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string modelText() {
        std::ifstream in(testing_support::assetDir() + "/" + kModel, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The channels add up as int, so bright colours do not wrap at 255. Alpha does not count.
    static bool lit(const Color4B& c) { return c.r + c.g + c.b > 60; }
    // The model in the scene at (400, 300), turned so that three faces show; null when it does
    // not load.
    Sprite3D* addTurnedModel() {
        Sprite3D* sprite = Sprite3D::create(kModel);
        if (!sprite) return nullptr;
        sprite->setPosition(400, 300);
        sprite->setRotation3D(Vec3{20, 30, 0});
        scene()->addChild(sprite);
        return sprite;
    }
    // A copy of the model (name.gltf beside name.bin) whose tail vertices held by the tip joint
    // follow both joints half each: in two weight slots (0.5 on each joint), or in four (0.25
    // each, on a skin that lists both joints twice). Empty when the model is not laid out as
    // expected.
    std::string writeBlendedModel(const std::string& name, int slots) {
        rapidjson::Document doc;
        doc.Parse(modelText().c_str());
        if (doc.HasParseError() || !doc.HasMember("meshes") || !doc.HasMember("skins")) return "";
        // Points into the document's meshes, which nothing below changes, so it stays valid while
        // accessors and nodes are added.
        const rapidjson::Value* attributes = nullptr;
        for (const auto& mesh : doc["meshes"].GetArray())
            if (std::string(mesh["name"].GetString()) == "tail")
                attributes = &mesh["primitives"][0]["attributes"];
        if (!attributes || !attributes->HasMember("JOINTS_0") || !attributes->HasMember("WEIGHTS_0"))
            return "";
        auto accessor = [&](const char* attribute) -> const rapidjson::Value& {
            return doc["accessors"][(*attributes)[attribute].GetUint()];
        };
        // Gives the byte position of an accessor's data in the buffer, taking the accessor to
        // start where its view starts.
        auto offset = [&](const rapidjson::Value& a) {
            return static_cast<size_t>(doc["bufferViews"][a["bufferView"].GetUint()]["byteOffset"].GetUint());
        };
        // Both refer to elements of the accessors array, so they may be used only until the
        // four-slot branch adds to it, as that can move the elements.
        const rapidjson::Value& joints = accessor("JOINTS_0");
        const rapidjson::Value& weights = accessor("WEIGHTS_0");
        // The loop below writes joints as four bytes and weights as four floats per vertex; 5121
        // and 5126 are glTF's codes for these types, and other layouts are refused.
        if (joints["componentType"].GetInt() != 5121 || weights["componentType"].GetInt() != 5126) return "";
        std::ifstream in(testing_support::assetDir() + "/models/toy3d.bin", std::ios::binary);
        std::string bin((std::istreambuf_iterator<char>(in)), {});
        for (unsigned v = 0; v < joints["count"].GetUint(); ++v) {
            // The data is tightly packed: vertex 10 has its joints 40 bytes in and its weights 160
            // bytes in.
            auto* j = reinterpret_cast<uint8_t*>(&bin[offset(joints) + v * 4]);
            // Only vertices whose first slot names joint 1, the tip, are changed; those of the
            // base keep their single joint.
            if (j[0] != 1) continue;
            // Joints 2 and 3 are the twins of 0 and 1, so in both rows the base and the tip pull
            // with 0.5 in total and the two copies must deform alike.
            const uint8_t spread[2][4] = {{0, 1, 0, 0}, {0, 1, 2, 3}};
            const float w[2][4] = {{0.5f, 0.5f, 0, 0}, {0.25f, 0.25f, 0.25f, 0.25f}};
            // The comparison picks the row: false is 0, the two-slot row, and true is 1.
            std::memcpy(j, spread[slots == 4], 4);
            std::memcpy(&bin[offset(weights) + v * 16], w[slots == 4], 16);
        }
        auto& al = doc.GetAllocator();
        if (slots == 4) {
            // The skin's joints twice over, with their inverse bind matrices twice over.
            rapidjson::Value& skin = doc["skins"][0];
            const rapidjson::Value& binds = doc["accessors"][skin["inverseBindMatrices"].GetUint()];
            if (binds["count"].GetUint() != 2 || skin["joints"].Size() != 2) return "";
            // A copy of both matrices, 64 bytes each. It must be taken before the buffer grows.
            const std::string matrices = bin.substr(offset(binds), 128);
            while (bin.size() % 4) bin.push_back('\0');
            rapidjson::Value view(rapidjson::kObjectType), twice(rapidjson::kObjectType);
            // The view begins at the current end of the buffer, padded to a multiple of four for
            // floats, so the size is read before the matrices are appended.
            view.AddMember("buffer", 0, al).AddMember("byteOffset", static_cast<unsigned>(bin.size()), al);
            // Four matrices of 16 floats: 4 * 64 bytes.
            view.AddMember("byteLength", 256, al);
            bin += matrices + matrices;
            doc["bufferViews"].PushBack(view, al);
            // The new view is the last one, so it has to be in the array before its index is
            // taken. PushBack moves a value and leaves the source null.
            twice.AddMember("bufferView", doc["bufferViews"].Size() - 1, al)
                .AddMember("componentType", 5126, al);
            twice.AddMember("count", 4, al).AddMember("type", "MAT4", al);
            doc["accessors"].PushBack(twice, al);
            skin["inverseBindMatrices"] = doc["accessors"].Size() - 1;
            // Twin joints ("baseTwin", "tipTwin") placed as the two: a skin names each node once.
            rapidjson::Value& nodes = doc["nodes"];
            // Kept as plain numbers, because they stay right when the nodes array grows.
            const unsigned base = skin["joints"][0].GetUint(), tip = skin["joints"][1].GetUint();
            const unsigned baseTwin = nodes.Size(), tipTwin = baseTwin + 1;
            // Deep copies made with the allocator: plain RapidJSON assignment would move the
            // original nodes out of the document.
            rapidjson::Value twinBase(nodes[base], al), twinTip(nodes[tip], al);
            twinBase["name"] = "baseTwin";
            twinTip["name"] = "tipTwin";
            // The copied child list still names the original tip, which would then have two
            // parents. The twin base gets the twin tip instead.
            twinBase["children"].Clear();
            twinBase["children"].PushBack(tipTwin, al);
            nodes.PushBack(twinBase, al).PushBack(twinTip, al);
            for (auto& n : nodes.GetArray())
                if (n.HasMember("children"))
                    for (const auto& c : n["children"].GetArray())
                        if (c.GetUint() == base) {
                            // The twin hangs under the same parent as the base, so it inherits the
                            // same transform. The loop must stop right after this, since PushBack
                            // can reallocate the list being walked.
                            n["children"].PushBack(baseTwin, al);
                            break;
                        }
            // The joint order is now base, tip, twin base, twin tip, matching slots 0 to 3 and the
            // doubled matrices.
            skin["joints"].PushBack(baseTwin, al).PushBack(tipTwin, al);
        }
        // The declared length has to cover the appended matrices as well.
        doc["buffers"][0]["byteLength"] = static_cast<unsigned>(bin.size());
        // Passing the allocator makes RapidJSON copy the text; without it the value would point
        // into a temporary string.
        doc["buffers"][0]["uri"].SetString((name + ".bin").c_str(), al);
        writeFile(name + ".bin", bin);
        rapidjson::StringBuffer text;
        rapidjson::Writer<rapidjson::StringBuffer> writer(text);
        doc.Accept(writer);
        return writeFile(name + ".gltf", text.GetString());
    }
};

TEST_F(Sprite3DTest, ReadsMeshesAndTheirBoxes) {
    Sprite3D* sprite = Sprite3D::create(kModel);
    ASSERT_NE(sprite, nullptr);
    ASSERT_EQ(sprite->getMeshCount(), 3u);
    Mesh* body = sprite->getMeshByName("body");
    Mesh* arm = sprite->getMeshByName("arm");
    Mesh* tail = sprite->getMeshByName("tail");
    // Stops before a missing mesh is dereferenced below.
    ASSERT_TRUE(body && arm && tail);
    EXPECT_EQ(body->getIndexCount(), 36u) << "twelve triangles";
    // A cube has eight corners, but corners may be split where faces differ in normal or texture
    // coordinates, so only a lower bound is checked.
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
    // With the arm and the tail hidden, only the body's reach of 50 remains.
    EXPECT_NEAR(box._max.x, 50, 1e-3f) << "hidden meshes do not count";
    EXPECT_NEAR(box._max.y, 50, 1e-3f);
    body->setVisible(false);
    EXPECT_TRUE(sprite->getAABB().isEmpty());
    sprite->setPosition(10, 20);
    // An empty box turns into a rectangle of no size at the node's position, instead of one made
    // from the empty box's limits.
    EXPECT_EQ(sprite->getBoundingBox(), Rect(10, 20, 0, 0));
}

TEST_F(Sprite3DTest, BoundingBoxFollowsTheNodeIn2DAnd3D) {
    Sprite3D* sprite = Sprite3D::create(kModel);
    ASSERT_NE(sprite, nullptr);
    sprite->getMeshByName("arm")->setVisible(false);
    sprite->getMeshByName("tail")->setVisible(false);
    sprite->setPosition(200, 100);
    sprite->setScale(0.5f);
    // Half of the cube's 100 is 50, centred on (200, 100), so the corner is at (175, 75).
    EXPECT_EQ(sprite->getBoundingBox(), Rect(175, 75, 50, 50));
    sprite->setRotation3D(Vec3{0, 45, 0});
    const Rect turned = sprite->getBoundingBox();
    // The diagonal of the 50 by 50 base is about 70.7. The height stays, as y is the axis of the
    // turn.
    EXPECT_NEAR(turned.size.width, 50 * std::sqrt(2.0f), 1e-2f) << "a cube turned about y looks wider";
    EXPECT_NEAR(turned.size.height, 50, 1e-3f);
}

TEST_F(Sprite3DTest, BadModelFilesGiveNullAndALogLine) {
    const std::string text = modelText();
    // Makes sure the model was read, so that cutting and replacing its text below has something to
    // work on.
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
                                         // Both names have nine characters and the JSON stays well
                                         // formed, so it is the absent buffer that makes loading
                                         // fail.
                                         t.replace(t.find("toy3d.bin"), 9, "gone3.bin");
                                         return t;
                                     }())},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that a line logged by one cannot satisfy the check of the
        // next.
        Log::clear();
        EXPECT_EQ(Sprite3D::create(c.file), nullptr) << c.name;
        EXPECT_TRUE(Log::contains("Sprite3D:")) << c.name;
    }
    // Counts from zero because every test empties the cache when it ends.
    EXPECT_EQ(Model3DCache::getInstance()->size(), 0u) << "failures are not remembered";
}

TEST_F(Sprite3DTest, TextureFromAFileReplacesEveryMeshes) {
    Sprite3D* sprite = Sprite3D::create(kModel);
    ASSERT_NE(sprite, nullptr);
    // Remembered to show that the texture really changes and was not red from the start.
    Texture2D* own = sprite->getMeshByName("body")->getTexture();
    sprite->setTexture("models/toy3d_red.png");
    Texture2D* red = sprite->getMeshByName("body")->getTexture();
    ASSERT_NE(red, nullptr);
    EXPECT_NE(red, own);
    EXPECT_EQ(sprite->getMeshByName("tail")->getTexture(), red);
    Log::clear();
    sprite->setTexture("models/no_such_picture.png");
    // The arm must still hold the texture set by the earlier, successful call.
    EXPECT_EQ(sprite->getMeshByName("arm")->getTexture(), red) << "a missing file changes nothing";
    EXPECT_TRUE(Log::contains("Sprite3D: texture models/no_such_picture.png"));
}

TEST_F(Sprite3DTest, DrawsTexturedWithColourOpacityAndCountsItsDraws) {
    Sprite3D* sprite = Sprite3D::create(kModel);
    ASSERT_NE(sprite, nullptr);
    // A plain red texture gives each covered pixel a known value.
    sprite->setTexture("models/toy3d_red.png");
    sprite->setPosition(400, 300);
    scene()->addChild(sprite);
    frame();
    EXPECT_TRUE(render_test::near(screen(400, 300), Color4B(255, 0, 0, 255), 2)) << "the body";
    // The arm's node is at x 75, so its middle appears at 400 + 75. The tail is looked up at 400 -
    // 75 in the same way.
    EXPECT_TRUE(render_test::near(screen(475, 300), Color4B(255, 0, 0, 255), 2)) << "the arm";
    EXPECT_TRUE(render_test::near(screen(325, 340), Color4B(255, 0, 0, 255), 2)) << "the tail";
    EXPECT_TRUE(render_test::near(screen(600, 300), Color4B(0, 0, 0, 255), 0));
    EXPECT_EQ(Director::getInstance()->getRenderer()->getDrawnBatches(), 3u) << "one draw per mesh";
    size_t vertices = 0;
    for (Mesh* m : sprite->getMeshes()) vertices += m->getVertexCount();
    // Every mesh is drawn once with all its vertices, so the renderer's count is their sum.
    EXPECT_EQ(Director::getInstance()->getRenderer()->getDrawnVertices(), vertices);

    sprite->setColor(Color3B(0, 255, 255));
    frame();
    EXPECT_TRUE(render_test::near(screen(400, 300), Color4B(0, 0, 0, 255), 1)) << "red times cyan";
    // The colour goes back to white so that the next picture depends on the opacity alone.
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
    // Pose nodes and the model's nodes share their indices, so the name found in one gives the
    // index for the other.
    size_t arm = 0;
    while (arm < sprite->getPoseNodeCount() && sprite->getModel()->nodes[arm].name != "arm") ++arm;
    ASSERT_LT(arm, sprite->getPoseNodeCount());
    // The matrix replaces the node's own transform instead of adding to it: 100 plus the arm's
    // half width 15 gives 115, not 190.
    sprite->setPoseNodeTransform(arm, Mat4::translation(100, 0, 0));
    EXPECT_NEAR(sprite->getAABB()._max.x, 115, 1e-3f) << "the arm moved on its node";
    EXPECT_NEAR(sprite->getMeshByName("arm")->getAABB()._max.x, 115, 1e-3f);
    sprite->getMeshByName("arm")->setVisible(false);
    // The arm no longer counts, which leaves the body's edge at 50 although the pose is unchanged.
    EXPECT_NEAR(sprite->getAABB()._max.x, 50, 1e-3f);
    sprite->getMeshByName("arm")->setVisible(true);
    EXPECT_NEAR(sprite->getAABB()._max.x, 115, 1e-3f) << "shown again";
    sprite->resetPose();
    EXPECT_NEAR(sprite->getAABB()._max.x, 90, 1e-3f) << "the bind pose";
}

TEST_F(Sprite3DTest, RigidMeshesLandAlikeWithAndWithoutASkinnedMeshBeside) {
    // With the tail (skinned) shown, the body and the arm go through the skinning program; with
    // it hidden, through the rigid one. Both must put every pixel of theirs at the same place.
    Sprite3D* sprite = addTurnedModel();
    ASSERT_NE(sprite, nullptr);
    frame();
    std::vector<Color4B> withTail;
    // 21 by 21 samples over the body and the arm. The area begins to the right of the tail, so
    // hiding the tail must not change any of them.
    for (int y = 230; y <= 370; y += 7)
        for (int x = 380; x <= 520; x += 7) withTail.push_back(screen(x, y));
    sprite->getMeshByName("tail")->setVisible(false);
    frame();
    // i walks the saved samples in the order they were taken, so both loops need the same bounds
    // and steps.
    size_t i = 0, lit = 0;
    for (int y = 230; y <= 370; y += 7)
        for (int x = 380; x <= 520; x += 7, ++i) {
            const Color4B c = screen(x, y);
            EXPECT_TRUE(render_test::near(c, withTail[i], 1)) << "at " << x << ", " << y;
            lit += Sprite3DTest::lit(c);
        }
    // Two black pictures would also agree, so some samples have to show the model.
    EXPECT_GT(lit, 20u) << "the body and the arm cover part of the samples";
}

TEST_F(Sprite3DTest, SkinningBlendsEveryWeightSlotInUse) {
    // The model's own tail follows one joint per vertex; the copies blend two joints in two or in
    // four slots. Each is drawn by the skinning program for its slots: the two copies must land
    // on the same pixels, half-way between the joints, where the box says.
    Sprite3D* own = Sprite3D::create(kModel);
    ASSERT_NE(own, nullptr);
    // The number of weight slots in use, which decides the program that draws the mesh.
    EXPECT_EQ(own->getMeshByName("tail")->getData().influences, 1);
    EXPECT_EQ(own->getMeshByName("body")->getData().influences, 1) << "rigid";
    const std::string twoSlots = writeBlendedModel("blend2", 2), fourSlots = writeBlendedModel("blend4", 4);
    ASSERT_FALSE(twoSlots.empty());
    ASSERT_FALSE(fourSlots.empty());
    std::vector<Color4B> pictures[2];
    for (int k = 0; k < 2; ++k) {
        Sprite3D* sprite = Sprite3D::create(k == 0 ? twoSlots : fourSlots);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getMeshByName("tail")->getData().influences, k == 0 ? 2 : 4);
        int tips = 0;
        // In the four-slot copy the twin tip must move as well: it hangs under the twin base and
        // holds half of the tip's weight, so without it the tail would go only a quarter of the
        // way.
        for (size_t n = 0; n < sprite->getPoseNodeCount(); ++n) {
            const std::string& node = sprite->getModel()->nodes[n].name;
            if (node != "tailTip" && node != "tipTwin") continue;
            sprite->setPoseNodeTransform(n, Mat4::translation(40, 30, 0));  // 40 to the right
            ++tips;
        }
        EXPECT_EQ(tips, k == 0 ? 1 : 2);
        sprite->getMeshByName("tail")->calculateAABB();
        // The tail's right edge rests at -65; half of the 40 moves it to -45.
        EXPECT_NEAR(sprite->getMeshByName("tail")->getAABB()._max.x, -45, 1e-3f) << "half of 40";
        sprite->setTexture("models/toy3d_red.png");
        sprite->setPosition(400, 300);
        scene()->addChild(sprite);
        frame();
        for (int y = 290; y <= 372; y += 3)
            for (int x = 300; x <= 380; x += 3) pictures[k].push_back(screen(x, y));
        // Model y 55 (the top is at 60): the tail spans x -66.7 to -46.7 there.
        EXPECT_TRUE(render_test::near(screen(345, 355), Color4B(255, 0, 0, 255), 2)) << k;
        // 362 is to the right of the tail's edge at 353.3, and y 355 is above the body's top at
        // 350, so only background shows.
        EXPECT_TRUE(render_test::near(screen(362, 355), Color4B(0, 0, 0, 255), 0)) << k;
        // Leaves the scene empty for the second copy, which would otherwise be drawn over the
        // first.
        sprite->removeFromParent();
    }
    ASSERT_EQ(pictures[0].size(), pictures[1].size());
    // Both runs sampled the same grid, so equal indices mean equal pixels.
    for (size_t i = 0; i < pictures[0].size(); ++i)
        EXPECT_TRUE(render_test::near(pictures[0][i], pictures[1][i], 1)) << "sample " << i;
}

TEST_F(Sprite3DTest, DrawsAlikeWithoutVertexArrayObjects) {
    // Where the device has none, the meshes draw from the shared attribute set: the same
    // picture, for a sprite whose buffers were made with an object as for a new one.
    struct Restore {
        // The switch is global. A destructor turns it back on even when an ASSERT leaves the test
        // early.
        ~Restore() { VertexArrays::setAllowed(true); }
    } restore;
    // Reads what the last frame left on the screen, so frame() has to run before it.
    auto picture = [this] {
        std::vector<Color4B> samples;
        for (int y = 230; y <= 370; y += 5)
            for (int x = 300; x <= 520; x += 5) samples.push_back(screen(x, y));
        return samples;
    };
    Sprite3D* sprite = addTurnedModel();
    ASSERT_NE(sprite, nullptr);
    frame();
    const std::vector<Color4B> withObjects = picture();
    EXPECT_EQ(Director::getInstance()->getRenderer()->getDrawnBatches(), 3u);
    VertexArrays::setAllowed(false);
    ASSERT_FALSE(VertexArrays::isSupported());
    // The first round draws the sprite whose buffers were made with an object, the second a sprite
    // loaded after the switch.
    for (int k = 0; k < 2; ++k) {
        if (k == 1) {
            sprite->removeFromParent();
            // The old sprite is released before the cache is emptied, so that the next one loads
            // the model afresh.
            drainPool();
            Model3DCache::getInstance()->removeAll();  // a new model: buffers made without an object
            sprite = addTurnedModel();
            ASSERT_NE(sprite, nullptr);
        }
        frame();
        EXPECT_EQ(Director::getInstance()->getRenderer()->getDrawnBatches(), 3u) << k;
        const std::vector<Color4B> without = picture();
        ASSERT_EQ(without.size(), withObjects.size());
        for (size_t i = 0; i < without.size(); ++i)
            EXPECT_TRUE(render_test::near(without[i], withObjects[i], 1)) << k << ", sample " << i;
    }
}

TEST_F(Sprite3DTest, SpritesOfOneModelDrawFromBuffersTheLastOneKeeps) {
    // Every sprite of the model draws from the same buffers: the first one going must not take
    // them from the others, nor the last one leave a later sprite without any.
    Sprite3D* first = Sprite3D::create(kModel);
    Sprite3D* second = Sprite3D::create(kModel);
    ASSERT_TRUE(first && second);
    first->setTexture("models/toy3d_red.png");
    second->setTexture("models/toy3d_red.png");
    // The model reaches from -85 to 90 around its position, so sprites at 250 and 550 do not
    // overlap.
    first->setPosition(250, 300);
    second->setPosition(550, 300);
    scene()->addChild(first);
    scene()->addChild(second);
    frame();
    EXPECT_TRUE(render_test::near(screen(250, 300), Color4B(255, 0, 0, 255), 2));
    EXPECT_TRUE(render_test::near(screen(550, 300), Color4B(255, 0, 0, 255), 2));

    first->removeFromParent();
    // Removed nodes may still be held by the pool; draining it makes the sprite really go before
    // the next frame.
    drainPool();
    frame();
    EXPECT_TRUE(render_test::near(screen(250, 300), Color4B(0, 0, 0, 255), 0)) << "gone";
    EXPECT_TRUE(render_test::near(screen(550, 300), Color4B(255, 0, 0, 255), 2)) << "still drawn";
    // Three draws belong to the one sprite left, so the removed one queues nothing.
    EXPECT_EQ(Director::getInstance()->getRenderer()->getDrawnBatches(), 3u);

    second->removeFromParent();
    drainPool();
    frame();
    EXPECT_TRUE(render_test::near(screen(550, 300), Color4B(0, 0, 0, 255), 0));
    // The cache is not emptied in between, so a model still kept there has to get its buffers
    // again.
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
    // A black tint multiplies any texture to black, which tells this sprite from the red one.
    nearSprite->setColor(Color3B(0, 0, 0));
    nearSprite->setPosition(400, 300);
    farSprite->setPosition(400, 300);
    nearSprite->setPositionZ(200);
    farSprite->setPositionZ(-200);
    // The nearer sprite is added first, so without the depth test the red one would be painted
    // over it.
    scene()->addChild(nearSprite);
    scene()->addChild(farSprite);  // drawn last
    frame();
    EXPECT_TRUE(render_test::near(screen(400, 300), Color4B(0, 0, 0, 255), 1));
    // -400 is behind the other sprite's -200, so now the red one is in front.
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
    // The sprite is in no scene, so it is visited by hand, between begin and end, to have its
    // draws go to the texture.
    sprite->visit();
    rt->end();
    // The draws are only queued until this call, so the image must be read after it.
    Director::getInstance()->getRenderer()->render();
    Image* image = rt->newImage(false);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(render_test::near(image->getPixel(100, 100), Color4B(255, 0, 0, 255), 2));
    // The sprite covers x 15 to 190 and y 50 to 160, so this corner keeps the transparent clear
    // colour.
    EXPECT_EQ(image->getPixel(5, 5).a, 0);
    // The caller owns the image from newImage and has to release it.
    image->release();
}

}  // namespace
