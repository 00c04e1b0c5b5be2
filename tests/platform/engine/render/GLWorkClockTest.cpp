// The time inside the GL calls that do GPU work: counted at the calls that do it, taken by the
// Director phase by phase, so that nothing of one frame is left for the next.

#include <gtest/gtest.h>

#include "GLTestEnvironment.h"
#include "RenderNodeFixture.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/GLWorkClock.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

using namespace engine;
using render_test::solidTexture;

namespace {

class GLWorkClockTest : public render_test::RenderNodeTest {
  protected:
    void SetUp() override {
        RenderNodeTest::SetUp();
        GLWorkClock::setEnabled(true);
        GLWorkClock::take();
    }
    void TearDown() override {
        GLWorkClock::setEnabled(true);
        RenderNodeTest::TearDown();
    }
    static const Director::FrameTiming& step() {
        Director::getInstance()->stepFrame(1.0f / 60.0f);
        return Director::getInstance()->getLastFrameTiming();
    }
};

TEST_F(GLWorkClockTest, CountsUploadsAndDrawsButNotStateCalls) {
    Texture2D* texture = solidTexture(Color4B::white());
    EXPECT_EQ(GLWorkClock::calls(), 1u);  // the upload
    EXPECT_GT(GLWorkClock::elapsedMs(), 0.0);

    GLWorkClock::take();
    Renderer renderer;
    const V3F_C4B_T2F_Quad quad = render_test::makeQuad(Rect(0, 0, 4, 4), Color4B::white());
    render_test::queueQuad(renderer, quad, texture, BlendFunc::alphaPremultiplied());
    renderer.render();
    // The vertices' upload and the draw; the program, texture and blend state cost nothing here.
    const GLWorkClock::Taken drawn = GLWorkClock::take();
    EXPECT_GE(drawn.calls, 2u);
    EXPECT_GT(drawn.ms, 0.0);
    EXPECT_EQ(GLWorkClock::calls(), 0u);
    EXPECT_EQ(GLWorkClock::elapsedMs(), 0.0);
}

TEST_F(GLWorkClockTest, FrameTakesEachPhasesGLTimeAndLeavesNothingForTheNext) {
    Sprite* sprite = Sprite::createWithTexture(solidTexture(Color4B(255, 0, 0, 255)));
    sprite->setPosition(100, 100);
    scene()->addChild(sprite);

    // The upload between the frames is the next frame's "before", not one of its phases.
    const Director::FrameTiming first = step();
    EXPECT_GT(first.glBeforeMs, 0.0);
    EXPECT_EQ(first.glUpdateMs, 0.0);
    EXPECT_GT(first.glVisitMs, 0.0);  // the screen's clear
    EXPECT_GT(first.glDrawMs, 0.0);   // the sprite's upload and draw
    EXPECT_GE(first.glCalls, 3u);
    EXPECT_LE(first.glMs(), first.updateMs + first.visitMs + first.drawMs);
    EXPECT_EQ(GLWorkClock::calls(), 0u);

    const Director::FrameTiming second = step();
    EXPECT_EQ(second.glBeforeMs, 0.0);
    EXPECT_GE(second.glCalls, 3u);

    // GL work in update (a picture made by a frame hook, as a render texture drawn by a
    // scheduled callback would be) is update's.
    const int hook = Director::getInstance()->addFrameHook([](float) { solidTexture(Color4B::white()); });
    const Director::FrameTiming hooked = step();
    Director::getInstance()->removeFrameHook(hook);
    EXPECT_GT(hooked.glUpdateMs, 0.0);
    EXPECT_EQ(hooked.glCalls, second.glCalls + 1);
}

TEST_F(GLWorkClockTest, OffCountsNothing) {
    GLWorkClock::setEnabled(false);
    scene()->addChild(Sprite::createWithTexture(solidTexture(Color4B::white())));
    const Director::FrameTiming off = step();
    EXPECT_EQ(off.glCalls, 0u);
    EXPECT_EQ(off.glBeforeMs + off.glMs(), 0.0);
    EXPECT_GT(off.drawMs, 0.0);
}

}  // namespace
