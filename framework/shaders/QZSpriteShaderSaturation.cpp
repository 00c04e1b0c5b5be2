/*
 * Supplies the "saturation" source and overrides no binding hook, leaving the mask to the base
 * class.
 */
#include "framework/shaders/QZSpriteShaderSaturation.h"

#include "framework/shaders/QZSpriteShaderSources.h"

engine::GLProgram* QZSpriteShaderSaturation::getShader() {
    return addShader("saturation", qzshader_sprite_saturation_frag);
}

const char* QZSpriteShaderSaturation::getShaderFrag() const {
    return qzshader_sprite_saturation_frag;
}
