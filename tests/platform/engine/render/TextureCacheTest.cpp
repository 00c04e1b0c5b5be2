// The texture cache: keys by full path, removal of unused textures, asynchronous loads.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "GLTestEnvironment.h"
#include "RenderNodeFixture.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

using namespace engine;

namespace {

class TextureCacheTest : public render_test::RenderNodeTest {
  protected:
    // Steps frames until the cache has delivered everything (bounded).
    void stepUntilDelivered() {
        for (int i = 0; i < 500 && TextureCache::getInstance()->getPendingAsyncCount() > 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            stepFrames(1);
        }
    }
};

TEST_F(TextureCacheTest, KeysByFullPathAndRemovesUnused) {
    TextureCache* cache = TextureCache::getInstance();
    std::string path = writePng("k.png", 3, 2, [](int, int) { return Color4B(1, 2, 3, 255); });
    Texture2D* t = cache->addImage(path);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPixelsWide(), 3);
    EXPECT_EQ(t->getContentSize(), Size(3, 2));
    EXPECT_EQ(cache->getTextureForKey(path), t);
    EXPECT_EQ(cache->getKeyForTexture(t), path);

    Image* image = new Image();
    const unsigned char px[4] = {9, 9, 9, 255};
    image->initWithRawData(px, 1, 1, false);
    Texture2D* keyed = cache->addImage(image, "my-key");
    image->release();
    EXPECT_EQ(cache->getTextureForKey("my-key"), keyed);
    EXPECT_FALSE(keyed->hasPremultipliedAlpha());

    t->retain();
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey("my-key"), nullptr);
    EXPECT_EQ(cache->getTextureForKey(path), t);
    t->release();
    cache->removeTextureForKey(path);
    EXPECT_EQ(cache->getTextureCount(), 0u);
}

TEST_F(TextureCacheTest, AsynchronousLoadsCallBackOnALaterTick) {
    TextureCache* cache = TextureCache::getInstance();
    std::string good = writePng("async.png", 5, 5, [](int, int) { return Color4B(0, 0, 255, 255); });
    std::string bad = good.substr(0, good.find_last_of('/') + 1) + "damaged.png";
    std::ofstream(bad) << "\x89PNG\r\n\x1a\n but then nothing";

    Texture2D* loaded = nullptr;
    int failures = 0, successes = 0;
    Log::setEchoToStderr(false);
    cache->addImageAsync(
        good,
        [&](Texture2D* t) {
            loaded = t;
            ++successes;
        },
        [&] { ++failures; });
    cache->addImageAsync(
        bad, [&](Texture2D*) { ++successes; }, [&] { ++failures; });
    cache->addImageAsync(
        "/no/such.png", [&](Texture2D*) { ++successes; }, [&] { ++failures; });
    EXPECT_EQ(successes + failures, 0);  // never during the call
    stepUntilDelivered();
    Log::setEchoToStderr(true);
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(failures, 2);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getPixelsWide(), 5);
    EXPECT_EQ(cache->getTextureForKey(good), loaded);

    // Already cached: still delivered on a later tick, with the same texture.
    Texture2D* again = nullptr;
    cache->addImageAsync(good, [&](Texture2D* t) { again = t; });
    EXPECT_EQ(again, nullptr);
    stepFrames(1);
    EXPECT_EQ(again, loaded);
}

}  // namespace
