#pragma once
// A shader sprite showing the mask's hue with the sprite's saturation and lightness (mask texture from
// setMaskTexture, same texture coordinates).

#include "framework/shaders/QZSpriteShader.h"

class QZSpriteShaderHue : public QZSpriteShader {
  public:
    // Autoreleased; null when the image cannot be loaded.
    static QZSpriteShaderHue* create(const char* file) { return createFromFile<QZSpriteShaderHue>(file); }
    // The shared "hue" program (built on first use).
    static engine::GLProgram* getShader();

    const char* getShaderFrag() const override;
    const char* getShaderName() const override { return "hue"; }
};
