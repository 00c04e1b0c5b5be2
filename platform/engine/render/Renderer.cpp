#include "engine/render/Renderer.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLInternal.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {
// Quads per draw call: 16-bit indices address 65536 vertices.
constexpr size_t kMaxQuadsPerDraw = 65536 / 4;
}  // namespace

Renderer::Renderer() {
    _lists.emplace_back();
    _openGroups.push_back(0);
}

Renderer::~Renderer() {
    releaseQueued();
    if (_glReady && GLContext::current()) {
        glDeleteBuffers(1, &_vbo);
        glDeleteBuffers(1, &_ibo);
    }
}

void Renderer::addCommand(const QuadCommand& c) {
    if (c.quadCount == 0 || !c.quads) return;
    QuadEntry e{c.texture, c.programState, c.blendFunc, _quads.size(), c.quadCount};
    safeRetain(e.texture);
    safeRetain(e.programState);
    const float* m = c.modelView.m;
    _quads.resize(_quads.size() + c.quadCount);
    V3F_C4B_T2F* out = &_quads[e.firstQuad].tl;
    const V3F_C4B_T2F* in = &c.quads[0].tl;
    for (size_t i = 0, n = c.quadCount * 4; i < n; ++i) {
        const Vec3& p = in[i].vertices;
        out[i].vertices.x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
        out[i].vertices.y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
        out[i].vertices.z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
        out[i].colors = in[i].colors;
        out[i].texCoords = in[i].texCoords;
    }
    currentList().push_back({c.globalZOrder, Kind::Quad, static_cast<uint32_t>(_quadEntries.size())});
    _quadEntries.push_back(e);
}

void Renderer::addCommand(CustomCommand c) {
    if (!c.func) return;
    currentList().push_back({c.globalZOrder, Kind::Custom, static_cast<uint32_t>(_customs.size())});
    _customs.push_back(std::move(c));
}

void Renderer::pushGroup(const GroupCommand& g) {
    uint32_t list = static_cast<uint32_t>(_lists.size());
    _lists.emplace_back();
    currentList().push_back({g.globalZOrder, Kind::Group, static_cast<uint32_t>(_groups.size())});
    _groups.push_back({g, list});
    _openGroups.push_back(list);
}

void Renderer::popGroup() {
    assert(_openGroups.size() > 1 && "popGroup() without a matching pushGroup()");
    if (_openGroups.size() > 1) _openGroups.pop_back();
}

bool Renderer::isQueueEmpty() const {
    return _lists[0].empty();
}

void Renderer::releaseQueued() {
    for (QuadEntry& e : _quadEntries) {
        safeRelease(e.texture);
        safeRelease(e.programState);
    }
    _quadEntries.clear();
    _customs.clear();
    _quads.clear();
}

void Renderer::clearQueue() {
    // Groups still open (a render texture between begin and end) are opened again in the fresh
    // queue, so that what is queued next still lands inside them.
    std::vector<GroupCommand> open;
    for (size_t i = 1; i < _openGroups.size(); ++i) {
        for (const GroupEntry& g : _groups)
            if (g.list == _openGroups[i]) open.push_back(g.command);
    }
    releaseQueued();
    _groups.clear();
    _lists.resize(1);
    _lists[0].clear();
    _openGroups.assign(1, 0);
    for (const GroupCommand& g : open) pushGroup(g);
}

bool Renderer::ensureGLObjects() {
    if (_glReady) return true;
    glGenBuffers(1, &_vbo);
    glGenBuffers(1, &_ibo);
    std::vector<uint16_t> indices(kMaxQuadsPerDraw * 6);
    for (size_t i = 0; i < kMaxQuadsPerDraw; ++i) {
        uint16_t v = static_cast<uint16_t>(i * 4);
        uint16_t* o = &indices[i * 6];
        o[0] = v;      // tl
        o[1] = v + 1;  // bl
        o[2] = v + 2;  // tr
        o[3] = v + 2;  // tr
        o[4] = v + 1;  // bl
        o[5] = v + 3;  // br
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof(uint16_t), indices.data(), GL_STATIC_DRAW);
    _glReady = true;
    ENGINE_CHECK_GL();
    return true;
}

void Renderer::invalidateStateCache() {
    _cachedProgram = nullptr;
    _cachedBlend = BlendFunc{0xFFFFFFFFu, 0xFFFFFFFFu};
}

