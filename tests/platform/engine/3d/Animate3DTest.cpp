// 3D animations of the stand-in model: lookup by (file, name), and the animate action moving the
// node-animated arm and the skinned tail, in the boxes and on the screen.

#include <gtest/gtest.h>

#include "GLTestEnvironment.h"
#include "RenderNodeFixture.h"
#include "engine/3d/Animate3D.h"
#include "engine/3d/Animation3D.h"
#include "engine/3d/Model3DCache.h"
#include "engine/3d/Sprite3D.h"
#include "engine/actions/Repeat.h"
#include "engine/base/Log.h"
#include "engine/core/Scene.h"

using namespace engine;

namespace {

const char* const kModel = "models/toy3d.gltf";

class Animate3DTest : public render_test::RenderNodeTest {
  protected:
    void TearDown() override {
        // The cache is reached through a shared instance, so it is emptied here to keep one test's
        // models from being reused by the next.
        Model3DCache::getInstance()->removeAll();
        RenderNodeTest::TearDown();
    }
    Sprite3D* addToy() {
        // Returns null after a recorded failure, because ASSERT macros cannot be used in a
        // function that returns a value; callers therefore check the result themselves.
        Sprite3D* sprite = Sprite3D::create(kModel);
        EXPECT_NE(sprite, nullptr);
        if (!sprite) return nullptr;
        sprite->setTexture("models/toy3d_red.png");
        sprite->setPosition(400, 300);
        scene()->addChild(sprite);
        return sprite;
    }
};

TEST_F(Animate3DTest, AnimationsAreFoundByFileAndName) {
    Animation3D* byDefault = Animation3D::create(kModel);
    ASSERT_NE(byDefault, nullptr);
    EXPECT_FLOAT_EQ(byDefault->getDuration(), 1.0f);
    EXPECT_EQ(byDefault->getIndex(), 0) << "the file's first animation";
    Animation3D* wave = Animation3D::create(kModel, "wave");
    ASSERT_NE(wave, nullptr);
    EXPECT_FLOAT_EQ(wave->getDuration(), 0.5f);
    // Equal pointers show that both animations share one loaded model.
    EXPECT_EQ(wave->getModel(), byDefault->getModel()) << "one read of the file";

    Log::clear();
    // An unknown name, an unknown file and a null animation each give null.
    EXPECT_EQ(Animation3D::create(kModel, "dance"), nullptr);
    EXPECT_TRUE(Log::contains("has no animation \"dance\""));
    EXPECT_EQ(Animation3D::create("models/none.gltf"), nullptr);
    EXPECT_EQ(Animate3D::create(nullptr), nullptr);
}

TEST_F(Animate3DTest, NodeAnimationMovesTheArm) {
    Sprite3D* sprite = addToy();
    ASSERT_NE(sprite, nullptr);
    sprite->runAction(Animate3D::create(Animation3D::create(kModel)));
    stepTime(0.5f);
    // The box is in the model's own coordinates, without the sprite's position. Halfway through
    // the one-second animation the arm's centre is at 125, and its half width of 15 gives 140; at
    // home it is 75 + 15 = 90.
    EXPECT_NEAR(sprite->getAABB()._max.x, 140, 0.5f) << "the arm at x 125";
    frame();
    // The screen adds the sprite's x of 400, so the arm's centre at 125 is drawn at 525.
    EXPECT_TRUE(render_test::near(screen(525, 300), Color4B(255, 0, 0, 255), 2));
    EXPECT_TRUE(render_test::near(screen(470, 300), Color4B(0, 0, 0, 255), 0)) << "and gone from x 75";
    // 1.1 s in total is past the animation's end, so the action has been removed.
    stepTime(0.6f);
    EXPECT_NEAR(sprite->getAABB()._max.x, 90, 0.5f) << "back home at the end";
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

TEST_F(Animate3DTest, SkinnedTailFollowsItsJoint) {
    Sprite3D* sprite = addToy();
    ASSERT_NE(sprite, nullptr);
    frame();
    // Black before the animation, so the red found here later must come from the moved tail. The
    // point is -103, 30 in model coordinates.
    EXPECT_TRUE(render_test::near(screen(297, 330), Color4B(0, 0, 0, 255), 0));
    sprite->runAction(Animate3D::create(Animation3D::create(kModel, "wave")));
    // Longer than the 0.5 s of "wave", so the final pose is checked; it stays after the action
    // ends.
    stepTime(0.6f);
    const AABB box = sprite->getAABB();
    EXPECT_NEAR(box._min.x, -105, 0.5f) << "the tip turned a quarter about its joint";
    EXPECT_NEAR(box._max.y, 50, 0.5f);
    frame();
    EXPECT_TRUE(render_test::near(screen(297, 330), Color4B(255, 0, 0, 255), 2));
}

TEST_F(Animate3DTest, PlaysASpanAndRepeats) {
    Sprite3D* sprite = addToy();
    ASSERT_NE(sprite, nullptr);
    // From 0.25 s for 0.25 s: the arm goes from x 100 to 125, three times over.
    RefPtr<Animate3D> span = Animate3D::create(Animation3D::create(kModel), 0.25f, 0.25f);
    ASSERT_NE(span, nullptr);
    sprite->runAction(Repeat::create(span.get(), 3));
    stepFrames(1, 0.01f);
    // At 0.26 s the arm has gone 0.01 of 0.25 s through the span: 100 + 25 * 0.04 = 101, plus the
    // half width of 15 gives 116.
    EXPECT_NEAR(sprite->getAABB()._max.x, 116, 1.0f);
    // Three rounds take 0.75 s. At 0.51 s the third has just begun, and at 0.81 s the action is
    // over, with the arm left at 125.
    stepTime(0.5f);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 1u) << "third round";
    stepTime(0.3f);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(sprite->getAABB()._max.x, 140, 0.5f);
    // The reverse plays the span back.
    sprite->runAction(span->reverse());
    stepTime(0.3f);
    // Played backwards, the span ends where it began: 100 + 15 = 115.
    EXPECT_NEAR(sprite->getAABB()._max.x, 115, 0.5f);
}

}  // namespace
