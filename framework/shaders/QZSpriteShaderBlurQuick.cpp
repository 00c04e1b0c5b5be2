/*
 * Supplies the "blurQuick" program and binds one uniform of its own, the texel size.
 */
#include "framework/shaders/QZSpriteShaderBlurQuick.h"

#include "engine/render/GLProgramState.h"
#include "framework/shaders/QZSpriteShaderSources.h"

engine::GLProgram* QZSpriteShaderBlurQuick::getShader() {
    return addShader("blurQuick", qzshader_sprite_blurquick_frag);
}

const char* QZSpriteShaderBlurQuick::getShaderFrag() const {
    return qzshader_sprite_blurquick_frag;
}

void QZSpriteShaderBlurQuick::onDrawBindParameters(engine::GLProgramState* state) {
    float width = 1, height = 1;
    texturePixels(width, height);
    // A 100 x 50 texture gives 0.01 and 0.02.
    state->setUniformVec2("resolution", 1.0f / width, 1.0f / height);
}
