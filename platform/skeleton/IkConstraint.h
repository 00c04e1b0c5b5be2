#pragma once
// The posed state of an IK constraint: values that timelines change, and the solve that turns
// its one or two bones towards the target bone. Skeleton::updateWorldTransform runs it in order.

#include <vector>

#include "skeleton/SkeletonData.h"

namespace skel {

class Bone;
class Skeleton;

class IkConstraint {
  public:
    // Bones and target are the skeleton's instances of the data's bones.
    IkConstraint(const IkConstraintData& data, std::vector<Bone*> bones, Bone* target);

    void setToSetupPose();
    // Needs the world transforms of the target and of the bones' parents; sets the bones' world
    // transforms (children are updated afterwards by the skeleton).
    void apply(const Skeleton& skeleton);

    // One bone: turns it to point at (targetX, targetY), skeleton space.
    static void solveOne(const Skeleton& skeleton, Bone& bone, float targetX, float targetY, float mix,
                         bool compress, bool stretch, bool uniform);
    // Two bones, `child` a direct child of `parent`: bends at the child so that the child's tip
    // reaches the target when it can (straight towards it otherwise).
    static void solveTwo(const Skeleton& skeleton, Bone& parent, Bone& child, float targetX, float targetY,
                         int bendDirection, float mix, float softness, bool stretch, bool uniform);

    const IkConstraintData& data;
    std::vector<Bone*> bones;
    Bone* target;
    float mix = 1, softness = 0;
    int bendDirection = 1;
    bool compress = false, stretch = false, uniform = false;
    bool active = true;
};

}  // namespace skel
