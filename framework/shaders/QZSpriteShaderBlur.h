#pragma once
// A shader sprite blurred with a tent of samples: radius R texels, R / sample number apart.

#include "framework/shaders/QZSpriteShader.h"

class QZSpriteShaderBlur : public QZSpriteShader {
  public:
    // Autoreleased; null when the image cannot be loaded.
    static QZSpriteShaderBlur* create(const char* file) { return createFromFile<QZSpriteShaderBlur>(file); }
    static engine::GLProgram* getShader();

    const char* getShaderFrag() const override;
    const char* getShaderName() const override { return "blur"; }
    // Radius 5, 3 samples.
    void onInitShaderEnded() override;
    void onDrawBindParameters(engine::GLProgramState* state) override;

    // Ignored unless radius > 0.
    void setBlurRadius(float radius);
    float getBlurRadius() const { return _blurRadius; }
    // Ignored unless count > 1.
    void setBlurSampleNum(float count);
    float getBlurSampleNum() const { return _sampleNum; }

  private:
    float _blurRadius = 0;
    float _sampleNum = 0;
};
