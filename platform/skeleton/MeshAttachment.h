#pragma once
// A textured triangle mesh, plain or weighted to several bones ("skinned").

#include <cstdint>

#include "skeleton/Attachment.h"

namespace skel {

struct AtlasRegion;

class MeshAttachment : public VertexAttachment {
  public:
    explicit MeshAttachment(const std::string& name) : VertexAttachment(Type::Mesh, name) {}

    // Takes the region's corners and size; the atlas must outlive the attachment. Call
    // updateUVs() afterwards.
    void setRegion(AtlasRegion* region);
    // Maps regionUVs (0..1 over the picture) into page uvs.
    void updateUVs();

    std::string path;
    std::vector<float> regionUVs;
    std::vector<float> uvs;
    std::vector<uint16_t> triangles;
    int hullLength = 0;
    float width = 0, height = 0;  // picture size in the editor, informational
    float r = 1, g = 1, b = 1, a = 1;
    float regionU = 0, regionV = 0, regionU2 = 1, regionV2 = 1;
    bool regionRotate = false;
    float regionWidth = 0, regionHeight = 0;  // pixels
    AtlasRegion* rendererObject = nullptr;
};

}  // namespace skel
