#pragma once
// The posed state of a path constraint: position, spacing and mixes (changed by timelines), and
// the step that puts the constrained bones along the path attachment the target slot shows.
// Skeleton::updateWorldTransform runs it in order. Nothing happens while the slot shows no path.

#include <vector>

#include "skeleton/SkeletonData.h"

namespace skel {

class Bone;
class PathAttachment;
class Skeleton;
class Slot;

class PathConstraint {
  public:
    PathConstraint(const PathConstraintData& data, std::vector<Bone*> bones, Slot* target);

    void setToSetupPose();
    // Needs the world transforms of the target slot's bone (and the path's weight bones) and of
    // the constrained bones.
    void apply(const Skeleton& skeleton);

    const PathConstraintData& data;
    std::vector<Bone*> bones;
    Slot* target;
    float position = 0, spacing = 0, rotateMix = 1, translateMix = 1;
    bool active = true;

  private:
    // Point and tangent (degrees) at `distance` along the path measured in its own units; open
    // paths continue straight past their ends.
    void evaluate(const PathAttachment& path, float distance, float& x, float& y, float& angle) const;
    // Builds the cumulative curve lengths for the current world vertices; false when the path
    // has no length.
    bool measure(const PathAttachment& path);

    std::vector<float> _world;       // path vertices in skeleton space
    std::vector<float> _curveEnds;   // cumulative length at the end of each curve
    std::vector<float> _arcSamples;  // constant speed: cumulative length within each curve
    float _total = 0;
};

}  // namespace skel
