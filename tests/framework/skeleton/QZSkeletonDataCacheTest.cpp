// The skeleton data cache: one parse per file, entries dropped once no node holds them, failures
// logged and not cached, concurrent loads of one file on workers and the main thread, the
// one-region atlas text.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "QZSkeletonTestFixture.h"
#include "engine/base/Log.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/skeleton/QZSkeletonData.h"
#include "framework/skeleton/QZSkeletonDataCache.h"
#include "skeleton/Atlas.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonJson.h"

using skeleton_test::SkeletonTest;

namespace {

QZSkeletonDataCache* cache() {
    return QZSkeletonDataCache::getInstance();
}

class QZSkeletonDataCacheTest : public SkeletonTest {
  protected:
    // Wraps the page loader so that page loads can be counted.
    void countPageLoads() {
        skel::AtlasTextureLoader inner = skel::EngineTextureLoader::create();
        skel::AtlasTextureLoader counting = inner;
        counting.load = [this, inner](skel::AtlasPage& page, const std::string& path,
                                      skel::AtlasTextureLoader::Result& out) {
            ++pageLoads;
            return inner.load(page, path, out);
        };
        skel::Atlas::setDefaultTextureLoader(counting);
    }
    std::atomic<int> pageLoads{0};
};

}  // namespace

TEST_F(QZSkeletonDataCacheTest, OneFileIsReadOnceAndSharedUntilNoNodeHoldsIt) {
    countPageLoads();
    const std::string json = girl + ".json", atlas = girl + ".atlas";
    QZSkeletonData* first = cache()->addSkeletonData(json.c_str(), atlas.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache()->addSkeletonData(json.c_str(), atlas.c_str()), first);
    EXPECT_EQ(cache()->getSkeletonData(json.c_str()), first);
    EXPECT_EQ(pageLoads, 1);
    EXPECT_EQ(first->getReferenceCount(), 1u);  // the cache's own
    ASSERT_NE(first->getSkeletonData()->findAnimation("aniIdle"), nullptr);

    // Two nodes made by name share it and each hold it.
    QZSkeletonAnimation* a = QZSkeletonAnimation::createWithFile(girl.c_str(), 1.0f);
    QZSkeletonAnimation* b = QZSkeletonAnimation::createWithFile(girl.c_str(), 1.0f);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->getCachedData(), first);
    EXPECT_EQ(b->getCachedData(), first);
    EXPECT_EQ(first->getReferenceCount(), 3u);
    scene()->addChild(a);
    scene()->addChild(b);
    drainPool();

    cache()->removeUnusedSkeletonData();
    EXPECT_EQ(cache()->getSkeletonData(json.c_str()), first);  // nodes still hold it

    a->removeFromParentAndCleanup(true);
    b->removeFromParentAndCleanup(true);
    EXPECT_EQ(first->getReferenceCount(), 1u);
    cache()->removeUnusedSkeletonData();
    EXPECT_EQ(cache()->getSkeletonData(json.c_str()), nullptr);
    EXPECT_EQ(cache()->getSkeletonDataCount(), 0u);

    // The next request reads the files again.
    EXPECT_NE(cache()->addSkeletonData(json.c_str(), atlas.c_str()), nullptr);
    EXPECT_EQ(pageLoads, 2);
}

TEST_F(QZSkeletonDataCacheTest, RemovedEntryStaysValidForItsNodes) {
    QZSkeletonAnimation* node = QZSkeletonAnimation::createWithFile(girl.c_str(), 1.0f);
    ASSERT_NE(node, nullptr);
    scene()->addChild(node);
    const std::string json = girl + ".json";
    cache()->removeSkeletonData(json.c_str());
    EXPECT_EQ(cache()->getSkeletonData(json.c_str()), nullptr);
    ASSERT_NE(node->playAnimation("aniIdle", true, 0), nullptr);
    stepFrames(10);
    EXPECT_EQ(node->getCachedData()->getReferenceCount(), 1u);  // the node's
}

