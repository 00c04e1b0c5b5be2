#pragma once
// A textured triangle mesh, plain or weighted to several bones ("skinned"). A linked mesh shares
// the vertices, triangles and uvs of its parent mesh (copied when the skeleton is read) and takes
// its own region; with inheritDeform it is moved by the parent's deform keys.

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
    // Takes the parent's shape (vertices, bones, regionUVs, triangles, hull) and keeps it as
    // parent; call updateUVs() afterwards. The parent must outlive this mesh.
    void setParentMesh(const MeshAttachment* parent);
    const VertexAttachment* getDeformAttachment() const override {
        return parentMesh && inheritDeform ? parentMesh->getDeformAttachment() : this;
    }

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
    const MeshAttachment* parentMesh = nullptr;  // linked meshes only
    bool inheritDeform = true;
};

}  // namespace skel
