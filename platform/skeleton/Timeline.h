#pragma once
// The keyed curves of an animation. Every timeline keeps its key times ascending; before its
// first key a timeline leaves the pose alone, after its last key it holds the last value.

#include <memory>
#include <string>
#include <vector>

#include "skeleton/Event.h"

namespace skel {

class Skeleton;
class VertexAttachment;

class Timeline {
  public:
    virtual ~Timeline() = default;
    // Poses the skeleton at `time` (seconds into the animation), mixed over the current pose by
    // alpha (1 sets the value).
    virtual void apply(Skeleton& skeleton, float time, float alpha) const = 0;
    virtual float getDuration() const { return times.empty() ? 0 : times.back(); }

    std::vector<float> times;
};

// Interpolation between a key and the next one: linear, stepped (hold) or a cubic Bezier on
// (0,0) (cx1,cy1) (cx2,cy2) (1,1), sampled into a small table.
class CurveTimeline : public Timeline {
  public:
    enum class Curve { Linear, Stepped, Bezier };
    static constexpr int kBezierSamples = 10;

    // Resizes the per-key curve storage; call once with the key count before setting curves.
    void setKeyCount(int count);
    void setLinear(int key);
    void setStepped(int key);
    void setBezier(int key, float cx1, float cy1, float cx2, float cy2);
    // Eased progress for a linear fraction `percent` (0..1) between key and key + 1.
    float getCurvePercent(int key, float percent) const;

  protected:
    // The index of the last key at or before `time` and the eased fraction towards the next key;
    // false before the first key.
    bool locate(float time, int& key, float& percent) const;

  private:
    std::vector<Curve> _curves;
    std::vector<float> _samples;  // kBezierSamples x,y pairs per key
};

class BoneTimeline : public CurveTimeline {
  public:
    enum class Kind { Rotate, Translate, Scale, Shear };
    BoneTimeline(Kind kind, int boneIndex) : kind(kind), boneIndex(boneIndex) {}
    void apply(Skeleton& skeleton, float time, float alpha) const override;

    Kind kind;
    int boneIndex;
    // One value per key for Rotate (degrees added to the setup rotation), two (x, y) otherwise:
    // translate and shear add to the setup value, scale multiplies it.
    std::vector<float> values;
};

class ColorTimeline : public CurveTimeline {
  public:
    explicit ColorTimeline(int slotIndex) : slotIndex(slotIndex) {}
    void apply(Skeleton& skeleton, float time, float alpha) const override;

    int slotIndex;
    std::vector<float> values;  // r, g, b, a per key (0..1)
};

class AttachmentTimeline : public Timeline {
  public:
    explicit AttachmentTimeline(int slotIndex) : slotIndex(slotIndex) {}
    // Sets the attachment of the key at or before `time` (looked up through the skins); alpha is
    // ignored because attachments cannot be blended.
    void apply(Skeleton& skeleton, float time, float alpha) const override;

    int slotIndex;
    std::vector<std::string> names;
    std::vector<bool> hasName;  // false: the key clears the slot
};

class EventTimeline : public Timeline {
  public:
    void apply(Skeleton&, float, float) const override {}
    // Appends keys with from < t <= to (from <= t when `closedStart`), in ascending order.
    void collect(float from, float to, bool closedStart, std::vector<const Event*>& out) const;
    // Appends keys with from <= t < to, in descending order (backward play).
    void collectBackward(float from, float to, std::vector<const Event*>& out) const;

    std::vector<std::unique_ptr<Event>> events;  // one per key
};

// IK mix and softness (blended), bend direction, compress and stretch (taken from the key).
class IkConstraintTimeline : public CurveTimeline {
  public:
    explicit IkConstraintTimeline(int constraintIndex) : constraintIndex(constraintIndex) {}
    void apply(Skeleton& skeleton, float time, float alpha) const override;

    int constraintIndex;  // into SkeletonData::ikConstraints
    struct Key {
        float mix = 1, softness = 0;
        int bendDirection = 1;
        bool compress = false, stretch = false;
    };
    std::vector<Key> keys;
};

class TransformConstraintTimeline : public CurveTimeline {
  public:
    explicit TransformConstraintTimeline(int constraintIndex) : constraintIndex(constraintIndex) {}
    void apply(Skeleton& skeleton, float time, float alpha) const override;

    int constraintIndex;        // into SkeletonData::transformConstraints
    std::vector<float> values;  // rotate, translate, scale, shear mixes per key
};

// A path constraint's position or spacing.
class PathConstraintPositionTimeline : public CurveTimeline {
  public:
    enum class Kind { Position, Spacing };
    PathConstraintPositionTimeline(Kind kind, int constraintIndex)
        : kind(kind), constraintIndex(constraintIndex) {}
    void apply(Skeleton& skeleton, float time, float alpha) const override;

    Kind kind;
    int constraintIndex;        // into SkeletonData::pathConstraints
    std::vector<float> values;  // one per key
};

class PathConstraintMixTimeline : public CurveTimeline {
  public:
    explicit PathConstraintMixTimeline(int constraintIndex) : constraintIndex(constraintIndex) {}
    void apply(Skeleton& skeleton, float time, float alpha) const override;

    int constraintIndex;
    std::vector<float> values;  // rotate, translate mixes per key
};

// Moves the vertices of one vertex attachment (and of linked meshes sharing its deform) while
// the slot shows it: plain vertices become setup + offset, weighted ones are moved by the offset
// in each bone's space.
class DeformTimeline : public CurveTimeline {
  public:
    DeformTimeline(int slotIndex, const VertexAttachment* attachment)
        : slotIndex(slotIndex), attachment(attachment) {}
    void apply(Skeleton& skeleton, float time, float alpha) const override;

    int slotIndex;
    const VertexAttachment* attachment;  // owned by a skin of the same data
    // Per key, getDeformLength() offsets (zero where the key gives none).
    std::vector<std::vector<float>> offsets;
};

class DrawOrderTimeline : public Timeline {
  public:
    void apply(Skeleton& skeleton, float time, float alpha) const override;
    // Per key: the slot index to draw at each position, or empty for the setup order.
    std::vector<std::vector<int>> drawOrders;
};

}  // namespace skel
