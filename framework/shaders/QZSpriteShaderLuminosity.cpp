/*
 * Supplies the "luminosity" source by two routes, the static getShader and sprite initialisation,
 * which share one cached program.
 */
#include "framework/shaders/QZSpriteShaderLuminosity.h"

#include "framework/shaders/QZSpriteShaderSources.h"

engine::GLProgram* QZSpriteShaderLuminosity::getShader() {
    return addShader("luminosity", qzshader_sprite_luminosity_frag);
}

const char* QZSpriteShaderLuminosity::getShaderFrag() const {
    return qzshader_sprite_luminosity_frag;
}
