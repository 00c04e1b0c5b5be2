#pragma once
// A shader sprite showing a screen blend of sprite and mask (mask texture from setMaskTexture, same texture
// coordinates).

#include "framework/shaders/QZSpriteShader.h"

class QZSpriteShaderScreen : public QZSpriteShader {
  public:
    // Autoreleased; null when the image cannot be loaded.
    static QZSpriteShaderScreen* create(const char* file) {
        return createFromFile<QZSpriteShaderScreen>(file);
    }
    // The shared "screen" program (built on first use).
    static engine::GLProgram* getShader();

    const char* getShaderFrag() const override;
    const char* getShaderName() const override { return "screen"; }
};
