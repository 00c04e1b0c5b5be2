// The texture cache: keys by full path, removal of unused textures, asynchronous loads, look-ups
// from worker threads.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "GLTestEnvironment.h"
#include "RenderNodeFixture.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/FileUtilsDelegate.h"

using namespace engine;

namespace {

// Holds every read of a file named "slow.png" until opened: a decode that takes as long as the
// test wants. Other files read at once.
class Gate {
  public:
    void open() {
        std::lock_guard<std::mutex> lock(_mutex);
        _open = true;
        _changed.notify_all();
    }
    void passThrough() {
        std::unique_lock<std::mutex> lock(_mutex);
        ++_waiting;
        _changed.notify_all();
        _changed.wait(lock, [this] { return _open; });
    }
    // Until a reader waits at the gate.
    void awaitReader() {
        std::unique_lock<std::mutex> lock(_mutex);
        _changed.wait(lock, [this] { return _waiting > 0; });
    }

  private:
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _open = false;
    int _waiting = 0;
};

class GatedReads : public FileUtilsDelegate {
  public:
    explicit GatedReads(std::shared_ptr<Gate> gate) : _gate(std::move(gate)) {}
    bool readFile(const std::string& fullPath, std::vector<unsigned char>& out) override {
        if (fullPath.size() >= 8 && fullPath.compare(fullPath.size() - 8, 8, "slow.png") == 0)
            _gate->passThrough();
        return FileUtils::readFileFromDisk(fullPath, out);
    }

  private:
    std::shared_ptr<Gate> _gate;
};

class TextureCacheTest : public render_test::RenderNodeTest {
  protected:
    // Steps frames until the cache has delivered everything (bounded).
    void stepUntilDelivered() {
        for (int i = 0; i < 500 && TextureCache::getInstance()->getPendingAsyncCount() > 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            stepFrames(1);
        }
    }
    void TearDown() override {
        FileUtils::setDelegate(nullptr);
        RenderNodeTest::TearDown();
    }
    std::shared_ptr<Gate> gateSlowReads() {
        auto gate = std::make_shared<Gate>();
        FileUtils::setDelegate(std::make_unique<GatedReads>(gate));
        return gate;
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

TEST_F(TextureCacheTest, AdoptedTexturesAreHeldUnderTheirKeyUntilRemoved) {
    TextureCache* cache = TextureCache::getInstance();
    std::string path = writePng("a.png", 2, 2, [](int, int) { return Color4B(4, 5, 6, 255); });
    Texture2D* owned = cache->addImage(path);
    ASSERT_NE(owned, nullptr);
    owned->retain();  // the owner's, as a render texture holds its picture
    cache->removeTextureForKey(path);
    const unsigned held = owned->getReferenceCount();

    EXPECT_EQ(cache->addTexture(owned, "adopted"), owned);
    EXPECT_EQ(owned->getReferenceCount(), held + 1);
    EXPECT_EQ(cache->getTextureForKey("adopted"), owned);
    // The key keeps its first texture; a null texture is never cached.
    Texture2D* other = cache->addImage(path);
    EXPECT_EQ(cache->addTexture(other, "adopted"), owned);
    EXPECT_EQ(cache->addTexture(nullptr, "none"), nullptr);
    EXPECT_EQ(cache->getTextureForKey("none"), nullptr);

    // Held by its owner as well, it outlives a release of unused textures.
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey("adopted"), owned);
    cache->removeTextureForKey("adopted");
    EXPECT_EQ(owned->getReferenceCount(), held);
    owned->release();
}

TEST_F(TextureCacheTest, ThePurgeOfCachedDataDropsTheTexturesNothingHolds) {
    TextureCache* cache = TextureCache::getInstance();
    const std::string usedFile = writePng("used.png", 2, 2, [](int, int) { return Color4B::white(); });
    const std::string unusedFile = writePng("unused.png", 2, 2, [](int, int) { return Color4B::white(); });
    Texture2D* used = cache->addImage(usedFile);
    ASSERT_NE(used, nullptr);
    ASSERT_NE(cache->addImage(unusedFile), nullptr);
    used->retain();  // as a sprite showing it does
    Director::getInstance()->purgeCachedData();
    EXPECT_EQ(cache->getTextureForKey(usedFile), used);
    EXPECT_EQ(cache->getTextureCount(), 1u) << "the picture no node uses is gone";
    used->release();
    Director::getInstance()->purgeCachedData();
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

    // Released as unused between the request and its tick: still a success, cached again.
    Texture2D* afterRelease = nullptr;
    failures = 0;
    cache->addImageAsync(
        good, [&](Texture2D* t) { afterRelease = t; }, [&] { ++failures; });
    cache->removeUnusedTextures();
    stepFrames(1);
    EXPECT_EQ(failures, 0);
    ASSERT_NE(afterRelease, nullptr);
    EXPECT_EQ(cache->getTextureForKey(good), afterRelease);
    EXPECT_EQ(afterRelease->getReferenceCount(), 1) << "only the cache holds it again";
}

TEST_F(TextureCacheTest, ResultsAreDeliveredInOrderBehindASlowDecode) {
    TextureCache* cache = TextureCache::getInstance();
    const std::string slow = writePng("slow.png", 2, 2, [](int, int) { return Color4B(255, 0, 0, 255); });
    const std::string cached = writePng("cached.png", 3, 3, [](int, int) { return Color4B(0, 255, 0, 255); });
    ASSERT_NE(cache->addImage(cached), nullptr);
    std::shared_ptr<Gate> gate = gateSlowReads();

    std::vector<std::string> delivered;
    Log::setEchoToStderr(false);
    cache->addImageAsync(
        slow, [&](Texture2D* t) { delivered.push_back("slow " + std::to_string(t->getPixelsWide())); });
    cache->addImageAsync(
        "/no/such.png", [&](Texture2D*) { delivered.push_back("missing loaded"); },
        [&] { delivered.push_back("missing failed"); });
    cache->addImageAsync(
        cached, [&](Texture2D* t) { delivered.push_back("cached " + std::to_string(t->getPixelsWide())); });
    // The missing and the cached file are settled at once, yet wait behind the slow decode.
    gate->awaitReader();
    stepFrames(5);
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(cache->getPendingAsyncCount(), 3u);

    gate->open();
    stepUntilDelivered();
    Log::setEchoToStderr(true);
    EXPECT_EQ(delivered, (std::vector<std::string>{"slow 2", "missing failed", "cached 3"}));
    EXPECT_EQ(cache->getPendingAsyncCount(), 0u);
}

TEST_F(TextureCacheTest, DestroyedWithLoadsPendingDropsThemWithoutCallbacks) {
    TextureCache* cache = TextureCache::getInstance();
    const std::string slow = writePng("slow.png", 2, 2, [](int, int) { return Color4B::white(); });
    const std::string queued = writePng("queued.png", 2, 2, [](int, int) { return Color4B::white(); });
    std::shared_ptr<Gate> gate = gateSlowReads();

    int callbacks = 0;
    cache->addImageAsync(
        slow, [&](Texture2D*) { ++callbacks; }, [&] { ++callbacks; });
    cache->addImageAsync(
        queued, [&](Texture2D*) { ++callbacks; }, [&] { ++callbacks; });
    cache->addImageAsync(
        "/no/such.png", [&](Texture2D*) { ++callbacks; }, [&] { ++callbacks; });
    gate->awaitReader();  // a worker is inside the first decode
    // The destruction joins the workers, which need their reads to end: open the gate meanwhile.
    std::thread opener([&gate] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gate->open();
    });
    TextureCache::destroyInstance();
    opener.join();
    stepFrames(3);  // the cache's tick went with it: nothing runs, nothing is delivered
    EXPECT_EQ(callbacks, 0);

