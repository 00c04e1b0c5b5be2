// Draw node, nine-slice sprite, parallax node, sprite batch node and frame animation.

#include <gtest/gtest.h>

#include "GLTestEnvironment.h"
#include "RenderNodeFixture.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/TransitionFade.h"
#include "engine/render/Animate.h"
#include "engine/render/Animation.h"
#include "engine/render/AnimationCache.h"
#include "engine/render/DrawNode.h"
#include "engine/render/LayerColor.h"
#include "engine/render/ParallaxNode.h"
#include "engine/render/Renderer.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteBatchNode.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"

using namespace engine;
using render_test::near;

namespace {

// Adds nothing to the base fixture; it groups the tests under one name. Most follow one pattern:
// build a node, add it to the scene, draw a frame, then compare chosen pixels or node state.
class NodeKindsTest : public render_test::RenderNodeTest {};

TEST_F(NodeKindsTest, DrawNodeShapes) {
    DrawNode* d = DrawNode::create();
    d->drawSolidRect(Vec2(10, 10), Vec2(50, 50), Color4F(1, 0, 0, 1));
    d->drawDot(Vec2(100, 30), 10, Color4F(0, 1, 0, 0.5f));
    // The segment runs along y = 130 on screen once the node is moved. The check at y = 136 is 6
    // points off that axis, beyond the 4 given here.
    d->drawSegment(Vec2(150, 30), Vec2(250, 30), 4, Color4F(0, 0, 1, 1));
    d->drawLine(Vec2(300, 10), Vec2(300, 60), Color4F(1, 1, 1, 1));
    const Vec2 tri[3] = {Vec2(400, 10), Vec2(440, 10), Vec2(420, 50)};
    d->drawPolygon(tri, 3, Color4F(1, 1, 0, 1), 0, Color4F());
    // Shapes are given in the node's own space, so this move adds 100 to each y: the square's
    // centre (30, 30) is read at (30, 130).
    d->setPosition(0, 100);
    scene()->addChild(d);
    frame();
    EXPECT_EQ(screen(30, 130), Color4B(255, 0, 0, 255));
    // Half of 255 is about 128, and the tolerance in near absorbs the rounding of the blend, so
    // this pixel is not compared exactly.
    EXPECT_TRUE(near(screen(100, 130), Color4B(0, 128, 0, 255)));  // premultiplied half green over black
    EXPECT_EQ(screen(200, 130), Color4B(0, 0, 255, 255));
    EXPECT_EQ(screen(200, 136), Color4B(0, 0, 0, 255));  // outside the segment's thickness
    EXPECT_EQ(screen(420, 120), Color4B(255, 255, 0, 255));
    EXPECT_EQ(screen(60, 130), Color4B(0, 0, 0, 255));
    // The node stays in the scene. The vertex count drops at once, and the next frame shows that
    // nothing of the old shapes is still drawn.
    d->clear();
    EXPECT_EQ(d->getTriangleVertexCount(), 0u);
    frame();
    EXPECT_EQ(screen(30, 130), Color4B(0, 0, 0, 255));
}

TEST_F(NodeKindsTest, NineSliceKeepsCornersAndStretchesTheCentre) {
    // 6 x 6 picture: a 2-pixel red border around a green centre.
    std::string pic = writePng("frame.png", 6, 6, [](int x, int y) {
        bool border = x < 2 || y < 2 || x >= 4 || y >= 4;
        return border ? Color4B(255, 0, 0, 255) : Color4B(0, 255, 0, 255);
    });
    // The empty first rectangle selects the whole picture, as the original size of 6 x 6 confirms.
    // The second marks the 2 x 2 centre that may stretch.
    Scale9Sprite* s = Scale9Sprite::create(pic, Rect(), Rect(2, 2, 2, 2));
    ASSERT_NE(s, nullptr);
    // Nearest-pixel sampling keeps red and green from blending where the tiny picture is enlarged;
    // the exact colour comparisons below depend on it.
    s->getSprite()->getTexture()->setAliasTexParameters();
    EXPECT_EQ(s->getOriginalSize(), Size(6, 6));
    // At 100 x 60 the corners stay 2 x 2 and the centre grows to 96 x 56, covering x 102 to 198
    // and y 102 to 158 on screen. So (103, 130) is already green and (198, 158) is the first pixel
    // of the far corner.
    s->setContentSize(Size(100, 60));
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(100, 100);
    scene()->addChild(s);
    frame();
    EXPECT_EQ(screen(101, 101), Color4B(255, 0, 0, 255));  // corner keeps its 2 points
    EXPECT_EQ(screen(103, 130), Color4B(0, 255, 0, 255));  // the centre starts 2 points in
    EXPECT_EQ(screen(150, 130), Color4B(0, 255, 0, 255));
    EXPECT_EQ(screen(198, 158), Color4B(255, 0, 0, 255));

    s->setScale9Enabled(false);  // the whole picture stretched: borders a third of the size
    frame();
    // Stretched whole, the left border is 100 * 2 / 6, about 33 points wide, and reaches x = 133.
    // This pixel lay in the green centre while slicing was on, so it tells the two modes apart.
    EXPECT_EQ(screen(120, 130), Color4B(255, 0, 0, 255));
    EXPECT_FALSE(s->isScale9Enabled());

    s->setScale9Enabled(true);
    s->setState(Scale9Sprite::State::GRAY);
    frame();
    // Read at the centre, where the picture is pure green: the state has to turn it into equal
    // red, green and blue.
    Color4B grey = screen(150, 130);
    EXPECT_TRUE(near(grey, Color4B(150, 150, 150, 255), 2));

    Log::setEchoToStderr(false);
    // The same missing file is reported in two ways: the factory returns null, while initWithFile
    // on an existing object returns false.
    EXPECT_EQ(Scale9Sprite::create("/missing.png"), nullptr);
    Scale9Sprite* empty = Scale9Sprite::create();
    EXPECT_FALSE(empty->initWithFile("/missing.png"));
    Log::setEchoToStderr(true);
}

TEST_F(NodeKindsTest, ParallaxChildrenMoveByTheirRatio) {
    ParallaxNode* p = ParallaxNode::create();
    Node* far = Node::create();
    // This local hides the colour comparison of the same name for the rest of the test, which
    // checks positions and not pixels.
    Node* near = Node::create();
    // The arguments after the child are its z order, its ratio and its offset. A ratio of 0 in y
    // means the child does not follow the parallax node vertically.
    p->addChild(far, 0, Vec2(0.5f, 0), Vec2(10, 20));
    p->addChild(near, 1, Vec2(1, 1), Vec2());
    Node* holder = Node::create();
    // The holder makes the node's absolute position differ from its own: 100 + 100 = 200 in x. The
    // expected values hold only if the absolute one is used.
    holder->setPosition(100, 0);
    holder->addChild(p);
    scene()->addChild(holder);
    p->setPosition(100, 50);
    // Children are placed while the node is visited, so a frame has to pass before their positions
    // can be checked.
    frame();
    // Absolute position (200, 50): -p + p * ratio + offset.
    EXPECT_EQ(far->getPosition(), Vec2(-200 + 100 + 10, -50 + 0 + 20));
    EXPECT_EQ(near->getPosition(), Vec2(0, 0));
    // The local x of -90 plus the node's absolute 200 gives 110, and -30 + 50 gives 20.
    EXPECT_EQ(far->convertToWorldSpace(Vec2()), Vec2(110, 20));

    // The visit offset cancels a move of the holder: the children keep their world places moved
    // by the holder's move alone, whatever their ratio.
    holder->setPosition(40, 0);
    // The holder moved by -60, so the node is now at 140; adding 60 restores the 200 used for the
    // ratio. The far child keeps its local x of -90 and lands at 140 - 90 = 50. Without the offset
    // it would get -140 + 70 + 10 = -60 and land at 80.
    ParallaxNode::setVisitOffset(Vec2(60, 0));
    frame();
    // The offset is static and shared by all parallax nodes, so it must be cleared or it would
    // carry over into later tests.
    ParallaxNode::setVisitOffset(Vec2());
    EXPECT_EQ(far->convertToWorldSpace(Vec2()), Vec2(50, 20));
    EXPECT_EQ(near->convertToWorldSpace(Vec2()), Vec2(140, 50));
}

TEST_F(NodeKindsTest, BatchNodeTakesOnlySpritesOfItsTexture) {
    std::string a = writePng("a.png", 2, 2, [](int, int) { return Color4B::white(); });
    std::string b = writePng("b.png", 2, 2, [](int, int) { return Color4B::white(); });
    SpriteBatchNode* batch = SpriteBatchNode::create(a, 29);
    ASSERT_NE(batch, nullptr);
    Log::setEchoToStderr(false);
    batch->addChild(Sprite::create(a));
    batch->addChild(Sprite::create(b));
    batch->addChild(Node::create());
    Log::setEchoToStderr(true);
    // Just the first child is accepted. The second has identical pixels but another texture, and
    // the third is no sprite. The first was created separately from the batch, so loading one path
    // twice must yield the same texture.
    EXPECT_EQ(batch->getChildrenCount(), 1u);
    EXPECT_EQ(SpriteBatchNode::create("/missing.png"), nullptr);
}

TEST_F(NodeKindsTest, AnimateShowsFramesByDelayAndRestores) {
    std::string pic = writePng("strip.png", 3, 1, [](int x, int) {
        return Color4B(x == 0 ? 255 : 0, x == 1 ? 255 : 0, x == 2 ? 255 : 0, 255);
    });
    Sprite* s = Sprite::create(pic);
    Texture2D* tex = s->getTexture();
    std::vector<SpriteFrame*> frames;
    // Each frame is one pixel of the 3 x 1 strip, so the displayed frame can be told by its
    // texture rectangle.
    for (int i = 0; i < 3; ++i) frames.push_back(SpriteFrame::createWithTexture(tex, Rect(i, 0, 1, 1)));
    Animation* animation = Animation::createWithSpriteFrames(frames, 0.1f);
    animation->setRestoreOriginalFrame(true);
    AnimationCache::getInstance()->addAnimation(animation, "walk");
    ASSERT_EQ(AnimationCache::getInstance()->getAnimation("walk"), animation);
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.3f);
    scene()->addChild(s);
    Animate* animate = Animate::create(animation);
    s->runAction(animate);
    // The steps aim at the middle of each 0.1 s frame, at 0.05, 0.15 and 0.25 s, so small rounding
    // errors in the time cannot select a neighbouring frame.
    stepFrames(1, 0.05f);
    EXPECT_TRUE(s->isFrameDisplayed(frames[0]));
    stepFrames(1, 0.1f);  // 0.15 s
    EXPECT_TRUE(s->isFrameDisplayed(frames[1]));
    RefPtr<Animate> back(animate->reverse());  // kept past the frame's pool drain
    stepFrames(1, 0.1f);                       // 0.25 s
    EXPECT_TRUE(s->isFrameDisplayed(frames[2]));
    stepFrames(1, 0.1f);  // finished: the whole strip again
    // A width of 3 is the sprite's original rectangle; without the restore setting, the last
    // frame's width of 1 would remain.
    EXPECT_EQ(s->getTextureRect().size, Size(3, 1));
    s->runAction(back.get());
    stepFrames(1, 0.05f);
    // The reversed action begins with the last frame, so the same 0.05 s that showed frame 0
    // before now shows frame 2.
    EXPECT_TRUE(s->isFrameDisplayed(frames[2]));
    // The cache is a singleton; destroying it keeps "walk" from reaching later tests.
    AnimationCache::destroyInstance();
}

}  // namespace

