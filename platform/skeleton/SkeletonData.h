#pragma once
// The immutable setup data of one skeleton: bones, slots, skins, events and animations, shared by
// every skeleton instance made from it. Built by SkeletonJson. Owns everything it holds; its
// attachments point into the atlas it was read with, which must outlive it.

#include <memory>
#include <string>
#include <vector>

#include "skeleton/Animation.h"
#include "skeleton/Event.h"
#include "skeleton/Skin.h"

namespace skel {

struct BoneData {
    // What a bone takes from its parent's world transform besides the position, which it always
    // follows. The format's "transform" key; older exports give inheritRotation/inheritScale.
    enum class TransformMode {
        Normal,
        OnlyTranslation,
        NoRotationOrReflection,
        NoScale,
        NoScaleOrReflection
    };

    int index = 0;
    std::string name;
    BoneData* parent = nullptr;  // null for the first (root) bone only
    float length = 0;
    float x = 0, y = 0, rotation = 0;  // degrees, counter-clockwise
    float scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    bool inheritRotation = true, inheritScale = true;  // derived from transformMode
    TransformMode transformMode = TransformMode::Normal;
    bool skinRequired = false;  // only posed while the skeleton's skin lists it
};

struct SlotData {
    enum class Blend { Normal, Additive, Multiply, Screen };

    int index = 0;
    std::string name;
    BoneData* bone = nullptr;
    float r = 1, g = 1, b = 1, a = 1;
    std::string attachmentName;  // setup attachment, empty for none
    Blend blend = Blend::Normal;
};

// Turns one or two bones so that the tip of the last reaches the target bone's origin.
struct IkConstraintData {
    std::string name;
    int order = 0;  // constraints run in ascending order (ties keep file order)
    bool skinRequired = false;
    std::vector<BoneData*> bones;  // one, or a parent and its direct child
    BoneData* target = nullptr;
    float mix = 1, softness = 0;
    int bendDirection = 1;  // +1 bends counter-clockwise, -1 clockwise
    bool compress = false, stretch = false, uniform = false;
};

// Moves the constrained bones' transforms towards the target bone's, in world or local space,
// plus offsets (absolute) or by the target's own values (relative).
struct TransformConstraintData {
    std::string name;
    int order = 0;
    bool skinRequired = false;
    std::vector<BoneData*> bones;
    BoneData* target = nullptr;
    float rotateMix = 1, translateMix = 1, scaleMix = 1, shearMix = 1;
    float offsetRotation = 0, offsetX = 0, offsetY = 0, offsetScaleX = 0, offsetScaleY = 0, offsetShearY = 0;
    bool local = false, relative = false;
};

// Places the constrained bones along the path attachment shown by the target slot.
struct PathConstraintData {
    enum class PositionMode { Fixed, Percent };
    enum class SpacingMode { Length, Fixed, Percent };
    enum class RotateMode { Tangent, Chain, ChainScale };

    std::string name;
    int order = 0;
    bool skinRequired = false;
    std::vector<BoneData*> bones;
    SlotData* target = nullptr;
    PositionMode positionMode = PositionMode::Percent;
    SpacingMode spacingMode = SpacingMode::Length;
    RotateMode rotateMode = RotateMode::Tangent;
    float offsetRotation = 0, position = 0, spacing = 0, rotateMix = 1, translateMix = 1;
};

class SkeletonData {
  public:
    BoneData* findBone(const std::string& name) const;
    int findBoneIndex(const std::string& name) const;
    SlotData* findSlot(const std::string& name) const;
    int findSlotIndex(const std::string& name) const;
    Skin* findSkin(const std::string& name) const;
    EventData* findEvent(const std::string& name) const;
    Animation* findAnimation(const std::string& name) const;
    IkConstraintData* findIkConstraint(const std::string& name) const;
    TransformConstraintData* findTransformConstraint(const std::string& name) const;
    PathConstraintData* findPathConstraint(const std::string& name) const;

    std::vector<std::unique_ptr<BoneData>> bones;  // parents before children
    std::vector<std::unique_ptr<SlotData>> slots;  // setup draw order
    std::vector<std::unique_ptr<Skin>> skins;
    Skin* defaultSkin = nullptr;  // the skin named "default", or null
    std::vector<std::unique_ptr<EventData>> events;
    std::vector<std::unique_ptr<Animation>> animations;
    std::vector<std::unique_ptr<IkConstraintData>> ikConstraints;
    std::vector<std::unique_ptr<TransformConstraintData>> transformConstraints;
    std::vector<std::unique_ptr<PathConstraintData>> pathConstraints;
    float width = 0, height = 0;
    std::string hash, version;
};

}  // namespace skel
