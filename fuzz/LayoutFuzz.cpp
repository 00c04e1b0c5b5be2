// Layout files of the UI editor, read by the reader of one dialect whatever their content (built
// twice: QZ_LAYOUT_DIALECT 1, root "widgetTree", and 2, root "Content"/"Content"): the nodes made,
// their animations played for a few steps, and the preloader's walk over the same bytes (on this
// thread: the walkers are plain functions of the tree).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "engine/actions/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/render/SpriteFrameCache.h"
#include "framework/layout/PreloadJsonResourceInfo.h"
#include "framework/layout/QZLayerJson1x.h"
#include "framework/layout/QZLayerJson2x.h"
#include "framework/layout/QZLayerJsonPreload.h"
#include "framework/skeleton/QZSkeletonDataCache.h"
#include "skeleton/EngineTextureLoader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    if (!fuzz::ensureGL()) __builtin_trap();
    QZSkeletonDataCache::getInstance();
    skel::EngineTextureLoader::install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The file lies in the scratch folder; the files it names resolve in the asset pack.
    const std::string path = fuzz::writeInput("layout.json", data, size);
#if QZ_LAYOUT_DIALECT == 1
    QZLayerJson* layout = QZLayerJson1x::create(path.c_str());
#else
    QZLayerJson* layout = QZLayerJson2x::create(path.c_str());
#endif
    if (layout) {
        layout->playAllAnimation(false, true, nullptr, nullptr);
        engine::ActionManager* actions = engine::Director::getInstance()->getActionManager();
        for (int i = 0; i < 3; ++i) actions->update(0.25f);
        layout->stopAllAnimation();
        layout->cleanup();  // a timeline template holds its layer until cleaned up
    }

    auto request = std::make_unique<PreloadInfo>();
    request->file = path;
    PreloadJsonResourceInfo info(std::move(request));
    QZLayerJsonPreload::parseJson(&info);

    fuzz::endInput();
    QZSkeletonDataCache::getInstance()->removeUnusedSkeletonData();
    engine::SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
    return 0;
}
