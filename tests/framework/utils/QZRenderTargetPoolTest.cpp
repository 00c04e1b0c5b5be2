// Kept render targets on a headless GL context: one is handed out again only while nothing else
// holds it or its picture (also while it fades out of its parent), stands as a new one when it is
// (down to the bytes it shows), targets of an earlier context are made again, and the pool keeps
// no more than its bound.
#include <cstring>
#include <memory>
#include <vector>

#include "../FrameworkTest.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/Image.h"
#include "engine/render/LayerColor.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "framework/shaders/QZSpriteShaderBlurQuick.h"
#include "framework/utils/QZRenderTargetPool.h"
#include "platform/engine/render/GLTestEnvironment.h"

using engine::RenderTexture;
using engine::Vec2;

namespace {

class QZRenderTargetPoolTest : public FrameworkTest {
  protected:
    void SetUp() override {
        render_test::context();
        QZSpriteShaderBlurQuick::getShader();  // kept for the run: made before the objects are counted
        FrameworkTest::SetUp();
    }

    // `target` filled with a translucent colour and an opaque square (edges a blur would soften),
    // and then shown (drawn at its centre, as it stands)
    // into a probe over an opaque background: the bytes of what it shows. Null on failure.
    static engine::Image* shownBytes(RenderTexture* target) {
        engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
        target->beginWithClear(0.2f, 0.4f, 0.6f, 0.8f);
        engine::LayerColor* square = engine::LayerColor::create(engine::Color4B(250, 220, 10, 255), 16, 16);
        square->visit(renderer, renderer->getMatrix(engine::MatrixStack::ModelView),
                      engine::Node::FLAGS_TRANSFORM_DIRTY);
        target->end();
        RenderTexture* probe = RenderTexture::create(target->getPixelsWide(), target->getPixelsHigh());
        if (!probe) return nullptr;
        target->setPosition(Vec2(target->getPixelsWide() / 2.0f, target->getPixelsHigh() / 2.0f));
        probe->beginWithClear(0, 0, 0.5f, 1);
        target->visit(renderer, renderer->getMatrix(engine::MatrixStack::ModelView),
                      engine::Node::FLAGS_TRANSFORM_DIRTY);
        probe->end();
        renderer->render();
        return probe->newImage(true);
    }
    void TearDown() override {
        QZRenderTargetPool::releaseAll();
        // Textures and shader programs made by the first drawing are not the test's leaks.
        engine::TextureCache::destroyInstance();
        engine::GLProgramCache::destroyInstance();
        FrameworkTest::TearDown();
    }
};

TEST_F(QZRenderTargetPoolTest, AReleasedTargetComesBackStandingAsANewOne) {
    RenderTexture* first = QZRenderTargetPool::take(64, 32, true);
    ASSERT_NE(first, nullptr);
    first->setPosition(Vec2(10, 20));
    first->setScale(0.6f);
    first->setAnchorPoint(Vec2(0.5f, 0.5f));
    first->getTexture()->setAliasTexParameters();
    first->release();
    EXPECT_EQ(QZRenderTargetPool::freeCount(64, 32, true), 1u);

    RenderTexture* again = QZRenderTargetPool::take(64, 32, true);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->getPosition(), Vec2(0, 0));
    EXPECT_FLOAT_EQ(again->getScale(), 1);
    EXPECT_EQ(again->getAnchorPoint(), RenderTexture::create(8, 8)->getAnchorPoint());
    EXPECT_TRUE(again->getTexture()->isAntiAlias());
    EXPECT_EQ(QZRenderTargetPool::freeCount(64, 32, true), 0u);
    // Another size or kind is another target.
    RenderTexture* plain = QZRenderTargetPool::take(64, 32, false);
    EXPECT_NE(plain, again);
    plain->release();
    again->release();
    EXPECT_EQ(QZRenderTargetPool::keptCount(64, 32, true), 1u);
}

