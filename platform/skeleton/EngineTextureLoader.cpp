/*
 * Connects atlas pages to engine textures through a pair of load and unload functions. A load
 * tries the registry, then the texture cache, and reports the texture with its pixel size. Each
 * successful load takes one reference, which unload gives back. The thread that creates the loader
 * counts as the main one, and later loads compare themselves with it to decide whether they may
 * create a texture or set its parameters directly.
 */
#include "skeleton/EngineTextureLoader.h"

#include <thread>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "skeleton/SlotTextureRegistry.h"

namespace skel {

namespace {

// Mipmap modes shrink to plain ones: MipMapNearestNearest becomes Nearest, and the remaining
// mipmap modes, MipMapNearestLinear included, become Linear.
engine::Texture2D::Filter toFilter(AtlasPage::Filter f) {
    return f == AtlasPage::Filter::Nearest || f == AtlasPage::Filter::MipMapNearestNearest
               ? engine::Texture2D::Filter::Nearest
               : engine::Texture2D::Filter::Linear;
}

engine::Texture2D::Wrap toWrap(AtlasPage::Wrap w) {
    return w == AtlasPage::Wrap::Repeat ? engine::Texture2D::Wrap::Repeat
                                        : engine::Texture2D::Wrap::ClampToEdge;
}

}  // namespace

AtlasTextureLoader EngineTextureLoader::create() {
    const std::thread::id mainThread = std::this_thread::get_id();
    AtlasTextureLoader loader;
    loader.load = [mainThread](AtlasPage& page, const std::string& path, AtlasTextureLoader::Result& out) {
        const bool onMain = std::this_thread::get_id() == mainThread;
        engine::RefPtr<engine::Texture2D> texture = SlotTextureRegistry::getInstance().findRetained(path);
        // Remembered before the cache fills `texture`, because a registered texture keeps its own
        // filter and wrap settings whatever the page asks for.
        const bool registered = texture.get() != nullptr;
        if (!texture) {
            if (onMain) {
                texture = engine::TextureCache::getInstance()->addImage(path);
                if (!texture) return false;  // the cache has logged why
            } else {
                texture = engine::TextureCache::getInstance()->findCachedTexture(path);
                if (!texture) {
                    engine::Log::print("skeleton",
                                       "atlas page %s: neither registered nor in the texture cache, and "
                                       "textures load on the main thread only",
                                       path.c_str());
                    return false;
                }
            }
        }
        if (!registered) {
            // Filter and wrap are GL state of a texture the main thread also uses: set there.
            auto applySettings = [texture, minFilter = toFilter(page.minFilter),
                                  magFilter = toFilter(page.magFilter), wrapS = toWrap(page.uWrap),
                                  wrapT = toWrap(page.vWrap)] {
                // Starting from the current parameters leaves any field other than these four as
                // it was.
                engine::Texture2D::TexParams params = texture->getTexParameters();
                params.minFilter = minFilter;
                params.magFilter = magFilter;
                params.wrapS = wrapS;
                params.wrapT = wrapT;
                texture->setTexParameters(params);
            };
            if (onMain) {
                applySettings();
            } else if (engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler()) {
                // The function may run after this load has returned; its captured RefPtr keeps the
                // texture alive until then.
                scheduler->performFunctionInMainThread(applySettings);
            }
        }
        // This reference belongs to the page. The local RefPtr drops its own on return, so without
        // it the raw pointer handed out could dangle.
        texture->retain();
        out.rendererObject = texture.get();
        out.width = texture->getPixelsWide();
        out.height = texture->getPixelsHigh();
        return true;
    };
    // Load succeeds only with a texture, so the pointer handed back is not null.
    loader.unload = [](void* rendererObject) { static_cast<engine::Texture2D*>(rendererObject)->release(); };
    return loader;
}

void EngineTextureLoader::install() {
    Atlas::setDefaultTextureLoader(create());
}

}  // namespace skel