TEST_F(QZSkeletonDataCacheTest, FailuresAreLoggedAndNothingIsCached) {
    writeText("broken.json", "{\"bones\":[{\"name\":\"root\"}");
    writeText("stranger.json",
              R"({"bones":[{"name":"root"}],"slots":[{"name":"s","bone":"root","attachment":"x"}],
                                   "skins":{"default":{"s":{"x":{"width":1,"height":1}}}}})");
    writeText("nopage.atlas", "\nmissing.png\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n");
    struct Case {
        std::string json, atlas;
        std::vector<std::string> lines;  // each "%s" already filled
    };
    const std::string j = girl + ".json", a = girl + ".atlas";
    const Case cases[] = {
        {j, dir + "absent.atlas", {"create spine atlas failed: " + j + ", " + dir + "absent.atlas"}},
        {j, dir + "nopage.atlas", {"create spine atlas failed: " + j + ", " + dir + "nopage.atlas"}},
        {dir + "absent.json",
         a,
         {"create spine read skeleton data file error: cannot read the file, " + dir + "absent.json, " + a,
          "create spine data failed: " + dir + "absent.json, " + a}},
        {dir + "broken.json", a, {"create spine data failed: " + dir + "broken.json, " + a}},
        // An attachment whose region the atlas lacks.
        {dir + "stranger.json", a, {"create spine data failed: " + dir + "stranger.json, " + a}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json + " / " + c.atlas);
        engine::Log::clear();
        EXPECT_EQ(cache()->addSkeletonData(c.json.c_str(), c.atlas.c_str()), nullptr);
        for (const std::string& line : c.lines) EXPECT_TRUE(engine::Log::contains(line, "QZUtils")) << line;
        EXPECT_EQ(QZSkeletonAnimation::createWithFile(c.json.c_str(), c.atlas.c_str(), 1.0f), nullptr);
    }
    EXPECT_TRUE(engine::Log::contains("create spine read skeleton data file error:", "QZUtils"));
    EXPECT_EQ(QZSkeletonAnimation::createWithFile((dir + "nothing").c_str(), 1.0f), nullptr);
    EXPECT_EQ(cache()->addSkeletonData(nullptr, nullptr), nullptr);
    EXPECT_EQ(cache()->getSkeletonDataCount(), 0u);
}

TEST_F(QZSkeletonDataCacheTest, AddingReadDataKeepsTheFirstEntry) {
    auto read = [this](std::unique_ptr<skel::Atlas>& atlas, std::unique_ptr<skel::SkeletonData>& data) {
        atlas = skel::Atlas::createFromFile(girl + ".atlas");
        ASSERT_TRUE(atlas);
        skel::SkeletonJson reader(atlas.get());
        data = reader.readSkeletonDataFile(girl + ".json");
        ASSERT_TRUE(data);
    };
    std::unique_ptr<skel::Atlas> atlas;
    std::unique_ptr<skel::SkeletonData> data;
    read(atlas, data);
    EXPECT_TRUE(cache()->addSkeletonData("girl", data, atlas));
    EXPECT_FALSE(data || atlas);  // taken
    read(atlas, data);
    const skel::SkeletonData* second = data.get();
    EXPECT_FALSE(cache()->addSkeletonData("girl", data, atlas));
    EXPECT_EQ(data.get(), second);  // left with the caller
    EXPECT_TRUE(atlas);
    EXPECT_NE(cache()->getSkeletonData("girl")->getSkeletonData(), second);
    data.reset();  // the data first: it points into its atlas
    atlas.reset();
}

TEST_F(QZSkeletonDataCacheTest, RegisteredPageIsNeverLoadedFromAFile) {
    // The atlas names a page picture that does not exist; the registry has it.
    std::string text = skeleton_test::girlAtlas();
    text.replace(text.find("girl.png"), 8, "ghost.png");
    writeText("ghost.atlas", text);
    engine::Texture2D* page = engine::TextureCache::getInstance()->addImage(dir + "girl.png");
    ASSERT_NE(page, nullptr);
    const std::string ghost = dir + "ghost.png";
    skel::_addSlotAttachmentTexture(ghost.c_str(), page);
    skel::_addSlotAttachmentTexture(ghost.c_str(), nullptr);  // the first entry stays
    EXPECT_EQ(skel::_getSlotAttachmentTexture(ghost.c_str()), page);
    EXPECT_EQ(skel::_getSlotAttachmentTexture(nullptr), nullptr);
    const std::string json = girl + ".json", atlas = dir + "ghost.atlas";
    QZSkeletonData* data = cache()->addSkeletonData(json.c_str(), atlas.c_str());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getAtlas()->pages()[0]->rendererObject, page);
    EXPECT_EQ(engine::TextureCache::getInstance()->getTextureForKey(ghost), nullptr);

    skel::_removeSlotAttachmentTexture(ghost.c_str());
    EXPECT_EQ(skel::_getSlotAttachmentTexture(ghost.c_str()), nullptr);
    skel::_addSlotAttachmentTexture("a", page);
    skel::_addSlotAttachmentTexture("b", page);
    skel::_clearSlotAttachmentTexture();
    EXPECT_EQ(skel::_getSlotAttachmentTexture("a"), nullptr);
    EXPECT_EQ(skel::_getSlotAttachmentTexture("b"), nullptr);
}

