#pragma once
// A shader sprite showing the mask's lightness with the sprite's hue and saturation (mask texture from
// setMaskTexture, same texture coordinates).

#include "framework/shaders/QZSpriteShader.h"

class QZSpriteShaderLuminosity : public QZSpriteShader {
  public:
    // Autoreleased; null when the image cannot be loaded.
    static QZSpriteShaderLuminosity* create(const char* file) {
        return createFromFile<QZSpriteShaderLuminosity>(file);
    }
    // The shared "luminosity" program (built on first use).
    static engine::GLProgram* getShader();

    const char* getShaderFrag() const override;
    const char* getShaderName() const override { return "luminosity"; }
};
