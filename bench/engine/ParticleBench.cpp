// Emitting a particle effect from its plist, as the scenes do at every tap's sparkle: the emitter
// made from the dictionary kept since the effect's first emission, taken turn about with one that
// reads and parses its file again (the kept dictionaries forgotten first), on the headless GL ES
// context with the effect's picture in the texture cache. The frame thread's CPU time is the
// figure: the work is that thread's alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/render/GLContext.h"
#include "engine/render/ParticleSystem.h"
#include "engine/storage/FileUtils.h"
#include "support/PairedRatio.h"

using namespace engine;

namespace {

GLContext* context() {
    static std::unique_ptr<GLContext> ctx = [] {
        auto c = GLContext::createHeadless(64, 64);
        FileUtils::getInstance()->setAssetRoot(QZ_ASSET_DIR "/");
        return c;
    }();
    return ctx.get();
}

void emit(const std::string& file) {
    ParticleSystem* ps = ParticleSystem::create(file);
    benchmark::DoNotOptimize(ps);
    AutoreleasePool::current().clear();
}

void BM_EmitKeptAgainstRead(benchmark::State& state, const char* file) {
    if (!context()) {
        state.SkipWithError("no headless GL ES 2 context");
        return;
    }
    emit(file);  // the picture into the texture cache
    PairedRatio pair("kept", "read");
    pair.measure(
        state, [&] { emit(file); },
        [&] {
            ParticleSystem::purgeCachedFiles();
            emit(file);
        });
}

}  // namespace

BENCHMARK_CAPTURE(BM_EmitKeptAgainstRead, hint, "particles/hint.plist")->UseManualTime()->Iterations(2000);
BENCHMARK_CAPTURE(BM_EmitKeptAgainstRead, fireworks, "particles/commonFirework.plist")
    ->UseManualTime()
    ->Iterations(2000);
