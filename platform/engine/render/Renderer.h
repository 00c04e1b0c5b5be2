#pragma once
// The render queue.
//
// Nodes queue commands while they are visited; render() sorts each command list stably by global
// z (ties keep the order of queueing), executes it and empties it. render() may be called at any
// time on the main thread (touch handlers, outside the frame loop); without a current GL context
// it discards the queue. Quad commands that follow each other with the same texture, program
// state and blend function are drawn as one call (several when they hold more quads than 16-bit
// indices reach), and so are triangle commands; so is a later one
// of the same key whose picture overlaps none of the commands queued between (up to the next custom
// command or group; not under a perspective projection or depth and stencil tests). A quad batch whose
// texture is opaque, drawn by the default program with an alpha-over blend function and only
// opaque vertex colours, is drawn with blending off: the picture is the same, and the rasteriser
// then neither reads the target back nor keeps what the batch covers whole.
//
// The renderer keeps the engine's only model-view and projection matrix stacks (the Director's
// matrix calls forward here) and thin helpers for GL
// state that custom commands change (scissor, blend equation, depth test), so that callers need no
// GL headers. Projection is read when a command executes.
// Per frame: beginFrame(), visit the scene, render(). Main thread only.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/math/BlendFunc.h"
#include "engine/math/Color.h"
#include "engine/math/Mat4.h"
#include "engine/math/Rect.h"
#include "engine/render/CustomCommand.h"
#include "engine/render/GroupCommand.h"
#include "engine/render/QuadCommand.h"
#include "engine/render/TrianglesCommand.h"

namespace engine {

class DrawnRegion;
class GLProgramState;
class Ref;
class Texture2D;

enum class MatrixStack { ModelView, Projection };
enum class BlendEquation { Add, Subtract, ReverseSubtract };

class Renderer {
  public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void addCommand(const QuadCommand& command);
    void addCommand(const TrianglesCommand& command);
    // Taken by value: a command handed over with std::move keeps its function without a copy.
    void addCommand(CustomCommand command);
    // Opens a group in the current list; commands go into it until the matching popGroup().
    void pushGroup(const GroupCommand& group);
    void popGroup();
    // Executes and empties the whole queue (the open groups keep collecting afterwards).
    void render();
    // Drops every queued command without drawing.
    void clearQueue();
    bool isQueueEmpty() const;

    // Binds the screen, sets the viewport to the screen viewport (the whole screen unless set),
    // loads the 2D projection of the design size (one point per pixel unless set otherwise),
    // clears colour, depth and stencil and resets the frame's draw statistics. No-op without a GL
    // context.
    void beginFrame(const Color4F& clearColor = Color4F(0, 0, 0, 1));
    // The part of the view's frame (pixels, origin bottom-left) that frames draw into, e.g. the
    // letterboxed area. It is scaled from `frameSize` to the screen's pixel size, so a screen of
    // another size than the view shows the same picture. Applied at once when a GL context is
    // current and at every beginFrame(). An empty rectangle restores the whole screen.
    void setScreenViewport(const Rect& viewport, const Size& frameSize);
    const Rect& getScreenViewport() const { return _screenViewport; }
    // The design size in points that beginFrame() projects onto the screen (default: the screen's
    // pixel size).
    void setDesignSize(float width, float height);
    // Orthographic projection of (0, 0)-(width, height) with depth -1024..1024.
    static Mat4 projection2D(float width, float height);

    // Matrix stacks; each starts with one identity entry.
    void pushMatrix(MatrixStack stack);
    void popMatrix(MatrixStack stack);
    void loadMatrix(MatrixStack stack, const Mat4& m);
    void multiplyMatrix(MatrixStack stack, const Mat4& m);
    const Mat4& getMatrix(MatrixStack stack) const;

    // GL state helpers (current framebuffer). Box in pixels of the current target.
    void setScissorEnabled(bool enabled);
    bool isScissorEnabled() const;
    void setScissorBox(int x, int y, int width, int height);
    // x, y, width, height.
    void getScissorBox(int box[4]) const;
    void setViewport(int x, int y, int width, int height);
    void getViewport(int box[4]) const;
    void setBlendEquation(BlendEquation equation);
    void setDepthTest(bool enabled);
    // Forgets cached program, blend and buffer bindings (after outside GL calls).
    void invalidateStateCache();

