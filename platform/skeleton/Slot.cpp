/*
 * Resets a slot to its setup data, dropping the deform even when the attachment stays the same.
 */
#include "skeleton/Slot.h"

#include "skeleton/Skeleton.h"

namespace skel {

void Slot::setToSetupPose() {
    r = data.r;
    g = data.g;
    b = data.b;
    a = data.a;
    deform.clear();
    _attachment =
        data.attachmentName.empty() ? nullptr : skeleton.getAttachment(data.index, data.attachmentName);
}

}  // namespace skel
