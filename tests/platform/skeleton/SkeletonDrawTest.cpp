// Drawing through real GL (headless): region and mesh attachments become textured triangles with
// premultiplied colours, batched per page (across skeletons that follow each other too), and pages
// come from the slot-texture registry.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/Director.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "skeleton/EngineTextureLoader.h"
#include "skeleton/SkeletonJson.h"
#include "skeleton/SkeletonNode.h"
#include "skeleton/SlotTextureRegistry.h"
#include "support/EngineFixture.h"

using namespace skel;

namespace {

class SkeletonDrawTest : public testing_support::EngineTest {
  protected:
    static void SetUpTestSuite() {
        context = engine::GLContext::createHeadless(64, 64);
        // The program cache builds its programs on first use; build them before the leak check
        // takes its starting count.
        engine::GLProgramState::getOrCreateWithGLProgramName(
            engine::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    }
    static void TearDownTestSuite() { context.reset(); }
    static std::unique_ptr<engine::GLContext> context;
};
std::unique_ptr<engine::GLContext> SkeletonDrawTest::context;

// A 4 x 2 page: left half red, right half green (opaque, flagged premultiplied).
engine::Texture2D* makePage() {
    std::vector<unsigned char> rgba;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            bool red = x < 2;
            rgba.insert(rgba.end(), {static_cast<unsigned char>(red ? 255 : 0),
                                     static_cast<unsigned char>(red ? 0 : 255), 0, 255});
        }
    }
    auto* texture = new engine::Texture2D();
    EXPECT_TRUE(texture->initWithData(rgba.data(), 4, 2, true));
    return texture;
}

// The page's halves as regions "red" and "green".
const char* const kAtlasText =
    "\npage.png\nformat: RGBA8888\nfilter: Nearest,Nearest\nrepeat: none\n"
    "red\n  rotate: false\n  xy: 0, 0\n  size: 2, 2\n  orig: 2, 2\n  offset: 0, 0\n  index: -1\n"
    "green\n  rotate: false\n  xy: 2, 0\n  size: 2, 2\n  orig: 2, 2\n  offset: 0, 0\n  index: -1\n";

// The atlas of kAtlasText on `page`, which the atlas retains.
std::unique_ptr<Atlas> pageAtlas(engine::Texture2D* page) {
    SlotTextureRegistry::getInstance().add("page.png", page);
    auto atlas = Atlas::createFromText(kAtlasText, "", EngineTextureLoader::create());
    SlotTextureRegistry::getInstance().remove("page.png");
    return atlas;
}

// Draws the node alone into a size x size render texture and reads it back (rows bottom-up);
// the caller releases the image.
engine::Image* drawAndRead(SkeletonNode* node, int size) {
    engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
    engine::RenderTexture* rt = engine::RenderTexture::create(size, size);
    if (!rt) return nullptr;
    rt->beginWithClear(0, 0, 0, 0);
    node->visit(renderer, renderer->getMatrix(engine::MatrixStack::ModelView), 0);
    rt->end();
    renderer->render();
    return rt->newImage(false);
}

int diff(const engine::Color4B& a, const engine::Color4B& b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

}  // namespace

