/*
 * Writes test pictures through the engine's own image class, runs frames and holds the last
 * read-back of the screen for pixel checks. A test calls frame() first, which replaces the held
 * picture, and then screen() as often as it needs; before any frame, screen() answers transparent.
 * TearDown lets go of that picture and the caches ahead of the base teardown.
 */
#include "RenderNodeFixture.h"

#include <vector>

#include "GLTestEnvironment.h"
#include "engine/core/Director.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "support/TestPaths.h"

using namespace engine;

namespace render_test {

void RenderNodeTest::TearDown() {
    safeRelease(_screen);
    SpriteFrameCache::destroyInstance();
    TextureCache::destroyInstance();
    // Programs and their shared states are engine objects too; rebuilt on next use.
    GLProgramCache::destroyInstance();
    EngineTest::TearDown();
}

std::string RenderNodeTest::writePng(const std::string& name, int w, int h,
                                     const std::function<Color4B(int, int)>& fn) {
    // Made at the first picture and then kept, so all pictures of one test lie side by side.
    if (_dir.empty()) _dir = testing_support::makeTempDir("render-nodes");
    std::vector<unsigned char> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Color4B c = fn(x, y);
            px.insert(px.end(), {c.r, c.g, c.b, c.a});
        }
    Image* image = new Image();
    image->initWithRawData(px.data(), w, h, false);
    std::string path = _dir + name;
    EXPECT_TRUE(image->saveToFile(path, false));
    image->release();
    return path;
}

void RenderNodeTest::frame() {
    Director::getInstance()->stepFrame(1.0f / 60.0f);
    // The former picture is released before its pointer is overwritten, or it would leak.
    safeRelease(_screen);
    _screen = context()->readScreen();
}

Color4B RenderNodeTest::screen(int x, int y) const {
    // The read-back has its top row first: in a picture 600 high, y = 0 reads row 599.
    return _screen ? _screen->getPixel(x, _screen->getHeight() - 1 - y) : Color4B::transparent();
}

}  // namespace render_test
