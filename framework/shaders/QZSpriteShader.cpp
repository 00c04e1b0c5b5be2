/*
 * Keeps one static table of programs by name and gives each sprite its own state over one of them.
 * Initialisation asks the subclass for a name and source, fetches or builds the program, then runs
 * the subclass hook. On drawing, a queued command calls onDraw, which sets the mask and effect
 * uniforms and applies the state ahead of the base class's quad.
 */
#include "framework/shaders/QZSpriteShader.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/CustomCommand.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

using engine::GLProgram;
using engine::GLProgramState;

std::unordered_map<std::string, GLProgram*>* QZSpriteShader::s_glProgramCache = nullptr;

// A hit returns before the source is looked at, so the first source that builds under a name wins
// until releaseAllShaders. Failures are not stored, so a later call tries again.
GLProgram* QZSpriteShader::addShader(const std::string& name, const char* fragmentSource) {
    if (GLProgram* cached = getShader(name)) return cached;
    if (!fragmentSource) {
        engine::Log::print("QZUtils", "%s: %s", name.c_str(), "no fragment source");
        return nullptr;
    }
    GLProgram* program =
        GLProgram::createWithSources(GLProgram::positionTextureColorNoMvpVertexSource(), fragmentSource);
    if (!program) {
        engine::Log::print("QZUtils", "%s: %s", name.c_str(), "shader program could not be built");
        return nullptr;
    }
    if (!s_glProgramCache) s_glProgramCache = new std::unordered_map<std::string, GLProgram*>();
    program->retain();
    (*s_glProgramCache)[name] = program;
    return program;
}

GLProgram* QZSpriteShader::getShader(const std::string& name) {
    if (!s_glProgramCache) return nullptr;
    auto it = s_glProgramCache->find(name);
    return it == s_glProgramCache->end() ? nullptr : it->second;
}

void QZSpriteShader::releaseAllShaders() {
    if (!s_glProgramCache) return;
    for (auto& entry : *s_glProgramCache) entry.second->release();
    // Emptied so that no released pointer can be found; the map itself stays allocated and
    // addShader refills it.
    s_glProgramCache->clear();
}

QZSpriteShader::~QZSpriteShader() {
    engine::safeRelease(_maskTexture);
}

bool QZSpriteShader::initWithTexture(engine::Texture2D* texture, const engine::Rect& rect, bool rotated) {
    if (!QZSpriteBlendEquation::initWithTexture(texture, rect, rotated)) return false;
    // A failed build does not fail the sprite: the mask location becomes -1 and onInitShaderEnded
    // still runs, so overrides must cope with having no program.
    GLProgram* program = addShader(getShaderName(), getShaderFrag());
    _maskLocation = program ? program->getUniformLocation("u_mask") : -1;
    // A state of its own: per-sprite uniforms must not reach other sprites of the effect.
    setGLProgramState(program ? GLProgramState::create(program) : nullptr);
    onInitShaderEnded();
    return true;
}

void QZSpriteShader::draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) {
    if (!renderer) return;
    engine::CustomCommand bind;
    bind.globalZOrder = _globalZOrder;
    // The transform is copied into the closure because the caller's reference may be gone when the
    // queue runs.
    bind.func = [this, transform, flags]() { onDraw(transform, flags); };
    renderer->addCommand(bind);
    QZSpriteBlendEquation::draw(renderer, transform, flags);
}

void QZSpriteShader::onDraw(const engine::Mat4& transform, uint32_t) {
    GLProgramState* state = getGLProgramState();
    if (!state) return;
    if (_maskTexture && _maskLocation != -1) state->setUniformTexture(_maskLocation, _maskTexture);
    onDrawBindParameters(state);
    engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
    if (renderer) state->apply(renderer->getMatrix(engine::MatrixStack::Projection), transform);
}

void QZSpriteShader::setMaskTexture(engine::Texture2D* texture) {
    // Retain comes before release so that setting the same texture again cannot destroy it in
    // between.
    engine::safeRetain(texture);
    engine::safeRelease(_maskTexture);
    _maskTexture = texture;
}

void QZSpriteShader::texturePixels(float& width, float& height) const {
    width = _texture ? static_cast<float>(_texture->getPixelsWide()) : 1.0f;
    height = _texture ? static_cast<float>(_texture->getPixelsHigh()) : 1.0f;
    // Raised to 1 because subclasses divide by these sizes.
    if (width <= 0) width = 1;
    if (height <= 0) height = 1;
}
