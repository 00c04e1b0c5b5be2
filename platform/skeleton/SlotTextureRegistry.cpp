/*
 * Keeps a map of plain texture pointers behind one mutex, which each operation holds throughout,
 * and offers free functions that forward to the single instance.
 */
#include "skeleton/SlotTextureRegistry.h"

#include "engine/render/Texture2D.h"

namespace skel {

SlotTextureRegistry& SlotTextureRegistry::getInstance() {
    // A static local is initialised once even when several threads arrive together, and leaving it
    // allocated keeps it usable during shutdown.
    static SlotTextureRegistry* instance = new SlotTextureRegistry();  // never destroyed
    return *instance;
}

void SlotTextureRegistry::add(const std::string& name, engine::Texture2D* texture) {
    std::lock_guard<std::mutex> lock(_mutex);
    // Since emplace() does not overwrite, changing the texture of a name takes a remove() first.
    _textures.emplace(name, texture);
}

void SlotTextureRegistry::remove(const std::string& name) {
    std::lock_guard<std::mutex> lock(_mutex);
    _textures.erase(name);
}

engine::Texture2D* SlotTextureRegistry::get(const std::string& name) const {
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _textures.find(name);
    return it == _textures.end() ? nullptr : it->second;
}

engine::RefPtr<engine::Texture2D> SlotTextureRegistry::findRetained(const std::string& name) const {
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _textures.find(name);
    // The return value is built before the lock guard is destroyed, so the reference count rises
    // under the lock.
    return engine::RefPtr<engine::Texture2D>(it == _textures.end() ? nullptr : it->second);
}

void SlotTextureRegistry::clear() {
    std::lock_guard<std::mutex> lock(_mutex);
    _textures.clear();
}

void _addSlotAttachmentTexture(const char* name, engine::Texture2D* texture) {
    if (name) SlotTextureRegistry::getInstance().add(name, texture);
}

void _removeSlotAttachmentTexture(const char* name) {
    if (name) SlotTextureRegistry::getInstance().remove(name);
}

engine::Texture2D* _getSlotAttachmentTexture(const char* name) {
    return name ? SlotTextureRegistry::getInstance().get(name) : nullptr;
}

void _clearSlotAttachmentTexture() {
    SlotTextureRegistry::getInstance().clear();
}

}  // namespace skel
