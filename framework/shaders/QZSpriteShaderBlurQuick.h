#pragma once
// A shader sprite with a fixed 5 x 5 tent blur (the blur with radius 5 and 3 samples, unrolled).

#include "framework/shaders/QZSpriteShader.h"

class QZSpriteShaderBlurQuick : public QZSpriteShader {
  public:
    // Autoreleased; null when the image cannot be loaded.
    static QZSpriteShaderBlurQuick* create(const char* file) {
        return createFromFile<QZSpriteShaderBlurQuick>(file);
    }
    // The shared "blurQuick" program; also used on its own for blurred backgrounds.
    static engine::GLProgram* getShader();

    const char* getShaderFrag() const override;
    const char* getShaderName() const override { return "blurQuick"; }
    void onDrawBindParameters(engine::GLProgramState* state) override;
};
