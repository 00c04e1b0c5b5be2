// The run's holder of shared pictures: it holds the cached textures a subtree shows and the cached
// ones of a list of files, loads nothing, holds each key once (the cache's current texture of it)
// and lets everything go on clear.
#include <gtest/gtest.h>

#include "ShellTestFixture.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "game/shell/SharedPictures.h"

namespace {

const char* const kFrame = "game/03_minigame/common/ui/frame005.png";
const char* const kCancel = "game/03_minigame/common/ui/cancel.png";

using SharedPicturesTest = ShellTest;

TEST_F(SharedPicturesTest, HoldsTheCachedPicturesOfASubtreeAndOfAListUntilCleared) {
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    SharedPictures shared;
    engine::Node* root = engine::Node::create();
    engine::Node* group = engine::Node::create();
    root->addChild(group);
    group->addChild(engine::Sprite::create(kFrame));
    engine::RenderTexture* target = engine::RenderTexture::create(4, 4);
    ASSERT_NE(target, nullptr);
    root->addChild(target);  // its picture is not in the cache
    shared.holdShownBy(root);
    shared.holdShownBy(nullptr);
    EXPECT_EQ(shared.heldCount(), 1u);
    EXPECT_TRUE(shared.isHeld(cache->getKeyForTexture(cache->getTextureForKey(kFrame))));

    shared.holdCachedFiles({kCancel, kFrame});
    EXPECT_EQ(cache->getTextureForKey(kCancel), nullptr) << "nothing is loaded";
    EXPECT_EQ(shared.heldCount(), 1u) << "each key once";
    ASSERT_NE(cache->addImage(kCancel), nullptr);
    shared.holdCachedFiles({kCancel, "game/no/such/picture.png"});
    EXPECT_EQ(shared.heldCount(), 2u);

    drainPool();  // the nodes were autoreleased and never added
    cache->removeUnusedTextures();
    EXPECT_NE(cache->getTextureForKey(kFrame), nullptr);
    EXPECT_NE(cache->getTextureForKey(kCancel), nullptr);

    // A key cached again with another texture: the holder follows it and lets the old one go.
    cache->removeTextureForKey(kCancel);
    engine::Texture2D* again = cache->addImage(kCancel);
    ASSERT_NE(again, nullptr);
    shared.holdCachedFiles({kCancel});
    EXPECT_EQ(shared.heldCount(), 2u);
    EXPECT_EQ(again->getReferenceCount(), 2) << "the cache and the holder";

    shared.clear();
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey(kFrame), nullptr);
    EXPECT_EQ(cache->getTextureForKey(kCancel), nullptr);
}

}  // namespace