void Renderer::render() {
    if (_rendering) {
        Log::print("renderer", "render() called while rendering; ignored");
        return;
    }
    if (!GLContext::current()) {
        clearQueue();
        return;
    }
    if (_lists[0].empty()) return;
    _rendering = true;
    ensureGLObjects();
    invalidateStateCache();
    glEnable(GL_BLEND);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
    executeList(0);
    flushBatch();
    ENGINE_CHECK_GL();
    _rendering = false;
    clearQueue();
}

void Renderer::executeList(uint32_t listId) {
    {
        std::vector<Entry>& list = _lists[listId];
        auto byZ = [](const Entry& a, const Entry& b) { return a.z < b.z; };
        if (!std::is_sorted(list.begin(), list.end(), byZ)) std::stable_sort(list.begin(), list.end(), byZ);
    }
    // Indexed access: a command that queues more work may grow the lists under us.
    for (size_t i = 0; i < _lists[listId].size(); ++i) {
        const Entry entry = _lists[listId][i];
        switch (entry.kind) {
            case Kind::Quad: {
                const QuadEntry& q = _quadEntries[entry.index];
                bool compatible = _batchKey && _batchKey->texture == q.texture &&
                                  _batchKey->programState == q.programState && _batchKey->blend == q.blend &&
                                  _batchCount + q.quadCount <= kMaxQuadsPerDraw;
                if (!compatible) {
                    flushBatch();
                    _batchKey = &q;
                    _batchFirst = q.firstQuad;
                    _batchCount = q.quadCount;
                    _batchContiguous = true;
                } else if (_batchContiguous && q.firstQuad == _batchFirst + _batchCount) {
                    _batchCount += q.quadCount;
                } else {
                    if (_batchContiguous) {
                        _scratch.assign(_quads.begin() + _batchFirst,
                                        _quads.begin() + _batchFirst + _batchCount);
                        _batchContiguous = false;
                    }
                    _scratch.insert(_scratch.end(), _quads.begin() + q.firstQuad,
                                    _quads.begin() + q.firstQuad + q.quadCount);
                    _batchCount += q.quadCount;
                }
                break;
            }
            case Kind::Custom:
                flushBatch();
                _customs[entry.index].func();
                invalidateStateCache();
                glBindBuffer(GL_ARRAY_BUFFER, _vbo);
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
                break;
            case Kind::Group: {
                flushBatch();
                // Copy: callbacks may queue more groups and move the vector.
                GroupEntry g = _groups[entry.index];
                if (g.command.onBegin) g.command.onBegin();
                invalidateStateCache();
                glBindBuffer(GL_ARRAY_BUFFER, _vbo);
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
                executeList(g.list);
                flushBatch();
                if (g.command.onEnd) g.command.onEnd();
                invalidateStateCache();
                glBindBuffer(GL_ARRAY_BUFFER, _vbo);
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
                break;
            }
        }
    }
}

void Renderer::flushBatch() {
    if (!_batchKey || _batchCount == 0) {
        _batchKey = nullptr;
        return;
    }
    drawQuads(*_batchKey, _batchFirst, _batchCount);
    _batchKey = nullptr;
    _batchCount = 0;
}

void Renderer::drawQuads(const QuadEntry& key, size_t firstQuad, size_t quadCount) {
    GLProgramState* state = key.programState;
    if (!state)
        state = GLProgramState::getOrCreateWithGLProgramName(
            GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    if (!state) return;
    // Uniform values are applied at execution time, every batch, because custom commands queued
    // before a quad may have changed them.
    state->apply(getMatrix(MatrixStack::Projection), Mat4());
    _cachedProgram = state->getGLProgram();
    if (key.blend != _cachedBlend) {
        glBlendFunc(key.blend.src, key.blend.dst);
        _cachedBlend = key.blend;
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, key.texture ? key.texture->getName() : 0);

    const V3F_C4B_T2F_Quad* data = _batchContiguous ? &_quads[firstQuad] : _scratch.data();
    glBufferData(GL_ARRAY_BUFFER, quadCount * sizeof(V3F_C4B_T2F_Quad), data, GL_STREAM_DRAW);
    const GLsizei stride = sizeof(V3F_C4B_T2F);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(V3F_C4B_T2F, vertices)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(V3F_C4B_T2F, colors)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(V3F_C4B_T2F, texCoords)));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quadCount * 6), GL_UNSIGNED_SHORT, nullptr);
    ++_drawnBatches;
    _drawnVertices += quadCount * 4;
    _batchContiguous = true;
}

