/*
 * Both getShader and sprite initialisation reach the same "multiply" cache entry because they use
 * the same name.
 */
#include "framework/shaders/QZSpriteShaderMultiply.h"

#include "framework/shaders/QZSpriteShaderSources.h"

engine::GLProgram* QZSpriteShaderMultiply::getShader() {
    return addShader("multiply", qzshader_sprite_multiply_frag);
}

const char* QZSpriteShaderMultiply::getShaderFrag() const {
    return qzshader_sprite_multiply_frag;
}
