// Storing a photo of the game's album against a plain libpng encode of the same pixels, in the
// same run, on a headless GL context. The store is the photo card's "togame" press after a
// 1363 x 768 capture of a scene: the 1024 x 768 render-texture pass of the captured picture, the
// read-back, un-premultiplying, the PNG encode and the slot keys. The two are taken turn about in
// each iteration so that a load on the machine that comes and goes weighs on both alike; the
// counter "ratio" is the median of the pairs' store time over their plain encode time. The store
// encodes on a worker while its thread reads the next band, so its thread's CPU time (and
// "cpu_ratio") leaves the encode out: the wall ratio is the comparison. The whole camera flow's
// pixel work (the scene's capture as well) is timed on its own, and so is the press's own part on
// the frame thread, which leaves the encode and the write to the store's worker.
#include <benchmark/benchmark.h>
#include <png.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/render/GLContext.h"
#include "engine/render/Image.h"
#include "engine/render/LayerColor.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"
#include "game/shell/GameManager.h"
#include "game/shell/SavePhotoDialog.h"
#include "support/PairedRatio.h"

namespace {

struct Stage {
    std::unique_ptr<engine::GLContext> context = engine::GLContext::createHeadless(1363, 768);
    std::string folder;
    engine::Scene* scene = nullptr;
    SavePhotoDialog* dialog = nullptr;  // retained
    std::vector<unsigned char> rgb;     // the stored photo's pixels, for the plain encode
    int width = 0, height = 0;

