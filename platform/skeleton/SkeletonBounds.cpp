/*
 * Gathers the world-space polygons of the bounding boxes shown in a skeleton's current pose and
 * answers point queries against them. update() rebuilds everything and has to run again after the
 * pose changes, since the queries read just what it stored. _boxes[i] and _polygons[i] describe
 * the same box, in slot order, so the first hit belongs to the earliest slot.
 */
#include "skeleton/SkeletonBounds.h"

#include <algorithm>
#include <cfloat>

#include "skeleton/BoundingBoxAttachment.h"
#include "skeleton/Skeleton.h"

namespace skel {

void SkeletonBounds::update(const Skeleton& skeleton) {
    _boxes.clear();
    size_t used = 0;
    minX = minY = FLT_MAX;
    maxX = maxY = -FLT_MAX;
    for (auto& slot : skeleton.getSlots()) {
        Attachment* a = slot->getAttachment();
        if (!a || !slot->bone.active || a->getType() != Attachment::Type::BoundingBox) continue;
        auto* box = static_cast<BoundingBoxAttachment*>(a);
        if (_polygons.size() <= used) _polygons.emplace_back();
        // Reuses the buffers of the last update; entries beyond the used ones are cut off after
        // the loop, which keeps both lists the same length.
        std::vector<float>& polygon = _polygons[used++];
        polygon.resize(static_cast<size_t>(box->worldVerticesLength));
        box->computeWorldVertices(*slot, polygon.data());
        for (size_t i = 0; i + 1 < polygon.size(); i += 2) {
            minX = std::min(minX, polygon[i]);
            maxX = std::max(maxX, polygon[i]);
            minY = std::min(minY, polygon[i + 1]);
            maxY = std::max(maxY, polygon[i + 1]);
        }
        _boxes.push_back(box);
    }
    _polygons.resize(used);
    if (used == 0) minX = minY = maxX = maxY = 0;
}

bool SkeletonBounds::polygonContainsPoint(const std::vector<float>& polygon, float x, float y) {
    size_t n = polygon.size() / 2;
    if (n < 3) return false;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        float xi = polygon[2 * i], yi = polygon[2 * i + 1];
        float xj = polygon[2 * j], yj = polygon[2 * j + 1];
        // The half-open comparison counts a corner shared by two edges once and rules out yi ==
        // yj, so the divisor is never zero.
        if ((yi < y) != (yj < y) && x < xi + (y - yi) / (yj - yi) * (xj - xi)) inside = !inside;
    }
    return inside;
}

BoundingBoxAttachment* SkeletonBounds::containsPoint(float x, float y) const {
    for (size_t i = 0; i < _boxes.size(); ++i) {
        if (polygonContainsPoint(_polygons[i], x, y)) return _boxes[i];
    }
    return nullptr;
}

bool SkeletonBounds::aabbContainsPoint(float x, float y) const {
    return !_boxes.empty() && x >= minX && x <= maxX && y >= minY && y <= maxY;
}

}  // namespace skel
