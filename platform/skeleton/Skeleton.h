#pragma once
// A posable instance of skeleton data: bones, slots, draw order and skin. The data must outlive it.
// Main thread only (like every instance object).

#include <memory>
#include <string>
#include <vector>

#include "skeleton/Bone.h"
#include "skeleton/IkConstraint.h"
#include "skeleton/PathConstraint.h"
#include "skeleton/Slot.h"
#include "skeleton/TransformConstraint.h"

namespace skel {

class Skeleton {
  public:
    explicit Skeleton(const SkeletonData& data);

    const SkeletonData& getData() const { return _data; }

    void setToSetupPose();
    // Bones and constraints.
    void setBonesToSetupPose();
    // Colours, setup attachments and the setup draw order.
    void setSlotsToSetupPose();
    // Poses the active bones and runs the active constraints: constraints in their order, each
    // after the bones it reads, and the bones below a constrained bone after the constraint.
    void updateWorldTransform();
    // Rebuilds that order and what is active (skin-required bones and constraints follow the
    // skin); setSkin calls it.
    void updateCache();

    Bone* getRootBone() const { return _bones.empty() ? nullptr : _bones.front().get(); }
    Bone* findBone(const std::string& name) const;
    Slot* findSlot(const std::string& name) const;
    int findSlotIndex(const std::string& name) const;
    const std::vector<std::unique_ptr<Bone>>& getBones() const { return _bones; }
    const std::vector<std::unique_ptr<Slot>>& getSlots() const { return _slots; }
    const std::vector<std::unique_ptr<IkConstraint>>& getIkConstraints() const { return _ikConstraints; }
    const std::vector<std::unique_ptr<TransformConstraint>>& getTransformConstraints() const {
        return _transformConstraints;
    }
    const std::vector<std::unique_ptr<PathConstraint>>& getPathConstraints() const {
        return _pathConstraints;
    }
    IkConstraint* findIkConstraint(const std::string& name) const;
    TransformConstraint* findTransformConstraint(const std::string& name) const;
    PathConstraint* findPathConstraint(const std::string& name) const;
    // Slots in drawing order (back to front); draw-order timelines permute it.
    std::vector<Slot*>& getDrawOrder() { return _drawOrder; }
    const std::vector<Slot*>& getDrawOrder() const { return _drawOrder; }

    // The attachment of that name for the slot: the current skin first, then the default skin.
    Attachment* getAttachment(const std::string& slotName, const std::string& attachmentName) const;
    Attachment* getAttachment(int slotIndex, const std::string& attachmentName) const;
    // Shows the named attachment (empty name: nothing). False, changing nothing, for an unknown
    // slot or attachment.
    bool setAttachment(const std::string& slotName, const std::string& attachmentName);

    // Switches skins by name; an empty name clears the skin. An unknown name answers false and
    // changes nothing. Slots showing an attachment of the old skin get the new skin's attachment
    // of the same name; without an old skin, slots get their setup attachments from the new one.
    bool setSkin(const std::string& name);
    void setSkin(const Skin* skin);
    const Skin* getSkin() const { return _skin; }

    float r = 1, g = 1, b = 1, a = 1;
    float x = 0, y = 0;  // the root's origin in skeleton space

  private:
    struct Step {
        enum class Kind { Bone, Ik, Transform, Path } kind;
        void* item;
    };
    void sortBone(Bone* bone, std::vector<char>& sorted);
    // Marks the bones below the constrained ones (not the constrained ones) as to be posed again.
    void resetBelow(const std::vector<Bone*>& constrained, std::vector<char>& sorted);

    const SkeletonData& _data;
    std::vector<std::unique_ptr<Bone>> _bones;
    std::vector<std::unique_ptr<Slot>> _slots;
    std::vector<std::unique_ptr<IkConstraint>> _ikConstraints;
    std::vector<std::unique_ptr<TransformConstraint>> _transformConstraints;
    std::vector<std::unique_ptr<PathConstraint>> _pathConstraints;
    std::vector<Step> _updateCache;
    std::vector<Bone*> _sortScratch;
    std::vector<char> _constrainedScratch, _belowScratch;
    std::vector<Slot*> _drawOrder;
    const Skin* _skin = nullptr;
};

}  // namespace skel
