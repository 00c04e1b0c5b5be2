#pragma once
// A scene change through a solid colour: during the first half of `duration` the outgoing scene
// fades out to the colour, during the second half the incoming scene fades in from it; then the
// Director runs the incoming scene directly.
// Hooks: the incoming scene enters when the transition starts and gets onEnterTransitionDidFinish
// at the end; the outgoing scene gets onExitTransitionDidStart at the start and onExit and cleanup
// at the end. Use it through Director::replaceScene(TransitionFade::create(...)).

#include "engine/core/Scene.h"

namespace engine {

class LayerColor;

class TransitionFade : public Scene {
  public:
    // Null with a log line when `scene` is null or the duration is negative.
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color = Color3B::black());
    bool init(float duration, Scene* scene, const Color3B& color);
    ~TransitionFade() override;

    Scene* getInScene() const { return _inScene; }
    Scene* getOutScene() const { return _outScene; }
    const Color3B& getFadeColor() const { return _fadeColor; }
    // 0..255: how much of the colour covers the screen now.
    uint8_t getOverlayOpacity() const;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

  private:
    void finish();

    float _duration = 0;
    float _elapsed = 0;
    bool _finished = false;
    Scene* _inScene = nullptr;   // retained
    Scene* _outScene = nullptr;  // retained
    Color3B _fadeColor;
    LayerColor* _overlay = nullptr;  // a child: owned by the node tree
};

}  // namespace engine
