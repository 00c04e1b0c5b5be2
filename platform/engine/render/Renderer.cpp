#include "engine/render/Renderer.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/render/DrawnRegion.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLInternal.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/GLWorkClock.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {
// Vertices and quads per draw call: 16-bit indices address 65536 vertices.
constexpr size_t kMaxVerticesPerDraw = 65536;
constexpr size_t kMaxQuadsPerDraw = kMaxVerticesPerDraw / 4;
// Bounds of a stream buffer's storage (bytes): 2 MB holds some 20 000 sprites' quads a frame.
constexpr size_t kMinStreamBytes = 256 * 1024;
constexpr size_t kMaxStreamBytes = 2 * 1024 * 1024;

// Room for `n` more elements after the `used` ones of `array`, whose size only grows: the queue's
// arrays keep their elements from frame to frame, so a command's vertices are written once, in
// place, rather than zeroed by a resize first or built aside and copied in.
template <class T>
T* appendTo(std::vector<T>& array, size_t& used, size_t n) {
    if (used + n > array.size()) array.resize(std::max(array.size() * 2, used + n));
    T* out = &array[used];
    used += n;
    return out;
}
}  // namespace

Renderer::Renderer() {
    _lists.emplace_back();
    _openGroups.push_back(0);
}

Renderer::~Renderer() {
    releaseQueued();
    if (_glReady && GLContext::current() && GLContext::current()->getSerial() == _glSerial) {
        glDeleteBuffers(1, &_ibo);
        for (size_t i = 0; i < kStreamFrames; ++i) {
            glDeleteBuffers(1, &_vertexStreams[i].name);
            glDeleteBuffers(1, &_indexStreams[i].name);
        }
    }
}

namespace {
// Writes `count` vertices transformed by the column-major matrix `m` (its x, y and z rows: the
// renderer's matrices are affine) to `out`; returns the AND of their alphas. The columns are
// vectors of four: a vertex's position is three products and sums of vectors, in the scalar
// order of operations, and goes out with the colour in one store (the colour's bytes take the
// fourth lane), the texture coordinate in another.
unsigned transformVertices(const float* m, const V3F_C4B_T2F* in, size_t count, V3F_C4B_T2F* out) {
    typedef float Float4 __attribute__((vector_size(16)));
    static_assert(offsetof(V3F_C4B_T2F, colors) == 3 * sizeof(float), "colour right after position");
    Float4 c0, c1, c2, c3;
    std::memcpy(&c0, m, sizeof c0);
    std::memcpy(&c1, m + 4, sizeof c1);
    std::memcpy(&c2, m + 8, sizeof c2);
    std::memcpy(&c3, m + 12, sizeof c3);
    // The AND of the colours' bytes, a word at a time.
    uint32_t colours = ~0u;
    for (const V3F_C4B_T2F* end = in + count; in != end; ++in, ++out) {
        Float4 p = c0 * in->vertices.x + c1 * in->vertices.y + c2 * in->vertices.z + c3;
        uint32_t colour;
        std::memcpy(&colour, &in->colors, sizeof colour);
        colours &= colour;
        float lane;
        std::memcpy(&lane, &colour, sizeof lane);
        p[3] = lane;
        std::memcpy(static_cast<void*>(out), &p, sizeof p);
        out->texCoords = in->texCoords;
    }
    static_assert(offsetof(Color4B, a) == 3, "alpha is the colour's last byte");
    unsigned char all[4];
    std::memcpy(all, &colours, sizeof all);
    return all[3];
}
}  // namespace

void Renderer::addCommand(const QuadCommand& c) {
    if (c.quadCount == 0 || !c.quads) return;
    const BatchKey key{c.texture, c.programState, c.blendFunc};
    hold(key);
    std::vector<Entry>& list = currentList();
    // A command right after one of its key and z in the same list is drawn in that one's batch
    // whatever the sort does (a stable sort keeps the two next to each other), so it extends that
    // entry: a layer of thousands of sprites of one sheet is then one entry to sort and batch, not
    // one per sprite. Entries hold at most one draw call's quads, so a larger command is split.
    for (size_t done = 0; done < c.quadCount;) {
        const size_t first = _quadCount;
        QuadEntry* last = nullptr;
        if (!list.empty() && list.back().kind == Kind::Quad && list.back().z == c.globalZOrder) {
            QuadEntry& q = _quadEntries[list.back().index];
            if (q.key == key && q.firstQuad + q.quadCount == first && q.quadCount < kMaxQuadsPerDraw)
                last = &q;
        }
        const size_t room = last ? kMaxQuadsPerDraw - last->quadCount : kMaxQuadsPerDraw;
        const size_t n = std::min(room, c.quadCount - done);
        V3F_C4B_T2F* out = &appendTo(_quads, _quadCount, n)->tl;
        const bool opaque = transformVertices(c.modelView.m, &c.quads[done].tl, n * 4, out) == 0xFF;
        done += n;
        if (last) {
            last->quadCount += n;
            last->opaqueColours = last->opaqueColours && opaque;
            continue;
        }
        list.emplace_back(c.globalZOrder, Kind::Quad, static_cast<uint32_t>(_quadEntries.size()));
        _quadEntries.push_back(QuadEntry{key, first, n, opaque});
    }
}

