/*
 * Maps a mesh's picture coordinates onto an atlas page. Region and shape arrive through separate
 * setters, and updateUVs combines the two, so it has to run again after either changes.
 */
#include "skeleton/MeshAttachment.h"

#include "skeleton/Atlas.h"

namespace skel {

void MeshAttachment::setRegion(AtlasRegion* region) {
    rendererObject = region;
    // A null region clears only the pointer; the corners and size of the previous region stay in
    // force.
    if (!region) return;
    regionU = region->u;
    regionV = region->v;
    regionU2 = region->u2;
    regionV2 = region->v2;
    regionRotate = region->rotate;
    regionWidth = static_cast<float>(region->width);
    regionHeight = static_cast<float>(region->height);
}

void MeshAttachment::setParentMesh(const MeshAttachment* parent) {
    parentMesh = parent;
    if (!parent) return;
    bones = parent->bones;
    vertices = parent->vertices;
    worldVerticesLength = parent->worldVerticesLength;
    regionUVs = parent->regionUVs;
    triangles = parent->triangles;
    hullLength = parent->hullLength;
}

void MeshAttachment::updateUVs() {
    uvs.resize(regionUVs.size());
    float w = regionU2 - regionU, h = regionV2 - regionV;
    for (size_t i = 0; i + 1 < regionUVs.size(); i += 2) {
        if (regionRotate) {
            // Stored a quarter turn counter-clockwise: picture x runs up the page, y runs right.
            uvs[i] = regionU + regionUVs[i + 1] * w;
            // With the flip, picture corner (0, 0) lands on (regionU, regionV2) and (1, 0) on
            // (regionU, regionV).
            uvs[i + 1] = regionV + h - regionUVs[i] * h;
        } else {
            uvs[i] = regionU + regionUVs[i] * w;
            uvs[i + 1] = regionV + regionUVs[i + 1] * h;
        }
    }
}

}  // namespace skel
