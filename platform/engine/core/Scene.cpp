#include "engine/core/Scene.h"

#include "engine/3d/Camera.h"
#include "engine/core/Director.h"

namespace engine {

Scene::~Scene() {
    safeRelease(_defaultCamera);
}

bool Scene::init() {
    if (!Node::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

Camera* Scene::getDefaultCamera() {
    if (!_defaultCamera) {
        // The 2D frame's own projection (Renderer::projection2D), so that rays through this
        // camera meet what the scene draws.
        _defaultCamera = Camera::createOrthographic(_contentSize.width, _contentSize.height, -1024, 1024);
        safeRetain(_defaultCamera);
    }
    return _defaultCamera;
}

}  // namespace engine
