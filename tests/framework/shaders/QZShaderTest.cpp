/*
 * Draws sprites through the framework's shader effects and reads pixels back, so a case can fail
 * on the colour that reaches the screen and not just on a stored value. The drawing tests follow
 * one path: write a small picture, create the sprite from it, place it with show(), tune it, call
 * frame() and compare screenAt() with a colour worked out by hand. Programs are looked up by name
 * and shared between sprites, while uniforms belong to a single sprite. Because of that sharing,
 * the first test needs its effect names to be unbuilt when it starts, and it asks for each name
 * before it creates a sprite.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../SpriteTestFixture.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/TextureCache.h"
#include "framework/nodes/QZSprite.h"
#include "framework/shaders/QZSpriteBlendEquation.h"
#include "framework/shaders/QZSpriteShader.h"
#include "framework/shaders/QZSpriteShaderBlur.h"
#include "framework/shaders/QZSpriteShaderBlurQuick.h"
#include "framework/shaders/QZSpriteShaderColor.h"
#include "framework/shaders/QZSpriteShaderColorHSL.h"
#include "framework/shaders/QZSpriteShaderGray.h"
#include "framework/shaders/QZSpriteShaderHue.h"
#include "framework/shaders/QZSpriteShaderLuminosity.h"
#include "framework/shaders/QZSpriteShaderMosaic.h"
#include "framework/shaders/QZSpriteShaderMultiply.h"
#include "framework/shaders/QZSpriteShaderOverlay.h"
#include "framework/shaders/QZSpriteShaderSaturation.h"
#include "framework/shaders/QZSpriteShaderScreen.h"

using engine::BlendFunc;
using engine::Color3B;
using engine::Color4B;
using engine::GLProgram;
using engine::Rect;
using engine::TextureCache;
using engine::Vec2;

namespace {

// Comparing GLProgram pointers is how these tests tell which shader a sprite uses, so both
// look-ups return the raw pointer and take no reference.
class QZShaderTest : public SpriteTestFixture {
  protected:
    // The program a sprite draws with (null: the engine's default).
    static GLProgram* programOf(engine::Sprite* s) {
        // A sprite may have no state of its own; without the check the next line would go through
        // a null pointer.
        engine::GLProgramState* state = s->getGLProgramState();
        return state ? state->getGLProgram() : nullptr;
    }
    // Asks the engine by name on each call, so a sprite that leaves the grey state is compared
    // with the program the engine holds under that name.
    static GLProgram* standardProgram() {
        return engine::GLProgramState::getOrCreateWithGLProgramName(
                   GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP)
            ->getGLProgram();
    }
    // A sprite shown at `at` (its centre) in the scene.
    template <typename T>
    T* show(T* s, const Vec2& at) {
        EXPECT_NE(s, nullptr);
        s->setPosition(at);
        scene()->addChild(s);
        // Returning the concrete type lets a test create, place and keep a sprite in one line and
        // still reach the setters of its effect class.
        return s;
    }
};

using Maker = std::function<QZSpriteShader*(const char*)>;

// The order inside the loop matters: the name must give nothing, then two sprites are created,
// then the name must give one program that both of them hold. Asking after make() would not show
// that building waits for the first use.
TEST_F(QZShaderTest, EveryEffectBuildsItsNamedProgramOnceAndSharesIt) {
    struct Case {
        const char* name;
        Maker make;
        // True when the program is expected to have a mask uniform; checked through
        // getMaskLocation(), where -1 stands for a uniform the program does not have.
        bool usesMask;
    };
    // The seven effects that combine the sprite with a second picture expect a mask, the last four
    // work on the sprite alone. Lambdas wrap the create() functions because these return different
    // classes, while Maker needs one signature.
    const std::vector<Case> cases = {
        {"hue", [](const char* f) { return QZSpriteShaderHue::create(f); }, true},
        {"saturation", [](const char* f) { return QZSpriteShaderSaturation::create(f); }, true},
        {"luminosity", [](const char* f) { return QZSpriteShaderLuminosity::create(f); }, true},
        {"color", [](const char* f) { return QZSpriteShaderColor::create(f); }, true},
        {"screen", [](const char* f) { return QZSpriteShaderScreen::create(f); }, true},
        {"multiply", [](const char* f) { return QZSpriteShaderMultiply::create(f); }, true},
        {"overlay", [](const char* f) { return QZSpriteShaderOverlay::create(f); }, true},
        {"colorhsl", [](const char* f) { return QZSpriteShaderColorHSL::create(f); }, false},
        {"blur", [](const char* f) { return QZSpriteShaderBlur::create(f); }, false},
        {"blurQuick", [](const char* f) { return QZSpriteShaderBlurQuick::create(f); }, false},
        {"mosaic", [](const char* f) { return QZSpriteShaderMosaic::create(f); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QZSpriteShader::getShader(c.name), nullptr);  // nothing is built before use
        QZSpriteShader* first = c.make("a.png");
        QZSpriteShader* second = c.make("a.png");
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(first->getShaderName(), std::string(c.name));
        GLProgram* program = QZSpriteShader::getShader(c.name);
        ASSERT_NE(program, nullptr);
        EXPECT_EQ(programOf(first), program);
        EXPECT_EQ(programOf(second), program);
        // One program, but uniforms of their own.
        EXPECT_NE(first->getGLProgramState(), second->getGLProgramState());
        EXPECT_EQ(first->getMaskLocation() != -1, c.usesMask);
        // The program exists by now, so a null result here comes from the picture that cannot be
        // loaded.
        EXPECT_EQ(c.make("missing.png"), nullptr);
    }
    // The class's own look-up and the look-up by name must lead to the same program, not to two
    // builds of the same source.
    EXPECT_EQ(QZSpriteShaderBlur::getShader(), QZSpriteShader::getShader("blur"));
    // Asked before the grey class is used here: the name gives nothing, yet the class's own
    // getShader() on the next line returns a program.
    EXPECT_EQ(QZSpriteShader::getShader("gray"), nullptr);
    EXPECT_NE(QZSpriteShaderGray::getShader(), nullptr);
    // Source that does not compile must leave no entry behind, or a later look-up by that name
    // would hand out a program that cannot draw.
    EXPECT_EQ(QZSpriteShader::addShader("broken", "void main() { nonsense; }"), nullptr);
    EXPECT_EQ(QZSpriteShader::getShader("broken"), nullptr);
}

// Refused values are dropped, not clamped: sample count 1 leaves 3, radius 0 leaves 5 and mosaic
// -1 leaves 12. The accepted values that follow show that the setters still work after a refusal.
TEST_F(QZShaderTest, EffectSettersKeepTheirDefaultsOutsideTheirRanges) {
    QZSpriteShaderBlur* blur = QZSpriteShaderBlur::create("a.png");
    QZSpriteShaderMosaic* mosaic = QZSpriteShaderMosaic::create("a.png");
    EXPECT_FLOAT_EQ(blur->getBlurRadius(), 5);
    EXPECT_FLOAT_EQ(blur->getBlurSampleNum(), 3);
    EXPECT_FLOAT_EQ(mosaic->getMosaic(), 12);
    blur->setBlurSampleNum(1);
    blur->setBlurRadius(0);
    mosaic->setMosaic(-1);
    EXPECT_FLOAT_EQ(blur->getBlurRadius(), 5);
    EXPECT_FLOAT_EQ(blur->getBlurSampleNum(), 3);
    EXPECT_FLOAT_EQ(mosaic->getMosaic(), 12);
    blur->setBlurSampleNum(4);
    blur->setBlurRadius(2.5f);
    mosaic->setMosaic(3);
    EXPECT_FLOAT_EQ(blur->getBlurRadius(), 2.5f);
    EXPECT_FLOAT_EQ(blur->getBlurSampleNum(), 4);
    EXPECT_FLOAT_EQ(mosaic->getMosaic(), 3);

    QZSpriteShaderColorHSL* hsl = QZSpriteShaderColorHSL::create("a.png");
    EXPECT_FLOAT_EQ(hsl->getSaturationScale(), 1);
    EXPECT_FLOAT_EQ(hsl->getLuminosityScale(), 1);
    // Bytes become fractions of 255 for the shader: 255 gives 1, 51 gives 51 / 255 = 0.2 and 0
    // stays 0.
    hsl->setMaskColor(Color3B(255, 51, 0));
    EXPECT_FLOAT_EQ(hsl->getMaskColor()[0], 1);
    EXPECT_FLOAT_EQ(hsl->getMaskColor()[1], 0.2f);
    EXPECT_FLOAT_EQ(hsl->getMaskColor()[2], 0);
}

// Each effect drawn over one picture T with mask M; the centre pixel compared (1 unit rounding).
TEST_F(QZShaderTest, EffectsComputeTheirColours) {
    // Picture and mask are each one flat colour, so the pixel read at the centre does not depend
    // on where exactly the shader samples.
    struct Case {
        const char* name;
        Maker make;
        Color4B texture, mask;  // no mask when all zero
        std::function<void(QZSpriteShader*)> tune;
        Color4B expected;
    };
    const Color4B none(0, 0, 0, 0);
    // Worked numbers, with channels as fractions of 255. Screen: 1 - (1 - 0.502)^2 = 0.752, about
    // 191. Overlay for 64 under 128: 2 x 0.251 x 0.502 = 0.252, about 64; for 191 the mirrored
    // formula 1 - 2 x 0.251 x 0.498 gives 0.75, about 191. Luminosity: pure red keeps its hue and
    // full saturation but takes lightness 0.251, so its red channel becomes 2 x 0.251 = 0.502,
    // which is 128.
    const std::vector<Case> cases = {
        {"hue takes the mask's hue", [](const char* f) { return QZSpriteShaderHue::create(f); },
         Color4B(255, 0, 0, 255), Color4B(0, 255, 0, 255), nullptr, Color4B(0, 255, 0, 255)},
        {"hue over a transparent mask texel is the plain sprite",
         [](const char* f) { return QZSpriteShaderHue::create(f); }, Color4B(255, 0, 0, 255),
         Color4B(0, 255, 0, 0), nullptr, Color4B(255, 0, 0, 255)},
        {"luminosity takes the mask's lightness",
         [](const char* f) { return QZSpriteShaderLuminosity::create(f); }, Color4B(255, 0, 0, 255),
         Color4B(64, 64, 64, 255), nullptr, Color4B(128, 0, 0, 255)},
        {"saturation takes the mask's saturation",
         [](const char* f) { return QZSpriteShaderSaturation::create(f); }, Color4B(255, 0, 0, 255),
         Color4B(128, 128, 128, 255), nullptr, Color4B(128, 128, 128, 255)},
        {"color takes hue and saturation", [](const char* f) { return QZSpriteShaderColor::create(f); },
         Color4B(128, 128, 128, 255), Color4B(0, 0, 255, 255), nullptr, Color4B(0, 0, 255, 255)},
        {"screen", [](const char* f) { return QZSpriteShaderScreen::create(f); }, Color4B(128, 128, 128, 255),
         Color4B(128, 128, 128, 255), nullptr, Color4B(191, 191, 191, 255)},
        {"multiply", [](const char* f) { return QZSpriteShaderMultiply::create(f); },
         Color4B(255, 255, 255, 255), Color4B(128, 64, 255, 255), nullptr, Color4B(128, 64, 255, 255)},
        {"overlay darkens below half and lightens above",
         [](const char* f) { return QZSpriteShaderOverlay::create(f); }, Color4B(64, 191, 0, 255),
         Color4B(128, 128, 128, 255), nullptr, Color4B(64, 191, 0, 255)},
        {"colorhsl with the scales", [](const char* f) { return QZSpriteShaderColorHSL::create(f); },
         Color4B(255, 0, 0, 255), none,
         [](QZSpriteShader* s) { static_cast<QZSpriteShaderColorHSL*>(s)->setMaskColor(Color3B(0, 0, 255)); },
         Color4B(0, 0, 128, 255)},
        {"colorhsl lightness scale", [](const char* f) { return QZSpriteShaderColorHSL::create(f); },
         Color4B(255, 0, 0, 255), none,
         [](QZSpriteShader* s) {
             // The cast holds because the make function of this same case builds a
             // QZSpriteShaderColorHSL.
             auto* hsl = static_cast<QZSpriteShaderColorHSL*>(s);
             hsl->setMaskColor(Color3B(0, 0, 255));
             // Same picture and mask colour as the case before, so only the scale differs: blue
             // 128 at the default scale 1 becomes 255 at scale 2.
             hsl->setLuminosityScale(2);
         },
         Color4B(0, 0, 255, 255)},
        {"blur keeps a flat picture", [](const char* f) { return QZSpriteShaderBlur::create(f); },
         Color4B(100, 150, 200, 255), none, nullptr, Color4B(100, 150, 200, 255)},
        {"quick blur keeps a flat picture", [](const char* f) { return QZSpriteShaderBlurQuick::create(f); },
         Color4B(100, 150, 200, 255), none, nullptr, Color4B(100, 150, 200, 255)},
        {"mosaic ignores the tint", [](const char* f) { return QZSpriteShaderMosaic::create(f); },
         Color4B(100, 150, 200, 255), none, [](QZSpriteShader* s) { s->setColor(Color3B(255, 0, 0)); },
         Color4B(100, 150, 200, 255)},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // The index gives each case a file name of its own; with a shared name the texture cache
        // could return the picture of an earlier case.
        const std::string file = solidPng("t" + std::to_string(i) + ".png", c.texture);
        QZSpriteShader* s = show(c.make(file.c_str()), Vec2(100, 100));
        ASSERT_NE(s, nullptr);
        s->setScale(4);  // away from the edges, where the blurs and the mosaic reach outside
        // Only the all-zero colour means no mask. The transparent hue mask (0, 255, 0, 0) still
        // has green in it, so it is set as a real mask.
        if (!(c.mask == none)) {
            const std::string maskFile = solidPng("m" + std::to_string(i) + ".png", c.mask);
            s->setMaskTexture(TextureCache::getInstance()->addImage(maskFile));
        }
        // Calling an empty std::function throws, and the cases without tuning pass nullptr.
        if (c.tune) c.tune(s);
        frame();
        const Color4B got = screenAt(100, 100);
        EXPECT_TRUE(near(got, c.expected, 2))
            << int(got.r) << "," << int(got.g) << "," << int(got.b) << "," << int(got.a);
        // Every case draws at the same point, so the old sprite has to leave before the next one
        // is shown.
        s->removeFromParent();
    }
}

TEST_F(QZShaderTest, QuickBlurSoftensAnEdge) {
    // Sixteen texels at scale 8 cover 128 screen units around x = 100, so the step from black to
    // white lies at x = 100 and one texel is 8 units wide.
    const std::string file = writePng("edge.png", 16, 16, [](int x, int) {
        return x < 8 ? Color4B(0, 0, 0, 255) : Color4B(255, 255, 255, 255);
    });
    QZSpriteShaderBlurQuick* s = show(QZSpriteShaderBlurQuick::create(file.c_str()), Vec2(100, 100));
    s->setScale(8);
    frame();
    const Color4B atEdge = screenAt(100 + 4, 100);  // half a texel right of the edge
    // Without a blur this point would be plain white, 255. The upper bound proves that black was
    // mixed in, the lower one that the point still leans to the white side.
    EXPECT_GT(atEdge.r, 140);
    EXPECT_LT(atEdge.r, 250);
    // Forty units are five texels from the step; the blur must not reach that far on either side.
    EXPECT_TRUE(near(screenAt(100 - 40, 100), Color4B(0, 0, 0, 255)));
    EXPECT_TRUE(near(screenAt(100 + 40, 100), Color4B(255, 255, 255, 255)));
}

// Background grey 128 everywhere; the effect sprite is red (255, 0, 0), its child blue
// (0, 0, 100), a sibling drawn after them blue too; all three add their colour (blend ONE, ONE).
TEST_F(QZShaderTest, BlendEquationAppliesToTheSpriteAndItsChildrenOnly) {
    // One white picture serves all the sprites, because setColor() multiplies it into the colour
    // each of them needs.
    const std::string white = solidPng("white.png", Color4B(255, 255, 255, 255));
    struct Case {
        const char* name;
        std::function<void(QZSpriteBlendEquation*)> mode;
        Color4B sprite, child;
    };
    // Channels are clamped to 0..255. Add: red 255 + 128 stops at 255, the child's blue is 100 +
    // 128 = 228. Subtract is sprite minus background: 255 - 128 = 127, and the child's 100 - 128
    // stops at 0. Reverse subtract is background minus sprite: 128 - 255 stops at 0, and the
    // child's blue is 128 - 100 = 28.
    const std::vector<Case> cases = {
        {"add", [](QZSpriteBlendEquation* s) { s->setBlendGlFuncAdd(); }, Color4B(255, 128, 128, 255),
         Color4B(128, 128, 228, 255)},
        // Alpha is subtracted too: 1 - 1.
        {"subtract", [](QZSpriteBlendEquation* s) { s->setBlendGlFuncSubtract(); }, Color4B(127, 0, 0, 0),
         Color4B(0, 0, 0, 0)},
        {"reverse subtract", [](QZSpriteBlendEquation* s) { s->setBlendGlFuncReverseSutract(); },
         Color4B(0, 128, 128, 0), Color4B(128, 128, 28, 0)},
    };
    const BlendFunc addBoth{engine::blend::ONE, engine::blend::ONE};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QZSprite* background = show(QZSprite::create(white.c_str(), true), Vec2(200, 200));
        // The picture is 16 units wide, so scale 20 covers 40 to 360 on both axes and lies under
        // all three points read below.
        background->setScale(20);
        background->setColor(Color3B(128, 128, 128));
        QZSpriteBlendEquation* s = show(QZSpriteBlendEquation::create(white.c_str()), Vec2(150, 200));
        s->setColor(Color3B(255, 0, 0));
        s->setBlendFunc(addBoth);
        // With cascading on, the parent's red would be multiplied into the child's blue (0, 0,
        // 100) and leave black, so the child would add nothing.
        s->setCascadeColorEnabled(false);
        engine::Sprite* child = engine::Sprite::create(white);
        child->setColor(Color3B(0, 0, 100));
        child->setBlendFunc(addBoth);
        child->setPosition(Vec2(8, 48));  // centred 40 points above the sprite's centre
        s->addChild(child);
        // Added last and therefore drawn after the effect sprite and its child; it shows whether
        // the blend equation is put back.
        QZSprite* after = show(QZSprite::create(white.c_str(), true), Vec2(250, 200));
        after->setColor(Color3B(0, 0, 100));
        after->setBlendFunc(addBoth);
        c.mode(s);
        frame();
        const Color4B got = screenAt(150, 200), gotChild = screenAt(150, 240);
        EXPECT_TRUE(near(got, c.sprite, 2)) << int(got.r) << "," << int(got.g) << "," << int(got.b);
        EXPECT_TRUE(near(gotChild, c.child, 2))
            << int(gotChild.r) << "," << int(gotChild.g) << "," << int(gotChild.b);
        EXPECT_TRUE(near(screenAt(250, 200), Color4B(128, 128, 228, 255), 2));  // back to add
        // All three go before the next case, which puts its own sprites at the same places.
        background->removeFromParent();
        s->removeFromParent();
        after->removeFromParent();
    }
    EXPECT_EQ(QZSpriteBlendEquation::create("missing.png"), nullptr);
}

TEST_F(QZShaderTest, GreyStateDrawsLuminanceAndSwitchesBack) {
    QZSprite* s = show(QZSprite::create(), Vec2(100, 100));
    // The sprite has no picture, so the rectangle is what gives it an area to draw.
    s->setTextureRect(Rect(0, 0, 20, 20));
    s->setColor(Color3B(255, 0, 0));
    s->setGrayEnabled(true);
    EXPECT_TRUE(s->isGrayEnabled());
    EXPECT_EQ(programOf(s), QZSpriteShaderGray::getShader());
    frame();
    // Luminance weights red by about 0.299, and 0.299 x 255 is about 76 in all three channels.
    EXPECT_TRUE(near(screenAt(100, 100), Color4B(76, 76, 76, 255), 1));
    s->setGrayEnabled(false);
    EXPECT_FALSE(s->isGrayEnabled());
    EXPECT_EQ(programOf(s), standardProgram());
    frame();
    EXPECT_TRUE(near(screenAt(100, 100), Color4B(255, 0, 0, 255)));
}

// The tree is parent > mixIn > grandChild, parent > plain, and parent > other > underOther. It
// covers framework sprites on two levels, an engine sprite as a direct child, and one below a
// plain node.
TEST_F(QZShaderTest, RecursiveGreyReachesMixInAndPlainSpriteChildren) {
    QZSprite* parent = QZSprite::create("a.png", true);
    QZSprite* mixIn = QZSprite::create("a.png", true);
    QZSprite* grandChild = QZSprite::create("a.png", true);
    engine::Sprite* plain = engine::Sprite::create("a.png");
    engine::Node* other = engine::Node::create();
    engine::Sprite* underOther = engine::Sprite::create("a.png");
    parent->addChild(mixIn);
    mixIn->addChild(grandChild);
    parent->addChild(plain);
    parent->addChild(other);
    other->addChild(underOther);

    parent->setGrayEnabled(true);  // not recursive: the parent only
    EXPECT_FALSE(mixIn->isGrayEnabled());
    parent->setGrayEnabled(true, true);  // the flag is unchanged, the children still follow
    GLProgram* grey = QZSpriteShaderGray::getShader();
    EXPECT_TRUE(mixIn->isGrayEnabled());
    EXPECT_TRUE(grandChild->isGrayEnabled());
    EXPECT_EQ(programOf(grandChild), grey);
    EXPECT_EQ(programOf(plain), grey);
    // The walk does not pass through a node that is not a sprite, so the sprite below it keeps its
    // own program.
    EXPECT_NE(programOf(underOther), grey);
    parent->setGrayEnabled(false, true);
    EXPECT_EQ(programOf(parent), standardProgram());
    EXPECT_EQ(programOf(plain), standardProgram());
    EXPECT_FALSE(grandChild->isGrayEnabled());

    // This class is grey from its creation, without a call to setGrayEnabled(), and uses the same
    // program as a sprite switched to grey.
    QZSpriteShaderGray* born = QZSpriteShaderGray::create("a.png");
    ASSERT_NE(born, nullptr);
    EXPECT_TRUE(born->isGrayEnabled());
    EXPECT_EQ(programOf(born), grey);
    EXPECT_EQ(QZSpriteShaderGray::create("missing.png"), nullptr);
}

}  // namespace
