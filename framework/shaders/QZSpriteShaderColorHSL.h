#pragma once
// A shader sprite recoloured to a mask colour C: hue of C, saturation of C x saturation of the
// sprite x the saturation scale, lightness of the sprite x lightness of C x the luminosity scale.

#include "engine/math/Color.h"
#include "framework/shaders/QZSpriteShader.h"

class QZSpriteShaderColorHSL : public QZSpriteShader {
  public:
    // Autoreleased; null when the image cannot be loaded.
    static QZSpriteShaderColorHSL* create(const char* file) {
        return createFromFile<QZSpriteShaderColorHSL>(file);
    }
    static engine::GLProgram* getShader();

    const char* getShaderFrag() const override;
    const char* getShaderName() const override { return "colorhsl"; }
    void onInitShaderEnded() override;
    void onDrawBindParameters(engine::GLProgramState* state) override;

    void setSaturationScale(float scale) { _saturationScale = scale; }
    float getSaturationScale() const { return _saturationScale; }
    void setLuminosityScale(float scale) { _luminosityScale = scale; }
    float getLuminosityScale() const { return _luminosityScale; }
    // Stored as three fractions 0..1.
    void setMaskColor(const engine::Color3B& color);
    const float* getMaskColor() const { return _maskColor; }

  private:
    int _saturationLocation = -1;
    int _luminosityLocation = -1;
    int _maskColorLocation = -1;
    float _saturationScale = 1.0f;
    float _luminosityScale = 1.0f;
    float _maskColor[3] = {0, 0, 0};
};
