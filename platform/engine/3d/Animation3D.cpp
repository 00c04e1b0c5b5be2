/*
 * Binds one animation of a cached model to a reference-counted object. create() finds the index
 * once and returns an object only if both model and animation exist, so the getters index the
 * model without checking.
 */
#include "engine/3d/Animation3D.h"

#include "engine/3d/Model3D.h"
#include "engine/3d/Model3DCache.h"
#include "engine/base/Log.h"

namespace engine {

Animation3D* Animation3D::create(const std::string& file, const std::string& animationName) {
    std::shared_ptr<const Model3D> model = Model3DCache::getInstance()->getModel(file);
    if (!model) return nullptr;
    const int index = model->findAnimation(animationName);
    if (index < 0) {
        Log::print("engine", "Animation3D: %s has no animation \"%s\"", file.c_str(), animationName.c_str());
        return nullptr;
    }
    auto* animation = new (std::nothrow) Animation3D();
    if (!animation) return nullptr;
    // The shared pointer keeps the model alive as long as this object, including the name that
    // getName() returns by reference.
    animation->_model = std::move(model);
    animation->_index = index;
    animation->autorelease();
    return animation;
}

const std::string& Animation3D::getName() const {
    return _model->animations[static_cast<size_t>(_index)].name;
}

float Animation3D::getDuration() const {
    return _model->animations[static_cast<size_t>(_index)].duration;
}

}  // namespace engine
