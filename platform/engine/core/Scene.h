#pragma once
// The root of a running tree. Its content size is the Director's window size; it ignores its
// anchor, so (0, 0) in a scene is the window's bottom-left corner.

#include "engine/core/Node.h"

namespace engine {

class Camera;

class Scene : public Node {
  public:
    ENGINE_CREATE_FUNC(Scene)
    ~Scene() override;
    bool init() override;

    // The camera the scene is seen through (see Camera.h), made on first use for the scene's
    // size. The scene holds it apart from its children: it is never counted, visited or removed
    // with them.
    Camera* getDefaultCamera();

  private:
    Camera* _defaultCamera = nullptr;  // retained
};

}  // namespace engine
