/*
 * Collects line segments on the CPU and draws them later from a queued render command. Adding a
 * line only appends two records and marks the buffer dirty; draw() queues the command, and onDraw
 * uploads if needed and issues the GL calls. Since init() can run without a GL context, onDraw
 * makes the GL objects when there is no buffer name yet. The CPU copy survives a lost context and
 * refills the new objects.
 */
#include "framework/nodes/DrawNode3D.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/3d/VertexArrays.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerCustom.h"
#include "engine/render/CustomCommand.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLWorkClock.h"
#include "engine/render/Renderer.h"

using namespace engine;

static_assert(sizeof(DrawNode3D::Vertex) == 16, "GL reads the vertex records as 16 tightly packed bytes");

namespace {

GLProgram* lineProgram() {
    static const std::string name = GLProgram::SHADER_NAME_POSITION_COLOR;
    return GLProgramCache::getInstance()->getGLProgram(name);
}

// Each pointer is an offset into the buffer bound to GL_ARRAY_BUFFER at the time of the call, so
// that buffer must be bound first. Position starts at byte 0 and colour at byte 12; GL reads
// colour bytes 0..255 as 0..1.
void setAttributes() {
    const GLsizei stride = sizeof(DrawNode3D::Vertex);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(DrawNode3D::Vertex, position)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(DrawNode3D::Vertex, color)));
}

// Clamps first because converting an out-of-range float to a byte is undefined; the fraction is
// cut, so 0.5 becomes 127.
uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255);
}

}  // namespace

DrawNode3D::DrawNode3D() = default;

DrawNode3D::~DrawNode3D() {
    // The listener's lambda holds a bare `this`, so it must leave the dispatcher before the node
    // is gone.
    if (_foregroundListener) {
        if (_eventDispatcher) _eventDispatcher->removeEventListener(_foregroundListener);
        safeRelease(_foregroundListener);
    }
    std::free(_buffer);
    _buffer = nullptr;
    // GL names can be deleted only with a current context; the client memory is freed either way.
    if (GLContext::current()) {
        if (_vbo) glDeleteBuffers(1, &_vbo);
        if (_vao) {
            VertexArrays::destroy(_vao);
            VertexArrays::bind(0);
        }
    }
}

bool DrawNode3D::init() {
    if (!Node::init()) return false;
    setupBuffers();
    // A failed allocation fails the init, a missing GL context does not.
    if (!_buffer) return false;
    if (!_foregroundListener) {
        // The device dropped the old context with everything in it: make the GL objects anew.
        _foregroundListener =
            EventListenerCustom::create("event_come_to_foreground", [this](EventCustom*) { setupBuffers(); });
        // Retained only once registered; otherwise the pointer is cleared so that the destructor
        // does not release a reference the node never took.
        if (_foregroundListener && _eventDispatcher &&
            _eventDispatcher->addEventListenerWithSceneGraphPriority(_foregroundListener, this))
            _foregroundListener->retain();
        else
            _foregroundListener = nullptr;
    }
    return true;
}

void DrawNode3D::setupBuffers() {
    _blendFunc = BlendFunc::alphaPremultiplied();
    ensureCapacity(kInitialCapacity);
    if (!_buffer || !GLContext::current()) {
        // Without a context the objects are made on the first draw.
        _vao = _vbo = 0;
        _dirty = true;
        return;
    }
    _vao = VertexArrays::generate();
    if (_vao) VertexArrays::bind(_vao);
    glGenBuffers(1, &_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    {
        const engine::GLWorkClock::Scope timed;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(Vertex) * _bufferCapacity), _buffer,
                     GL_STREAM_DRAW);
    }
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
    setAttributes();
    // Each attribute pointer has already recorded its buffer, so unbinding here leaves the vertex
    // array intact.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (_vao) VertexArrays::bind(0);
    _dirty = true;
}