void Renderer::addCommand(const TrianglesCommand& c) {
    if (c.vertexCount == 0 || c.indexCount == 0 || !c.vertices || !c.indices) return;
    assert(c.vertexCount <= kMaxVerticesPerDraw && "a triangle command addresses at most 65536 vertices");
    if (c.vertexCount > kMaxVerticesPerDraw) return;
    TrianglesEntry e{
        {c.texture, c.programState, c.blendFunc}, _vertexCount, c.vertexCount, _indices.size(), c.indexCount};
    hold(e.key);
    const float* m = c.modelView.m;
    V3F_C4B_T2F* out = appendTo(_vertices, _vertexCount, c.vertexCount);
    for (const V2F_C4B_T2F* in = c.vertices, *end = c.vertices + c.vertexCount; in != end; ++in, ++out) {
        const Vec2& p = in->vertices;
        out->vertices.x = m[0] * p.x + m[4] * p.y + m[12];
        out->vertices.y = m[1] * p.x + m[5] * p.y + m[13];
        out->vertices.z = m[2] * p.x + m[6] * p.y + m[14];
        out->colors = in->colors;
        out->texCoords = in->texCoords;
    }
    _indices.insert(_indices.end(), c.indices, c.indices + c.indexCount);
    currentList().emplace_back(c.globalZOrder, Kind::Triangles,
                               static_cast<uint32_t>(_trianglesEntries.size()));
    _trianglesEntries.push_back(e);
}

void Renderer::addCommand(CustomCommand c) {
    if (!c.func) return;
    currentList().emplace_back(c.globalZOrder, Kind::Custom, static_cast<uint32_t>(_customs.size()));
    _customs.push_back(std::move(c));
}

void Renderer::pushGroup(const GroupCommand& g) {
    uint32_t list = static_cast<uint32_t>(_lists.size());
    _lists.emplace_back();
    currentList().emplace_back(g.globalZOrder, Kind::Group, static_cast<uint32_t>(_groups.size()));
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

void Renderer::holdNew(const BatchKey& key) {
    if (key.texture && key.texture != _lastHeldTexture) {
        key.texture->retain();
        _held.push_back(key.texture);
        _lastHeldTexture = key.texture;
    }
    if (key.programState && key.programState != _lastHeldState) {
        key.programState->retain();
        _held.push_back(key.programState);
        _lastHeldState = key.programState;
    }
}

void Renderer::releaseQueued() {
    for (Ref* r : _held) r->release();
    _held.clear();
    _lastHeldTexture = nullptr;
    _lastHeldState = nullptr;
    _quadEntries.clear();
    _trianglesEntries.clear();
    _customs.clear();
    _quadCount = 0;
    _vertexCount = 0;
    _indices.clear();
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
    // Buffers belong to the context they were made on: after a context change (a test's or a
    // benchmark's fresh one) they are made again rather than written by names the new context
    // does not know.
    const unsigned long serial = GLContext::current()->getSerial();
    if (_glReady && _glSerial == serial) return true;
    _glSerial = serial;
    for (size_t i = 0; i < kStreamFrames; ++i) {
        _vertexStreams[i] = StreamBuffer();
        _indexStreams[i] = StreamBuffer();
        glGenBuffers(1, &_vertexStreams[i].name);
        glGenBuffers(1, &_indexStreams[i].name);
    }
    _streamFrame = 0;
    _frameBegun = false;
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
    {
        const GLWorkClock::Scope timed;
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof(uint16_t), indices.data(),
                     GL_STATIC_DRAW);
    }
    _glReady = true;
    ENGINE_CHECK_GL();
    return true;
}

