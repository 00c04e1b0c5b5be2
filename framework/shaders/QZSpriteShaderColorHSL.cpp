/*
 * Looks up three uniform locations once the program is set up, then writes the two scales and the
 * mask colour before each draw. The setters only store values, so they need no GL context.
 */
#include "framework/shaders/QZSpriteShaderColorHSL.h"

#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramState.h"
#include "framework/shaders/QZSpriteShaderSources.h"

engine::GLProgram* QZSpriteShaderColorHSL::getShader() {
    return addShader("colorhsl", qzshader_sprite_color_hsl_frag);
}

const char* QZSpriteShaderColorHSL::getShaderFrag() const {
    return qzshader_sprite_color_hsl_frag;
}

void QZSpriteShaderColorHSL::onInitShaderEnded() {
    engine::GLProgramState* state = getGLProgramState();
    engine::GLProgram* program = state ? state->getGLProgram() : nullptr;
    // The hook also runs when the program could not be built; the locations then keep their
    // default of -1 and nothing is bound.
    if (!program) return;
    _saturationLocation = program->getUniformLocation("s_scale");
    _luminosityLocation = program->getUniformLocation("l_scale");
    _maskColorLocation = program->getUniformLocation("c_mask");
}

void QZSpriteShaderColorHSL::onDrawBindParameters(engine::GLProgramState* state) {
    // GL reports -1 for a uniform the linked program does not use, so that value is skipped.
    if (_saturationLocation != -1) state->setUniformFloat(_saturationLocation, _saturationScale);
    if (_luminosityLocation != -1) state->setUniformFloat(_luminosityLocation, _luminosityScale);
    // The state sets four-component values by name only; the colour is a vec4 with alpha 1.
    if (_maskColorLocation != -1)
        state->setUniformVec4("c_mask", _maskColor[0], _maskColor[1], _maskColor[2], 1.0f);
}

void QZSpriteShaderColorHSL::setMaskColor(const engine::Color3B& color) {
    // A colour of 255, 51, 0 is stored as 1.0, 0.2, 0.0.
    _maskColor[0] = color.r / 255.0f;
    _maskColor[1] = color.g / 255.0f;
    _maskColor[2] = color.b / 255.0f;
}
