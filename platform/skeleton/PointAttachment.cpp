#include "skeleton/PointAttachment.h"

#include <cmath>

#include "skeleton/Bone.h"

namespace skel {

void PointAttachment::computeWorldPosition(const Bone& bone, float& outX, float& outY) const {
    bone.localToWorld(x, y, outX, outY);
}

float PointAttachment::computeWorldRotation(const Bone& bone) const {
    // The direction is a vector in the bone's space, so its world angle follows the bone's
    // matrix (scale and shear included), not just the bone's rotation.
    const double radians = rotation * 3.14159265358979323846 / 180.0;
    const float cs = static_cast<float>(std::cos(radians)), sn = static_cast<float>(std::sin(radians));
    const float wx = cs * bone.a + sn * bone.b, wy = cs * bone.c + sn * bone.d;
    return static_cast<float>(std::atan2(wy, wx) * 180.0 / 3.14159265358979323846);
}

}  // namespace skel
