/*
 * Runs sprite tests against a real headless GL context that is created once and shared by them.
 * Tests write small PNG files, let frames run until pending loads arrive, then call frame() and
 * compare pixels with screenAt() and near(). After a test, loads are drained first, then shaders
 * and caches are dropped, and only then does the base fixture tear down.
 */
#include "SpriteTestFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "engine/core/Director.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "framework/shaders/QZSpriteShader.h"
#include "support/TestPaths.h"

using namespace engine;

namespace {
std::unique_ptr<GLContext> gContext;

class GLEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        gContext = GLContext::createHeadless(1363, 768);
        ASSERT_NE(gContext, nullptr) << "headless GL ES 2 context unavailable";
    }
    void TearDown() override { gContext.reset(); }
};

// Registration has to happen before the tests start, so it hangs on the initialiser of a static
// constant. googletest takes ownership of the environment and deletes it.
const auto* const kRegistered = ::testing::AddGlobalTestEnvironment(new GLEnvironment());
}  // namespace

void SpriteTestFixture::TearDown() {
    // The screen image is a counted object held by the fixture, so it must go before the base
    // class checks for leaks.
    safeRelease(_screen);
    // Results still in flight would call back into sprites the test no longer holds.
    if (TextureCache::getInstance()->getPendingAsyncCount() > 0) waitForAsyncLoads();
    QZSpriteShader::releaseAllShaders();
    SpriteFrameCache::destroyInstance();
    TextureCache::destroyInstance();
    GLProgramCache::destroyInstance();
    FrameworkTest::TearDown();
}

std::string SpriteTestFixture::solidPng(const std::string& name, const Color4B& colour) {
    return writePng(name, 16, 16, [colour](int, int) { return colour; });
}

std::string SpriteTestFixture::writePng(const std::string& name, int w, int h,
                                        const std::function<Color4B(int, int)>& fn) {
    if (_dir.empty()) _dir = testing_support::makeTempDir("qz-sprite");
    std::vector<unsigned char> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Color4B c = fn(x, y);
            px.insert(px.end(), {c.r, c.g, c.b, c.a});
        }
    auto* image = new Image();
    image->initWithRawData(px.data(), w, h, false);
    const std::string path = _dir + name;
    EXPECT_TRUE(image->saveToFile(path, false));
    image->release();
    return path;
}

void SpriteTestFixture::waitForAsyncLoads() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (TextureCache::getInstance()->getPendingAsyncCount() > 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "asynchronous texture loads did not finish";
            return;
        }
        // The loads finish on their own time but are delivered by frames, so the loop gives them a
        // millisecond and then steps one frame.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        stepFrames(1);
    }
}

void SpriteTestFixture::frame() {
    Director::getInstance()->stepFrame(1.0f / 60.0f);
    safeRelease(_screen);
    _screen = gContext ? gContext->readScreen() : nullptr;
}

Color4B SpriteTestFixture::screenAt(float x, float y) const {
    // Before the first frame(), or without a context, the answer is transparent black.
    if (!_screen) return Color4B(0, 0, 0, 0);
    // Image rows count from the top while y counts from the bottom: in an image 768 high, y 0
    // reads row 767. Fractions are cut off.
    return _screen->getPixel(static_cast<int>(x), _screen->getHeight() - 1 - static_cast<int>(y));
}

bool SpriteTestFixture::near(const Color4B& a, const Color4B& b, int tolerance) {
    // The channels are bytes that widen to int before the subtraction, so a negative difference
    // does not wrap.
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}