void Renderer::invalidateStateCache() {
    _cachedProgram = nullptr;
    _appliedState = nullptr;
    _defaultState = nullptr;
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
    takeFrameStreams();
    invalidateStateCache();
    glEnable(GL_BLEND);
    glBindBuffer(GL_ARRAY_BUFFER, vertexStream().name);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
    executeList(0);
    flushBatch();
    ENGINE_CHECK_GL();
    _rendering = false;
    clearQueue();
}

void Renderer::takeFrameStreams() {
    if (!_frameBegun) return;
    _frameBegun = false;
    _streamFrame = (_streamFrame + 1) % kStreamFrames;
    vertexStream().used = 0;
    indexStream().used = 0;
}

void Renderer::restoreAfterOutsideCalls() {
    invalidateStateCache();
    glBindBuffer(GL_ARRAY_BUFFER, vertexStream().name);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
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
            case Kind::Quad:
            case Kind::Triangles:
                i = drawRun(listId, i) - 1;
                break;
            case Kind::Custom:
                flushBatch();
                _customs[entry.index].func();
                restoreAfterOutsideCalls();
                break;
            case Kind::Group: {
                flushBatch();
                // Copy: callbacks may queue more groups and move the vector.
                GroupEntry g = _groups[entry.index];
                if (g.command.onBegin) g.command.onBegin();
                restoreAfterOutsideCalls();
                executeList(g.list);
                flushBatch();
                if (g.command.onEnd) g.command.onEnd();
                restoreAfterOutsideCalls();
                break;
            }
        }
    }
}

namespace {
// Commands looked at past the first one that could not join a batch.
constexpr size_t kReorderWindow = 32;
}  // namespace

void Renderer::Box::add(const V3F_C4B_T2F* v, size_t count) {
    for (const V3F_C4B_T2F* end = v + count; v != end; ++v) {
        if (!std::isfinite(v->vertices.x) || !std::isfinite(v->vertices.y)) {
            // Where such a picture lands is not known: it overlaps everything.
            minX = minY = -INFINITY;
            maxX = maxY = INFINITY;
            return;
        }
        minX = std::min(minX, v->vertices.x);
        maxX = std::max(maxX, v->vertices.x);
        minY = std::min(minY, v->vertices.y);
        maxY = std::max(maxY, v->vertices.y);
    }
}

void Renderer::Box::add(const Box& b) {
    minX = std::min(minX, b.minX);
    maxX = std::max(maxX, b.maxX);
    minY = std::min(minY, b.minY);
    maxY = std::max(maxY, b.maxY);
}

bool Renderer::mayReorder() const {
    // Two commands whose boxes are apart touch no pixel in common when the projection maps x-y
    // through one affine map, whatever their z; depth and stencil tests depend on the order
    // everywhere.
    const float* p = getMatrix(MatrixStack::Projection).m;
    return p[3] == 0 && p[7] == 0 && p[11] == 0 && p[15] == 1 && p[8] == 0 && p[9] == 0 &&
           !glIsEnabled(GL_DEPTH_TEST) && !glIsEnabled(GL_STENCIL_TEST);
}

