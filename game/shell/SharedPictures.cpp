/*
 * Keeps textures alive by storing a counted reference to each beside its cache key. A walk over a
 * node tree and a list of file names both end in hold(), which keeps one entry per key.
 */
#include "game/shell/SharedPictures.h"

#include "engine/core/Node.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

SharedPictures::SharedPictures() = default;

SharedPictures::~SharedPictures() = default;

void SharedPictures::holdShownBy(engine::Node* node) {
    if (!node) return;
    if (auto* sprite = dynamic_cast<engine::Sprite*>(node)) {
        if (engine::Texture2D* texture = sprite->getTexture()) {
            const std::string key = engine::TextureCache::getInstance()->getKeyForTexture(texture);
            if (!key.empty()) hold(key, texture);
        }
    }
    for (engine::Node* child : node->getChildren()) holdShownBy(child);
}

void SharedPictures::holdCachedFiles(const std::vector<std::string>& files) {
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    for (const std::string& file : files) {
        engine::Texture2D* texture = cache->getTextureForKey(file);
        if (!texture) continue;
        // The key is read back from the texture, so one found here by file name and one found
        // through a sprite share the same entry.
        const std::string key = cache->getKeyForTexture(texture);
        if (!key.empty()) hold(key, texture);
    }
}

// Compares with the cache's own key, which need not be the name given to holdCachedFiles().
bool SharedPictures::isHeld(const std::string& key) const {
    for (const auto& held : _held) {
        if (held.first == key) return true;
    }
    return false;
}

void SharedPictures::clear() {
    _held.clear();
}

void SharedPictures::hold(const std::string& key, engine::Texture2D* texture) {
    for (auto& held : _held) {
        if (held.first != key) continue;
        // Assigning releases the replaced texture and retains the new one.
        if (held.second.get() != texture) held.second = texture;
        return;
    }
    _held.emplace_back(key, texture);
}
