/*
 * Resolves the requested name to a full path and looks that up in one map, loading on a miss, so
 * names that resolve to the same path share one model.
 */
#include "engine/3d/Model3DCache.h"

#include "engine/3d/Model3D.h"
#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"

namespace engine {

Model3DCache* Model3DCache::getInstance() {
    static Model3DCache instance;
    return &instance;
}

std::shared_ptr<const Model3D> Model3DCache::getModel(const std::string& file) {
    const std::string fullPath = FileUtils::getInstance()->existingFullPath(file);
    if (fullPath.empty()) {
        Log::print("engine", "Sprite3D: model file %s not found", file.c_str());
        return nullptr;
    }
    auto it = _models.find(fullPath);
    if (it != _models.end()) return it->second;
    // The shared model keeps the name of the request that loaded it.
    std::shared_ptr<const Model3D> model = Model3D::load(fullPath, file);
    if (model) _models[fullPath] = model;
    return model;
}

void Model3DCache::removeAll() {
    _models.clear();
}

}  // namespace engine
