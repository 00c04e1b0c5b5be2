// The hub's worst case for the characters and the snowman, on the headless GL ES context (Mesa
// llvmpipe), 1363 x 768: the default snowman (with its bound face parts), the dressed heroine and
// three guests animating together, one whole engine frame each (scheduler, actions, visit, draw),
// next to the same skeletons drawn by the skeleton runtime alone in the same run: plain runtime
// nodes on the same data, with the same skins, slot pictures, animations and places, updated and
// drawn in one pass. Each frame ends with glFinish so that the time includes the rasteriser's work.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/render/GLContext.h"
#include "engine/render/Renderer.h"
#include "engine/storage/FileUtils.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "game/widgets/CreateSnowman.h"
#include "game/widgets/GuestModel.h"
#include "game/widgets/PrincessModel.h"
#include "skeleton/EngineTextureLoader.h"

using namespace engine;

namespace {

constexpr int kWidth = 1363, kHeight = 768;
constexpr float kFrame = 1.0f / 60;

// A raw runtime node standing in for one skeleton of the widgets, drawn with the widget's parent's
// world transform.
struct RawSkeleton {
    skel::SkeletonNode* node = nullptr;
    Mat4 parentWorld;
};

struct HubCase {
    std::unique_ptr<GLContext> context = GLContext::createHeadless(kWidth, kHeight);
    Scene* scene = nullptr;
    std::vector<QZSkeletonAnimation*> skeletons;  // every skeleton of the widgets, in tree order
    std::vector<RawSkeleton> raw;
    bool ready = false;

    HubCase() {
        if (!context) return;
        FileUtils::getInstance()->setAssetRoot(QZ_ASSET_DIR "/");
        char folder[] = "/tmp/qz-widgets-bench-XXXXXX";
        if (!mkdtemp(folder)) return;
        FileUtils::getInstance()->setWritablePath(std::string(folder) + "/");
        skel::EngineTextureLoader::install();
        Director* director = Director::getInstance();
        GLView* view = GLView::create("bench");
        view->setDesignResolutionSize(kWidth, kHeight, ResolutionPolicy::FIXED_HEIGHT);
        director->setOpenGLView(view);
        scene = Scene::create();
        director->runWithScene(scene);
        director->stepFrame(0);
        if (!buildWidgets()) return;
        director->stepFrame(kFrame);
        collect(scene);
        buildRaw();
        AutoreleasePool::current().clear();
        ready = skeletons.size() == 7;  // snowman, its eyes and mouth, the heroine, three guests
    }

    bool buildWidgets() {
        QZSkeletonAnimation* snowman = CreateSnowman::getInstance()->createSnowmanByXML(0);
        PrincessModel* princess = PrincessModel::create(true);
        if (!snowman || !princess) return false;
        snowman->setPosition(Vec2(230, 40));
        snowman->setScale(0.8f);
        scene->addChild(snowman);
        princess->onAccessoryChanged("P001_acc_004", false);
        princess->onCappaChanged("P001_cappa_003", false);
        princess->onCrownChanged("P001_crown_008", false);
        princess->onDressChanged("P001_dress_005", false);
        princess->onGloveChanged("P001_glove_004", false);
        princess->setPosition(Vec2(681, 384));
        scene->addChild(princess);
        const float guestX[] = {480, 930, 1180};
        const int guestNumber[] = {2, 4, 7};
        for (int i = 0; i < 3; ++i) {
            GuestModel* guest = GuestModel::create(guestNumber[i], true);
            if (!guest) return false;
            guest->setPosition(Vec2(guestX[i], 384 - 60));
            scene->addChild(guest);
        }
        return true;
    }

    void collect(Node* node) {
        if (auto* skeleton = dynamic_cast<QZSkeletonAnimation*>(node)) skeletons.push_back(skeleton);
        for (Node* child : node->getChildren()) collect(child);
    }

    void buildRaw() {
        for (QZSkeletonAnimation* widget : skeletons) {
            skel::SkeletonNode* node = skel::SkeletonNode::createWithData(widget->getSkeletonData());
            node->retain();
            node->setPosition(widget->getPosition());
            node->setScale(widget->getScaleX(), widget->getScaleY());
            node->getSkeleton()->setSkin(widget->getSkeleton()->getSkin());
            const auto& from = widget->getSkeleton()->getSlots();
            const auto& to = node->getSkeleton()->getSlots();
            for (size_t i = 0; i < from.size() && i < to.size(); ++i)
                to[i]->setAttachment(from[i]->getAttachment());
            for (int track = 0; track < 3; ++track) {
                const skel::TrackEntry* entry = widget->getCurrent(track);
                if (entry && entry->animation)
                    node->setAnimation(track, entry->animation->getName(), entry->loop);
            }
            raw.push_back({node, widget->getParent()->getNodeToWorldTransform()});
        }
    }
};

HubCase& hub() {
    static HubCase instance;
    return instance;
}

void BM_HubCharactersAndSnowman(benchmark::State& state) {
    HubCase& h = hub();
    if (!h.ready) {
        state.SkipWithError("the widgets could not be built (GL context or stand-in pack missing)");
        return;
    }
    Director* director = Director::getInstance();
    for (auto _ : state) {
        director->stepFrame(kFrame);
        glFinish();
    }
    state.counters["skeletons"] = static_cast<double>(h.skeletons.size());
    state.counters["draw_calls"] = static_cast<double>(director->getRenderer()->getDrawnBatches());
}
BENCHMARK(BM_HubCharactersAndSnowman)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_SameSkeletonsRuntimeAlone(benchmark::State& state) {
    HubCase& h = hub();
    if (!h.ready) {
        state.SkipWithError("the widgets could not be built (GL context or stand-in pack missing)");
        return;
    }
    Renderer* renderer = Director::getInstance()->getRenderer();
    for (auto _ : state) {
        renderer->beginFrame();
        for (RawSkeleton& r : h.raw) {
            r.node->update(kFrame);
            r.node->visit(renderer, r.parentWorld, Node::FLAGS_TRANSFORM_DIRTY);
        }
        renderer->render();
        glFinish();
    }
    state.counters["skeletons"] = static_cast<double>(h.raw.size());
    state.counters["draw_calls"] = static_cast<double>(renderer->getDrawnBatches());
}
BENCHMARK(BM_SameSkeletonsRuntimeAlone)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
