#pragma once
// The engine's demo scene, shown until the game's own scenes stand: sprites, labels, a render
// texture painted by stamps every frame, a particle system and a scissor-clipped layer.

#include "engine/core/Scene.h"

namespace engine {
class RenderTexture;
class Sprite;
}  // namespace engine

namespace host {

class DemoScene : public engine::Scene {
  public:
    ENGINE_CREATE_FUNC(DemoScene)
    bool init() override;
    void update(float dt) override;
    void onEnter() override;
    void onExit() override;

  private:
    engine::RenderTexture* _canvas = nullptr;  // child
    engine::Sprite* _stamp = nullptr;          // retained, drawn into the canvas
    engine::Node* _spinner = nullptr;          // child
    float _time = 0;
};

}  // namespace host
