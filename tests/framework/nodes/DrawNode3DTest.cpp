// The 3D line node: one growing client buffer, one draw call, depth against 3D models, GL objects
// made again on returning to the foreground.

#include <gtest/gtest.h>

#include <cstring>

#include "../SpriteTestFixture.h"
#include "engine/3d/AABB.h"
#include "engine/3d/Model3DCache.h"
#include "engine/3d/Sprite3D.h"
#include "engine/3d/VertexArrays.h"
#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "framework/nodes/DrawNode3D.h"

using namespace engine;

namespace {

class DrawNode3DTest : public SpriteTestFixture {
  protected:
    // The model cache is a singleton, so it is emptied after each test, before the base fixture
    // tears down; otherwise a model loaded by one test would still be cached in the next.
    void TearDown() override {
        Model3DCache::getInstance()->removeAll();
        SpriteTestFixture::TearDown();
    }
    // Adds n red horizontal segments, each 100 long, at y = 0 to n - 1 in the node's space. Each
    // segment is two vertices, so the count grows by 2 * n.
    static void addLines(DrawNode3D* node, int n) {
        for (int i = 0; i < n; ++i)
            node->drawLine(Vec3{0, static_cast<float>(i), 0}, Vec3{100, static_cast<float>(i), 0},
                           Color4F(1, 0, 0, 1));
    }
    // Sends the event by its name, with no real switch to the background, so only the listeners'
    // reaction is tested.
    static void foreground() {
        Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("event_come_to_foreground");
    }
};

TEST_F(DrawNode3DTest, ClientBufferGrowsByTheRuleAndClearKeepsIt) {
    DrawNode3D* node = DrawNode3D::create();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getCapacity(), 512);
    // 256 segments are 512 vertices and fill the first buffer exactly, which tests the edge where
    // no growth may happen yet.
    addLines(node, 256);
    EXPECT_EQ(node->getCount(), 512);
    EXPECT_EQ(node->getCapacity(), 512) << "512 vertices fit";
    addLines(node, 1);
    EXPECT_EQ(node->getCapacity(), 1024) << "the 513th vertex doubles it";
    // 256 + 1 + 43 = 300 segments, thus 600 vertices, which stay below 1024.
    addLines(node, 43);
    EXPECT_EQ(node->getCount(), 600);
    EXPECT_EQ(node->getCapacity(), 1024);
    node->clear();
    EXPECT_EQ(node->getCount(), 0);
    EXPECT_EQ(node->getCapacity(), 1024) << "clear keeps the capacity";
    EXPECT_TRUE(node->isDirty());
    // The count is 0 after clear and 2000 exceeds 1024, so the buffer grows by max(2000, 1024):
    // 1024 + 2000 = 3024. In the doubling above the request was the smaller of the two, so the
    // capacity was added to itself.
    node->ensureCapacity(2000);
    EXPECT_EQ(node->getCapacity(), 3024) << "grows by the larger of the request and the capacity";
    // A negative request must leave the buffer as it is.
    node->ensureCapacity(-5);
    EXPECT_EQ(node->getCapacity(), 3024);
}

