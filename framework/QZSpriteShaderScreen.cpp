/*
 * Hands one fragment source to addShader under the key "screen" and also returns it bare.
 */
#include "framework/QZSpriteShaderScreen.h"

#include "framework/QZSpriteShaderSources.h"

engine::GLProgram* QZSpriteShaderScreen::getShader() { return addShader("screen", qzshader_sprite_screen_frag); }

const char* QZSpriteShaderScreen::getShaderFrag() const { return qzshader_sprite_screen_frag; }
