// The photo wall (game 23) on the headless GL ES context (Mesa llvmpipe), 1363 x 768, its photos
// real 1024 x 768 PNG files in a temporary writable folder, frame by frame on the engine clock at
// 60 frames per second:
// - the scene change into the wall behind the loading curtain with a full store (six photos on the
//   table, six on the wall: twelve pictures decoded by the wall's set-up): the longest frame of each
//   change, the frame that carries the load work (release, the wall's set-up, its sound group),
//   which must finish inside the 500 ms floor, and the engine time from gotoScene to the wall shown;
// - its play-through: three photos on the table and three on the wall; one photo hung over an old
//   one (thrown away), one in an empty frame, a tap opening the viewer and its close button: the
//   wall time of every frame, median and worst.
// Every measured frame ends with glFinish so that the time includes the rasteriser's work.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/EngineClock.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/render/GLContext.h"
#include "engine/render/Image.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZSprite.h"
#include "framework/utils/QZUtils.h"
#include "game/scenes/P013.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "game/shell/ShowPhotoDialog.h"
#include "game/widgets/DottedSprite.h"
#include "skeleton/EngineTextureLoader.h"

using namespace engine;

namespace {

constexpr int kWidth = 1363, kHeight = 768;
constexpr float kFrame = 1.0f / 60;
const char* const kMasterPhoto = "master.png";

struct Wall {
    std::unique_ptr<GLContext> context = GLContext::createHeadless(kWidth, kHeight);
    std::string folder;
    bool ready = false;

    Wall() {
        if (!context) return;
        FileUtils::getInstance()->setAssetRoot(QZ_ASSET_DIR "/");
        char temp[] = "/tmp/qz-wall-bench-XXXXXX";
        if (!mkdtemp(temp)) return;
        folder = std::string(temp) + "/";
        FileUtils::getInstance()->setWritablePath(folder);
        skel::EngineTextureLoader::install();
        EngineClock::instance().setVirtual(true);
        Director* director = Director::getInstance();
        GLView* view = GLView::create("bench");
        view->setDesignResolutionSize(kWidth, kHeight, ResolutionPolicy::FIXED_HEIGHT);
        director->setOpenGLView(view);
        director->runWithScene(Scene::create());
        director->stepFrame(0);
        QZUtils::start();
        // A photo as the game stores them: 1024 x 768, no alpha; noise, so that it compresses as
        // badly as a real picture.
        std::vector<unsigned char> rgba(1024u * 768u * 4u, 255);
        unsigned int seed = 7;
        for (size_t i = 0; i < rgba.size(); ++i) {
            seed = seed * 1103515245u + 12345u;
            if (i % 4 != 3) rgba[i] = static_cast<unsigned char>(seed >> 16);
        }
        Image image;
        ready = image.initWithRawData(rgba.data(), 1024, 768, false) &&
                image.saveToFile(folder + kMasterPhoto, true);
    }