    // A new cache starts empty and loads again.
    Texture2D* loaded = nullptr;
    TextureCache::getInstance()->addImageAsync(queued, [&](Texture2D* t) { loaded = t; });
    stepUntilDelivered();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getPixelsWide(), 2);
}

TEST_F(TextureCacheTest, WorkersLookUpRetainedTexturesAndNeverLoadOne) {
    TextureCache* cache = TextureCache::getInstance();
    const std::string path = writePng("w.png", 3, 2, [](int, int) { return Color4B(1, 2, 3, 255); });
    const std::string uncached = writePng("u.png", 1, 1, [](int, int) { return Color4B::white(); });
    ASSERT_NE(cache->addImage(path), nullptr);

    // Two workers look the file up while the main thread keeps dropping and reloading it: what a
    // worker finds stays valid while it holds it, and a file that is not cached is never loaded.
    std::atomic<bool> stop{false};
    std::atomic<int> found{0}, wrong{0};
    auto lookUp = [&] {
        while (!stop) {
            RefPtr<Texture2D> texture = cache->findCachedTexture(path);
            if (texture) {
                ++found;
                if (texture->getPixelsWide() != 3) ++wrong;
            }
            if (cache->findCachedTexture(uncached) || cache->findCachedTexture("/no/such.png")) ++wrong;
        }
    };
    std::thread first(lookUp), second(lookUp);
    for (int i = 0; i < 5000 && (i < 50 || found < 200); ++i) {
        cache->removeTextureForKey(path);
        ASSERT_NE(cache->addImage(path), nullptr);
    }
    stop = true;
    first.join();
    second.join();
    EXPECT_GT(found, 0);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(cache->getTextureCount(), 1u);
    ASSERT_NE(cache->getTextureForKey(path), nullptr);
    EXPECT_EQ(cache->getTextureForKey(path)->getReferenceCount(), 1u);  // the cache's own, none lost
    EXPECT_EQ(cache->getTextureForKey(uncached), nullptr);
}

}  // namespace
