/*
 * Supplies the "screen" fragment source, which addShader builds under that name and shares with
 * later requests.
 */
#include "framework/shaders/QZSpriteShaderScreen.h"

#include "framework/shaders/QZSpriteShaderSources.h"

engine::GLProgram* QZSpriteShaderScreen::getShader() {
    return addShader("screen", qzshader_sprite_screen_frag);
}

const char* QZSpriteShaderScreen::getShaderFrag() const {
    return qzshader_sprite_screen_frag;
}
