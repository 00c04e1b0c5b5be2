/*
 * Hands out the "overlay" fragment source; whichever of getShader and sprite initialisation comes
 * first builds the program.
 */
#include "framework/shaders/QZSpriteShaderOverlay.h"

#include "framework/shaders/QZSpriteShaderSources.h"

engine::GLProgram* QZSpriteShaderOverlay::getShader() {
    return addShader("overlay", qzshader_sprite_overlay_frag);
}

const char* QZSpriteShaderOverlay::getShaderFrag() const {
    return qzshader_sprite_overlay_frag;
}