TEST_F(DrawNode3DTest, RecordsAreSixteenBytesAndCubesAreTheBoxEdges) {
    DrawNode3D* node = DrawNode3D::create();
    node->drawLine(Vec3{1, 2, 3}, Vec3{4, 5, 6}, Color4F(0, 1, 0.5f, 1));
    ASSERT_EQ(node->getCount(), 2);
    // The vertices are read as raw bytes because the layout itself is tested: 12 bytes of
    // position, then 4 of colour. Offset 16 is the start of the second vertex, (4, 5, 6).
    const auto* bytes = reinterpret_cast<const unsigned char*>(node->getVertices());
    float position[3];
    std::memcpy(position, bytes + 16, sizeof(position));
    EXPECT_EQ(position[0], 4);
    EXPECT_EQ(position[2], 6);
    EXPECT_EQ(bytes[16 + 12], 0);
    EXPECT_EQ(bytes[16 + 13], 255);
    EXPECT_EQ(bytes[16 + 14], 127) << "each component x 255, truncated";
    EXPECT_EQ(bytes[16 + 15], 255);

    node->clear();
    Vec3 corners[8];
    AABB(Vec3{0, 0, 0}, Vec3{1, 2, 3}).getCorners(corners);
    node->drawCube(corners, Color4F(1, 1, 1, 1));
    ASSERT_EQ(node->getCount(), 24);
    // Pairs of corner indices in the order drawCube writes them: the loop 0-1-2-3, the loop
    // 4-5-6-7, then the four lines joining them. The table relies on the corner order of
    // getCorners, where 0 is joined to 7 and not to 4.
    const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                              {6, 7}, {7, 4}, {0, 7}, {1, 6}, {2, 5}, {3, 4}};
    for (int e = 0; e < 12; ++e) {
        for (int k = 0; k < 2; ++k) {
            // Edge e takes vertices 2e and 2e + 1. The positions are copied without arithmetic, so
            // exact comparison is right here.
            const Vec3& v = node->getVertices()[e * 2 + k].position;
            const Vec3& c = corners[edges[e][k]];
            EXPECT_TRUE(v.x == c.x && v.y == c.y && v.z == c.z) << "edge " << e;
        }
    }
    // Each corner meets exactly three edges: the twelve lines are a box's edges.
    for (int c = 0; c < 8; ++c) {
        int n = 0;
        // Each comparison adds 0 or 1. Twelve edges have 24 ends, shared by 8 corners, hence 3
        // each.
        for (const auto& e : edges) n += (e[0] == c) + (e[1] == c);
        EXPECT_EQ(n, 3) << "corner " << c;
    }
}