size_t Renderer::drawRun(uint32_t listId, size_t first) {
    // The quad and triangle commands up to the next custom command or group are drawn in queue
    // order, except that a command may be drawn earlier, in the batch of an earlier command of its
    // key, when it overlaps none of the commands it then goes before: blending makes the order
    // matter only where pictures overlap. Cells of a list whose frame and icon are pictures of
    // their own so draw in two calls instead of one pair a cell.
    const std::vector<Entry>& list = _lists[listId];
    size_t end = first;
    while (end < list.size() && (list[end].kind == Kind::Quad || list[end].kind == Kind::Triangles)) ++end;
    const size_t count = end - first;
    const bool reorder = count > 2 && mayReorder();
    _runTaken.assign(reorder ? count : 0, 0);
    _runBoxes.resize(reorder ? count : 0);
    _runBoxMade.assign(reorder ? count : 0, 0);
    auto keyOf = [this, &list](size_t i) -> const BatchKey& {
        const Entry& e = list[i];
        return e.kind == Kind::Quad ? _quadEntries[e.index].key : _trianglesEntries[e.index].key;
    };
    auto boxOf = [this, &list, first](size_t i) -> const Box& {
        Box& b = _runBoxes[i - first];
        if (!_runBoxMade[i - first]) {
            b = Box();
            const Entry& e = list[i];
            if (e.kind == Kind::Quad) {
                const QuadEntry& q = _quadEntries[e.index];
                b.add(&_quads[q.firstQuad].tl, q.quadCount * 4);
            } else {
                const TrianglesEntry& t = _trianglesEntries[e.index];
                b.add(&_vertices[t.firstVertex], t.vertexCount);
            }
            _runBoxMade[i - first] = 1;
        }
        return b;
    };
    auto draw = [this, &list](size_t i) {
        const Entry& e = list[i];
        if (e.kind == Kind::Quad)
            batchQuads(_quadEntries[e.index]);
        else
            batchTriangles(_trianglesEntries[e.index]);
    };
    for (size_t i = first; i < end; ++i) {
        if (reorder && _runTaken[i - first]) continue;
        draw(i);
        if (!reorder) continue;
        // What the commands passed over cover; a later command of the batch's key joins it only
        // when apart from all of that. The boxes are made only when such a command comes: a run
        // of a few large commands of different keys, each a layer of its own, then makes none.
        const BatchKey& key = keyOf(i);
        const Kind kind = list[i].kind;
        Box passed;
        _runPassed.clear();  // passed over, their boxes not yet in `passed`
        bool passedAny = false;
        size_t looked = 0;
        for (size_t j = i + 1; j < end && looked < kReorderWindow; ++j) {
            if (_runTaken[j - first]) continue;
            const bool sameKey = list[j].kind == kind && keyOf(j) == key;
            if (sameKey && !passedAny) {
                // Next in queue order anyway.
                draw(j);
                _runTaken[j - first] = 1;
                continue;
            }
            if (sameKey && fitsBatch(list[j])) {
                for (size_t k : _runPassed) passed.add(boxOf(k));
                _runPassed.clear();
                if (boxOf(j).apartFrom(passed)) {
                    draw(j);
                    _runTaken[j - first] = 1;
                    continue;
                }
            }
            _runPassed.push_back(j);
            passedAny = true;
            ++looked;
        }
    }
    return end;
}

bool Renderer::fitsBatch(const Entry& e) const {
    if (!_batchKey) return false;
    if (e.kind == Kind::Quad)
        return _batchKind == Kind::Quad && _batchCount + _quadEntries[e.index].quadCount <= kMaxQuadsPerDraw;
    return _batchKind == Kind::Triangles &&
           _batchCount + _trianglesEntries[e.index].vertexCount <= kMaxVerticesPerDraw;
}

void Renderer::batchQuads(const QuadEntry& q) {
    const bool compatible = _batchKey && _batchKind == Kind::Quad && *_batchKey == q.key &&
                            _batchCount + q.quadCount <= kMaxQuadsPerDraw;
    if (!compatible) {
        flushBatch();
        _batchKind = Kind::Quad;
        _batchKey = &q.key;
        _batchFirst = q.firstQuad;
        _batchCount = q.quadCount;
        _batchContiguous = true;
        _batchOpaqueColours = q.opaqueColours;
        return;
    }
    _batchOpaqueColours = _batchOpaqueColours && q.opaqueColours;
    if (_batchContiguous && q.firstQuad == _batchFirst + _batchCount) {
        _batchCount += q.quadCount;
        return;
    }
    if (_batchContiguous) {
        _quadScratch.assign(_quads.begin() + _batchFirst, _quads.begin() + _batchFirst + _batchCount);
        _batchContiguous = false;
    }
    _quadScratch.insert(_quadScratch.end(), _quads.begin() + q.firstQuad,
                        _quads.begin() + q.firstQuad + q.quadCount);
    _batchCount += q.quadCount;
}

