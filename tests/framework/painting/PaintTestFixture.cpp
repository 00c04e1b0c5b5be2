/*
 * Gives painting tests their input pictures, their drawing targets and a way to read the result
 * back. Stamps are computed pixel by pixel and saved as PNG files, and a target is cleared at once
 * so that a test starts from known pixels. The read-back helpers copy the texture into an image
 * that they release themselves, but they do not flush the renderer, so queued drawing has to be
 * rendered first.
 */
#include "PaintTestFixture.h"

#include <cstdlib>
#include <vector>

#include "engine/core/Director.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "framework/painting/QZCanvas.h"
#include "support/TestPaths.h"

using namespace engine;

void PaintTestFixture::TearDown() {
    // The mode is static and would otherwise carry over into the next test. The queue is emptied
    // before the caches go, as its commands may use their textures and programs.
    QZCanvas::setUseRenderQueueMode(true);
    renderer()->clearQueue();
    SpriteFrameCache::destroyInstance();
    TextureCache::destroyInstance();
    GLProgramCache::destroyInstance();
    FrameworkTest::TearDown();
}

std::string PaintTestFixture::writePng(const std::string& name, int w, int h,
                                       const std::function<Color4B(int, int)>& fn) {
    // Made on the first picture and shared by the later ones; the name is appended without a
    // separator.
    if (_dir.empty()) _dir = testing_support::makeTempDir("paint");
    std::vector<unsigned char> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Color4B c = fn(x, y);
            px.insert(px.end(), {c.r, c.g, c.b, c.a});
        }
    auto* image = new Image();
    image->initWithRawData(px.data(), w, h, false);
    std::string path = _dir + name;
    EXPECT_TRUE(image->saveToFile(path, false));
    image->release();
    return path;
}

std::string PaintTestFixture::dotPng(const std::string& name, const Color4B& color) {
    return writePng(name, 1, 1, [&](int, int) { return color; });
}

Renderer* PaintTestFixture::renderer() const {
    return Director::getInstance()->getRenderer();
}

RenderTexture* PaintTestFixture::target(int w, int h) {
    RenderTexture* rt = RenderTexture::create(w, h);
    EXPECT_NE(rt, nullptr);
    rt->setImmediateMode(true);
    rt->clear(0, 0, 0, 0);
    rt->setImmediateMode(false);
    return rt;
}

Color4B PaintTestFixture::pixel(RenderTexture* rt, int x, int y) {
    Image* image = rt->newImage(false);
    // A failed read-back also yields transparent.
    Color4B c = image ? image->getPixel(x, y) : Color4B::transparent();
    if (image) image->release();
    return c;
}

std::set<std::pair<int, int>> PaintTestFixture::painted(RenderTexture* rt) {
    std::set<std::pair<int, int>> out;
    Image* image = rt->newImage(false);
    if (!image) return out;
    for (int y = 0; y < image->getHeight(); ++y)
        for (int x = 0; x < image->getWidth(); ++x)
            if (image->getPixel(x, y).a > 0) out.insert({x, y});
    image->release();
    return out;
}

bool PaintTestFixture::near(const Color4B& a, const Color4B& b, int tolerance) {
    // Channels are subtracted as int, so 254 against 255 gives -1 and not a wrapped value.
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}