TEST_F(DrawNode3DTest, DrawsEverySegmentInOneCall) {
    DrawNode3D* node = DrawNode3D::create();
    node->setPosition(200, 100);
    // 300 segments pass the first capacity of 512 vertices, so the buffer has already grown before
    // its first upload. With the node at (200, 100) the lines cover x 200 to 300 and y 100 to 399:
    // (250, 250) is on them and (350, 250) is to their right.
    addLines(node, 300);
    scene()->addChild(node);
    frame();
    Renderer* renderer = Director::getInstance()->getRenderer();
    EXPECT_EQ(renderer->getDrawnBatches(), 1u);
    EXPECT_EQ(renderer->getDrawnVertices(), 600u);
    EXPECT_FALSE(node->isDirty()) << "uploaded once";
    EXPECT_TRUE(near(screenAt(250, 250), Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(near(screenAt(350, 250), Color4B(0, 0, 0, 255), 0));
    frame();
    EXPECT_FALSE(node->isDirty());
    EXPECT_TRUE(near(screenAt(250, 250), Color4B(255, 0, 0, 255))) << "drawn again without an upload";
}

TEST_F(DrawNode3DTest, DrawsWithoutVertexArrayObjects) {
    // Where the device has none, the node sets its attributes at every draw, and leaves the
    // texture coordinates on for the quads drawn after it.
    struct Restore {
        // A destructor does the reset because a failing ASSERT leaves the test early, and the
        // setting is static and would carry over to later tests.
        ~Restore() { VertexArrays::setAllowed(true); }
    } restore;
    // Must come before the node is created, so that the node is made without a vertex array and
    // keeps 0 as its id.
    VertexArrays::setAllowed(false);
    DrawNode3D* node = DrawNode3D::create();
    ASSERT_NE(node, nullptr);
    node->setPosition(200, 100);
    addLines(node, 300);
    scene()->addChild(node);
    frame();
    EXPECT_EQ(node->getVertexArray(), 0u);
    EXPECT_NE(node->getVertexBuffer(), 0u);
    Renderer* renderer = Director::getInstance()->getRenderer();
    EXPECT_EQ(renderer->getDrawnBatches(), 1u);
    EXPECT_EQ(renderer->getDrawnVertices(), 600u);
    EXPECT_TRUE(near(screenAt(250, 250), Color4B(255, 0, 0, 255)));
    frame();
    EXPECT_TRUE(near(screenAt(250, 250), Color4B(255, 0, 0, 255))) << "drawn again without an upload";
}

TEST_F(DrawNode3DTest, LinesBehindAModelAreHidden) {
    Sprite3D* model = Sprite3D::create("models/toy3d.gltf");
    ASSERT_NE(model, nullptr);
    model->setTexture("models/toy3d_red.png");
    // The model stands at z = 0 between the two lines, which lie at z = -100 and z = 100. The
    // larger z is nearer to the viewer, so depth decides what shows, although both lines are added
    // after the model.
    model->setPosition(400, 300);
    DrawNode3D* lines = DrawNode3D::create();
    lines->drawLine(Vec3{300, 290, -100}, Vec3{500, 290, -100}, Color4F(0, 1, 0, 1));  // behind
    lines->drawLine(Vec3{300, 310, 100}, Vec3{500, 310, 100}, Color4F(0, 1, 0, 1));    // in front
    scene()->addChild(model);
    scene()->addChild(lines);
    frame();
    // A one-pixel line at y lights the row above or below it.
    auto row = [this](float x, float y, const Color4B& c) {
        return near(screenAt(x, y - 0.5f), c, 2) || near(screenAt(x, y + 0.5f), c, 2);
    };
    EXPECT_FALSE(row(400, 290, Color4B(0, 255, 0, 255))) << "the model hides the line behind it";
    EXPECT_TRUE(near(screenAt(400, 290), Color4B(255, 0, 0, 255), 2));
    EXPECT_TRUE(row(400, 310, Color4B(0, 255, 0, 255)));
    // x = 320 is still on the line, which runs from 300 to 500, but outside the model's outline.
    // This proves that the line was drawn and only hidden at the centre.
    EXPECT_TRUE(row(320, 290, Color4B(0, 255, 0, 255))) << "beside the model it shows";
}

TEST_F(DrawNode3DTest, ForegroundMakesTheGLObjectsAgainWithOneListener) {
    DrawNode3D* node = DrawNode3D::create();
    addLines(node, 10);
    node->setPosition(100, 100);
    scene()->addChild(node);
    frame();
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    // Counted after the node was made, so its own foreground listener is included.
    const size_t listeners = dispatcher->getListenerCount();
    const unsigned firstBuffer = node->getVertexBuffer();
    EXPECT_NE(firstBuffer, 0u);
    EXPECT_EQ(node->getVertexArray() != 0, VertexArrays::isSupported());
    if (VertexArrays::isSupported()) {
        EXPECT_TRUE(VertexArrays::isVertexArray(node->getVertexArray()));
    }

    foreground();
    const unsigned secondBuffer = node->getVertexBuffer();
    EXPECT_NE(secondBuffer, firstBuffer) << "a new buffer";
    // The new buffer is empty, so the node has to be marked for upload again from the vertices it
    // kept in memory.
    EXPECT_TRUE(node->isDirty());
    // A second event would show up a listener added on each return, which a single one might not.
    foreground();
    EXPECT_EQ(dispatcher->getListenerCount(), listeners) << "still one foreground listener";
    EXPECT_EQ(node->getCount(), 20) << "the segments stay";
    frame();
    // The node is at (100, 100) and its segments run 100 to the right at y 0 to 9, so this point
    // is halfway along the sixth one.
    EXPECT_TRUE(near(screenAt(150, 105), Color4B(255, 0, 0, 255))) << "the new objects draw";
}

TEST_F(DrawNode3DTest, DestroyingTheNodeRemovesItsListener) {
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    const size_t before = dispatcher->getListenerCount();
    {
        RefPtr<DrawNode3D> node = DrawNode3D::create();
        // Drops the pool's reference, leaving the RefPtr as the owner. Without this the node would
        // outlive the block and its listener would still be counted below.
        drainPool();
        EXPECT_EQ(dispatcher->getListenerCount(), before + 1);
    }
    EXPECT_EQ(dispatcher->getListenerCount(), before);
    foreground();  // nothing left to call
}

}  // namespace