    // The region that the batches drawn from now on add their extent to (through the projection
    // and the viewport at the time they draw), with the viewport the target was bound with; null
    // for none (the screen). Returns the previous one; a render target sets it while bound.
    // Drawing outside the batches (addDrawnBatches) and a change to the screen viewport mark the
    // whole region, since their extent is not known here.
    DrawnRegion* setDrawnRegion(DrawnRegion* region, const int viewport[4]);
    DrawnRegion* getDrawnRegion() const { return _drawnRegion; }

    // Statistics since the last beginFrame() or resetStats(); custom drawing adds its own.
    size_t getDrawnBatches() const { return _drawnBatches; }
    size_t getDrawnVertices() const { return _drawnVertices; }
    // Of the drawn batches, those drawn with blending off.
    size_t getUnblendedBatches() const { return _unblendedBatches; }
    void addDrawnBatches(size_t n);
    void addDrawnVertices(size_t n) { _drawnVertices += n; }
    void resetStats() { _drawnBatches = _drawnVertices = _unblendedBatches = 0; }

  private:
    enum class Kind : uint8_t { Quad, Triangles, Custom, Group };
    struct Entry {
        // Made in place in the list: an entry put together aside is copied in with a load that
        // spans its separate stores.
        Entry(float z_, Kind kind_, uint32_t index_) : z(z_), kind(kind_), index(index_) {}
        float z;
        Kind kind;
        uint32_t index;
    };
    // What commands must share to be drawn in one call.
    struct BatchKey {
        Texture2D* texture;            // held until the queue is cleared
        GLProgramState* programState;  // held likewise
        BlendFunc blend;
        bool operator==(const BatchKey& o) const {
            return texture == o.texture && programState == o.programState && blend == o.blend;
        }
    };
    struct QuadEntry {
        BatchKey key;
        size_t firstQuad;
        size_t quadCount;
        bool opaqueColours;  // every vertex's alpha is 255
    };
    struct TrianglesEntry {
        BatchKey key;
        size_t firstVertex, vertexCount;
        size_t firstIndex, indexCount;  // indices count from the entry's first vertex
    };
    struct GroupEntry {
        GroupCommand command;
        uint32_t list;
    };

    // The x-y box of vertices in the space they are drawn in (before the projection).
    struct Box {
        float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
        void add(const V3F_C4B_T2F* vertices, size_t count);
        void add(const Box& other);
        bool empty() const { return !(minX <= maxX); }
        // Closed boxes: two that only touch may share the pixels on the edge between them. A box
        // with a NaN coordinate is apart from nothing.
        bool apartFrom(const Box& o) const {
            return maxX < o.minX || o.maxX < minX || maxY < o.minY || o.maxY < minY;
        }
    };

    std::vector<Entry>& currentList() { return _lists[_openGroups.back()]; }
    void executeList(uint32_t list);
    // Draws the quad and triangle commands of `list` from `first` up to the next other command;
    // returns where they end.
    size_t drawRun(uint32_t list, size_t first);
    // Whether commands may be drawn out of queue order where they do not overlap (the current
    // projection and tests).
    bool mayReorder() const;
    // Whether the command can join the pending batch without passing a draw call's limit.
    bool fitsBatch(const Entry& entry) const;
    void batchQuads(const QuadEntry& entry);
    void batchTriangles(const TrianglesEntry& entry);
    void flushBatch();
    // True when a quad batch of this key with opaque vertex colours draws the same without blending.
    bool drawsSameUnblended(const BatchKey& key) const;
    // Program, uniforms, blend, texture and vertex layout of a batch, its vertices uploaded; false
    // (nothing bound) without a program.
    bool bindBatch(const BatchKey& key, const V3F_C4B_T2F* vertices, size_t vertexCount);
    bool ensureGLObjects();
    // A buffer that batches stream into: its storage, and how much of it the current frame has
    // used.
    struct StreamBuffer {
        unsigned name = 0;
        size_t capacity = 0, used = 0;  // bytes
    };
    // Frames take the stream buffers in turn (vertices and triangle indices, a pair a frame), so
    // that a frame writes over what the frame before the last one drew from.
    static constexpr size_t kStreamFrames = 3;
    StreamBuffer& vertexStream() { return _vertexStreams[_streamFrame]; }
    StreamBuffer& indexStream() { return _indexStreams[_streamFrame]; }
    // Moves to the next pair of stream buffers, empty, if a frame has begun since the last move.
    void takeFrameStreams();
    // Writes `bytes` of `data` into the buffer bound to `target` after what earlier batches wrote,
    // orphaning or growing its storage when they do not fit; returns their byte offset.
    size_t upload(unsigned target, StreamBuffer& buffer, const void* data, size_t bytes);
    // Buffer bindings and cached state after outside GL calls.
    void restoreAfterOutsideCalls();
    // glViewport of the screen viewport on the current screen; a GL context must be current.
    void applyScreenViewport();
    // Retains the key's texture and program state until the queue is cleared. Commands of one
    // batch mostly follow each other, so what they share is retained once for the run: the check
    // is inline, the retaining is not.
    void hold(const BatchKey& key) {
        if ((key.texture && key.texture != _lastHeldTexture) ||
            (key.programState && key.programState != _lastHeldState))
            holdNew(key);
    }
    void holdNew(const BatchKey& key);
    void releaseQueued();
    // Adds the extent of a drawn batch's vertices to the drawn region.
    void noteDrawn(const V3F_C4B_T2F* vertices, size_t count);

