// A composition left out when it would come out the same: every change to what it is drawn from
// must make it drawn again, and what cannot be described always does.

#include <gtest/gtest.h>

#include <functional>

#include "WidgetPaintFixture.h"
#include "engine/core/Node.h"
#include "engine/render/DrawNode.h"
#include "engine/render/FrameBuffer.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "framework/nodes/QZSprite.h"
#include "game/widgets/PaintComposer.h"
#include "game/widgets/PaintInputs.h"

using namespace engine;

namespace {

class PaintInputsTest : public WidgetPaintFixture {};

// The same list goes through every case: unchanged() must say yes, a second compose must draw
// nothing, then one change must turn the answer to no and make the next compose draw. Checking
// both sides keeps a broken test of equality from passing as always drawn or never drawn.
TEST_F(PaintInputsTest, EveryChangeOfWhatAPictureIsComposedFromComposesItAgain) {
    const std::string red = dotPng("red.png", Color4B(255, 0, 0, 255));
    const std::string blue = dotPng("blue.png", Color4B(0, 0, 255, 255));
    RenderTexture* out = PaintComposer::createTexture(Size(16, 16));
    RenderTexture* canvas = PaintComposer::createTexture(Size(16, 16));
    canvas->setVisible(false);
    Sprite* mask = Sprite::create(red);
    mask->setPosition(8, 8);
    mask->setScale(4);
    mask->setVisible(false);
    Node* group = Node::create();
    Sprite* hidden = Sprite::create(blue);
    hidden->setVisible(false);
    group->addChild(hidden);
    // Shown only through a plain sprite of its texture.
    RenderTexture* shownOnly = PaintComposer::createTexture(Size(16, 16));
    // The list holds this sprite and not the render texture behind it, so a stroke into shownOnly
    // can be noticed only by way of the texture the sprite shows.
    Sprite* ofCanvas = Sprite::createWithTexture(shownOnly->getTexture());
    ofCanvas->setPosition(8, 8);
    ofCanvas->setVisible(false);
    PaintInputs inputs;
    // Captures by reference, so each call sees the pieces as the last change left them. The list
    // must match the one given to unchanged() below, in pieces and order.
    auto compose = [&] { inputs.compose(out, {mask, canvas, group, ofCanvas}); };
    compose();
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // The changes pile up and none is undone: the mask is still at (9, 8) when its colour changes.
    // Each entry must therefore differ from the state the entries before it leave behind.
    const Case cases[] = {
        {"a stroke into a picture drawn",
         [&] { PaintComposer::drawInto(canvas, false, {Sprite::create(blue)}); }},
        {"a stroke into a picture a sprite shows",
         [&] { PaintComposer::drawInto(shownOnly, false, {Sprite::create(red)}); }},
        {"a piece moved", [&] { mask->setPosition(9, 8); }},
        {"a piece's colour", [&] { mask->setColor(Color3B(10, 200, 30)); }},
        {"a piece's opacity", [&] { mask->setOpacity(100); }},
        {"a piece's blend", [&] { mask->setBlendFunc(PaintComposer::kMaskMultiply); }},
        {"a piece's picture", [&] { mask->setTexture(Sprite::create(blue)->getTexture()); }},
        {"a hidden child shown", [&] { hidden->setVisible(true); }},
        {"a child added", [&] { group->addChild(Sprite::create(red)); }},
        {"the picture drawn into by another", [&] { PaintComposer::clear(out); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(inputs.unchanged(out, {mask, canvas, group, ofCanvas}));
        // The frame buffer's version moves when something is drawn into it, so an equal number
        // afterwards shows that the compose was skipped.
        const unsigned long before = out->getFrameBuffer()->getVersion();
        compose();  // unchanged: left out
        EXPECT_EQ(out->getFrameBuffer()->getVersion(), before);
        c.change();
        EXPECT_FALSE(inputs.unchanged(out, {mask, canvas, group, ofCanvas}));
        compose();
        EXPECT_NE(out->getFrameBuffer()->getVersion(), before);
    }
    // The picture left standing is the one composing it afresh gives.
    RenderTexture* fresh = PaintComposer::createTexture(Size(16, 16));
    PaintComposer::drawInto(fresh, true, {mask, canvas, group, ofCanvas});
    // Every third pixel from 0 to 15 in both directions gives 36 samples, enough to reach the
    // edges as well as the middle.
    for (int y = 0; y < 16; y += 3)
        for (int x = 0; x < 16; x += 3) EXPECT_EQ(pixel(out, x, y), pixel(fresh, x, y)) << x << "," << y;

    // Drawing that cannot be described is drawn every time.
    DrawNode* dots = DrawNode::create();
    dots->drawDot(Vec2(4, 4), 2, Color4F(0, 1, 0, 1));
    Sprite* shaded = Sprite::create(red);
    // A state made for this sprite alone, around the shared program, so that the uniform set next
    // does not touch the state other sprites use.
    GLProgramState* ownState = GLProgramState::create(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR)
            ->getGLProgram());
    ownState->setUniformFloat("u_strength", 0.5f);
    shaded->setGLProgramState(ownState);
    for (Node* odd : {static_cast<Node*>(dots), static_cast<Node*>(shaded)}) {
        inputs.compose(out, {mask, odd});
        // Nothing changed since the compose just above, yet the answer must be no: one such piece
        // in the list is enough, even beside an ordinary mask.
        EXPECT_FALSE(inputs.unchanged(out, {mask, odd}));
    }
    // An ordinary list composed afterwards is remembered again, so the odd pieces leave no lasting
    // mark. After forget() the same untouched list counts as changed.
    inputs.compose(out, {mask});
    EXPECT_TRUE(inputs.unchanged(out, {mask}));
    inputs.forget();
    EXPECT_FALSE(inputs.unchanged(out, {mask}));
}

}  // namespace
