// Pictures decoded ahead of their first use and held: they outlive the releases of unused
// resources while held and go with the holder, a missing file is passed over, a holder gone
// before its batch completes holds nothing, a list is fed to the preloader a picture at a time
// (so that no frame uploads more than one of it) and stops with its holder, and a scene queues
// its later pictures right after the release that follows its enter, but not while scene preloads
// are off.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ShellTestFixture.h"
#include "TestScene.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/FileUtils.h"
#include "framework/layout/QZLayerJsonPreload.h"
#include "framework/layout/QZLayoutTreeCache.h"
#include "game/shell/PLoader.h"
#include "game/shell/PreloadedPictures.h"
#include "game/widgets/ScrollDoubleLayer.h"
#include "game/widgets/ScrollItem.h"

namespace {

const char* const kFrame = ScrollItem::kFrameFile;
const char* const kMenuFrame = ScrollDoubleLayer::kMenuFrameFile;

// A scene that makes the two cell frames later than its build.
class LaterPicturesScene : public TestScene<GameP010Inside> {
  public:
    static engine::Node* createSceneNode(void* parameter) {
        return createWithParameter<LaterPicturesScene>(parameter);
    }
    std::vector<std::string> getLaterPictures() override { return {kFrame, kMenuFrame}; }
    size_t held() const { return _laterPictures.heldCount(); }
};

class PreloadedPicturesTest : public ShellTest {
  protected:
    void SetUp() override {
        // Made once for the process (it is never freed), before the leak check counts objects.
        QZLayerJsonPreload::getInstance();
        ShellTest::SetUp();
    }
    void TearDown() override {
        PLoader::setScenePreloadsEnabled(false);
        waitForPreloads();
        ShellTest::TearDown();
    }
    void waitForPreloads() {
        // The workers run on real time.
        for (int i = 0; i < 5000 && !QZLayerJsonPreload::getInstance()->isIdle(); ++i) {
            stepFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(QZLayerJsonPreload::getInstance()->isIdle());
    }
    static bool cached(const char* file) {
        return engine::TextureCache::getInstance()->getTextureForKey(file) != nullptr;
    }
    static void releaseUnused() { engine::TextureCache::getInstance()->removeUnusedTextures(); }
};

TEST_F(PreloadedPicturesTest, HeldPicturesOutliveTheReleaseOfUnusedOnesUntilLetGo) {
    PreloadedPictures pictures;
    pictures.preload({kFrame, "game/no/such/picture.png", kMenuFrame});
    waitForPreloads();
    EXPECT_EQ(pictures.heldCount(), 2u) << "the missing file is passed over";
    releaseUnused();
    EXPECT_TRUE(cached(kFrame));
    EXPECT_TRUE(cached(kMenuFrame));

    pictures.clear();
    releaseUnused();
    EXPECT_FALSE(cached(kFrame));
    EXPECT_FALSE(cached(kMenuFrame));

    pictures.preload({});
    EXPECT_TRUE(QZLayerJsonPreload::getInstance()->isIdle()) << "nothing queued";
}

// The photo card's case: the layout read ahead, its pictures and one its owner adds held.
TEST_F(PreloadedPicturesTest, ALayoutReadAheadHoldsThePicturesItNamesAndTheOwnersOwn) {
    const char* layout = "game/json/savealbum.json";
    const char* named = "game/02_main/ui/savealbum_bg.png";
    auto pictures = std::make_unique<PreloadedPictures>();
    pictures->preloadLayout(layout, {kFrame});
    waitForPreloads();
    releaseUnused();
    EXPECT_TRUE(cached(named));
    EXPECT_TRUE(cached(kFrame));
    EXPECT_TRUE(QZLayoutTreeCache::getInstance()->contains(
        engine::FileUtils::getInstance()->fullPathForFilename(layout)));

    pictures.reset();
    releaseUnused();
    EXPECT_FALSE(cached(named));

    // Gone before the layout is read: nothing is queued after it, nothing held.
    pictures = std::make_unique<PreloadedPictures>();
    pictures->preloadLayout(layout, {kFrame});
    pictures.reset();
    waitForPreloads();
    releaseUnused();
    EXPECT_FALSE(cached(named));
    EXPECT_FALSE(cached(kFrame));
    QZLayoutTreeCache::getInstance()->clear();
}

TEST_F(PreloadedPicturesTest, AHolderGoneBeforeItsBatchEndsHoldsNothing) {
    auto pictures = std::make_unique<PreloadedPictures>();
    pictures->preload({kFrame});
    pictures.reset();
    waitForPreloads();
    releaseUnused();
    EXPECT_FALSE(cached(kFrame));
}

// Five of the party room's large pictures, used by no other test here.
const std::vector<std::string> kLargePictures = {
    "game/03_minigame/p005/wallpaper/002.png", "game/03_minigame/p005/wallpaper/003.png",
    "game/03_minigame/p005/wallpaper/004.png", "game/03_minigame/p005/wallpaper/005.png",
    "game/03_minigame/p005/table/007.png"};

size_t cachedOf(const std::vector<std::string>& files) {
    size_t count = 0;
    for (const std::string& file : files)
        if (engine::TextureCache::getInstance()->getTextureForKey(file)) ++count;
    return count;
}

TEST_F(PreloadedPicturesTest, AListIsFedAPictureAtATimeSoThatAFrameUploadsOneAtMost) {
    PreloadedPictures pictures;
    pictures.preload(kLargePictures);
    EXPECT_EQ(QZLayerJsonPreload::getInstance()->getTaskCount(),
              static_cast<int>(PreloadedPictures::kBatchesAhead))
        << "a change started now waits behind two small batches, not the whole list";
    size_t before = 0;
    for (int i = 0; i < 5000 && !QZLayerJsonPreload::getInstance()->isIdle(); ++i) {
        stepFrames(1);
        const size_t now = cachedOf(kLargePictures);
        EXPECT_LE(now, before + 1) << "two of the list's pictures were uploaded in one frame";
        before = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(pictures.heldCount(), kLargePictures.size());
    pictures.clear();
    releaseUnused();
}

TEST_F(PreloadedPicturesTest, AFeedStopsWithItsHolder) {
    auto pictures = std::make_unique<PreloadedPictures>();
    pictures->preload(kLargePictures);
    pictures.reset();
    waitForPreloads();
    EXPECT_EQ(cachedOf(kLargePictures), PreloadedPictures::kBatchesAhead)
        << "only the batches already queued load, and nothing holds them";
    releaseUnused();
    EXPECT_EQ(cachedOf(kLargePictures), 0u);
}

TEST_F(PreloadedPicturesTest, ASceneHoldsItsLaterPicturesFromTheReleaseAfterItsEnter) {
    PLoader::setScenePreloadsEnabled(true);
    auto* scene = static_cast<LaterPicturesScene*>(LaterPicturesScene::createSceneNode(nullptr));
    ASSERT_NE(scene, nullptr);
    this->scene()->addChild(scene);  // enters, the release of unused resources 0.1 s later
    stepTime(0.15f);
    waitForPreloads();
    releaseUnused();
    EXPECT_EQ(scene->held(), 2u);
    EXPECT_TRUE(cached(kFrame));
    EXPECT_TRUE(cached(kMenuFrame));

    scene->removeFromParentAndCleanup(true);
    drainPool();
    releaseUnused();
    EXPECT_FALSE(cached(kFrame)) << "they go with the scene";
}

TEST_F(PreloadedPicturesTest, NoLaterPicturesWhileScenePreloadsAreOff) {
    auto* scene = static_cast<LaterPicturesScene*>(LaterPicturesScene::createSceneNode(nullptr));
    ASSERT_NE(scene, nullptr);
    this->scene()->addChild(scene);  // enters, the release of unused resources 0.1 s later
    stepTime(0.15f);
    EXPECT_TRUE(QZLayerJsonPreload::getInstance()->isIdle());
    EXPECT_EQ(scene->held(), 0u);
}

}  // namespace

TEST(PreloadedPicturesLists, AddUnlistedKeepsTheFirstOfEachPictureInOrderAndSkipsEmptyNames) {
    std::vector<std::string> pictures{"a.png"};
    PreloadedPictures::addUnlisted(pictures, "");
    PreloadedPictures::addUnlisted(pictures, "a.png");
    PreloadedPictures::addUnlisted(pictures, "b.png");
    EXPECT_EQ(pictures, (std::vector<std::string>{"a.png", "b.png"}));
    // A list that names a picture twice itself, and one already listed.
    PreloadedPictures::addUnlisted(pictures, {"c.png", "", "b.png", "c.png", "d.png"});
    EXPECT_EQ(pictures, (std::vector<std::string>{"a.png", "b.png", "c.png", "d.png"}));
}