void DrawNode3D::ensureCapacity(int count) {
    if (count <= 0 || _bufferCapacity >= _bufferCount + count) return;
    // The first call gives 0 + 512 = 512; a full buffer of 512 asked for 2 more grows to 1024.
    // Growing may move the block, so pointers from getVertices() go stale.
    const int capacity = _bufferCapacity + std::max(count, _bufferCapacity);
    void* grown = std::realloc(_buffer, sizeof(Vertex) * static_cast<size_t>(capacity));
    if (!grown) return;  // the old buffer and capacity stay; drawLine then drops the segment
    _buffer = static_cast<Vertex*>(grown);
    _bufferCapacity = capacity;
}

// Stores both ends or neither, which keeps the count even, as GL_LINES takes vertices in pairs.
void DrawNode3D::drawLine(const Vec3& from, const Vec3& to, const Color4F& color) {
    ensureCapacity(2);
    if (_bufferCapacity < _bufferCount + 2) return;
    const Color4B c(toByte(color.r), toByte(color.g), toByte(color.b), toByte(color.a));
    _buffer[_bufferCount++] = {from, c};
    _buffer[_bufferCount++] = {to, c};
    _dirty = true;
}

void DrawNode3D::drawCube(const Vec3* v, const Color4F& color) {
    // Corners 0-3 and 4-7 each form a closed face; the last four pairs, whose indices add up to 7,
    // join the two faces. One box takes 24 vertices.
    static const int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                      {6, 7}, {7, 4}, {0, 7}, {1, 6}, {2, 5}, {3, 4}};
    for (const auto& e : kEdges) drawLine(v[e[0]], v[e[1]], color);
}

void DrawNode3D::clear() {
    _bufferCount = 0;
    _dirty = true;
}

void DrawNode3D::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    if (!renderer) return;
    CustomCommand command;
    command.globalZOrder = _globalZOrder;
    RefPtr<DrawNode3D> self(this);  // the command may run after the node left the tree
    // The matrix is captured by value, while the segments are read when the command runs: lines
    // added or cleared between draw() and that moment still count.
    command.func = [self, renderer, transform] { self->onDraw(renderer, transform); };
    renderer->addCommand(std::move(command));
}

void DrawNode3D::onDraw(Renderer* renderer, const Mat4& transform) {
    if (_bufferCount == 0 || !_buffer) return;
    if (!_vbo) setupBuffers();
    GLProgram* program = lineProgram();
    if (!_vbo || !program) return;
    program->setUniformsForBuiltins(renderer->getMatrix(MatrixStack::Projection), transform);  // uses it
    renderer->setDepthTest(true);
    glEnable(GL_BLEND);
    glBlendFunc(_blendFunc.src, _blendFunc.dst);
    if (_vao) VertexArrays::bind(_vao);
    // The vertex array holds the buffer for drawing: it is bound here only to be filled.
    const bool bindBuffer = _dirty || !_vao;
    if (bindBuffer) glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    if (_dirty) {
        // The whole buffer: after growth the GL storage must take the new size.
        const engine::GLWorkClock::Scope timed;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(Vertex) * _bufferCapacity), _buffer,
                     GL_STREAM_DRAW);
        _dirty = false;
    }
    if (!_vao) {
        // Texture coordinates stay off: this buffer has none, and an enabled array would be read
        // past the end of whatever buffer it last pointed into.
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
        glDisableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
        // Without a vertex array the pointers are context-wide state that other drawing can
        // change, so they are set on each draw, while the buffer is bound.
        setAttributes();
    }
    {
        const engine::GLWorkClock::Scope timed;
        glDrawArrays(GL_LINES, 0, _bufferCount);
    }
    if (bindBuffer) glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (_vao) {
        // The renderer binds its own buffers next: they must not land in this node's vertex array.
        VertexArrays::bind(0);
    } else {
        // Switched off above for this draw only.
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
    }
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(static_cast<size_t>(_bufferCount));
    renderer->setDepthTest(false);
}