    // `loose` photos in the photo slots 1 ... loose and `hung` in the frames 1 ... hung, each its own
    // file; every other slot empty.
    void store(int loose, int hung) const {
        UserDefault* defaults = UserDefault::getInstance();
        for (int n = 1; n <= GameManager::kPhotoSlotCount; ++n) {
            std::string photo, wall;
            if (n <= loose) photo = "photos_" + std::to_string(n) + "_benchx.png";
            if (n <= hung) wall = "photos_" + std::to_string(10 + n) + "_benchx.png";
            for (const std::string& name : {photo, wall})
                if (!name.empty())
                    QZUtils::copyFile((folder + kMasterPhoto).c_str(), (folder + name).c_str());
            defaults->setStringForKey(GameManager::photosKey(n), photo);
            defaults->setStringForKey(GameManager::showPhotosKey(n), wall);
        }
    }
};

Wall& wall() {
    static Wall instance;
    return instance;
}

double frameMs() {
    const auto start = std::chrono::steady_clock::now();
    Director::getInstance()->stepFrame(kFrame);
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void touch(int phase, const Vec2& world) {
    GLView* view = Director::getInstance()->getOpenGLView();
    const std::vector<int> ids{1};
    const std::vector<Vec2> at{view->glToScreen(world)};
    if (phase == 0) view->handleTouchesBegin(ids, at);
    if (phase == 1) view->handleTouchesMove(ids, at);
    if (phase == 2) view->handleTouchesEnd(ids, at);
}

Vec2 worldOf(Node* node) {
    return node->getParent()->convertToWorldSpace(node->getPosition());
}

P013* runningWall() {
    for (Node* child : Director::getInstance()->getRunningScene()->getChildren())
        if (auto* found = dynamic_cast<P013*>(child)) return found;
    return nullptr;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One whole change per iteration: from the wall to the wall again, the store full each time.
void BM_PhotoWallSceneChange(benchmark::State& state) {
    if (!wall().ready) {
        state.SkipWithError("no headless GL ES context");
        return;
    }
    wall().store(6, 6);
    Director::getInstance()->getRunningScene()->addChild(P013::createSceneNode(nullptr));
    for (int i = 0; i < 30; ++i) frameMs();
    double load = 0, shownAfter = 0;
    std::vector<double> longest;  // per change
    for (auto _ : state) {
        state.PauseTiming();
        wall().store(6, 6);
        state.ResumeTiming();
        const long long start = QZUtils::millisecond();
        if (!Loading::gotoScene(GameP013, nullptr)) {
            state.SkipWithError("the change was refused");
            return;
        }
        bool shown = false;
        double changeLongest = 0;
        while (Loading::s_isLoading) {
            Loading* curtain = Loading::getRunningCurtain();
            const bool loading =
                curtain && curtain->getPhase() == Loading::kPhaseLoading && !curtain->getPendingScene();
            const double ms = frameMs();
            changeLongest = std::max(changeLongest, ms);
            curtain = Loading::getRunningCurtain();
            const bool out = curtain && curtain->getPhase() == Loading::kPhaseCurtainOut;
            if (loading && ((curtain && curtain->getPendingScene()) || out)) load = std::max(load, ms);
            if (!shown && out) {
                shown = true;
                shownAfter = static_cast<double>(QZUtils::millisecond() - start);
            }
        }
        longest.push_back(changeLongest);
        AutoreleasePool::current().clear();
    }
    std::sort(longest.begin(), longest.end());
    state.counters["longest_frame_ms"] = median(longest);
    state.counters["worst_frame_ms"] = longest.empty() ? 0 : longest.back();
    state.counters["load_ms"] = load;
    state.counters["shown_after_ms"] = shownAfter;
    Director::getInstance()->getRunningScene()->removeAllChildrenWithCleanup(true);
    for (int i = 0; i < 5; ++i) frameMs();
}
BENCHMARK(BM_PhotoWallSceneChange)->Unit(benchmark::kMillisecond)->Iterations(10);

// Frames of the finger carrying `photo` to `to` in 0.5 s, released, then `after` still frames.
void carry(Node* photo, const Vec2& to, int after, std::vector<double>& frames) {
    const Vec2 from = worldOf(photo);
    touch(0, from);
    frames.push_back(frameMs());
    for (int i = 1; i <= 30; ++i) {
        touch(1, from + (to - from) * (static_cast<float>(i) / 30.0f));
        frames.push_back(frameMs());
    }
    touch(2, to);
    for (int i = 0; i <= after; ++i) frames.push_back(frameMs());
}

void tapAndWait(const Vec2& at, int after, std::vector<double>& frames) {
    touch(0, at);
    frames.push_back(frameMs());
    touch(2, at);
    for (int i = 0; i <= after; ++i) frames.push_back(frameMs());
}

void BM_PhotoWallPlayThrough(benchmark::State& state) {
    if (!wall().ready) {
        state.SkipWithError("no headless GL ES context");
        return;
    }
    std::vector<double> frames;
    for (auto _ : state) {
        state.PauseTiming();
        wall().store(3, 3);
        Scene* running = Director::getInstance()->getRunningScene();
        running->addChild(P013::createSceneNode(nullptr));
        P013* scene = runningWall();
        for (int i = 0; i < 10; ++i) frameMs();
        state.ResumeTiming();
        if (!scene || scene->getLoosePhotos().size() != 3 || scene->getFrames().size() != 6) {
            state.SkipWithError("the wall did not set up its photos and frames");
            return;
        }
        carry(scene->getLoosePhotos().back(), worldOf(scene->getFrames()[1]), 80, frames);  // over an old one
        carry(scene->getLoosePhotos().back(), worldOf(scene->getFrames()[4]), 30, frames);  // an empty frame
        tapAndWait(worldOf(scene->getFrames()[1]), 60, frames);
        ShowPhotoDialog* viewer = nullptr;
        for (Node* child : running->getChildren())
            if (auto* found = dynamic_cast<ShowPhotoDialog*>(child)) viewer = found;
        Node* close = viewer ? viewer->getLayerJson()->getSubNode("cancle") : nullptr;
        if (!close) {
            state.SkipWithError("the viewer did not open");
            return;
        }
        const Size size = close->getContentSize();
        tapAndWait(close->convertToWorldSpace(Vec2(size.width / 2, size.height / 2)), 60, frames);
        state.PauseTiming();
        running->removeAllChildrenWithCleanup(true);
        frameMs();
        AutoreleasePool::current().clear();
        state.ResumeTiming();
    }
    state.counters["median_frame_ms"] = median(frames);
    state.counters["worst_frame_ms"] = frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end());
    state.counters["frames"] = static_cast<double>(frames.size());
}
BENCHMARK(BM_PhotoWallPlayThrough)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
