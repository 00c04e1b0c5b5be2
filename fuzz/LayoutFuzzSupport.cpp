/*
 * Runs one input through both consumers of a layout file. The bytes are written to a scratch file,
 * a dialect's reader builds and plays the layout from it, and the preloader then parses the same
 * path. setUpLayouts() must have run before readLayout().
 */
#include "LayoutFuzzSupport.h"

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
#include "skeleton/Atlas.h"
#include "skeleton/EngineTextureLoader.h"

namespace fuzz {

void setUpLayouts() {
    setUp();
    if (!ensureGL()) __builtin_trap();
    QZSkeletonDataCache::getInstance();
    skel::EngineTextureLoader::install();
}

void readLayout(int dialect, const uint8_t* data, size_t size) {
    // The file lies in the scratch folder; the files it names resolve in the asset pack.
    const std::string path = writeInput("layout.json", data, size);
    QZLayerJson* layout = nullptr;
    // Any value other than 1 selects the second dialect.
    if (dialect == 1) {
        layout = QZLayerJson1x::create(path.c_str());
    } else {
        layout = QZLayerJson2x::create(path.c_str());
    }
    if (layout) {
        layout->playAllAnimation(false, true, nullptr, nullptr);
        engine::ActionManager* actions = engine::Director::getInstance()->getActionManager();
        // Steps the action manager by hand, 0.75 seconds in all, since no frame loop runs here.
        for (int i = 0; i < 3; ++i) actions->update(0.25f);
        layout->stopAllAnimation();
        layout->cleanup();  // a timeline template holds its layer until cleaned up
    }

    // Runs even when the reader returned null, so the preloader also meets files the reader
    // refused.
    auto request = std::make_unique<PreloadInfo>();
    request->file = path;
    PreloadJsonResourceInfo info(std::move(request));
    QZLayerJsonPreload::parseJson(&info);

    // Emptying the pool first lets go of what pooled objects held, so the two caches below can
    // find those entries unused.
    endInput();
    QZSkeletonDataCache::getInstance()->removeUnusedSkeletonData();
    engine::SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
}

}  // namespace fuzz