TEST_F(QZRenderTargetPoolTest, ATargetOrPictureInUseIsNeverHandedOutAgain) {
    struct Case {
        const char* holder;
        void (*hold)(RenderTexture*, engine::Node*);
    };
    const Case cases[] = {
        {"a holder's reference", [](RenderTexture* t, engine::Node* parent) { parent->setUserObject(t); }},
        {"a parent", [](RenderTexture* t, engine::Node* parent) { parent->addChild(t); }},
        {"a sprite on its picture",
         [](RenderTexture* t, engine::Node* parent) {
             parent->addChild(engine::Sprite::createWithTexture(t->getTexture()));
         }},
        {"the texture cache",
         [](RenderTexture* t, engine::Node*) {
             engine::TextureCache::getInstance()->addTexture(t->getTexture(), "held");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.holder);
        engine::Node* parent = engine::Node::create();
        parent->retain();
        RenderTexture* shown = QZRenderTargetPool::take(40, 40, false);
        ASSERT_NE(shown, nullptr);
        c.hold(shown, parent);
        shown->release();
        EXPECT_EQ(QZRenderTargetPool::freeCount(40, 40, false), 0u);
        RenderTexture* other = QZRenderTargetPool::take(40, 40, false);
        EXPECT_NE(other, shown);
        other->release();
        parent->release();
        engine::TextureCache::getInstance()->removeTextureForKey("held");
        QZRenderTargetPool::releaseAll();
    }
}

TEST_F(QZRenderTargetPoolTest, PreparesAheadUpToTheUnusedAskedForAndKeepsNoMoreThanItsBound) {
    EXPECT_TRUE(QZRenderTargetPool::prepare(50, 30, true, 2));
    EXPECT_TRUE(QZRenderTargetPool::prepare(50, 30, true, 2));
    EXPECT_FALSE(QZRenderTargetPool::prepare(50, 30, true, 2)) << "two are unused already";
    EXPECT_EQ(QZRenderTargetPool::freeCount(50, 30, true), 2u);

    // Past the bound a target is still made, just not kept.
    std::vector<RenderTexture*> taken;
    for (size_t i = 0; i < QZRenderTargetPool::kMaxKept + 1; ++i) {
        taken.push_back(QZRenderTargetPool::take(50, 30, true));
        ASSERT_NE(taken.back(), nullptr);
    }
    EXPECT_EQ(QZRenderTargetPool::keptCount(50, 30, true), QZRenderTargetPool::kMaxKept);
    EXPECT_FALSE(QZRenderTargetPool::prepare(50, 30, true, 1)) << "no room left";
    for (RenderTexture* t : taken) t->release();
    EXPECT_EQ(QZRenderTargetPool::freeCount(50, 30, true), QZRenderTargetPool::kMaxKept);
}

// Whatever the last taker did to a target and its sprite (faded out by actions, tinted, scaled,
// turned, shaded, blended otherwise), the next one gets the picture a new target gives, byte for
// byte.
TEST_F(QZRenderTargetPoolTest, AReusedTargetShowsTheBytesOfANewOne) {
    RenderTexture* used = QZRenderTargetPool::take(48, 40, false);
    ASSERT_NE(used, nullptr);
    scene()->addChild(used);  // its actions run while it stands in the running scene
    used->setScale(0.5f);
    used->setRotation(30);
    used->setColor(engine::Color3B(255, 0, 0));
    used->runAction(engine::FadeTo::create(0.2f, 60));
    engine::Sprite* sprite = used->getSprite();
    sprite->setScale(0.7f);
    sprite->setColor(engine::Color3B(0, 255, 0));
    sprite->setFlippedX(true);
    sprite->setBlendFunc(engine::BlendFunc::additive());
    engine::GLProgramState* blur = engine::GLProgramState::create(QZSpriteShaderBlurQuick::getShader());
    blur->setUniformVec2("resolution", 1.0f / 48, 1.0f / 40);
    sprite->setGLProgramState(blur);
    used->runAction(engine::TargetedAction::create(sprite, engine::FadeTo::create(0.2f, 100)));
    stepTime(0.5f);  // the fades have ended (a running action holds its target: not free)
    used->removeFromParent();
    used->release();

    RenderTexture* again = QZRenderTargetPool::take(48, 40, false);
    ASSERT_EQ(again, used);
    std::unique_ptr<engine::Image, void (*)(engine::Image*)> reused(shownBytes(again),
                                                                    [](engine::Image* i) { i->release(); });
    RenderTexture* fresh = RenderTexture::create(48, 40);
    ASSERT_NE(fresh, nullptr);
    std::unique_ptr<engine::Image, void (*)(engine::Image*)> made(shownBytes(fresh),
                                                                  [](engine::Image* i) { i->release(); });
    ASSERT_NE(reused, nullptr);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(reused->getDataLen(), made->getDataLen());
    EXPECT_EQ(std::memcmp(reused->getData(), made->getData(), made->getDataLen()), 0);
    EXPECT_EQ(again->getSprite()->getOpacity(), 255);
    EXPECT_EQ(again->getNumberOfRunningActions(), 0u);
    again->release();
}

// A picture fading out of its parent is still shown: its target is handed out only once it has
// removed itself.
TEST_F(QZRenderTargetPoolTest, ATargetFadingOutIsHandedOutOnlyOnceItHasGone) {
    RenderTexture* shown = QZRenderTargetPool::take(40, 40, false);
    ASSERT_NE(shown, nullptr);
    scene()->addChild(shown);
    shown->release();
    shown->runAction(engine::Sequence::create(
        engine::TargetedAction::create(shown->getSprite(), engine::FadeTo::create(0.5f, 0)),
        engine::DelayTime::create(0.7f), engine::RemoveSelf::create()));
    stepTime(0.6f);
    EXPECT_EQ(QZRenderTargetPool::freeCount(40, 40, false), 0u) << "still fading out";
    RenderTexture* other = QZRenderTargetPool::take(40, 40, false);
    EXPECT_NE(other, shown);
    other->release();
    stepTime(1.0f);
    drainPool();
    EXPECT_EQ(QZRenderTargetPool::freeCount(40, 40, false), 2u);
    RenderTexture* again = QZRenderTargetPool::take(40, 40, false);
    EXPECT_EQ(again, shown);
    EXPECT_EQ(again->getSprite()->getOpacity(), 255) << "shown again after the fade";
    again->release();
}

// Targets made on an earlier GL context (their objects unknown to the current one) are made again.
TEST_F(QZRenderTargetPoolTest, TargetsOfAnEarlierContextAreMadeAgain) {
    ASSERT_TRUE(QZRenderTargetPool::prepare(32, 16, false, 1));
    engine::GLContext* context = engine::GLContext::current();
    {
        std::unique_ptr<engine::GLContext> fresh = engine::GLContext::createHeadless(64, 64);
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(QZRenderTargetPool::keptCount(32, 16, false), 0u) << "let go";
        RenderTexture* target = QZRenderTargetPool::take(32, 16, false);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(QZRenderTargetPool::keptCount(32, 16, false), 1u) << "kept, on this context";
        target->setImmediateMode(true);
        target->clear(0, 1, 0, 1);
        engine::Image* image = target->newImage(true);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getData()[1], 255) << "a working target: green";
        image->release();
        target->release();
        QZRenderTargetPool::releaseAll();  // let go while their context is current
    }
    ASSERT_TRUE(context->makeCurrent());
}

// What the kept targets hold: two textures each, and a depth and stencil buffer when asked.
TEST_F(QZRenderTargetPoolTest, CountsTheBytesItHolds) {
    EXPECT_EQ(QZRenderTargetPool::heldBytes(), 0u);
    ASSERT_TRUE(QZRenderTargetPool::prepare(1363, 768, false, 1));
    ASSERT_TRUE(QZRenderTargetPool::prepare(100, 50, true, 1));
    EXPECT_EQ(QZRenderTargetPool::heldBytes(), size_t{2} * 1363 * 768 * 4 + size_t{3} * 100 * 50 * 4);
}

}  // namespace