TEST_F(SkeletonDrawTest, RegionsDrawAsOneBatchWithPremultipliedColours) {
    ASSERT_NE(context, nullptr);
    engine::Texture2D* page = makePage();
    SlotTextureRegistry::getInstance().add("page.png", page);
    {
        auto atlas = Atlas::createFromText(kAtlasText, "", EngineTextureLoader::create());
        ASSERT_TRUE(atlas);
        EXPECT_EQ(atlas->pages()[0]->rendererObject, page);
        EXPECT_EQ(atlas->pages()[0]->width, 4);    // the texture's size, no "size:" line
        EXPECT_EQ(page->getReferenceCount(), 2u);  // the page retains it
        SlotTextureRegistry::getInstance().remove("page.png");

        SkeletonJson reader(atlas.get());
        auto data = reader.readSkeletonData(R"({"bones":[{"name":"root"}],
            "slots":[{"name":"a","bone":"root","attachment":"red"},
                     {"name":"b","bone":"root","color":"ffffff80","attachment":"green"},
                     {"name":"c","bone":"root","attachment":"cape"}],
            "skins":{"default":{"a":{"red":{"x":8,"y":8,"width":16,"height":16}},
                                "b":{"green":{"x":24,"y":8,"width":16,"height":16}},
                                "c":{"cape":{"type":"mesh","path":"green","uvs":[0,1,1,1,1,0,0,0],
                                             "triangles":[0,1,2,2,3,0],"vertices":[0,16,16,16,16,32,0,32]}}}}})");
        ASSERT_TRUE(data);
        SkeletonNode* node = SkeletonNode::createWithData(data.get());
        node->update(0);

        engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
        engine::RenderTexture* rt = engine::RenderTexture::create(32, 32);
        ASSERT_NE(rt, nullptr);
        rt->beginWithClear(0, 0, 0, 0);
        node->visit(renderer, renderer->getMatrix(engine::MatrixStack::ModelView), 0);
        rt->end();
        EXPECT_EQ(node->getLastDrawnBatches(), 1u);
        EXPECT_EQ(node->getLastDrawnTriangles(), 6u);  // two quads and the two-triangle mesh
        renderer->render();

        engine::Image* image = rt->newImage(false);  // rows bottom-up, as drawn
        ASSERT_NE(image, nullptr);
        // Pixels whose linear filtering stays inside one colour of the page.
        EXPECT_LE(diff(image->getPixel(4, 4), engine::Color4B(255, 0, 0, 255)), 2);
        EXPECT_LE(diff(image->getPixel(8, 12), engine::Color4B(255, 0, 0, 255)), 2);
        // Half alpha on a premultiplied page: (0, g·a, 0, a) over transparent black.
        EXPECT_LE(diff(image->getPixel(20, 4), engine::Color4B(0, 128, 0, 128)), 2);
        EXPECT_LE(diff(image->getPixel(8, 24), engine::Color4B(0, 255, 0, 255)), 2);  // the mesh
        EXPECT_EQ(image->getPixel(24, 24).a, 0);
        image->release();
    }
    // Disposing of the atlas released the page.
    EXPECT_EQ(page->getReferenceCount(), 1u);
    page->release();
}

TEST_F(SkeletonDrawTest, ClippingLeavesPixelsOutsideItsPolygonUntouched) {
    ASSERT_NE(context, nullptr);
    engine::Texture2D* page = makePage();
    {
        auto atlas = pageAtlas(page);
        ASSERT_TRUE(atlas);
        // A triangle over the lower left half clips "a" (a red square over everything) and ends
        // there: "b" (green, upper right) draws whole.
        SkeletonJson reader(atlas.get());
        auto data = reader.readSkeletonData(R"({"bones":[{"name":"root"}],
            "slots":[{"name":"clip","bone":"root","attachment":"clip"},
                     {"name":"a","bone":"root","attachment":"red"},
                     {"name":"b","bone":"root","attachment":"green"}],
            "skins":{"default":{"clip":{"clip":{"type":"clipping","end":"a","vertexCount":3,
                                                "vertices":[0,0,32,0,0,32]}},
                                "a":{"red":{"x":16,"y":16,"width":32,"height":32}},
                                "b":{"green":{"x":28,"y":28,"width":8,"height":8}}}}})");
        ASSERT_TRUE(data);
        SkeletonNode* node = SkeletonNode::createWithData(data.get());
        node->update(0);

        engine::Image* image = drawAndRead(node, 32);
        ASSERT_NE(image, nullptr);
        // Inside points stay clear of the page's red-green edge, which linear filtering mixes.
        const engine::Color4B red(255, 0, 0, 255), green(0, 255, 0, 255);
        for (auto [x, y] : {std::make_pair(2, 2), std::make_pair(12, 12), std::make_pair(16, 4),
                            std::make_pair(2, 28), std::make_pair(14, 16)}) {
            SCOPED_TRACE(testing::Message() << "inside " << x << "," << y);
            EXPECT_LE(diff(image->getPixel(x, y), red), 2);
        }
        for (auto [x, y] : {std::make_pair(18, 18), std::make_pair(30, 20), std::make_pair(20, 30),
                            std::make_pair(22, 12)}) {
            SCOPED_TRACE(testing::Message() << "outside " << x << "," << y);
            EXPECT_EQ(image->getPixel(x, y).a, 0);
        }
        EXPECT_LE(diff(image->getPixel(28, 28), green), 2);  // after the end slot: not clipped
        image->release();
    }
    EXPECT_EQ(page->getReferenceCount(), 1u);
    page->release();
}