    Stage() {
        char pattern[] = "/tmp/qz-photo-bench-XXXXXX";
        folder = std::string(mkdtemp(pattern)) + "/";
        engine::FileUtils::getInstance()->setAssetRoot(QZ_ASSET_DIR "/");
        engine::FileUtils::getInstance()->setWritablePath(folder);
        engine::GLView* view = engine::GLView::create("bench");
        view->setDesignResolutionSize(engine::GLView::DESIGN_WIDTH, engine::GLView::DESIGN_HEIGHT,
                                      engine::ResolutionPolicy::FIXED_HEIGHT);
        engine::Director* director = engine::Director::getInstance();
        director->setOpenGLView(view);

        // A scene of the pack's pictures over a full-window background.
        scene = engine::Scene::create();
        scene->addChild(engine::LayerColor::create(engine::Color4B(120, 180, 230, 255)));
        if (engine::Sprite* bg = engine::Sprite::create("snapshotBg.png")) {
            bg->setPosition(engine::Vec2(681.5f, 384));
            scene->addChild(bg);
        }
        for (int i = 0; i < 12; ++i) {
            if (engine::Sprite* icon =
                    engine::Sprite::create(i % 2 ? "appIcon.png" : "game/02_main/ui/albumicon.png")) {
                icon->setPosition(engine::Vec2(100.0f + 100 * i, 200.0f + 30 * (i % 5)));
                scene->addChild(icon);
            }
        }
        director->runWithScene(scene);
        director->stepFrame(0);

        dialog = SavePhotoDialog::create("game/json/savealbum.json", scene);
        if (!dialog) return;
        dialog->retain();
        // The pixels the store writes, read back once through a store of their own.
        if (!dialog->savePhotos()) return;
        engine::Image photo;
        const std::string name = GameManager::getInstance()->getSavePhotosFileFromIndex(1);
        if (!photo.initWithImageFile(folder + name)) return;
        width = photo.getWidth();
        height = photo.getHeight();
        rgb.resize(static_cast<size_t>(width) * height * 3);
        const unsigned char* rgba = photo.getData();
        for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i)
            for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = rgba[i * 4 + c];
        engine::AutoreleasePool::current().clear();
    }
    ~Stage() {
        // The stores' saves of the user defaults run on their worker: done before the folder goes.
        engine::UserDefault::getInstance()->waitForFlushes();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

// The calling thread's CPU time, ms.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

Stage& stage() {
    static Stage instance;
    return instance;
}

// libpng with its defaults, RGB rows from memory, to a file in the same folder.
bool plainEncode(const std::string& path) {
    Stage& s = stage();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, s.width, s.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_bytep> rows(s.height);
    for (int y = 0; y < s.height; ++y) rows[y] = s.rgb.data() + static_cast<size_t>(y) * s.width * 3;
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

bool store() {
    const bool ok = stage().dialog->savePhotos();
    engine::AutoreleasePool::current().clear();
    return ok;
}

// The capture of the scene, then the store of the card's picture.
bool captureAndStore() {
    engine::RenderTexture* capture = SavePhotoDialog::capturePhoto(stage().scene);
    return capture && store();
}

// Keeps the writable folder to the photos of the six slots.
void dropStoredPhotos() {
    Stage& s = stage();
    for (int slot = 1; slot <= GameManager::kPhotoSlotCount; ++slot) {
        const std::string name = GameManager::getInstance()->getSavePhotosFileFromIndex(slot);
        if (!name.empty()) engine::FileUtils::getInstance()->removeFile(s.folder + name);
        engine::UserDefault::getInstance()->setStringForKey(GameManager::photosKey(slot), "");
    }
}

void BM_CaptureAndStorePhoto(benchmark::State& state) {
    if (!stage().dialog || stage().rgb.empty()) {
        state.SkipWithError("the photo card could not be set up");
        return;
    }
    for (auto _ : state) {
        if (!captureAndStore()) {
            state.SkipWithError("the photo was not stored");
            return;
        }
    }
    dropStoredPhotos();
}

void BM_StorePhoto(benchmark::State& state) {
    if (!stage().dialog || stage().rgb.empty()) {
        state.SkipWithError("the photo card could not be set up");
        return;
    }
    for (auto _ : state) {
        if (!store()) {
            state.SkipWithError("the photo was not stored");
            return;
        }
    }
    dropStoredPhotos();
}

// The "togame" press's own part on the frame thread: the album's pass and the read-back, the
// encode and the write left to the store's worker; the file finished outside the timing.
void BM_StorePhotoPress(benchmark::State& state) {
    if (!stage().dialog || stage().rgb.empty()) {
        state.SkipWithError("the photo card could not be set up");
        return;
    }
    std::vector<double> thread;
    bool ok = true;
    for (auto _ : state) {
        const double cpu = threadCpuMs();
        ok = stage().dialog->startPhotoStore([&ok](bool stored) { ok = stored && ok; }) && ok;
        thread.push_back(threadCpuMs() - cpu);
        state.PauseTiming();
        stage().dialog->finishPhotoStore();
        engine::AutoreleasePool::current().clear();
        state.ResumeTiming();
    }
    dropStoredPhotos();
    if (!ok) state.SkipWithError("a photo was not written");
    std::sort(thread.begin(), thread.end());
    state.counters["thread_cpu_ms"] = thread.empty() ? 0 : thread[thread.size() / 2];
}

void BM_PlainPngEncode(benchmark::State& state) {
    if (stage().rgb.empty()) {
        state.SkipWithError("no photo pixels");
        return;
    }
    const std::string path = stage().folder + "plain.png";
    for (auto _ : state)
        if (!plainEncode(path)) state.SkipWithError("libpng could not write");
}

void BM_StoreOverPlainEncode(benchmark::State& state) {
    if (!stage().dialog || stage().rgb.empty()) {
        state.SkipWithError("the photo card could not be set up");
        return;
    }
    const std::string path = stage().folder + "plain.png";
    bool ok = true;
    PairedRatio("store", "plain")
        .measure(
            state, [&] { ok = store() && ok; }, [&] { ok = plainEncode(path) && ok; });
    dropStoredPhotos();
    if (!ok) state.SkipWithError("a photo was not written");
}

BENCHMARK(BM_StorePhoto)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StorePhotoPress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainPngEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreOverPlainEncode)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_CaptureAndStorePhoto)->Unit(benchmark::kMillisecond);

}  // namespace
