#pragma once
// The posed state of a transform constraint: the mixes that timelines change, and the step that
// moves each constrained bone towards the target bone (world or local space, absolute or
// relative). Skeleton::updateWorldTransform runs it in order.

#include <vector>

#include "skeleton/SkeletonData.h"

namespace skel {

class Bone;
class Skeleton;

class TransformConstraint {
  public:
    TransformConstraint(const TransformConstraintData& data, std::vector<Bone*> bones, Bone* target);

    void setToSetupPose();
    // Needs the world transforms of the target and of the bones.
    void apply(const Skeleton& skeleton);

    const TransformConstraintData& data;
    std::vector<Bone*> bones;
    Bone* target;
    float rotateMix = 1, translateMix = 1, scaleMix = 1, shearMix = 1;
    bool active = true;

  private:
    void applyWorld(bool relative);
    void applyLocal(const Skeleton& skeleton, bool relative);
};

}  // namespace skel
