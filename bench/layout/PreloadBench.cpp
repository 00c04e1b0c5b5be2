// Preloading one scene's files with the layout preloader (its two workers, the texture cache's two
// decoding workers, uploads on the main thread between frames) against loading the same files on
// the main thread alone, in the same run. The scene is a layout of the second dialect written at
// start: every picture of one room of the stand-in pack (game/03_minigame/p001) and every
// skeleton of the pack (game/skeleton), with their atlas pages. Both ways start from empty
// texture and skeleton caches, on a headless GL context; frames run back to back (yielding the
// processor between them).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/render/GLContext.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/FileUtils.h"
#include "framework/layout/PreloadJsonResourceInfo.h"
#include "framework/layout/QZLayerJsonPreload.h"
#include "framework/skeleton/QZSkeletonDataCache.h"
#include "skeleton/Atlas.h"
#include "skeleton/EngineTextureLoader.h"

namespace {

namespace fs = std::filesystem;

struct Scene {
    std::unique_ptr<engine::GLContext> context = engine::GLContext::createHeadless(256, 256);
    std::string layout;  // full path of the scene's layout
    int pictures = 0, skeletons = 0;

    Scene() {
        const std::string root = QZ_ASSET_DIR "/";
        engine::FileUtils::getInstance()->setAssetRoot(root);
        engine::GLView* view = engine::GLView::create("bench");
        engine::Director::getInstance()->setOpenGLView(view);
        skel::Atlas::setDefaultTextureLoader(skel::EngineTextureLoader::create());
        QZLayerJsonPreload::getInstance();

        std::string children;
        auto add = [&children](const std::string& node) { children += (children.empty() ? "" : ",") + node; };
        for (const auto& entry : fs::recursive_directory_iterator(root + "game/03_minigame/p001")) {
            if (!entry.is_regular_file() || entry.path().extension() != ".png") continue;
            add(R"({"ctype": "SpriteObjectData", "Name": "s", "FileData": {"Path": ")" +
                entry.path().string().substr(root.size()) + "\"}}");
            ++pictures;
        }
        for (const auto& entry : fs::recursive_directory_iterator(root + "game/skeleton")) {
            if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
            add(R"({"ctype": "YQSpineObjectData", "Name": "k", "JsonFile": {"Path": ")" +
                entry.path().string().substr(root.size()) + "\"}}");
            ++skeletons;
        }
        layout = (fs::temp_directory_path() / "qz-preload-bench-scene.json").string();
        std::ofstream(layout) << R"({"Content": {"Content": {"ObjectData": {"ctype": "GameLayerObjectData", )"
                              << R"("Name": "Layer", "Children": [)" << children << "]}}}}";
        std::printf("scene: %d pictures, %d skeletons (with their atlas pages)\n", pictures, skeletons);
    }
};

Scene& scene() {
    static Scene instance;
    return instance;
}

void emptyCaches() {
    QZSkeletonDataCache::getInstance()->removeAllSkeletonData();
    engine::TextureCache::getInstance()->removeAllTextures();
}

// What the preloader does, all of it on this thread: walk, pictures, skeletons.
void loadOnTheMainThread() {
    auto request = std::make_unique<PreloadInfo>();
    request->file = scene().layout;
    PreloadJsonResourceInfo info(std::move(request));
    QZLayerJsonPreload::parseJson(&info);
    for (const std::string& picture : info.images) engine::TextureCache::getInstance()->addImage(picture);
    for (const auto& skeleton : info.skeletons)
        QZSkeletonDataCache::getInstance()->addSkeletonData(skeleton.first.c_str(), skeleton.second.c_str());
}

void preload() {
    bool done = false;
    QZLayerJsonPreload::getInstance()->asyncPreload(scene().layout.c_str(), nullptr,
                                                    [&done](const std::string&, void*) { done = true; });
    engine::Director* director = engine::Director::getInstance();
    while (!done) {
        director->stepFrame(1.0f / 60);
        std::this_thread::yield();  // the frame loop waits for the workers, not against them
    }
}

// Times `load` from empty caches.
void timeFromEmptyCaches(benchmark::State& state, void (*load)()) {
    scene();
    for (auto _ : state) {
        state.PauseTiming();
        emptyCaches();
        state.ResumeTiming();
        load();
    }
    state.counters["pictures"] = scene().pictures;
}

void BM_PreloadSceneWithTheWorkers(benchmark::State& state) {
    timeFromEmptyCaches(state, preload);
}

void BM_LoadSceneOnTheMainThread(benchmark::State& state) {
    timeFromEmptyCaches(state, loadOnTheMainThread);
}

// Both ways taken turn about in each iteration, so that a load on the machine that comes and goes
// weighs on both alike: "ratio" is the single-threaded time over the preloader's (above 1: the
// workers win).
void BM_MainThreadOverPreload(benchmark::State& state) {
    scene();
    using Clock = std::chrono::steady_clock;
    Clock::duration single{}, workers{};
    for (auto _ : state) {
        emptyCaches();
        const Clock::time_point start = Clock::now();
        loadOnTheMainThread();
        const Clock::time_point loaded = Clock::now();
        emptyCaches();
        const Clock::time_point again = Clock::now();
        preload();
        const Clock::time_point preloaded = Clock::now();
        single += loaded - start;
        workers += preloaded - again;
    }
    state.counters["ratio"] =
        std::chrono::duration<double>(single).count() / std::chrono::duration<double>(workers).count();
}

double fastest(const std::vector<double>& runs) {
    return *std::min_element(runs.begin(), runs.end());
}

#define PRELOAD_BENCHMARK(name)             \
    BENCHMARK(name)                         \
        ->Unit(benchmark::kMillisecond)     \
        ->UseRealTime()                     \
        ->Repetitions(9)                    \
        ->ComputeStatistics("min", fastest) \
        ->ReportAggregatesOnly(true)

PRELOAD_BENCHMARK(BM_PreloadSceneWithTheWorkers);
PRELOAD_BENCHMARK(BM_LoadSceneOnTheMainThread);
PRELOAD_BENCHMARK(BM_MainThreadOverPreload);

}  // namespace