TEST_F(QZSkeletonDataCacheTest, WorkerThreadsShareOneEntryAndNeverCreateTextures) {
    const std::string json = girl + ".json", atlas = girl + ".atlas";
    // A page picture that is not in the texture cache cannot be had on a worker: the load fails
    // cleanly and makes no texture.
    bool loaded = true;
    std::thread([&] { loaded = cache()->retainSkeletonData(json.c_str(), atlas.c_str()) != nullptr; }).join();
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(engine::Log::contains("create spine atlas failed: " + json + ", " + atlas, "QZUtils"));
    EXPECT_EQ(engine::TextureCache::getInstance()->getTextureCount(), 0u);

    // With the page in the texture cache, two workers and the main thread race for one file: one
    // entry comes back to all three, each held while it is looked at.
    engine::Texture2D* page = engine::TextureCache::getInstance()->addImage(dir + "girl.png");
    ASSERT_NE(page, nullptr);
    std::atomic<bool> go{false};
    QZSkeletonData* seen[3] = {};
    bool animated[2] = {};
    auto load = [&](int i) {
        while (!go) std::this_thread::yield();
        engine::RefPtr<QZSkeletonData> data = cache()->retainSkeletonData(json.c_str(), atlas.c_str());
        seen[i] = data.get();
        animated[i] = data && data->getSkeletonData()->findAnimation("aniIdle") != nullptr;
    };
    std::thread first(load, 0), second(load, 1);
    go = true;
    seen[2] = cache()->addSkeletonData(json.c_str(), atlas.c_str());
    first.join();
    second.join();
    ASSERT_NE(seen[2], nullptr);
    EXPECT_EQ(seen[0], seen[2]);
    EXPECT_EQ(seen[1], seen[2]);
    EXPECT_TRUE(animated[0] && animated[1]);
    EXPECT_EQ(cache()->getSkeletonDataCount(), 1u);
    EXPECT_EQ(seen[2]->getReferenceCount(), 1u);  // the workers' references are gone again
    EXPECT_EQ(seen[2]->getAtlas()->pages()[0]->rendererObject, page);

    // The page settings a worker found are applied on the main thread, at its next tick; then the
    // page is held by the cache and the one atlas kept (the copies that lost the race let go).
    stepFrames(1);
    EXPECT_EQ(page->getTexParameters().magFilter, engine::Texture2D::Filter::Nearest);
    EXPECT_EQ(page->getReferenceCount(), 2u);
}

TEST_F(QZSkeletonDataCacheTest, AWorkersReferenceOutlivesTheRemovalOfItsEntry) {
    const std::string json = girl + ".json", atlas = girl + ".atlas";
    ASSERT_NE(engine::TextureCache::getInstance()->addImage(dir + "girl.png"), nullptr);
    ASSERT_NE(cache()->addSkeletonData(json.c_str(), atlas.c_str()), nullptr);

    std::mutex lock;
    std::condition_variable changed;
    bool held = false, removed = false, stillReadable = false;
    std::thread worker([&] {
        engine::RefPtr<QZSkeletonData> data = cache()->retainSkeletonData(json.c_str(), atlas.c_str());
        std::unique_lock<std::mutex> guard(lock);
        held = data.get() != nullptr;
        changed.notify_all();
        changed.wait(guard, [&] { return removed; });
        stillReadable = data && data->getSkeletonData()->findAnimation("walk") != nullptr;
    });
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&] { return held; });
        cache()->removeUnusedSkeletonData();  // the worker holds it: it stays
        EXPECT_EQ(cache()->getSkeletonDataCount(), 1u);
        cache()->removeSkeletonData(json.c_str());  // gone from the cache, alive for the worker
        EXPECT_EQ(cache()->getSkeletonDataCount(), 0u);
        removed = true;
        changed.notify_all();
    }
    worker.join();
    EXPECT_TRUE(stillReadable);
    stepFrames(1);
}

TEST(QZSkeletonAtlasText, OneRegionTextIsExact) {
    EXPECT_EQ(
        QZSkeletonDataCache::oneRegionAtlasText("pic/a.png", "RGBA8888", 128, 64, false),
        "\npic/a.png\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\nqzattachment\n  rotate: false\n"
        "  xy: 0, 0\n  size: 128.000000, 64.000000\n  orig: 128.000000, 64.000000\n  offset: 0, 0\n"
        "  index: -1\n");
    EXPECT_EQ(QZSkeletonDataCache::oneRegionAtlasText("_slotTextureKey_", "RGBA8888", 128, 64, true),
              "\n_slotTextureKey_\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\nqzattachment\n"
              "  rotate: false\n  xy: 0, 0\n  size: 128.000000, 64.000000\n  orig: 128.000000, -64.000000\n"
              "  offset: 0, -64.000000\n  index: -1\n");
}

TEST(QZSkeletonAtlasText, ReadsBackWithAnyPageNameLength) {
    // Far past what a fixed text buffer would hold.
    const std::string longName = std::string(600, 'p') + ".png";
    for (bool flip : {false, true}) {
        auto atlas = skel::Atlas::createFromText(
            QZSkeletonDataCache::oneRegionAtlasText(longName, "RGBA8888", 128, 64, flip), "",
            skel::AtlasTextureLoader());
        ASSERT_TRUE(atlas);
        ASSERT_EQ(atlas->pages().size(), 1u);
        EXPECT_EQ(atlas->pages()[0]->name, longName);
        const skel::AtlasRegion* region = atlas->findRegion("qzattachment");
        ASSERT_NE(region, nullptr);
        EXPECT_EQ(region->width, 128);
        EXPECT_EQ(region->height, 64);
        EXPECT_EQ(region->originalHeight, flip ? -64 : 64);
        EXPECT_EQ(region->offsetY, flip ? -64 : 0);
    }
}
