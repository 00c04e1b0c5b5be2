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
    int index = 0;
    std::string name;
    BoneData* parent = nullptr;  // null for the first (root) bone only
    float length = 0;
    float x = 0, y = 0, rotation = 0;  // degrees, counter-clockwise
    float scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    bool inheritRotation = true, inheritScale = true;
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

class SkeletonData {
  public:
    BoneData* findBone(const std::string& name) const;
    int findBoneIndex(const std::string& name) const;
    SlotData* findSlot(const std::string& name) const;
    int findSlotIndex(const std::string& name) const;
    Skin* findSkin(const std::string& name) const;
    EventData* findEvent(const std::string& name) const;
    Animation* findAnimation(const std::string& name) const;

    std::vector<std::unique_ptr<BoneData>> bones;  // parents before children
    std::vector<std::unique_ptr<SlotData>> slots;  // setup draw order
    std::vector<std::unique_ptr<Skin>> skins;
    Skin* defaultSkin = nullptr;  // the skin named "default", or null
    std::vector<std::unique_ptr<EventData>> events;
    std::vector<std::unique_ptr<Animation>> animations;
    float width = 0, height = 0;
    std::string hash, version;
};

}  // namespace skel
