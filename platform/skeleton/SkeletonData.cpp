/*
 * Looks up the parts of a skeleton's setup data by name. Each search is a linear scan that returns
 * the first match, so an earlier entry hides a later one of the same name. Missing names give
 * null, or -1 from the index variants, and returned pointers stay owned by the SkeletonData.
 */
#include "skeleton/SkeletonData.h"

namespace skel {

namespace {
// Serves the types with a public name field; Skin and Animation offer getName() instead and have
// their own loops.
template <typename T>
T* findByName(const std::vector<std::unique_ptr<T>>& items, const std::string& name) {
    for (auto& item : items) {
        if (item->name == name) return item.get();
    }
    return nullptr;
}
}  // namespace

BoneData* SkeletonData::findBone(const std::string& name) const {
    return findByName(bones, name);
}

int SkeletonData::findBoneIndex(const std::string& name) const {
    BoneData* b = findBone(name);
    // The stored index equals the position in the list only because the reader assigns it that way
    // while appending.
    return b ? b->index : -1;
}

SlotData* SkeletonData::findSlot(const std::string& name) const {
    return findByName(slots, name);
}

int SkeletonData::findSlotIndex(const std::string& name) const {
    SlotData* s = findSlot(name);
    return s ? s->index : -1;
}

Skin* SkeletonData::findSkin(const std::string& name) const {
    for (auto& s : skins) {
        if (s->getName() == name) return s.get();
    }
    return nullptr;
}

EventData* SkeletonData::findEvent(const std::string& name) const {
    return findByName(events, name);
}

Animation* SkeletonData::findAnimation(const std::string& name) const {
    for (auto& a : animations) {
        if (a->getName() == name) return a.get();
    }
    return nullptr;
}

IkConstraintData* SkeletonData::findIkConstraint(const std::string& name) const {
    return findByName(ikConstraints, name);
}

TransformConstraintData* SkeletonData::findTransformConstraint(const std::string& name) const {
    return findByName(transformConstraints, name);
}

PathConstraintData* SkeletonData::findPathConstraint(const std::string& name) const {
    return findByName(pathConstraints, name);
}

}  // namespace skel
