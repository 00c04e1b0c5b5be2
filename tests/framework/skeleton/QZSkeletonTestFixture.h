#pragma once
// A small synthetic skeleton written by the test into a temporary folder: "girl.json" with
// "girl.atlas" and a 256 x 256 page "girl.png" (regions in columns: body red x 0-99, head green
// x 100-199, hat_red blue x 200-249 y 0-49), real page textures through the engine's page loader,
// and the caches emptied after every test so that the leak check sees only what the test kept.
//
// Skeleton: root -> body (y 50, rotated 90) -> head (x 100 along body). Slots body and head show
// their setup pictures, hat has none (skin001 offers "hat"), cape shows a mesh on hat_red.
// Animations: aniIdle (2 s, body rotation, events "hit" at 0.5 and "hit" "b" at 1.5),
// walk (2 s, head translation, event "step" at 0.25).

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../FrameworkTest.h"
#include "engine/core/Director.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "framework/skeleton/QZSkeletonDataCache.h"
#include "skeleton/Atlas.h"
#include "skeleton/EngineTextureLoader.h"
#include "skeleton/SlotTextureRegistry.h"
#include "support/TestPaths.h"

namespace skeleton_test {

inline const char* girlJson() {
    return R"({"skeleton":{"hash":"synthetic","spine":"3.x","width":200,"height":400},
 "bones":[{"name":"root"},{"name":"body","parent":"root","length":100,"y":50,"rotation":90},
          {"name":"head","parent":"body","length":40,"x":100}],
 "slots":[{"name":"body","bone":"body","attachment":"body"},
          {"name":"head","bone":"head","attachment":"head"},
          {"name":"hat","bone":"head"},
          {"name":"cape","bone":"root","attachment":"cape"}],
 "skins":{"default":{"body":{"body":{"x":50,"y":0,"rotation":-90,"width":100,"height":200}},
                     "head":{"head":{"x":10,"y":20,"width":100,"height":200}},
                     "cape":{"cape":{"type":"mesh","path":"hat_red","uvs":[0,1,1,1,1,0,0,0],
                             "triangles":[0,1,2,2,3,0],"vertices":[0,0,50,0,50,50,0,50],"hull":4,
                             "width":50,"height":50}}},
          "skin001":{"hat":{"hat":{"name":"hat_red","y":40,"width":50,"height":50}}}},
 "events":{"hit":{"int":0,"float":0,"string":"a"},"step":{}},
 "animations":{
   "aniIdle":{"bones":{"body":{"rotate":[{"time":0,"angle":0},{"time":1,"angle":10},{"time":2,"angle":0}]}},
              "events":[{"time":0.5,"name":"hit"},{"time":1.5,"name":"hit","string":"b"}]},
   "walk":{"bones":{"head":{"translate":[{"time":0,"x":0,"y":0},{"time":2,"x":20,"y":0}]}},
           "events":[{"time":0.25,"name":"step"}]}}})";
}

inline const char* girlAtlas() {
    return "\ngirl.png\nsize: 256,256\nformat: RGBA8888\nfilter: Nearest,Nearest\nrepeat: none\n"
           "body\n  rotate: false\n  xy: 0, 0\n  size: 100, 200\n  orig: 100, 200\n  offset: 0, 0\n  index: "
           "-1\n"
           "head\n  rotate: false\n  xy: 100, 0\n  size: 100, 200\n  orig: 100, 200\n  offset: 0, 0\n  "
           "index: -1\n"
           "hat_red\n  rotate: false\n  xy: 200, 0\n  size: 50, 50\n  orig: 50, 50\n  offset: 0, 0\n  index: "
           "-1\n";
}

// The page colour at (x, y), y down.
inline engine::Color4B pageColor(int x, int y) {
    if (x < 100) return engine::Color4B(255, 0, 0, 255);
    if (x < 200) return engine::Color4B(0, 255, 0, 255);
    if (x < 250 && y < 50) return engine::Color4B(0, 0, 255, 255);
    return engine::Color4B(0, 0, 0, 0);
}

class SkeletonTest : public FrameworkTest {
  protected:
    void SetUp() override {
        QZSkeletonDataCache::getInstance();
        FrameworkTest::SetUp();
        skel::Atlas::setDefaultTextureLoader(skel::EngineTextureLoader::create());
        dir = testing_support::makeTempDir("qz-skeleton");
        writeText("girl.json", girlJson());
        writeText("girl.atlas", girlAtlas());
        writePng("girl.png", 256, 256, pageColor);
        girl = dir + "girl";
    }

    void TearDown() override {
        QZSkeletonDataCache::getInstance()->removeAllSkeletonData();
        skel::SlotTextureRegistry::getInstance().clear();
        skel::Atlas::setDefaultTextureLoader(skel::AtlasTextureLoader());
        engine::TextureCache::destroyInstance();
        engine::GLProgramCache::destroyInstance();
        FrameworkTest::TearDown();
    }

    void writeText(const std::string& name, const std::string& text) {
        FILE* f = std::fopen((dir + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }

    // A w x h PNG (straight alpha) whose pixel (x, y), y down, is fn(x, y); returns its path.
    std::string writePng(const std::string& name, int w, int h,
                         const std::function<engine::Color4B(int, int)>& fn) {
        auto* image = makeImage(w, h, fn);
        const std::string path = dir + name;
        EXPECT_TRUE(image->saveToFile(path, false));
        image->release();
        return path;
    }

    // The caller releases it.
    static engine::Image* makeImage(int w, int h, const std::function<engine::Color4B(int, int)>& fn) {
        std::vector<unsigned char> px;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const engine::Color4B c = fn(x, y);
                px.insert(px.end(), {c.r, c.g, c.b, c.a});
            }
        auto* image = new engine::Image();
        image->initWithRawData(px.data(), w, h, false);
        return image;
    }

    // The texture drawn 1:1 into a picture of its size and read back (rows top-down, y down).
    static engine::Image* readTexture(engine::Texture2D* texture) {
        const int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
        engine::Sprite* sprite = engine::Sprite::createWithTexture(texture);
        sprite->setPosition(engine::Vec2(w / 2.0f, h / 2.0f));
        engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
        engine::RenderTexture* rt = engine::RenderTexture::create(w, h);
        rt->beginWithClear(0, 0, 0, 0);
        sprite->visit(renderer, renderer->getMatrix(engine::MatrixStack::ModelView), 0);
        rt->end();
        renderer->render();
        return rt->newImage(true);
    }

    std::string dir;
    std::string girl;  // base name: girl + ".json", girl + ".atlas"
};

}  // namespace skeleton_test
