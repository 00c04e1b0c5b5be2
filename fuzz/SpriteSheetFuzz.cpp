// Sprite sheet plists (all four formats) against a fixed page texture; the frames a sheet adds are
// looked up and removed again, so every input starts from an empty cache.

#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace {
engine::Texture2D* gPage = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    if (!fuzz::ensureGL()) __builtin_trap();
    gPage = engine::TextureCache::getInstance()->addImage(fuzz::assetDir() + "fixtures/sheet.png");
    if (!gPage) __builtin_trap();
    gPage->retain();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::writeInput("sheet.plist", data, size);
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    if (cache->addSpriteFramesWithFile(path, gPage)) {
        (void)cache->getSpriteFrameByName("f1.png");
        cache->removeSpriteFramesFromFile(path);
    }
    fuzz::endInput();
    return 0;
}
