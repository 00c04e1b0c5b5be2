/*
 * Setting the texture also builds the blur program and starts listening for a recreated renderer,
 * which runs the same build again. The radius and sample count live in the sprite, not just in the
 * program state, so each rebuild and each setter can push the complete set of uniforms again.
 */
#include "game/shell/SpriteBlur.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerCustom.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/Texture2D.h"
#include "engine/storage/FileUtils.h"

SpriteBlur* SpriteBlur::create(const char* file) {
    return engine::createWith<SpriteBlur>([&](SpriteBlur* s) { return file && s->initWithFile(file); });
}

SpriteBlur* SpriteBlur::createWithTexture(engine::Texture2D* texture) {
    return engine::createWith<SpriteBlur>(
        [&](SpriteBlur* s) { return texture && s->initWithTexture(texture); });
}

SpriteBlur::~SpriteBlur() {
    // The listener's callback captures this sprite, so it must not outlive it.
    if (_recreatedListener)
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(_recreatedListener);
}

bool SpriteBlur::initWithTexture(engine::Texture2D* texture, const engine::Rect& rect, bool rotated) {
    if (!engine::Sprite::initWithTexture(texture, rect, rotated)) return false;
    // Setting the texture again reuses the first listener; a second one would rebuild the program
    // twice per event and lose the pointer needed to remove the first.
    if (!_recreatedListener) {
        _recreatedListener = engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
            kRendererRecreatedEvent, [this](engine::EventCustom*) { initGLProgram(); });
    }
    initGLProgram();
    return true;
}

void SpriteBlur::initGLProgram() {
    const std::string source = engine::FileUtils::getInstance()->getStringFromFile(kShaderFile);
    engine::GLProgram* program =
        source.empty() ? nullptr
                       : engine::GLProgram::createWithSources(
                             engine::GLProgram::positionTextureColorNoMvpVertexSource(), source);
    if (!program) {
        engine::Log::print("SpriteBlur", "%s cannot be read or built: the plain program stays", kShaderFile);
        // With the flag down the setters only store their values, and the next successful build
        // applies them.
        _blurProgram = false;
        return;
    }
    // The program goes in first because applyUniforms writes to the state that belongs to it.
    setGLProgram(program);
    _blurProgram = true;
    applyUniforms();
}

void SpriteBlur::applyUniforms() {
    engine::GLProgramState* state = _blurProgram ? getGLProgramState() : nullptr;
    if (!state) return;
    const engine::Texture2D* texture = getTexture();
    // Without a texture the resolution becomes 1 by 1, never zero.
    const float width = texture ? static_cast<float>(texture->getPixelsWide()) : 1.0f;
    const float height = texture ? static_cast<float>(texture->getPixelsHigh()) : 1.0f;
    state->setUniformVec2("resolution", width, height);
    state->setUniformFloat("blurRadius", _blurRadius);
    state->setUniformFloat("sampleNum", _blurSampleNum);
}

void SpriteBlur::setBlurRadius(float radius) {
    _blurRadius = radius;
    applyUniforms();
}

void SpriteBlur::setBlurSampleNum(float number) {
    _blurSampleNum = number;
    applyUniforms();
}