    std::vector<std::vector<Entry>> _lists;  // list 0 is the root
    std::vector<uint32_t> _openGroups;       // list ids, root first
    std::vector<QuadEntry> _quadEntries;
    std::vector<TrianglesEntry> _trianglesEntries;
    std::vector<CustomCommand> _customs;
    std::vector<GroupEntry> _groups;
    // Transformed vertices of every queued quad and triangle command: the first _quadCount and
    // _vertexCount elements (the arrays keep their size when the queue is cleared).
    std::vector<V3F_C4B_T2F_Quad> _quads;
    std::vector<V3F_C4B_T2F> _vertices;
    size_t _quadCount = 0, _vertexCount = 0;
    std::vector<uint16_t> _indices;  // their indices
    std::vector<Ref*> _held;         // what hold() retained
    const Texture2D* _lastHeldTexture = nullptr;
    const GLProgramState* _lastHeldState = nullptr;

    // The pending batch while executing: quads or triangles of one key, taken from the queued
    // arrays in place while the commands lie back to back there, else gathered into the scratch.
    Kind _batchKind = Kind::Quad;
    const BatchKey* _batchKey = nullptr;
    size_t _batchFirst = 0, _batchCount = 0;  // quads, or triangle vertices
    bool _batchContiguous = true;
    bool _batchOpaqueColours = false;
    std::vector<V3F_C4B_T2F_Quad> _quadScratch;
    std::vector<V3F_C4B_T2F> _vertexScratch;
    std::vector<uint16_t> _batchIndices;  // a triangle batch's indices, from its first vertex
    // drawRun's scratch: which commands of the run have been drawn, and their boxes once made.
    std::vector<char> _runTaken;
    std::vector<Box> _runBoxes;
    std::vector<char> _runBoxMade;
    std::vector<size_t> _runPassed;

    std::vector<Mat4> _modelView{Mat4()};
    std::vector<Mat4> _projection{Mat4()};
    float _designWidth = 0, _designHeight = 0;
    Rect _screenViewport;  // in frame pixels; empty: the whole screen
    Size _viewportFrameSize;

    unsigned _ibo = 0;  // the quads' index buffer never changes
    StreamBuffer _vertexStreams[kStreamFrames], _indexStreams[kStreamFrames];
    size_t _streamFrame = 0;
    bool _frameBegun = false;  // since the stream buffers last moved on
    bool _glReady = false;
    unsigned long _glSerial = 0;  // the context the buffers were made on
    const void* _cachedProgram = nullptr;
    // The program state whose uniforms the last batch applied, and with which projection; null
    // at the start of a render and after outside GL calls. Only compared: while a render runs,
    // the queue holds every state its batches use.
    const GLProgramState* _appliedState = nullptr;
    Mat4 _appliedProjection;
    GLProgramState* _defaultState = nullptr;  // the default sprite program's, looked up for the render
    BlendFunc _cachedBlend{0xFFFFFFFFu, 0xFFFFFFFFu};
    bool _rendering = false;
    BlendEquation _blendEquation = BlendEquation::Add;  // as set through setBlendEquation()

    DrawnRegion* _drawnRegion = nullptr;
    int _regionViewport[4] = {0, 0, 0, 0};  // the viewport while the region is set

    size_t _drawnBatches = 0, _drawnVertices = 0, _unblendedBatches = 0;
};

}  // namespace engine
