#pragma once
// A plain container for a screen's content. A layer ignores its anchor for positioning (its
// position places its bottom-left corner) and takes the Director's visible size as its content
// size when initialised, so (0, 0, content size) covers the visible screen.

#include "engine/core/Node.h"

namespace engine {

class Layer : public Node {
  public:
    ENGINE_CREATE_FUNC(Layer)
    bool init() override;
};

}  // namespace engine
