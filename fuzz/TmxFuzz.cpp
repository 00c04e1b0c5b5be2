// Tile maps (TMX) with the stand-in pack's tile picture beside them; maps that read are drawn
// into a renderer queue, which builds every layer's tile quads.

#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "engine/math/Mat4.h"
#include "engine/render/Renderer.h"
#include "engine/render/TMXTiledMap.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    if (!fuzz::ensureGL() || !fuzz::copyAsset("fixtures/map_tiles.png", "map_tiles.png")) __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::writeInput("map.tmx", data, size);
    if (engine::TMXTiledMap* map = engine::TMXTiledMap::create(path)) {
        engine::Renderer renderer;
        map->visit(&renderer, engine::Mat4(), 0);
        renderer.clearQueue();
    }
    fuzz::endInput();
    return 0;
}
