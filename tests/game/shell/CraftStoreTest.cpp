// The craft picture's store on its worker: the file the same bytes as the framebuffer's own PNG
// save of the picture, the outcome delivered once (from a later frame or from finish), the store
// alive until then with no reference of the caller's, and a file that cannot be created refused
// at once. A store that draws its own picture: the draw on the next frame and the read-back on
// the one after, all of it at once from finish, and a picture that does not come failing it.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "ShellTestFixture.h"
#include "engine/render/FrameBuffer.h"
#include "engine/render/LayerColor.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/storage/FileUtils.h"
#include "framework/nodes/QZSprite.h"
#include "game/shell/CraftStore.h"

namespace {

class CraftStoreTest : public ShellTest {
  protected:
    std::string folder() const { return engine::FileUtils::getInstance()->getWritablePath(); }
    static std::string bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // A picture with straight, half-transparent and fully transparent pixels, rows that differ.
    engine::RenderTexture* picture() {
        engine::RenderTexture* texture = engine::RenderTexture::create(37, 23);
        engine::LayerColor* band = engine::LayerColor::create(engine::Color4B(30, 200, 90, 255), 37, 9);
        QZSprite* half = QZSprite::create("fixtures/shell/craft_half.png", true);
        if (!texture || !band || !half) return nullptr;
        half->setPosition(engine::Vec2(20, 14));
        engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
        texture->beginWithClear(0, 0, 0, 0);
        for (engine::Node* node : {static_cast<engine::Node*>(band), static_cast<engine::Node*>(half)})
            node->visit(renderer, renderer->getMatrix(engine::MatrixStack::ModelView),
                        engine::Node::FLAGS_TRANSFORM_DIRTY);
        texture->end();
        renderer->render();
        return texture;
    }
};

TEST_F(CraftStoreTest, TheFileIsTheFrameBuffersOwnSaveAndTheOutcomeComesOnce) {
    engine::RefPtr<engine::RenderTexture> texture(picture());  // past the frames' pools
    ASSERT_TRUE(texture);
    for (const bool rgb : {false, true}) {
        SCOPED_TRACE(rgb ? "alpha dropped" : "alpha kept");
        const std::string name = rgb ? "rgb" : "rgba";
        const std::string plain = folder() + name + "-plain.png", stored = folder() + name + "-stored.png";
        ASSERT_TRUE(texture->getFrameBuffer()->savePng(plain, rgb));

        int calls = 0;
        bool written = false;
        CraftStore* store = CraftStore::start(
            texture.get(), stored,
            [&](bool ok) {
                ++calls;
                written = ok;
            },
            rgb);
        ASSERT_NE(store, nullptr);
        // The caller keeps no reference: the store outlives the frame's pool until its outcome is in.
        for (int frame = 0; frame < 600 && calls == 0; ++frame) {
            stepFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(written);
        EXPECT_EQ(bytes(stored), bytes(plain));
        EXPECT_FALSE(bytes(stored).empty());
    }
}

TEST_F(CraftStoreTest, FinishDeliversAtOnceAndTheLaterFrameDoesNotAgain) {
    engine::RenderTexture* texture = picture();
    ASSERT_NE(texture, nullptr);
    int calls = 0;
    engine::RefPtr<CraftStore> store(
        CraftStore::start(texture, folder() + "now.png", [&](bool) { ++calls; }));
    ASSERT_TRUE(store);
    store->finish();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(store->isFinished());
    stepFrames(3);
    store->finish();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(bytes(folder() + "now.png").empty());
}

TEST_F(CraftStoreTest, ADrawnStoreDrawsOnTheNextFrameAndReadsBackOnTheOneAfter) {
    engine::RefPtr<engine::RenderTexture> texture(picture());
    ASSERT_TRUE(texture);
    const std::string plain = folder() + "plain.png", stored = folder() + "drawn.png";
    int draws = 0, calls = 0;
    bool written = false;
    CraftStore* store = CraftStore::startDrawn(
        37, 23, stored,
        [&] {
            ++draws;
            return texture.get();
        },
        [&](bool ok) {
            ++calls;
            written = ok;
        });
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(draws, 0) << "not in the frame that starts it";
    stepFrames(1);
    EXPECT_EQ(draws, 1);
    // The read-back waits a frame for the rasteriser: what the picture holds by then is what the
    // file gets.
    texture->clear(0.2f, 0.4f, 0.6f, 1.0f);
    engine::Director::getInstance()->getRenderer()->render();
    ASSERT_TRUE(texture->getFrameBuffer()->savePng(plain, false));
    for (int frame = 0; frame < 600 && calls == 0; ++frame) {
        stepFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(written);
    EXPECT_EQ(bytes(stored), bytes(plain));

    // finish() before any frame: drawn, read back and written at once.
    calls = 0;
    engine::RefPtr<CraftStore> now(CraftStore::startDrawn(
        37, 23, folder() + "now.png", [&] { return texture.get(); }, [&](bool ok) { calls += ok; }));
    ASSERT_TRUE(now);
    now->finish();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(bytes(folder() + "now.png"), bytes(plain));
    stepFrames(3);
    EXPECT_EQ(calls, 1);
}

TEST_F(CraftStoreTest, ADrawnPictureThatDoesNotComeFailsTheStore) {
    engine::RefPtr<engine::RenderTexture> texture(picture());
    ASSERT_TRUE(texture);
    struct Case {
        const char* what;
        std::function<engine::RenderTexture*()> draw;
    };
    const Case cases[] = {
        {"no picture", [] { return static_cast<engine::RenderTexture*>(nullptr); }},
        {"another size", [&] { return engine::RenderTexture::create(36, 23); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder() + "failed.png";
        int calls = 0;
        bool written = true;
        CraftStore* store = CraftStore::startDrawn(37, 23, path, c.draw, [&](bool ok) {
            ++calls;
            written = ok;
        });
        ASSERT_NE(store, nullptr);
        stepFrames(3);
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(written);
        EXPECT_FALSE(std::ifstream(path).good()) << "the file is removed";
    }
    bool drawn = false;
    EXPECT_EQ(CraftStore::startDrawn(
                  37, 23, folder() + "no/such/folder/x.png",
                  [&] {
                      drawn = true;
                      return texture.get();
                  },
                  [](bool) {}),
              nullptr)
        << "a file that cannot be created is refused at once";
    EXPECT_EQ(CraftStore::startDrawn(
                  0, 23, folder() + "x.png", [&] { return texture.get(); }, [](bool) {}),
              nullptr);
    stepFrames(2);
    EXPECT_FALSE(drawn);
}

TEST_F(CraftStoreTest, AFileThatCannotBeCreatedIsRefusedAtOnce) {
    engine::RenderTexture* texture = picture();
    ASSERT_NE(texture, nullptr);
    bool called = false;
    EXPECT_EQ(CraftStore::start(texture, folder() + "no/such/folder/x.png", [&](bool) { called = true; }),
              nullptr);
    EXPECT_EQ(CraftStore::start(nullptr, folder() + "x.png", [&](bool) { called = true; }), nullptr);
    stepFrames(2);
    EXPECT_FALSE(called);
    EXPECT_FALSE(std::ifstream(folder() + "x.png").good());
}

}  // namespace
