#pragma once
// A particle system that can follow another node: after each particle update it moves to the
// followed node's world position (in its own parent's space) plus an offset, while both are in
// the running scene. The followed node is not retained: stop following (null) before it goes.
// Main thread only.

#include <string>

#include "engine/math/Vec2.h"
#include "engine/render/ParticleSystem.h"

class ParticleSystemQuadEx : public engine::ParticleSystem {
  public:
    // Autoreleased; null (logged by the engine) when the plist cannot be read.
    static ParticleSystemQuadEx* create(const std::string& plist);

    // Starts following `node` (null stops); the offset is stored either way.
    void followNode(engine::Node* node, const engine::Vec2& offset);
    engine::Node* getFollowedNode() const { return _followedNode; }
    const engine::Vec2& getFollowOffset() const { return _offset; }

    void update(float dt) override;

  private:
    engine::Node* _followedNode = nullptr;  // not retained
    engine::Vec2 _offset;
};