void Renderer::beginFrame(const Color4F& clearColor) {
    resetStats();
    GLContext* ctx = GLContext::current();
    if (!ctx) return;
    ctx->bindScreen();
    applyScreenViewport();
    float w = _designWidth > 0 ? _designWidth : static_cast<float>(ctx->getScreenWidth());
    float h = _designHeight > 0 ? _designHeight : static_cast<float>(ctx->getScreenHeight());
    loadMatrix(MatrixStack::Projection, projection2D(w, h));
    glDisable(GL_SCISSOR_TEST);
    glClearColor(clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    glClearDepthf(1.0f);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    ENGINE_CHECK_GL();
}

void Renderer::setScreenViewport(const Rect& viewport, const Size& frameSize) {
    const bool usable =
        viewport.size.width > 0 && viewport.size.height > 0 && frameSize.width > 0 && frameSize.height > 0;
    _screenViewport = usable ? viewport : Rect();
    _viewportFrameSize = usable ? frameSize : Size();
    if (GLContext::current() && !_rendering) applyScreenViewport();
}

void Renderer::applyScreenViewport() {
    GLContext* ctx = GLContext::current();
    const float sw = static_cast<float>(ctx->getScreenWidth()),
                sh = static_cast<float>(ctx->getScreenHeight());
    if (_screenViewport.size.width <= 0) {
        glViewport(0, 0, ctx->getScreenWidth(), ctx->getScreenHeight());
        return;
    }
    const float sx = sw / _viewportFrameSize.width, sy = sh / _viewportFrameSize.height;
    const Rect& v = _screenViewport;
    glViewport(static_cast<GLint>(std::lround(v.origin.x * sx)),
               static_cast<GLint>(std::lround(v.origin.y * sy)),
               static_cast<GLsizei>(std::lround(v.size.width * sx)),
               static_cast<GLsizei>(std::lround(v.size.height * sy)));
}

void Renderer::setDesignSize(float width, float height) {
    _designWidth = width;
    _designHeight = height;
}

Mat4 Renderer::projection2D(float width, float height) {
    return Mat4::orthographic(0, width, 0, height, -1024, 1024);
}

void Renderer::pushMatrix(MatrixStack s) {
    auto& stack = s == MatrixStack::ModelView ? _modelView : _projection;
    stack.push_back(stack.back());
}

void Renderer::popMatrix(MatrixStack s) {
    auto& stack = s == MatrixStack::ModelView ? _modelView : _projection;
    assert(stack.size() > 1 && "popMatrix() without a matching pushMatrix()");
    if (stack.size() > 1) stack.pop_back();
}

void Renderer::loadMatrix(MatrixStack s, const Mat4& m) {
    (s == MatrixStack::ModelView ? _modelView : _projection).back() = m;
}

void Renderer::multiplyMatrix(MatrixStack s, const Mat4& m) {
    auto& top = (s == MatrixStack::ModelView ? _modelView : _projection).back();
    top = top * m;
}

const Mat4& Renderer::getMatrix(MatrixStack s) const {
    return (s == MatrixStack::ModelView ? _modelView : _projection).back();
}

void Renderer::setScissorEnabled(bool enabled) {
    if (!GLContext::current()) return;
    if (enabled)
        glEnable(GL_SCISSOR_TEST);
    else
        glDisable(GL_SCISSOR_TEST);
}

bool Renderer::isScissorEnabled() const {
    return GLContext::current() && glIsEnabled(GL_SCISSOR_TEST);
}

void Renderer::setScissorBox(int x, int y, int width, int height) {
    if (GLContext::current()) glScissor(x, y, width, height);
}

void Renderer::getScissorBox(int box[4]) const {
    box[0] = box[1] = box[2] = box[3] = 0;
    if (GLContext::current()) glGetIntegerv(GL_SCISSOR_BOX, box);
}

void Renderer::setViewport(int x, int y, int width, int height) {
    if (GLContext::current()) glViewport(x, y, width, height);
}

void Renderer::getViewport(int box[4]) const {
    box[0] = box[1] = box[2] = box[3] = 0;
    if (GLContext::current()) glGetIntegerv(GL_VIEWPORT, box);
}

void Renderer::setBlendEquation(BlendEquation e) {
    if (!GLContext::current()) return;
    switch (e) {
        case BlendEquation::Add:
            glBlendEquation(GL_FUNC_ADD);
            break;
        case BlendEquation::Subtract:
            glBlendEquation(GL_FUNC_SUBTRACT);
            break;
        case BlendEquation::ReverseSubtract:
            glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
            break;
    }
}

void Renderer::setDepthTest(bool enabled) {
    if (!GLContext::current()) return;
    if (enabled) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
}

}  // namespace engine
