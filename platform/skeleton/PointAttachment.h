#pragma once
// A single point with a direction in its bone's space (for spawning effects or aiming); never
// drawn.

#include "skeleton/Attachment.h"

namespace skel {

class Bone;

class PointAttachment : public Attachment {
  public:
    explicit PointAttachment(const std::string& name) : Attachment(Type::Point, name) {}

    // Skeleton space position of the point.
    void computeWorldPosition(const Bone& bone, float& outX, float& outY) const;
    // Skeleton space direction, degrees counter-clockwise.
    float computeWorldRotation(const Bone& bone) const;

    float x = 0, y = 0, rotation = 0;
};

}  // namespace skel
