/*
 * Supplies the "blur" program and its settings. Each draw turns the texture size and the two
 * settings into uniforms, so a setter's change shows at the next draw.
 */
#include "framework/shaders/QZSpriteShaderBlur.h"

#include "engine/render/GLProgramState.h"
#include "framework/shaders/QZSpriteShaderSources.h"

engine::GLProgram* QZSpriteShaderBlur::getShader() {
    return addShader("blur", qzshader_sprite_blur_frag);
}

const char* QZSpriteShaderBlur::getShaderFrag() const {
    return qzshader_sprite_blur_frag;
}

// Runs during initialisation, so values set earlier are overwritten.
void QZSpriteShaderBlur::onInitShaderEnded() {
    _blurRadius = 5.0f;
    _sampleNum = 3.0f;
}

void QZSpriteShaderBlur::onDrawBindParameters(engine::GLProgramState* state) {
    float width = 1, height = 1;
    texturePixels(width, height);
    // One texel in texture coordinates: a width of 200 gives 0.005.
    state->setUniformVec2("resolution", 1.0f / width, 1.0f / height);
    state->setUniformFloat("blurRadius", _blurRadius);
    state->setUniformFloat("sampleNum", _sampleNum);
    // With the defaults the step is 5 / 3, about 1.67 texels.
    state->setUniformFloat("sampleStep", _sampleNum > 0 ? _blurRadius / _sampleNum : 1.0f);
}

void QZSpriteShaderBlur::setBlurRadius(float radius) {
    if (radius > 0) _blurRadius = radius;
}

void QZSpriteShaderBlur::setBlurSampleNum(float count) {
    if (count > 1) _sampleNum = count;
}
