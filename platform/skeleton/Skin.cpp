/*
 * Stores attachments in a map ordered by slot index and name, and changes a skeleton's look by
 * finding each shown attachment's name in the old skin and looking that name up in this one.
 */
#include "skeleton/Skin.h"

#include "skeleton/Skeleton.h"

namespace skel {

void Skin::addAttachment(int slotIndex, const std::string& name, std::unique_ptr<Attachment> attachment) {
    _attachments[Key(slotIndex, name)] = std::move(attachment);
}

Attachment* Skin::getAttachment(int slotIndex, const std::string& name) const {
    auto it = _attachments.find(Key(slotIndex, name));
    return it == _attachments.end() ? nullptr : it->second.get();
}

const std::string* Skin::findNameOf(int slotIndex, const Attachment* attachment) const {
    // Keys sort by slot first, so the search starts at the slot's first entry and can stop at the
    // next slot.
    for (auto it = _attachments.lower_bound(Key(slotIndex, std::string())); it != _attachments.end(); ++it) {
        if (it->first.first != slotIndex) break;
        if (it->second.get() == attachment) return &it->first.second;
    }
    return nullptr;
}

void Skin::attachAll(Skeleton& skeleton, const Skin& oldSkin) const {
    for (auto& slot : skeleton.getSlots()) {
        Attachment* shown = slot->getAttachment();
        if (!shown) continue;
        const std::string* name = oldSkin.findNameOf(slot->data.index, shown);
        if (!name) continue;
        // Without a counterpart here, the slot keeps the old skin's attachment.
        if (Attachment* replacement = getAttachment(slot->data.index, *name))
            slot->setAttachment(replacement);
    }
}

}  // namespace skel
