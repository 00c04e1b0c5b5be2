#pragma once
// A sprite drawn through the blur fragment shader of "Shaders/example_Blur.fsh" (with the engine's
// position-texture-colour vertex shader without the projection matrix): "resolution" is the
// texture's size in pixels, "blurRadius" (0 after set-up) and "sampleNum" (7) shape the blur. It
// builds its program again when the engine posts "event_renderer_recreated". Nothing in the game
// creates one. Main thread only.

#include <string>

#include "engine/render/Sprite.h"

namespace engine {
class EventListenerCustom;
}

class SpriteBlur : public engine::Sprite {
  public:
    static constexpr const char* kShaderFile = "Shaders/example_Blur.fsh";
    static constexpr const char* kRendererRecreatedEvent = "event_renderer_recreated";

    // Autoreleased; null when the picture cannot be loaded.
    static SpriteBlur* create(const char* file);
    static SpriteBlur* createWithTexture(engine::Texture2D* texture);
    ~SpriteBlur() override;

    bool initWithTexture(engine::Texture2D* texture, const engine::Rect& rect, bool rotated) override;
    using engine::Sprite::initWithTexture;
    // Builds the program from the shader file and sets the uniforms; a file that cannot be read or
    // compiled is logged and the sprite keeps the engine's program.
    void initGLProgram();
    void setBlurRadius(float radius);
    void setBlurSampleNum(float number);
    float getBlurRadius() const { return _blurRadius; }
    float getBlurSampleNum() const { return _blurSampleNum; }

  private:
    void applyUniforms();

    float _blurRadius = 0;
    float _blurSampleNum = 7;
    bool _blurProgram = false;
    engine::EventListenerCustom* _recreatedListener = nullptr;
};
