#pragma once
// A polygon used for hit tests; never drawn.

#include "skeleton/Attachment.h"

namespace skel {

class BoundingBoxAttachment : public VertexAttachment {
  public:
    explicit BoundingBoxAttachment(const std::string& name) : VertexAttachment(Type::BoundingBox, name) {}
};

}  // namespace skel
