#pragma once
// A shader sprite shown as squares of a mosaic size (window pixels), each the average of its
// texels. Not tinted by the sprite's colour or opacity.

#include "framework/shaders/QZSpriteShader.h"

class QZSpriteShaderMosaic : public QZSpriteShader {
  public:
    // Autoreleased; null when the image cannot be loaded.
    static QZSpriteShaderMosaic* create(const char* file) {
        return createFromFile<QZSpriteShaderMosaic>(file);
    }
    static engine::GLProgram* getShader();

    const char* getShaderFrag() const override;
    const char* getShaderName() const override { return "mosaic"; }
    // Size 12.
    void onInitShaderEnded() override;
    void onDrawBindParameters(engine::GLProgramState* state) override;

    // Ignored unless size > 0.
    void setMosaic(float size);
    float getMosaic() const { return _mosaic; }

  private:
    float _mosaic = 0;
};
