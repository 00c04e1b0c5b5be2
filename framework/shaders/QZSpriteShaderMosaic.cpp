/*
 * Supplies the "mosaic" program and passes it the texture size and square size on each draw.
 */
#include "framework/shaders/QZSpriteShaderMosaic.h"

#include "engine/render/GLProgramState.h"
#include "framework/shaders/QZSpriteShaderSources.h"

engine::GLProgram* QZSpriteShaderMosaic::getShader() {
    return addShader("mosaic", qzshader_sprite_mosaic_frag);
}

const char* QZSpriteShaderMosaic::getShaderFrag() const {
    return qzshader_sprite_mosaic_frag;
}

void QZSpriteShaderMosaic::onInitShaderEnded() {
    _mosaic = 12.0f;
}

void QZSpriteShaderMosaic::onDrawBindParameters(engine::GLProgramState* state) {
    float width = 1, height = 1;
    texturePixels(width, height);
    // The size itself in pixels, not its reciprocal as the blur effects send under the same name.
    state->setUniformVec2("resolution", width, height);
    state->setUniformFloat("mosaic", _mosaic);
}

void QZSpriteShaderMosaic::setMosaic(float size) {
    // Zero, a negative size or NaN leaves the old value.
    if (size > 0) _mosaic = size;
}
