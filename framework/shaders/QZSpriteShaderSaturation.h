#pragma once
// A shader sprite showing the mask's saturation with the sprite's hue and lightness (mask texture from
// setMaskTexture, same texture coordinates).

#include "framework/shaders/QZSpriteShader.h"

class QZSpriteShaderSaturation : public QZSpriteShader {
  public:
    // Autoreleased; null when the image cannot be loaded.
    static QZSpriteShaderSaturation* create(const char* file) {
        return createFromFile<QZSpriteShaderSaturation>(file);
    }
    // The shared "saturation" program (built on first use).
    static engine::GLProgram* getShader();

    const char* getShaderFrag() const override;
    const char* getShaderName() const override { return "saturation"; }
};
