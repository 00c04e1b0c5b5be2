#pragma once
// A shader sprite showing an overlay blend of the mask onto the sprite (mask texture from setMaskTexture,
// same texture coordinates).

#include "framework/shaders/QZSpriteShader.h"

class QZSpriteShaderOverlay : public QZSpriteShader {
  public:
    // Autoreleased; null when the image cannot be loaded.
    static QZSpriteShaderOverlay* create(const char* file) {
        return createFromFile<QZSpriteShaderOverlay>(file);
    }
    // The shared "overlay" program (built on first use).
    static engine::GLProgram* getShader();

    const char* getShaderFrag() const override;
    const char* getShaderName() const override { return "overlay"; }
};
