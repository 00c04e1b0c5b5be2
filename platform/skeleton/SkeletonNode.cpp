/*
 * Builds an animation stack over skeleton data, steps it each frame and turns the posed slots into
 * triangle commands. Initialisation creates the Skeleton, the mix data and the AnimationState on
 * one SkeletonData; update(), draw() and the shortcuts dereference these, so it must have
 * succeeded first. update() advances the state, applies it and recomputes world transforms, and
 * the drawing and bounds code reads the pose this leaves behind. draw() makes two passes: it
 * gathers vertices, indices and batches in member scratch arrays, then queues one command per
 * batch.
 */
#include "skeleton/SkeletonNode.h"

#include <algorithm>
#include <cfloat>
#include <memory>

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TrianglesCommand.h"
#include "engine/render/Vertex.h"
#include "skeleton/BoundingBoxAttachment.h"
#include "skeleton/ClippingAttachment.h"
#include "skeleton/MeshAttachment.h"
#include "skeleton/RegionAttachment.h"
#include "skeleton/SkeletonJson.h"

namespace skel {

SkeletonNode* SkeletonNode::createWithData(const SkeletonData* data) {
    return engine::createWith<SkeletonNode>([&](SkeletonNode* node) { return node->initWithData(data); });
}

SkeletonNode* SkeletonNode::createWithFile(const std::string& skeletonFile, const std::string& atlasFile,
                                           float scale) {
    return engine::createWith<SkeletonNode>(
        [&](SkeletonNode* node) { return node->initWithFile(skeletonFile, atlasFile, scale); });
}

SkeletonNode::SkeletonNode() = default;

SkeletonNode::~SkeletonNode() {
    // The state and the skeleton point into the data; the data's attachments into the atlas.
    _state.reset();
    _stateData.reset();
    _skeleton.reset();
    _ownedData.reset();
    _ownedAtlas.reset();
}

// The owned arguments move into members only after the check, so a failed init frees them and
// leaves the node without a skeleton. `data` may be the very object `ownedData` holds, as
// initWithFile() passes it.
bool SkeletonNode::initWithData(const SkeletonData* data, std::unique_ptr<SkeletonData> ownedData,
                                std::unique_ptr<Atlas> ownedAtlas) {
    if (!data || !Node::init()) return false;
    _ownedAtlas = std::move(ownedAtlas);
    _ownedData = std::move(ownedData);
    _data = data;
    _skeleton = std::make_unique<Skeleton>(*data);
    _stateData = std::make_unique<AnimationStateData>(*data);
    _state = std::make_unique<AnimationState>(_stateData.get());
    // The node owns the state that holds these two callbacks, so the captured pointer lives as
    // long as they do. Both hooks are virtual, which is how subclass overrides get the reports.
    _state->listener = [this](int track, EventType type, const Event* event, int loopCount) {
        onAnimationStateEvent(track, type, event, loopCount);
    };
    _state->entryHook = [this](TrackEntry* entry, EventType type, const Event* event, int loopCount) {
        onTrackEntryEvent(entry, type, event, loopCount);
    };
    return true;
}

bool SkeletonNode::initWithFile(const std::string& skeletonFile, const std::string& atlasFile, float scale) {
    // The atlas comes first because the reader resolves attachment regions against it while
    // parsing.
    std::unique_ptr<Atlas> atlas = Atlas::createFromFile(atlasFile);
    if (!atlas) return false;
    SkeletonJson json(atlas.get());
    json.setScale(scale);
    std::unique_ptr<SkeletonData> data = json.readSkeletonDataFile(skeletonFile);
    if (!data) return false;
    // Taken before the call, since the order in which arguments are evaluated is unspecified and
    // the move empties `data`.
    const SkeletonData* raw = data.get();
    return initWithData(raw, std::move(data), std::move(atlas));
}

void SkeletonNode::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void SkeletonNode::onExit() {
    // Undoes onEnter() in reverse order.
    unscheduleUpdate();
    Node::onExit();
}

void SkeletonNode::onTrackEntryEvent(TrackEntry*, EventType, const Event*, int) {}

void SkeletonNode::update(float dt) {
    // A listener may remove (and so release) this node while it is being updated.
    engine::RefPtr<SkeletonNode> keepAlive(this);
    // Scaling happens here alone: a dt of 0.02 with time scale 0.5 advances the state by 0.01.
    _state->update(dt * _timeScale);
    _state->apply(*_skeleton);
    // Must follow apply(), which changes the pose that the world transforms are computed from.
    _skeleton->updateWorldTransform();
}

TrackEntry* SkeletonNode::setAnimation(int trackIndex, const std::string& name, bool loop) {
    TrackEntry* e = _state->setAnimation(trackIndex, name, loop);
    if (!e) engine::Log::print("skeleton", "animation not found: %s", name.c_str());
    return e;
}

TrackEntry* SkeletonNode::addAnimation(int trackIndex, const std::string& name, bool loop, float delay) {
    TrackEntry* e = _state->addAnimation(trackIndex, name, loop, delay);
    if (!e) engine::Log::print("skeleton", "animation not found: %s", name.c_str());
    return e;
}

bool SkeletonNode::setMix(const std::string& from, const std::string& to, float duration) {
    return _stateData->setMix(from, to, duration);
}

void SkeletonNode::onAnimationStateEvent(int trackIndex, EventType type, const Event* event, int loopCount) {
    switch (type) {
        case EventType::Start:
            if (_startListener) _startListener(trackIndex);
            break;
        case EventType::End:
            if (_endListener) _endListener(trackIndex);
            break;
        case EventType::Complete:
            if (_completeListener) _completeListener(trackIndex, loopCount);
            break;
        case EventType::Event:
            if (_eventListener) _eventListener(trackIndex, event);
            break;
    }
}

// Uses the same visibility test as draw() (an attachment on an active bone), but ignores colour,
// clipping and missing textures, so a slot faded to zero alpha still widens the box.
engine::Rect SkeletonNode::getBoundingBox() const {
    // The limits start inverted, so the first vertex replaces all four; if none is visited, minX
    // stays above maxX, which is the test for an empty skeleton below.
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    std::vector<float> vertices;
    for (Slot* slot : _skeleton->getDrawOrder()) {
        Attachment* a = slot->getAttachment();
        if (!a || !slot->bone.active) continue;
        if (a->getType() == Attachment::Type::Region) {
            vertices.resize(8);
            static_cast<RegionAttachment*>(a)->computeWorldVertices(slot->bone, vertices.data());
        } else if (a->getType() == Attachment::Type::Mesh) {
            auto* mesh = static_cast<MeshAttachment*>(a);
            // Sized exactly, not just large enough: the loop below runs over the whole vector, and
            // leftovers of a larger earlier mesh would widen the box.
            vertices.resize(static_cast<size_t>(mesh->worldVerticesLength));
            mesh->computeWorldVertices(*slot, vertices.data());
        } else {
            continue;
        }
        for (size_t i = 0; i + 1 < vertices.size(); i += 2) {
            minX = std::min(minX, vertices[i]);
            maxX = std::max(maxX, vertices[i]);
            minY = std::min(minY, vertices[i + 1]);
            maxY = std::max(maxY, vertices[i + 1]);
        }
    }
    const engine::Vec2& p = getPosition();
    if (minX > maxX) return engine::Rect(p.x, p.y, 0, 0);
    float x = p.x + minX * getScaleX(), y = p.y + minY * getScaleY();
    float w = (maxX - minX) * getScaleX(), h = (maxY - minY) * getScaleY();
    // A negative scale mirrors the box; keep the size non-negative.
    if (w < 0) {
        // With position 100, scale -2 and vertices from -10 to 30, x starts at 120 and w at -80;
        // this turns them into x 40 and w 80.
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    return engine::Rect(x, y, w, h);
}

const SkeletonBounds& SkeletonNode::updateBounds() {
    _bounds.update(*_skeleton);
    // The reference is to a member that the next updateBounds() or containsPoint() rewrites.
    return _bounds;
}

BoundingBoxAttachment* SkeletonNode::containsPoint(float x, float y) {
    _bounds.update(*_skeleton);
    return _bounds.containsPoint(x, y);
}

namespace {

// Picks source and destination factors. A premultiplied picture already carries its alpha in the
// colour, so Additive takes the source as it is, where other pictures need SRC_ALPHA. Multiply and
// Screen use one pair for both kinds.
engine::BlendFunc blendFor(SlotData::Blend mode, bool premultiplied) {
    using namespace engine::blend;
    switch (mode) {
        case SlotData::Blend::Additive:
            return {premultiplied ? ONE : SRC_ALPHA, ONE};
        case SlotData::Blend::Multiply:
            return {DST_COLOR, ONE_MINUS_SRC_ALPHA};
        case SlotData::Blend::Screen:
            return {ONE, ONE_MINUS_SRC_COLOR};
        case SlotData::Blend::Normal:
            break;
    }
    return premultiplied ? engine::BlendFunc::alphaPremultiplied()
                         : engine::BlendFunc::alphaNonPremultiplied();
}

// Clamps before the cast, as tints may leave 0..1, and adds 0.5 to round to nearest: 0.5 gives 128
// and 1 gives 255.
uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Two triangles sharing the diagonal from corner 0 to corner 2; this relies on the corners running
// round the rectangle.
const uint16_t kQuadTriangles[6] = {0, 1, 2, 2, 3, 0};

}  // namespace

void SkeletonNode::draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t) {
    // Reset before the renderer check, so a draw without a renderer reports zeros.
    _lastTriangles = _lastBatches = 0;
    if (!renderer) return;
    // The vertices are written in place into a scratch array that only grows (a resize would
    // zero each one before it is written, and one put together aside is copied in with loads that
    // span its separate stores); `vertexTotal` of them belong to this draw.
    size_t vertexTotal = 0;
    _drawIndices.clear();
    _drawBatches.clear();
    const engine::Color3B& nodeColor = getDisplayedColor();
    float nodeAlpha = getDisplayedOpacity() / 255.0f;
    const Skeleton& sk = *_skeleton;

    SkeletonClipping& clipper = _clipping;
    const SlotData* clipEnd = nullptr;
    for (Slot* slot : sk.getDrawOrder()) {
        // Clipping ends after its end slot, whether or not that slot draws anything.
        struct EndClip {
            SkeletonClipping& clipper;
            const SlotData*& end;
            const Slot* slot;
            // A destructor runs on each `continue` as well as at the end of the body. `end` is a
            // reference, so a clip begun in this very pass is compared with its own end slot.
            ~EndClip() {
                if (clipper.isClipping() && end == &slot->data) clipper.end();
            }
        } endClip{clipper, clipEnd, slot};
        Attachment* attachment = slot->getAttachment();
        if (!attachment || !slot->bone.active) continue;
        if (attachment->getType() == Attachment::Type::Clipping) {
            auto* clip = static_cast<ClippingAttachment*>(attachment);
            _worldVertices.resize(static_cast<size_t>(clip->worldVerticesLength));
            clip->computeWorldVertices(*slot, _worldVertices.data());
            clipper.begin(_worldVertices.data(), _worldVertices.size());
            clipEnd = clip->endSlot;
            continue;
        }
        const AtlasRegion* region = nullptr;
        const float* uvs = nullptr;
        const uint16_t* triangles = nullptr;
        // `triangleCount` counts indices, not triangles: a quad has 6.
        size_t vertexCount = 0, triangleCount = 0;
        float ar = 1, ag = 1, ab = 1, aa = 1;
        if (attachment->getType() == Attachment::Type::Region) {
            auto* r = static_cast<RegionAttachment*>(attachment);
            region = r->rendererObject;
            _worldVertices.resize(8);
            r->computeWorldVertices(slot->bone, _worldVertices.data());
            uvs = r->uvs;
            triangles = kQuadTriangles;
            vertexCount = 4;
            triangleCount = 6;
            ar = r->r;
            ag = r->g;
            ab = r->b;
            aa = r->a;
        } else if (attachment->getType() == Attachment::Type::Mesh) {
            auto* m = static_cast<MeshAttachment*>(attachment);
            region = m->rendererObject;
            _worldVertices.resize(static_cast<size_t>(m->worldVerticesLength));
            m->computeWorldVertices(*slot, _worldVertices.data());
            uvs = m->uvs.data();
            triangles = m->triangles.data();
            // The length counts floats, two per vertex.
            vertexCount = static_cast<size_t>(m->worldVerticesLength / 2);
            triangleCount = m->triangles.size();
            ar = m->r;
            ag = m->g;
            ab = m->b;
            aa = m->a;
        } else {
            continue;
        }
        auto* texture =
            region && region->page ? static_cast<engine::Texture2D*>(region->page->rendererObject) : nullptr;
        // Indices are 16-bit within a batch, so a mesh with more vertices than this is left out
        // whole.
        if (!texture || vertexCount == 0 || vertexCount > 65535) continue;
        const float* positions = _worldVertices.data();
        if (clipper.isClipping()) {
            // Cutting creates new corners, so positions, UVs and indices are all replaced
            // together. The clipper's arrays are copied out below before the next slot reuses
            // them.
            clipper.clipTriangles(positions, uvs, vertexCount, triangles, triangleCount);
            positions = clipper.getVertices().data();
            uvs = clipper.getUVs().data();
            triangles = clipper.getTriangles().data();
            vertexCount = clipper.getVertices().size() / 2;
            triangleCount = clipper.getTriangles().size();
            if (vertexCount == 0) continue;
        }

        bool premultiplied = texture->hasPremultipliedAlpha();
        engine::BlendFunc blend = blendFor(slot->data.blend, premultiplied);
        float a = sk.a * slot->a * aa * nodeAlpha;
        float r = sk.r * slot->r * ar * nodeColor.r / 255.0f;
        float g = sk.g * slot->g * ag * nodeColor.g / 255.0f;
        float b = sk.b * slot->b * ab * nodeColor.b / 255.0f;
        // Premultiplied pages need premultiplied vertex colours: (r·a, g·a, b·a, a).
        if (premultiplied) {
            r *= a;
            g *= a;
            b *= a;
        }
        // For white at alpha 0.5 a premultiplied page gets (128, 128, 128, 128), any other (255,
        // 255, 255, 128).
        engine::Color4B color(toByte(r), toByte(g), toByte(b), toByte(a));

        DrawBatch* batch = _drawBatches.empty() ? nullptr : &_drawBatches.back();
        // Only the last batch can be joined: adding to an earlier one would draw this slot beneath
        // those in between. Slots on pages A, A, B, A with one blend mode thus make three batches.
        // A batch of 65530 vertices still takes one quad (65534), but the next quad opens a new
        // batch.
        if (!batch || batch->texture != texture || batch->blend != blend ||
            batch->vertexCount + vertexCount > 65535) {
            _drawBatches.push_back({texture, blend, vertexTotal, 0, _drawIndices.size(), 0});
            batch = &_drawBatches.back();
        }
        // Indices count from the batch's first vertex, not from the start of the array: the second
        // quad of a batch gets 4, 5, 6, 6, 7, 4.
        const uint16_t base = static_cast<uint16_t>(batch->vertexCount);
        // Doubling keeps regrowth rare: at size 100 with 90 used, 20 more vertices grow it to 200.
        if (_drawVertices.size() < vertexTotal + vertexCount)
            _drawVertices.resize(std::max(_drawVertices.size() * 2, vertexTotal + vertexCount));
        // Taken after the resize, which may move the array.
        engine::V2F_C4B_T2F* out = &_drawVertices[vertexTotal];
        vertexTotal += vertexCount;
        for (size_t i = 0; i < vertexCount; ++i) {
            out[i].vertices.x = positions[2 * i];
            out[i].vertices.y = positions[2 * i + 1];
            out[i].colors = color;
            out[i].texCoords.u = uvs[2 * i];
            out[i].texCoords.v = uvs[2 * i + 1];
        }
        for (size_t i = 0; i < triangleCount; ++i)
            _drawIndices.push_back(static_cast<uint16_t>(base + triangles[i]));
        batch->vertexCount += vertexCount;
        batch->indexCount += triangleCount;
        // Counted after clipping, so triangles cut away entirely are not included.
        _lastTriangles += triangleCount / 3;
    }
    // Closes a clip whose end slot did not come up after it in the draw order. The clipper is a
    // member, so an open clip would otherwise carry over into the next draw.
    clipper.end();
    _lastBatches = _drawBatches.size();

    // The renderer copies the triangles, transformed, so the scratch arrays serve the next draw;
    // batches of one page, blend and program merge with those of the skeletons queued next to
    // this one.
    engine::TrianglesCommand cmd;
    cmd.globalZOrder = getGlobalZOrder();
    cmd.modelView = transform;
    for (const DrawBatch& b : _drawBatches) {
        cmd.texture = b.texture;
        cmd.blendFunc = b.blend;
        // Batches hold offsets, and pointers are formed only now, because the arrays could still
        // move while the first pass was growing them.
        cmd.vertices = &_drawVertices[b.firstVertex];
        cmd.vertexCount = b.vertexCount;
        cmd.indices = &_drawIndices[b.firstIndex];
        cmd.indexCount = b.indexCount;
        renderer->addCommand(cmd);
    }
}

}  // namespace skel
