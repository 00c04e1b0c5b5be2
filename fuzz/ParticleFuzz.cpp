// Particle plists, with the stand-in pack's particle pictures beside them; systems that read run
// for a few frames and are drawn into a renderer queue (which converts every particle colour).

#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "engine/math/Mat4.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    if (!fuzz::ensureGL() || !fuzz::copyAsset("fixtures/particles/finite.png", "finite.png") ||
        !fuzz::copyAsset("fixtures/particles/endless.png", "endless.png") ||
        !fuzz::copyAsset("particles/starRank001.png", "starRank001.png"))
        __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::writeInput("particle.plist", data, size);
    if (engine::ParticleSystem* system = engine::ParticleSystem::create(path)) {
        engine::Renderer renderer;
        for (float dt : {0.0f, 1.0f / 60, 0.25f, 1.0f}) {
            system->update(dt);
            system->visit(&renderer, engine::Mat4(), 0);
            renderer.clearQueue();
        }
    }
    // Every input goes to the same file, whose dictionary the particle system would keep.
    engine::ParticleSystem::purgeCachedFiles();
    fuzz::endInput();
    return 0;
}
