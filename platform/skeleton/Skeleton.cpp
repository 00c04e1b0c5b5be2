#include "skeleton/Skeleton.h"

namespace skel {

Skeleton::Skeleton(const SkeletonData& data) : _data(data) {
    _bones.reserve(data.bones.size());
    for (auto& bd : data.bones) {
        Bone* parent = bd->parent ? _bones[static_cast<size_t>(bd->parent->index)].get() : nullptr;
        _bones.push_back(std::make_unique<Bone>(*bd, parent));
    }
    _slots.reserve(data.slots.size());
    for (auto& sd : data.slots) {
        _slots.push_back(std::make_unique<Slot>(*sd, *_bones[static_cast<size_t>(sd->bone->index)], *this));
    }
    setToSetupPose();
    updateWorldTransform();
}

void Skeleton::setToSetupPose() {
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose() {
    for (auto& b : _bones) b->setToSetupPose();
}

void Skeleton::setSlotsToSetupPose() {
    _drawOrder.clear();
    for (auto& s : _slots) {
        _drawOrder.push_back(s.get());
        s->setToSetupPose();
    }
}

void Skeleton::updateWorldTransform() {
    for (auto& b : _bones) b->updateWorldTransform(x, y);
}

Bone* Skeleton::findBone(const std::string& name) const {
    for (auto& b : _bones) {
        if (b->data.name == name) return b.get();
    }
    return nullptr;
}

Slot* Skeleton::findSlot(const std::string& name) const {
    for (auto& s : _slots) {
        if (s->data.name == name) return s.get();
    }
    return nullptr;
}

int Skeleton::findSlotIndex(const std::string& name) const {
    return _data.findSlotIndex(name);
}

Attachment* Skeleton::getAttachment(const std::string& slotName, const std::string& attachmentName) const {
    int index = _data.findSlotIndex(slotName);
    return index < 0 ? nullptr : getAttachment(index, attachmentName);
}

Attachment* Skeleton::getAttachment(int slotIndex, const std::string& attachmentName) const {
    if (_skin) {
        if (Attachment* a = _skin->getAttachment(slotIndex, attachmentName)) return a;
    }
    return _data.defaultSkin ? _data.defaultSkin->getAttachment(slotIndex, attachmentName) : nullptr;
}

bool Skeleton::setAttachment(const std::string& slotName, const std::string& attachmentName) {
    Slot* slot = findSlot(slotName);
    if (!slot) return false;
    if (attachmentName.empty()) {
        slot->setAttachment(nullptr);
        return true;
    }
    Attachment* attachment = getAttachment(slot->data.index, attachmentName);
    if (!attachment) return false;
    slot->setAttachment(attachment);
    return true;
}

bool Skeleton::setSkin(const std::string& name) {
    if (name.empty()) {
        setSkin(static_cast<const Skin*>(nullptr));
        return true;
    }
    const Skin* skin = _data.findSkin(name);
    if (!skin) return false;
    setSkin(skin);
    return true;
}

void Skeleton::setSkin(const Skin* skin) {
    if (skin) {
        if (_skin) {
            skin->attachAll(*this, *_skin);
        } else {
            for (auto& slot : _slots) {
                if (slot->data.attachmentName.empty()) continue;
                if (Attachment* a = skin->getAttachment(slot->data.index, slot->data.attachmentName)) {
                    slot->setAttachment(a);
                }
            }
        }
    }
    _skin = skin;
}

}  // namespace skel
