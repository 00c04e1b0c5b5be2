#pragma once
// A posed bone of a skeleton instance: local values (set by the setup pose and by animations) and
// the world transform computed from them (skeleton space, y up, degrees counter-clockwise).

#include "skeleton/SkeletonData.h"

namespace skel {

class Bone {
  public:
    Bone(const BoneData& data, Bone* parent) : data(data), parent(parent) { setToSetupPose(); }

    void setToSetupPose();
    // Needs the parent's world transform up to date (Skeleton::updateWorldTransform walks in order).
    // (originX, originY) is the skeleton's position, used by the root.
    void updateWorldTransform(float originX, float originY);

    float getWorldRotationX() const;  // degrees
    float getWorldRotationY() const;
    float getWorldScaleX() const;
    float getWorldScaleY() const;
    // Skeleton space <-> this bone's space.
    void worldToLocal(float worldX, float worldY, float& localX, float& localY) const;
    void localToWorld(float localX, float localY, float& outX, float& outY) const;

    const BoneData& data;
    Bone* parent;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    float a = 1, b = 0, c = 0, d = 1;  // world 2x2 matrix: columns are the bone's x and y axes
    float worldX = 0, worldY = 0;
};

}  // namespace skel
