// The game shell on the headless GL ES context (Mesa llvmpipe), 1363 x 768:
// - a scene change behind the loading curtain to a scene of the stand-in pack (the scene base with
//   the pack's largest second-dialect layout), frame by frame on the engine clock at 60 frames per
//   second: the wall time of every frame (the longest of each change; the goal is none over
//   16.7 ms), of the frame that carries the load work (release, the new scene's set-up, its sound
//   groups), which must finish inside the 500 ms floor, and the engine time from gotoScene to the
//   new scene shown;
// - the intro dialogue's blur: one blurred copy of a whole-screen render texture through the quick
//   blur shader, next to a plain copy of the same render texture in the same run.
// - the intro talk's two window-sized render targets: the kept ones (QZRenderTargetPool) taken,
//   cleared and given back, turn about with two new ones made as every talk made them before; the frame
//   thread's CPU time and the wall time of each.
// - the star counter every scene builds, made after a purge of the cached data (as each change's
//   build makes it), taken turn about with the same made after its font's file was touched, so
//   that the font is read again (parsed, its page decoded) as every build did before the purge
//   kept unchanged fonts; the frame thread's CPU time of each.
// Every measured step ends with glFinish so that the time includes the rasteriser's work.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <string>

#include "SceneBench.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/storage/FileUtils.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/shaders/QZSpriteShaderBlurQuick.h"
#include "framework/utils/QZRenderTargetPool.h"
#include "game/shell/NpcTalking.h"
#include "game/shell/PBase.h"
#include "game/shell/PLoader.h"
#include "game/shell/Star.h"
#include "support/PairedRatio.h"

using namespace engine;

namespace {

using scene_bench::kHeight;
using scene_bench::kWidth;
const char* const kSceneLayout = "fixtures/layouts/big2.json";

// The destination: the scene base around the pack's largest second-dialect layout.
class PackScene : public PBase {
  public:
    static Node* createSceneNode(void* parameter) { return createWithParameter<PackScene>(parameter); }
    GameNumber getGameNumber() override { return GameP002; }
    bool init() override {
        if (!PBase::init()) return false;
        initSceneJson(kSceneLayout);
        return true;
    }
};
const PLoader g_destination(GameP002, PackScene::createSceneNode, nullptr);

// One whole change per iteration: from the scene of the pack to the same scene again.
void BM_SceneChange(benchmark::State& state) {
    if (!scene_bench::HeadlessGame::get().ready) {
        state.SkipWithError("no headless GL ES context");
        return;
    }
    Director::getInstance()->getRunningScene()->addChild(PackScene::createSceneNode(nullptr));
    for (int i = 0; i < 30; ++i) scene_bench::frameMs();
    scene_bench::measureSceneChanges(state, GameP002, nullptr);
}
BENCHMARK(BM_SceneChange)->Unit(benchmark::kMillisecond)->Iterations(10);

// A whole-screen render texture holding the scene's layout, as the dialogue draws it.
RenderTexture* layoutTexture(bool blurred) {
    RenderTexture* texture = RenderTexture::create(kWidth, kHeight);
    QZLayerJson* layout = QZLayerJson::create(kSceneLayout);
    if (!texture || !layout) return nullptr;
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setAnchorPoint(Vec2(0.5f, 0.5f));
    layout->setPosition(Vec2(kWidth / 2.0f, kHeight / 2.0f));
    texture->retain();
    texture->beginWithClear(0, 0, 0, 0);
    layout->visit(Director::getInstance()->getRenderer(), Mat4::identity(), Node::FLAGS_TRANSFORM_DIRTY);
    texture->end();
    texture->setPosition(Vec2(kWidth / 2.0f, kHeight / 2.0f));
    if (blurred) {
        texture->getSprite()->setGLProgram(QZSpriteShaderBlurQuick::getShader());
        texture->getSprite()->getGLProgramState()->setUniformVec2("resolution", 1.0f / kWidth,
                                                                  1.0f / kHeight);
    }
    return texture;
}

void copyBench(benchmark::State& state, bool blurred) {
    if (!scene_bench::HeadlessGame::get().ready) {
        state.SkipWithError("no headless GL ES context");
        return;
    }
    RenderTexture* source = layoutTexture(blurred);
    if (!source) {
        state.SkipWithError("no layout texture");
        return;
    }
    for (auto _ : state) {
        RenderTexture* copy = NpcTalking::copyRenderTexture(source);
        glFinish();
        benchmark::DoNotOptimize(copy);
        AutoreleasePool::current().clear();
    }
    source->release();
}

void BM_IntroBlur(benchmark::State& state) {
    copyBench(state, true);
}
void BM_PlainCopy(benchmark::State& state) {
    copyBench(state, false);
}
BENCHMARK(BM_IntroBlur)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);

void BM_TalkTargets(benchmark::State& state) {
    if (!scene_bench::HeadlessGame::get().ready) {
        state.SkipWithError("no headless GL ES context");
        return;
    }
    NpcTalking::prepareRenderTargets();
    Renderer* renderer = Director::getInstance()->getRenderer();
    constexpr int kWidth = NpcTalking::kTargetWidth, kHeight = NpcTalking::kTargetHeight;
    PairedRatio pairs("kept", "new");
    pairs.measure(
        state,
        [&] {
            // A talk's two: taken from the pool, cleared (a talk clears what it draws over), given
            // back.
            RenderTexture* sharp = QZRenderTargetPool::take(kWidth, kHeight, false);
            RenderTexture* blurred = QZRenderTargetPool::take(kWidth, kHeight, false);
            sharp->clear(0, 0, 0, 0);
            blurred->clear(0, 0, 0, 0);
            renderer->render();
            glFinish();
            sharp->release();
            blurred->release();
        },
        [&] {
            for (int i = 0; i < 2; ++i) benchmark::DoNotOptimize(RenderTexture::create(kWidth, kHeight));
            glFinish();
            AutoreleasePool::current().clear();
        });
    QZRenderTargetPool::releaseAll();
}
BENCHMARK(BM_TalkTargets)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_StarCounterAfterThePurge(benchmark::State& state) {
    if (!scene_bench::HeadlessGame::get().ready) {
        state.SkipWithError("no headless GL ES context");
        return;
    }
    const std::string font = FileUtils::getInstance()->fullPathForFilename(Star::kFontFile);
    Star* warm = Star::create();  // the layout's pictures in the cache, as the shared holder keeps them
    if (!warm) {
        state.SkipWithError("no star counter");
        return;
    }
    warm->retain();
    auto build = [] {
        Director::getInstance()->purgeCachedData();
        benchmark::DoNotOptimize(Star::create());
        AutoreleasePool::current().clear();
    };
    PairedRatio pairs("kept", "read_again");
    pairs.measure(state, build, [&] {
        // A new change time: the next load reads the font and its page again.
        utimensat(AT_FDCWD, font.c_str(), nullptr, 0);
        build();
    });
    warm->release();
}
BENCHMARK(BM_StarCounterAfterThePurge)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