namespace {

// The fade's colour covers the outgoing scene, then uncovers the incoming one.
TEST_F(NodeKindsTest, FadeTransitionDrawsItsColourOverTheScenes) {
    // Builds a scene filled by one opaque colour, so a single pixel tells which scene is visible
    // and how far it is covered.
    auto sceneOf = [](const Color4B& c) {
        Scene* s = Scene::create();
        s->addChild(LayerColor::create(c, 1363, 768));
        return s;
    };
    Director* director = Director::getInstance();
    director->replaceScene(sceneOf(Color4B(255, 0, 0, 255)));
    frame();
    EXPECT_TRUE(near(screen(600, 400), Color4B(255, 0, 0, 255))) << "the red scene runs";

    // The 1 s is split in two: the first half fades the red scene to black, the second fades black
    // away from the blue one.
    director->replaceScene(TransitionFade::create(1.0f, sceneOf(Color4B(0, 0, 255, 255)), Color3B::black()));
    stepFrames(1, 0.25f);  // the transition starts
    stepFrames(1, 0.25f);  // a quarter through: red half covered
    frame();
    const Color4B quarter = screen(600, 400);
    // No blue may show yet, since the incoming scene stays hidden until the middle. Red at half
    // cover is about 127, and the bounds of 90 and 170 leave room on both sides.
    EXPECT_EQ(quarter.b, 0);
    EXPECT_GT(quarter.r, 90);
    EXPECT_LT(quarter.r, 170);

    stepFrames(1, 0.25f);  // at the middle: all black
    frame();
    EXPECT_TRUE(near(screen(600, 400), Color4B(0, 0, 0, 255), 20));

    // Four steps add a full second where half a second is left, so the transition has ended and
    // handed over to the incoming scene before the last check.
    stepFrames(4, 0.25f);  // done: the blue scene runs alone
    frame();
    EXPECT_TRUE(near(screen(600, 400), Color4B(0, 0, 255, 255)));
}

}  // namespace
