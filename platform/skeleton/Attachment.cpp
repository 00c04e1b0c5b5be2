#include "skeleton/Attachment.h"

#include "skeleton/Bone.h"
#include "skeleton/Skeleton.h"
#include "skeleton/Slot.h"

namespace skel {

void VertexAttachment::computeWorldVertices(const Slot& slot, float* out) const {
    // A deform of another length belongs to another attachment shape (bad keys were refused by
    // the reader, so this is only a safety net).
    const std::vector<float>& deform = slot.deform;
    const bool deformed = !deform.empty() && deform.size() == getDeformLength();
    if (bones.empty()) {
        const Bone& bone = slot.bone;
        const std::vector<float>& local = deformed ? deform : vertices;
        for (size_t i = 0; i + 1 < local.size(); i += 2) {
            float vx = local[i], vy = local[i + 1];
            out[i] = vx * bone.a + vy * bone.b + bone.worldX;
            out[i + 1] = vx * bone.c + vy * bone.d + bone.worldY;
        }
        return;
    }
    // Weighted: each vertex is the weighted sum of its position in each of its bones' space. The
    // reader checked every index against the skeleton's bone count.
    const auto& skeletonBones = slot.skeleton.getBones();
    size_t v = 0, w = 0, f = 0;
    for (size_t o = 0; o < static_cast<size_t>(worldVerticesLength); o += 2) {
        float wx = 0, wy = 0;
        int n = bones[v++];
        for (int k = 0; k < n; ++k, w += 3, f += 2) {
            const Bone& bone = *skeletonBones[static_cast<size_t>(bones[v++])];
            float vx = vertices[w], vy = vertices[w + 1], weight = vertices[w + 2];
            if (deformed) {
                vx += deform[f];
                vy += deform[f + 1];
            }
            wx += (vx * bone.a + vy * bone.b + bone.worldX) * weight;
            wy += (vx * bone.c + vy * bone.d + bone.worldY) * weight;
        }
        out[o] = wx;
        out[o + 1] = wy;
    }
}

}  // namespace skel
