#pragma once
// A rectangle picture placed in its bone's space, textured from one atlas region.

#include "skeleton/Attachment.h"

namespace skel {

class Bone;
struct AtlasRegion;

class RegionAttachment : public Attachment {
  public:
    // Corner order of offsets, world vertices and uvs: bottom-left, upper-left, upper-right,
    // bottom-right (uvs[0] is the left edge, uvs[3] the top edge of an unrotated region).
    enum Corner { BottomLeft = 0, UpperLeft = 1, UpperRight = 2, BottomRight = 3 };

    explicit RegionAttachment(const std::string& name) : Attachment(Type::Region, name) {}

    // Takes the region's size, offsets and uvs, and keeps it as renderer object (not owned; the
    // atlas must outlive the attachment). Call updateOffset() afterwards.
    void setRegion(AtlasRegion* region);
    void setUVs(float u, float v, float u2, float v2, bool rotate);
    // Recomputes the corner offsets from x, y, scale, rotation, width, height and the region. A
    // negative original height flips the picture vertically in place.
    void updateOffset();
    // Writes 8 floats (four x, y corners) in skeleton space.
    void computeWorldVertices(const Bone& bone, float* out) const;

    std::string path;
    float x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0;  // degrees
    float width = 0, height = 0;
    float r = 1, g = 1, b = 1, a = 1;
    float regionOffsetX = 0, regionOffsetY = 0, regionWidth = 0, regionHeight = 0;
    float regionOriginalWidth = 0, regionOriginalHeight = 0;
    float offset[8] = {};
    float uvs[8] = {};
    AtlasRegion* rendererObject = nullptr;
};

}  // namespace skel
