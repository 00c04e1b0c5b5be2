#include "skeleton/SkeletonNode.h"

#include <algorithm>
#include <cfloat>

#include "engine/base/Log.h"
#include "skeleton/BoundingBoxAttachment.h"
#include "skeleton/MeshAttachment.h"
#include "skeleton/RegionAttachment.h"
#include "skeleton/SkeletonJson.h"

namespace skel {

SkeletonNode* SkeletonNode::createWithData(const SkeletonData* data) {
    auto* node = new (std::nothrow) SkeletonNode();
    if (node && node->initWithData(data)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

SkeletonNode* SkeletonNode::createWithFile(const std::string& skeletonFile, const std::string& atlasFile, float scale) {
    auto* node = new (std::nothrow) SkeletonNode();
    if (node && node->initWithFile(skeletonFile, atlasFile, scale)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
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

bool SkeletonNode::initWithData(const SkeletonData* data, std::unique_ptr<SkeletonData> ownedData,
                                std::unique_ptr<Atlas> ownedAtlas) {
    if (!data || !Node::init()) return false;
    _ownedAtlas = std::move(ownedAtlas);
    _ownedData = std::move(ownedData);
    _data = data;
    _skeleton = std::make_unique<Skeleton>(*data);
    _stateData = std::make_unique<AnimationStateData>(*data);
    _state = std::make_unique<AnimationState>(_stateData.get());
    _state->listener = [this](int track, EventType type, const Event* event, int loopCount) {
        onAnimationStateEvent(track, type, event, loopCount);
    };
    return true;
}

bool SkeletonNode::initWithFile(const std::string& skeletonFile, const std::string& atlasFile, float scale) {
    std::unique_ptr<Atlas> atlas = Atlas::createFromFile(atlasFile);
    if (!atlas) return false;
    SkeletonJson json(atlas.get());
    json.setScale(scale);
    std::unique_ptr<SkeletonData> data = json.readSkeletonDataFile(skeletonFile);
    if (!data) return false;
    const SkeletonData* raw = data.get();
    return initWithData(raw, std::move(data), std::move(atlas));
}

void SkeletonNode::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void SkeletonNode::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

void SkeletonNode::update(float dt) {
    _state->update(dt * _timeScale);
    _state->apply(*_skeleton);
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
        case EventType::Start: if (_startListener) _startListener(trackIndex); break;
        case EventType::End: if (_endListener) _endListener(trackIndex); break;
        case EventType::Complete: if (_completeListener) _completeListener(trackIndex, loopCount); break;
        case EventType::Event: if (_eventListener) _eventListener(trackIndex, event); break;
    }
}

engine::Rect SkeletonNode::getBoundingBox() const {
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    std::vector<float> vertices;
    for (Slot* slot : _skeleton->getDrawOrder()) {
        Attachment* a = slot->getAttachment();
        if (!a) continue;
        if (a->getType() == Attachment::Type::Region) {
            vertices.resize(8);
            static_cast<RegionAttachment*>(a)->computeWorldVertices(slot->bone, vertices.data());
        } else if (a->getType() == Attachment::Type::Mesh) {
            auto* mesh = static_cast<MeshAttachment*>(a);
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
    if (w < 0) { x += w; w = -w; }
    if (h < 0) { y += h; h = -h; }
    return engine::Rect(x, y, w, h);
}

const SkeletonBounds& SkeletonNode::updateBounds() {
    _bounds.update(*_skeleton);
    return _bounds;
}

BoundingBoxAttachment* SkeletonNode::containsPoint(float x, float y) {
    _bounds.update(*_skeleton);
    return _bounds.containsPoint(x, y);
}

void SkeletonNode::draw(engine::Renderer*, const engine::Mat4&, uint32_t) {}

}  // namespace skel