// Skeletons of one atlas page that follow each other in draw order go out in one call, and draw
// the same pixels as when each is drawn on its own: half-transparent, overlapping, so that the
// order of every triangle shows in the blend.
TEST_F(SkeletonDrawTest, SkeletonsOnOnePageFollowingEachOtherDrawInOneCall) {
    ASSERT_NE(context, nullptr);
    engine::Texture2D* page = makePage();
    {
        auto atlas = pageAtlas(page);
        ASSERT_TRUE(atlas);
        SkeletonJson reader(atlas.get());
        auto data = reader.readSkeletonData(
            R"({"bones":[{"name":"root"},{"name":"arm","parent":"root","rotation":30}],
            "slots":[{"name":"a","bone":"root","attachment":"red"},
                     {"name":"b","bone":"arm","color":"ffffff80","attachment":"green"},
                     {"name":"c","bone":"root","color":"ffffffa0","attachment":"cape"}],
            "skins":{"default":{"a":{"red":{"x":6,"y":6,"width":10,"height":10}},
                                "b":{"green":{"x":14,"y":6,"width":12,"height":8}},
                                "c":{"cape":{"type":"mesh","path":"green","uvs":[0,1,1,1,1,0,0,0],
                                             "triangles":[0,1,2,2,3,0],"vertices":[0,10,12,10,12,20,0,20]}}}}})");
        ASSERT_TRUE(data);
        constexpr int kSkeletons = 20;
        std::vector<SkeletonNode*> nodes;
        for (int i = 0; i < kSkeletons; ++i) {
            SkeletonNode* node = SkeletonNode::createWithData(data.get());
            node->setPosition(static_cast<float>(i * 2), static_cast<float>(i % 5 * 3));
            node->setRotation(static_cast<float>(i * 9));
            node->update(0);
            nodes.push_back(node);
        }
        engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
        // Each skeleton's triangles on their own, a custom command between two skeletons ending
        // every batch; then all of them back to back.
        auto draw = [&](bool apart) -> engine::Image* {
            engine::RenderTexture* rt = engine::RenderTexture::create(64, 64);
            if (!rt) return nullptr;
            rt->beginWithClear(0, 0, 0, 0);
            for (SkeletonNode* node : nodes) {
                node->visit(renderer, renderer->getMatrix(engine::MatrixStack::ModelView),
                            engine::Node::FLAGS_TRANSFORM_DIRTY);
                if (apart) renderer->addCommand(engine::CustomCommand{0, [] {}});
            }
            rt->end();
            renderer->resetStats();
            renderer->render();
            return rt->newImage(false);
        };
        engine::Image* apart = draw(true);
        ASSERT_NE(apart, nullptr);
        EXPECT_EQ(renderer->getDrawnBatches(), size_t(kSkeletons));
        engine::Image* together = draw(false);
        ASSERT_NE(together, nullptr);
        EXPECT_EQ(renderer->getDrawnBatches(), 1u);
        EXPECT_EQ(nodes[0]->getLastDrawnBatches(), 1u);
        ASSERT_EQ(apart->getDataLen(), together->getDataLen());
        EXPECT_EQ(0, std::memcmp(apart->getData(), together->getData(), apart->getDataLen()));
        int drawn = 0;
        for (size_t i = 3; i < together->getDataLen(); i += 4) drawn += together->getData()[i] != 0;
        EXPECT_GT(drawn, 64 * 64 / 6);  // the crowd covers a good part of the target
        apart->release();
        together->release();
    }
    EXPECT_EQ(page->getReferenceCount(), 1u);
    page->release();
}
