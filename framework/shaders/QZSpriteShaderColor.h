#pragma once
// A shader sprite showing the mask's hue and saturation with the sprite's lightness (mask texture from
// setMaskTexture, same texture coordinates).

#include "framework/shaders/QZSpriteShader.h"

class QZSpriteShaderColor : public QZSpriteShader {
  public:
    // Autoreleased; null when the image cannot be loaded.
    static QZSpriteShaderColor* create(const char* file) { return createFromFile<QZSpriteShaderColor>(file); }
    // The shared "color" program (built on first use).
    static engine::GLProgram* getShader();

    const char* getShaderFrag() const override;
    const char* getShaderName() const override { return "color"; }
};
