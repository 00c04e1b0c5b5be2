// Kept render targets on a headless GL context: one is handed out again only while nothing else
// holds it or its picture, stands as a new one when it is, and the pool keeps no more than its
// bound.
#include <vector>

#include "../FrameworkTest.h"
#include "engine/core/Node.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "framework/utils/QZRenderTargetPool.h"
#include "platform/engine/render/GLTestEnvironment.h"

using engine::RenderTexture;
using engine::Vec2;

namespace {

class QZRenderTargetPoolTest : public FrameworkTest {
  protected:
    void SetUp() override {
        render_test::context();
        FrameworkTest::SetUp();
    }
    void TearDown() override {
        QZRenderTargetPool::releaseAll();
        engine::TextureCache::destroyInstance();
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

}  // namespace
