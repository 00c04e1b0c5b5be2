#pragma once
// A node that counts its draws, and whether it ran (entered a running scene) when it was drawn:
// what an off-screen warm-up drew of a scene before it was shown.

#include <cstdint>

#include "engine/core/Node.h"

class DrawCounter : public engine::Node {
  public:
    ENGINE_CREATE_FUNC(DrawCounter)
    void draw(engine::Renderer*, const engine::Mat4&, uint32_t) override {
        ++draws;
        if (!isRunning()) ++drawsBeforeRunning;
    }
    int draws = 0, drawsBeforeRunning = 0;
};
