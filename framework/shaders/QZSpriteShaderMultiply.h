#pragma once
// A shader sprite showing the sprite multiplied by the mask (mask texture from setMaskTexture, same texture
// coordinates).

#include "framework/shaders/QZSpriteShader.h"

class QZSpriteShaderMultiply : public QZSpriteShader {
  public:
    // Autoreleased; null when the image cannot be loaded.
    static QZSpriteShaderMultiply* create(const char* file) {
        return createFromFile<QZSpriteShaderMultiply>(file);
    }
    // The shared "multiply" program (built on first use).
    static engine::GLProgram* getShader();

    const char* getShaderFrag() const override;
    const char* getShaderName() const override { return "multiply"; }
};
