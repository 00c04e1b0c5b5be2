/*
 * Provides the "color" program's fragment source, while mask binding and drawing come from
 * QZSpriteShader.
 */
#include "framework/shaders/QZSpriteShaderColor.h"

#include "framework/shaders/QZSpriteShaderSources.h"

engine::GLProgram* QZSpriteShaderColor::getShader() {
    return addShader("color", qzshader_sprite_color_frag);
}

const char* QZSpriteShaderColor::getShaderFrag() const {
    return qzshader_sprite_color_frag;
}
