// The photo wall (game 23) on the headless GL ES context (Mesa llvmpipe), 1363 x 768, its photos
// real 1024 x 768 PNG files in a temporary writable folder, frame by frame on the engine clock at
// 60 frames per second:
// - the scene change into the wall behind the loading curtain with a full store (six photos on the
//   table, six on the wall: twelve pictures the wall's set-up decodes, none of them in the texture
//   cache): the longest frame of each change, the frame that carries the load work (release, the
//   wall's set-up, its sound group), which must finish inside the 500 ms floor, and the engine time
//   from gotoScene to the wall shown;
// - its play-through: three photos on the table and three on the wall; one photo hung over an old
//   one (thrown away), one in an empty frame, a tap opening the viewer and its close button: the
//   wall time of every frame, median and worst.
// Every measured frame ends with glFinish so that the time includes the rasteriser's work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SceneBench.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/render/Image.h"
#include "engine/storage/UserDefault.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/utils/QZUtils.h"
#include "game/scenes/P013.h"
#include "game/shell/GameManager.h"
#include "game/shell/ShowPhotoDialog.h"
#include "game/widgets/DottedSprite.h"

using namespace engine;

namespace {

using scene_bench::frameMs;
const char* const kMasterPhoto = "master.png";

struct Wall {
    std::string folder = scene_bench::HeadlessGame::get().writableFolder;
    bool ready = false;

    Wall() {
        if (!scene_bench::HeadlessGame::get().ready) return;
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

    // `loose` photos in the photo slots 1 ... loose and `hung` in the frames 1 ... hung, every other
    // slot empty. Each call names new files (those of the call before are deleted), so that the
    // wall's set-up finds none of them in the texture cache, as on its way from the hub.
    void store(int loose, int hung) {
        for (const std::string& name : written) QZUtils::deleteFile((folder + name).c_str());
        written.clear();
        ++generation;
        UserDefault* defaults = UserDefault::getInstance();
        for (int n = 1; n <= GameManager::kPhotoSlotCount; ++n) {
            std::string photo, wall;
            const std::string tail = "_g" + std::to_string(generation) + ".png";
            if (n <= loose) photo = "photos_" + std::to_string(n) + tail;
            if (n <= hung) wall = "photos_" + std::to_string(10 + n) + tail;
            for (const std::string& name : {photo, wall}) {
                if (name.empty()) continue;
                QZUtils::copyFile((folder + kMasterPhoto).c_str(), (folder + name).c_str());
                written.push_back(name);
            }
            defaults->setStringForKey(GameManager::photosKey(n), photo);
            defaults->setStringForKey(GameManager::showPhotosKey(n), wall);
        }
    }

    std::vector<std::string> written;
    int generation = 0;
};

Wall& wall() {
    static Wall instance;
    return instance;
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
    scene_bench::measureSceneChanges(state, GameP013, [] { wall().store(6, 6); });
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
