#pragma once
// A posable instance of skeleton data: bones, slots, draw order and skin. The data must outlive it.
// Main thread only (like every instance object).

#include <memory>
#include <string>
#include <vector>

#include "skeleton/Bone.h"
#include "skeleton/Slot.h"

namespace skel {

class Skeleton {
  public:
    explicit Skeleton(const SkeletonData& data);

    const SkeletonData& getData() const { return _data; }

    void setToSetupPose();
    void setBonesToSetupPose();
    // Colours, setup attachments and the setup draw order.
    void setSlotsToSetupPose();
    // Bones in data order, so parents are posed before children.
    void updateWorldTransform();

    Bone* getRootBone() const { return _bones.empty() ? nullptr : _bones.front().get(); }
    Bone* findBone(const std::string& name) const;
    Slot* findSlot(const std::string& name) const;
    int findSlotIndex(const std::string& name) const;
    const std::vector<std::unique_ptr<Bone>>& getBones() const { return _bones; }
    const std::vector<std::unique_ptr<Slot>>& getSlots() const { return _slots; }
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
    const SkeletonData& _data;
    std::vector<std::unique_ptr<Bone>> _bones;
    std::vector<std::unique_ptr<Slot>> _slots;
    std::vector<Slot*> _drawOrder;
    const Skin* _skin = nullptr;
};

}  // namespace skel
