#pragma once
// A posed bone of a skeleton instance: local values (set by the setup pose and by animations),
// the applied values the world transform was last computed from (constraints may change them),
// and the world transform (skeleton space, y up, degrees counter-clockwise).

#include "skeleton/SkeletonData.h"

namespace skel {

class Bone {
  public:
    Bone(const BoneData& data, Bone* parent) : data(data), parent(parent) { setToSetupPose(); }

    void setToSetupPose();
    // Needs the parent's world transform up to date (Skeleton::updateWorldTransform walks in order).
    // (originX, originY) is the skeleton's position, used by the root. The local values become the
    // applied values.
    void updateWorldTransform(float originX, float originY);
    // The same from the given values, which become the applied values (constraints use this).
    void updateWorldTransformWith(float x, float y, float rotation, float scaleX, float scaleY, float shearX,
                                  float shearY, float originX, float originY);
    // Recomputes the applied values from the world transform after a constraint changed it
    // directly, relative to the parent's world transform (and the skeleton origin for the root).
    void updateAppliedTransform(float originX, float originY);

    float getWorldRotationX() const;  // degrees
    float getWorldRotationY() const;
    float getWorldScaleX() const;
    float getWorldScaleY() const;
    // Skeleton space <-> this bone's space.
    void worldToLocal(float worldX, float worldY, float& localX, float& localY) const;
    void localToWorld(float localX, float localY, float& outX, float& outY) const;
    // Turns the world transform by `degrees` about the bone's origin (constraints use this).
    void rotateWorld(float degrees);
    // The 2x2 matrix this bone's local transform is multiplied with: the parent's world matrix
    // less what the transform mode drops (identity for the root).
    void getParentMatrix(float& pa, float& pb, float& pc, float& pd) const;

    const BoneData& data;
    Bone* parent;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    float ax = 0, ay = 0, arotation = 0, ascaleX = 1, ascaleY = 1, ashearX = 0, ashearY = 0;
    // False once a constraint changed the world transform without the applied values.
    bool appliedValid = true;
    bool active = true;                // false for a skin-required bone the current skin does not list
    float a = 1, b = 0, c = 0, d = 1;  // world 2x2 matrix: columns are the bone's x and y axes
    float worldX = 0, worldY = 0;
};

}  // namespace skel
