/*
 * Turns a trimmed atlas picture into a textured quad that follows a bone. setRegion copies the
 * region's measurements and fills the uvs, updateOffset bakes size, scale, rotation and position
 * into four corners in the bone's space, and computeWorldVertices carries those corners through
 * the bone's matrix. The baked corners go stale when their inputs change, so updateOffset has to
 * run again before the next computeWorldVertices.
 */
#include "skeleton/RegionAttachment.h"

#include <cmath>

#include "skeleton/Atlas.h"
#include "skeleton/Bone.h"

namespace skel {

void RegionAttachment::setRegion(AtlasRegion* region) {
    rendererObject = region;
    // A null region is still stored, but the measurements and uvs of the previous one stay as they
    // were.
    if (!region) return;
    regionOffsetX = static_cast<float>(region->offsetX);
    regionOffsetY = static_cast<float>(region->offsetY);
    regionWidth = static_cast<float>(region->width);
    regionHeight = static_cast<float>(region->height);
    regionOriginalWidth = static_cast<float>(region->originalWidth);
    regionOriginalHeight = static_cast<float>(region->originalHeight);
    setUVs(region->u, region->v, region->u2, region->v2, region->rotate);
}

void RegionAttachment::setUVs(float u, float v, float u2, float v2, bool rotate) {
    // The corners keep their order and only the texture coordinates move on by one corner:
    // bottom-left reads (u2, v2), which an unrotated region gives to its bottom-right.
    if (rotate) {
        // The picture is stored turned a quarter counter-clockwise in its page.
        uvs[2 * BottomLeft] = u2;
        uvs[2 * BottomLeft + 1] = v2;
        uvs[2 * UpperLeft] = u;
        uvs[2 * UpperLeft + 1] = v2;
        uvs[2 * UpperRight] = u;
        uvs[2 * UpperRight + 1] = v;
        uvs[2 * BottomRight] = u2;
        uvs[2 * BottomRight + 1] = v;
    } else {
        uvs[2 * BottomLeft] = u;
        uvs[2 * BottomLeft + 1] = v2;
        uvs[2 * UpperLeft] = u;
        uvs[2 * UpperLeft + 1] = v;
        uvs[2 * UpperRight] = u2;
        uvs[2 * UpperRight + 1] = v;
        uvs[2 * BottomRight] = u2;
        uvs[2 * BottomRight + 1] = v2;
    }
}

void RegionAttachment::updateOffset() {
    // The trimmed picture sits inside the original rectangle at its offset; the original is
    // stretched to width x height. A zero original size (bad data) would divide by zero.
    float origW = regionOriginalWidth != 0 ? regionOriginalWidth : (regionWidth != 0 ? regionWidth : 1);
    float origH = regionOriginalHeight != 0 ? regionOriginalHeight : (regionHeight != 0 ? regionHeight : 1);
    // With width 100, original width 50, region width 40, offset 5 and scaleX 1, the factor is 2,
    // so localX is -50 + 10 = -40 and localX2 is -40 + 80 = 40.
    float regionScaleX = width / origW * scaleX;
    float regionScaleY = height / origH * scaleY;
    float localX = -width / 2 * scaleX + regionOffsetX * regionScaleX;
    float localY = -height / 2 * scaleY + regionOffsetY * regionScaleY;
    float localX2 = localX + regionWidth * regionScaleX;
    float localY2 = localY + regionHeight * regionScaleY;
    double radians = rotation * 3.14159265358979323846 / 180.0;
    float cosR = static_cast<float>(std::cos(radians)), sinR = static_cast<float>(std::sin(radians));
    // x and y are added only to the cosine terms. Each corner coordinate below combines one cosine
    // and one sine term, so the position enters it exactly once.
    float localXCos = localX * cosR + x, localXSin = localX * sinR;
    float localYCos = localY * cosR + y, localYSin = localY * sinR;
    float localX2Cos = localX2 * cosR + x, localX2Sin = localX2 * sinR;
    float localY2Cos = localY2 * cosR + y, localY2Sin = localY2 * sinR;
    offset[2 * BottomLeft] = localXCos - localYSin;
    offset[2 * BottomLeft + 1] = localYCos + localXSin;
    offset[2 * UpperLeft] = localXCos - localY2Sin;
    offset[2 * UpperLeft + 1] = localY2Cos + localXSin;
    offset[2 * UpperRight] = localX2Cos - localY2Sin;
    offset[2 * UpperRight + 1] = localY2Cos + localX2Sin;
    offset[2 * BottomRight] = localX2Cos - localYSin;
    offset[2 * BottomRight + 1] = localYCos + localX2Sin;
}

void RegionAttachment::computeWorldVertices(const Bone& bone, float* out) const {
    for (int i = 0; i < 8; i += 2) {
        float ox = offset[i], oy = offset[i + 1];
        out[i] = ox * bone.a + oy * bone.b + bone.worldX;
        out[i + 1] = ox * bone.c + oy * bone.d + bone.worldY;
    }
}

}  // namespace skel
