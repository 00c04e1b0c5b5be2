#include "skeleton/EngineTextureLoader.h"

#include <thread>

#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "skeleton/SlotTextureRegistry.h"

namespace skel {

namespace {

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
        bool onMain = std::this_thread::get_id() == mainThread;
        engine::Texture2D* texture = SlotTextureRegistry::getInstance().get(path);
        if (!texture) {
            if (!onMain) {
                engine::Log::print("skeleton",
                                   "atlas page %s: not registered, and textures load on the main thread only",
                                   path.c_str());
                return false;
            }
            texture = engine::TextureCache::getInstance()->addImage(path);
            if (!texture) return false;  // the cache has logged why
            engine::Texture2D::TexParams params = texture->getTexParameters();
            params.minFilter = toFilter(page.minFilter);
            params.magFilter = toFilter(page.magFilter);
            params.wrapS = toWrap(page.uWrap);
            params.wrapT = toWrap(page.vWrap);
            texture->setTexParameters(params);
        }
        texture->retain();
        out.rendererObject = texture;
        out.width = texture->getPixelsWide();
        out.height = texture->getPixelsHigh();
        return true;
    };
    loader.unload = [](void* rendererObject) { static_cast<engine::Texture2D*>(rendererObject)->release(); };
    return loader;
}

void EngineTextureLoader::install() {
    Atlas::setDefaultTextureLoader(create());
}

}  // namespace skel