void Renderer::batchTriangles(const TrianglesEntry& t) {
    const bool compatible = _batchKey && _batchKind == Kind::Triangles && *_batchKey == t.key &&
                            _batchCount + t.vertexCount <= kMaxVerticesPerDraw;
    if (!compatible) {
        flushBatch();
        _batchKind = Kind::Triangles;
        _batchKey = &t.key;
        _batchFirst = t.firstVertex;
        _batchCount = 0;
        _batchContiguous = true;
        _batchIndices.clear();
    } else if (_batchContiguous && t.firstVertex != _batchFirst + _batchCount) {
        _vertexScratch.assign(_vertices.begin() + _batchFirst, _vertices.begin() + _batchFirst + _batchCount);
        _batchContiguous = false;
    }
    if (!_batchContiguous)
        _vertexScratch.insert(_vertexScratch.end(), _vertices.begin() + t.firstVertex,
                              _vertices.begin() + t.firstVertex + t.vertexCount);
    // The entry's indices count from its own first vertex: shift them to its place in the batch.
    const uint16_t base = static_cast<uint16_t>(_batchCount);
    const uint16_t* in = &_indices[t.firstIndex];
    const size_t at = _batchIndices.size();
    _batchIndices.resize(at + t.indexCount);
    for (size_t i = 0; i < t.indexCount; ++i) _batchIndices[at + i] = static_cast<uint16_t>(in[i] + base);
    _batchCount += t.vertexCount;
}

void Renderer::flushBatch() {
    if (_batchKey && _batchCount > 0) {
        if (_batchKind == Kind::Quad) {
            const V3F_C4B_T2F_Quad* quads = _batchContiguous ? &_quads[_batchFirst] : _quadScratch.data();
            if (bindBatch(*_batchKey, &quads->tl, _batchCount * 4)) {
                // Off for this draw only: custom commands and the triangle path expect blending on.
                const bool unblended = _batchOpaqueColours && drawsSameUnblended(*_batchKey);
                if (unblended) glDisable(GL_BLEND);
                {
                    const GLWorkClock::Scope timed;
                    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(_batchCount * 6), GL_UNSIGNED_SHORT,
                                   nullptr);
                }
                if (unblended) {
                    glEnable(GL_BLEND);
                    ++_unblendedBatches;
                }
                if (_drawnRegion) noteDrawn(&quads->tl, _batchCount * 4);
                ++_drawnBatches;
                _drawnVertices += _batchCount * 4;
            }
        } else {
            const V3F_C4B_T2F* vertices = _batchContiguous ? &_vertices[_batchFirst] : _vertexScratch.data();
            if (bindBatch(*_batchKey, vertices, _batchCount)) {
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexStream().name);
                const size_t at = upload(GL_ELEMENT_ARRAY_BUFFER, indexStream(), _batchIndices.data(),
                                         _batchIndices.size() * sizeof(uint16_t));
                {
                    const GLWorkClock::Scope timed;
                    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(_batchIndices.size()),
                                   GL_UNSIGNED_SHORT, reinterpret_cast<void*>(at));
                }
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
                // Every vertex, indexed or not: a superset of what the triangles reach.
                if (_drawnRegion) noteDrawn(vertices, _batchCount);
                ++_drawnBatches;
                _drawnVertices += _batchCount;
            }
        }
    }
    _quadScratch.clear();
    _vertexScratch.clear();
    _batchKey = nullptr;
    _batchCount = 0;
    _batchContiguous = true;
}

DrawnRegion* Renderer::setDrawnRegion(DrawnRegion* region, const int viewport[4]) {
    DrawnRegion* previous = _drawnRegion;
    _drawnRegion = region;
    for (int i = 0; i < 4; ++i) _regionViewport[i] = viewport ? viewport[i] : 0;
    return previous;
}

void Renderer::addDrawnBatches(size_t n) {
    _drawnBatches += n;
    if (_drawnRegion && n > 0) _drawnRegion->addWhole();
}

void Renderer::noteDrawn(const V3F_C4B_T2F* vertices, size_t count) {
    if (_drawnRegion->isWhole() || count == 0) return;
    const float* m = getMatrix(MatrixStack::Projection).m;
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const V3F_C4B_T2F *v = vertices, *end = vertices + count; v != end; ++v) {
        const Vec3& p = v->vertices;
        const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        // A vertex at or behind the eye of a perspective projection: its triangles' extent on the
        // target is not the box of the projected vertices.
        if (!(w > 1e-6f)) {
            _drawnRegion->addWhole();
            return;
        }
        const float x = (m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]) / w;
        const float y = (m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]) / w;
        if (!std::isfinite(x) || !std::isfinite(y)) {
            _drawnRegion->addWhole();
            return;
        }
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    // Whoever set the scissor (the renderer's helpers or GL calls of a command), GL knows the box.
    GLint scissor[4] = {0, 0, 0, 0};
    const bool scissored = glIsEnabled(GL_SCISSOR_TEST);
    if (scissored) glGetIntegerv(GL_SCISSOR_BOX, scissor);
    _drawnRegion->addDeviceBox(minX, minY, maxX, maxY, _regionViewport, scissored ? scissor : nullptr);
}

