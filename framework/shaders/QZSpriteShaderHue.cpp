/*
 * Gives the base class its "hue" fragment source; a cached program of that name is reused.
 */
#include "framework/shaders/QZSpriteShaderHue.h"

#include "framework/shaders/QZSpriteShaderSources.h"

engine::GLProgram* QZSpriteShaderHue::getShader() {
    return addShader("hue", qzshader_sprite_hue_frag);
}

const char* QZSpriteShaderHue::getShaderFrag() const {
    return qzshader_sprite_hue_frag;
}
