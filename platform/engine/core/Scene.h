#pragma once
// The root of a running tree. Its content size is the Director's window size; it ignores its
// anchor, so (0, 0) in a scene is the window's bottom-left corner.

#include "engine/core/Node.h"

namespace engine {

class Scene : public Node {
  public:
    ENGINE_CREATE_FUNC(Scene)
    bool init() override;
};

}  // namespace engine
