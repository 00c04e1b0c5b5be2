/*
 * Draws a textured quad either through the engine's render queue or straight into GL, as
 * QZCanvas's render-queue flag says. The flag is read at initialisation to pick the program and
 * again on each draw, so drawNow checks the program once more. An immediate draw flushes the
 * queue, applies the program, sets blend, texture and vertex state, draws, and then has the
 * renderer forget its cached state.
 */
#include "framework/painting/QZPenSprite.h"

#include <GLES2/gl2.h>

#include <cstddef>

#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/GLWorkClock.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "framework/painting/QZCanvas.h"

using namespace engine;

namespace {

GLProgramState* mvpState() {
    return GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
}

}  // namespace

QZPenSprite* QZPenSprite::create(const std::string& file) {
    return createWith<QZPenSprite>([&](QZPenSprite* s) { return s->initWithFile(file); });
}

QZPenSprite* QZPenSprite::createWithTexture(Texture2D* texture) {
    // A null texture short-circuits to false, so the initialiser is not entered with one.
    return createWith<QZPenSprite>([&](QZPenSprite* s) { return texture && s->initWithTexture(texture); });
}

bool QZPenSprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!Sprite::initWithTexture(texture, rect, rotated)) return false;
    if (!QZCanvas::isUseRenderQueueMode()) setGLProgramState(mvpState());
    return true;
}

void QZPenSprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (QZCanvas::isUseRenderQueueMode()) {
        Sprite::draw(renderer, transform, flags);
        return;
    }
    drawNow(renderer, transform);
}

void QZPenSprite::drawNow(Renderer* renderer, const Mat4& transform) {
    if (!renderer) return;
    GLProgramState* state = getGLProgramState();
    // The queue's default program expects vertices already transformed; drawn here the program
    // has to apply the transform itself.
    GLProgram* noMvp =
        GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    // Covers a sprite with no state, or one still holding the queue's program, such as one made
    // before the mode changed. A different program set on the sprite is kept.
    if (!state || state->getGLProgram() == noMvp) state = mvpState();
    if (!state) return;
    // Whatever the queue holds draws first, into the target it was meant for.
    renderer->render();
    state->apply(renderer->getMatrix(MatrixStack::Projection), transform);
    glEnable(GL_BLEND);
    glBlendFunc(_blendFunc.src, _blendFunc.dst);
    glActiveTexture(GL_TEXTURE0);
    Texture2D* texture = _texture ? _texture : TextureCache::getInstance()->getWhiteTexture();
    glBindTexture(GL_TEXTURE_2D, texture ? texture->getName() : 0);
    // With no buffer bound, the pointers below are read as client memory addresses into _quad;
    // otherwise GL would take them as offsets into the bound buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
    const GLsizei stride = sizeof(V3F_C4B_T2F);
    const auto* base = reinterpret_cast<const unsigned char*>(&_quad);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(V3F_C4B_T2F, vertices));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          base + offsetof(V3F_C4B_T2F, colors));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(V3F_C4B_T2F, texCoords));
    // tl, bl, tr, br is already strip order.
    {
        const engine::GLWorkClock::Scope timed;
        // Vertices 0, 1, 2 and 1, 2, 3 make the quad's two triangles.
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    // This draw bypasses the queue, so its batch and vertices are added to the counts here.
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(4);
    // The renderer caches program, blend and buffer bindings; they changed behind its back.
    renderer->invalidateStateCache();
}