size_t Renderer::upload(unsigned target, StreamBuffer& buffer, const void* data, size_t bytes) {
    // Each batch goes after the previous one in a buffer that keeps its storage, and each frame
    // starts at the beginning of the buffer it takes in turn, which the GPU drew from frames ago.
    // So no batch overwrites what a draw still in flight may read, and once the buffers hold a
    // frame none costs the driver an allocation: orphaned storage is fresh memory that llvmpipe
    // zero-fills (perf: a memset of the whole buffer and its page faults on the frame thread).
    // When a frame's batches do not fit, the storage is orphaned (draws in flight keep the old)
    // and grown to what the frame has needed so far, up to a bound past which frames orphan it
    // as often as they fill it; a batch larger than that bound still gets room of its own.
    if (buffer.used + bytes > buffer.capacity) {
        const size_t wanted =
            std::min(std::max({buffer.capacity * 2, buffer.used + bytes, kMinStreamBytes}), kMaxStreamBytes);
        buffer.capacity = std::max({buffer.capacity, wanted, bytes});
        const GLWorkClock::Scope timed;
        glBufferData(target, static_cast<GLsizeiptr>(buffer.capacity), nullptr, GL_DYNAMIC_DRAW);
        buffer.used = 0;
    }
    const size_t at = buffer.used;
    {
        const GLWorkClock::Scope timed;
        glBufferSubData(target, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(bytes), data);
    }
    buffer.used += bytes;
    return at;
}

bool Renderer::drawsSameUnblended(const BatchKey& key) const {
    // With source alpha exactly 1 both alpha-over functions give the source colour and alpha 1
    // under the adding equation. Another program may compute any alpha, so only the default one
    // qualifies.
    return _blendEquation == BlendEquation::Add && key.texture && key.texture->isOpaque() &&
           !key.programState &&
           (key.blend == BlendFunc::alphaPremultiplied() || key.blend == BlendFunc::alphaNonPremultiplied());
}

bool Renderer::bindBatch(const BatchKey& key, const V3F_C4B_T2F* vertices, size_t vertexCount) {
    GLProgramState* state = key.programState;
    if (!state) {
        // Looked up by name once per stretch of batches: a custom command may replace the programs.
        if (!_defaultState)
            _defaultState = GLProgramState::getOrCreateWithGLProgramName(
                GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
        state = _defaultState;
    }
    if (!state) return false;
    // Uniform values are applied at execution time, because custom commands queued before a batch
    // may have changed them; between two batches of the same state and projection with no outside
    // GL calls between, nothing can have, and the program and its uniforms are still in place.
    const Mat4& projection = getMatrix(MatrixStack::Projection);
    if (state != _appliedState || !(projection == _appliedProjection)) {
        state->apply(projection, Mat4());
        _appliedState = state;
        _appliedProjection = projection;
    }
    _cachedProgram = state->getGLProgram();
    if (key.blend != _cachedBlend) {
        glBlendFunc(key.blend.src, key.blend.dst);
        _cachedBlend = key.blend;
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, key.texture ? key.texture->getName() : 0);

    const size_t at = upload(GL_ARRAY_BUFFER, vertexStream(), vertices, vertexCount * sizeof(V3F_C4B_T2F));
    const GLsizei stride = sizeof(V3F_C4B_T2F);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(at + offsetof(V3F_C4B_T2F, vertices)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(at + offsetof(V3F_C4B_T2F, colors)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(at + offsetof(V3F_C4B_T2F, texCoords)));
    return true;
}

void Renderer::beginFrame(const Color4F& clearColor) {
    resetStats();
    _frameBegun = true;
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
    {
        const GLWorkClock::Scope timed;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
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
    if (_drawnRegion) _drawnRegion->addWhole();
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
    if (!GLContext::current()) return;
    glViewport(x, y, width, height);
    if (_drawnRegion) {
        _regionViewport[0] = x;
        _regionViewport[1] = y;
        _regionViewport[2] = width;
        _regionViewport[3] = height;
    }
}

void Renderer::getViewport(int box[4]) const {
    box[0] = box[1] = box[2] = box[3] = 0;
    if (GLContext::current()) glGetIntegerv(GL_VIEWPORT, box);
}

void Renderer::setBlendEquation(BlendEquation e) {
    if (!GLContext::current()) return;
    _blendEquation = e;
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
