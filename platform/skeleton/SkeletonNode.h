#pragma once
// The engine node that shows one skeleton instance and runs its animation state.
//
// update(dt) (scheduled per frame while the node is running) advances the state by dt x the node's
// time scale (negative runs time backwards), poses the skeleton and updates world transforms;
// update(0) just poses. draw() queues the region and mesh attachments as textured triangles with
// premultiplied alpha, in draw order, batched per page texture and blend mode (and merged by the
// renderer with the batches of skeletons queued next to it on the same page); a clipping
// attachment cuts what the slots up to its end slot draw. Page renderer
// objects must be engine::Texture2D (EngineTextureLoader) or null (the attachment is skipped).
// Skeleton space is the node space: the root bone's origin is the node's origin.
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/math/BlendFunc.h"
#include "engine/render/Vertex.h"
#include "skeleton/AnimationState.h"
#include "skeleton/Atlas.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonBounds.h"
#include "skeleton/SkeletonClipping.h"

namespace engine {
class Texture2D;
}

namespace skel {

class BoundingBoxAttachment;

class SkeletonNode : public engine::Node {
  public:
    using StartListener = std::function<void(int trackIndex)>;
    using EndListener = std::function<void(int trackIndex)>;
    using CompleteListener = std::function<void(int trackIndex, int loopCount)>;
    using EventListener = std::function<void(int trackIndex, const Event* event)>;

    // On shared data that the caller keeps alive (with its atlas) for the node's whole life.
    static SkeletonNode* createWithData(const SkeletonData* data);
    // Reads both files itself and owns what it read. Null (with a log line) when either fails.
    static SkeletonNode* createWithFile(const std::string& skeletonFile, const std::string& atlasFile,
                                        float scale = 1);

    SkeletonNode();
    ~SkeletonNode() override;
    // `ownedData` and `ownedAtlas`, when given, are freed with the node (data first).
    bool initWithData(const SkeletonData* data, std::unique_ptr<SkeletonData> ownedData = nullptr,
                      std::unique_ptr<Atlas> ownedAtlas = nullptr);
    bool initWithFile(const std::string& skeletonFile, const std::string& atlasFile, float scale);

    void update(float dt) override;
    void draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;
    void onEnter() override;
    void onExit() override;
    // Axis-aligned box over the region and mesh vertices of the current pose, mapped by the node's
    // position and scale (not its rotation or anchor), with non-negative width and height. An
    // empty skeleton gives a zero-size box at the node's position.
    engine::Rect getBoundingBox() const override;

    Skeleton* getSkeleton() const { return _skeleton.get(); }
    AnimationState* getState() const { return _state.get(); }
    AnimationStateData* getStateData() const { return _stateData.get(); }
    const SkeletonData* getSkeletonData() const { return _data; }

    void setTimeScale(float scale) { _timeScale = scale; }
    float getTimeScale() const { return _timeScale; }

    // Animation shortcuts (see AnimationState). Null for an unknown name.
    TrackEntry* setAnimation(int trackIndex, const std::string& name, bool loop);
    TrackEntry* addAnimation(int trackIndex, const std::string& name, bool loop, float delay = 0);
    void clearTrack(int trackIndex = 0) { _state->clearTrack(trackIndex); }
    void clearTracks() { _state->clearTracks(); }
    TrackEntry* getCurrent(int trackIndex = 0) const { return _state->getCurrent(trackIndex); }
    // False when a name is unknown.
    bool setMix(const std::string& from, const std::string& to, float duration);

    // Skeleton shortcuts.
    Bone* findBone(const std::string& name) const { return _skeleton->findBone(name); }
    Slot* findSlot(const std::string& name) const { return _skeleton->findSlot(name); }
    bool setSkin(const std::string& name) { return _skeleton->setSkin(name); }
    Attachment* getAttachment(const std::string& slot, const std::string& name) const {
        return _skeleton->getAttachment(slot, name);
    }
    bool setAttachment(const std::string& slot, const std::string& name) {
        return _skeleton->setAttachment(slot, name);
    }
    void setToSetupPose() { _skeleton->setToSetupPose(); }
    void setBonesToSetupPose() { _skeleton->setBonesToSetupPose(); }
    void setSlotsToSetupPose() { _skeleton->setSlotsToSetupPose(); }
    void updateWorldTransform() { _skeleton->updateWorldTransform(); }

    // Listeners for every track; replaced by the next call, cleared by an empty function.
    void setStartListener(StartListener l) { _startListener = std::move(l); }
    void setEndListener(EndListener l) { _endListener = std::move(l); }
    void setCompleteListener(CompleteListener l) { _completeListener = std::move(l); }
    void setEventListener(EventListener l) { _eventListener = std::move(l); }

    // Bounding-box attachments of the current pose; points in node space.
    const SkeletonBounds& updateBounds();
    BoundingBoxAttachment* containsPoint(float x, float y);

    // Draw statistics of the last draw() (tests and benchmarks).
    size_t getLastDrawnTriangles() const { return _lastTriangles; }
    size_t getLastDrawnBatches() const { return _lastBatches; }

  protected:
    // Every report of the animation state comes here first; the default calls the listener set
    // for its type. Subclasses overriding it should call it first.
    virtual void onAnimationStateEvent(int trackIndex, EventType type, const Event* event, int loopCount);
    // Then every report comes here with its entry (after the hook above, before the entry's own
    // listener). The default does nothing.
    virtual void onTrackEntryEvent(TrackEntry* entry, EventType type, const Event* event, int loopCount);

  private:
    const SkeletonData* _data = nullptr;
    std::unique_ptr<Atlas> _ownedAtlas;
    std::unique_ptr<SkeletonData> _ownedData;
    std::unique_ptr<Skeleton> _skeleton;
    std::unique_ptr<AnimationStateData> _stateData;
    std::unique_ptr<AnimationState> _state;
    SkeletonBounds _bounds;
    float _timeScale = 1;
    StartListener _startListener;
    EndListener _endListener;
    CompleteListener _completeListener;
    EventListener _eventListener;
    // Scratch for draw(): world vertices of one attachment, and the triangles of the whole
    // skeleton in runs of one page and blend mode.
    struct DrawBatch {
        engine::Texture2D* texture;
        engine::BlendFunc blend;
        size_t firstVertex, vertexCount, firstIndex, indexCount;
    };
    std::vector<float> _worldVertices;
    std::vector<engine::V2F_C4B_T2F> _drawVertices;  // grows only: see draw()
    std::vector<uint16_t> _drawIndices;
    std::vector<DrawBatch> _drawBatches;
    SkeletonClipping _clipping;
    size_t _lastTriangles = 0, _lastBatches = 0;
};

}  // namespace skel
