#pragma once
// A slot of a skeleton instance: colour and the attachment it shows now (not owned).

#include <vector>

#include "skeleton/SkeletonData.h"

namespace skel {

class Attachment;
class Bone;
class Skeleton;

class Slot {
  public:
    Slot(const SlotData& data, Bone& bone, Skeleton& skeleton) : data(data), bone(bone), skeleton(skeleton) {}

    Attachment* getAttachment() const { return _attachment; }
    // The attachment must outlive its use here (skins and the caller's own attachments do).
    // Showing another attachment drops the deform, which belonged to the old one.
    void setAttachment(Attachment* attachment) {
        if (attachment != _attachment) deform.clear();
        _attachment = attachment;
    }
    // Setup colour and the setup attachment looked up through the skeleton's skins; no deform.
    void setToSetupPose();

    const SlotData& data;
    Bone& bone;
    Skeleton& skeleton;
    float r = 1, g = 1, b = 1, a = 1;
    // Local vertices set by deform timelines for the vertex attachment shown (see
    // VertexAttachment::computeWorldVertices); empty for the attachment's own shape.
    std::vector<float> deform;

  private:
    Attachment* _attachment = nullptr;
};

}  // namespace skel
