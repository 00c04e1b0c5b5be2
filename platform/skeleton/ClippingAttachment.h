#pragma once
// A polygon that clips what the slots from its own up to `endSlot` draw; never drawn itself.

#include "skeleton/Attachment.h"

namespace skel {

struct SlotData;

class ClippingAttachment : public VertexAttachment {
  public:
    explicit ClippingAttachment(const std::string& name) : VertexAttachment(Type::Clipping, name) {}

    // The last slot clipped (inclusive); null clips to the end of the draw order.
    const SlotData* endSlot = nullptr;
};

}  // namespace skel
