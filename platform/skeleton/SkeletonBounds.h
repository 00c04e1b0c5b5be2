#pragma once
// The world polygons of the bounding-box attachments a skeleton shows, for hit tests.

#include <cstddef>
#include <vector>

namespace skel {

class BoundingBoxAttachment;
class Skeleton;

class SkeletonBounds {
  public:
    // Collects the polygons of the current pose (call after updateWorldTransform) and their
    // axis-aligned box.
    void update(const Skeleton& skeleton);

    // Even-odd test in skeleton space; the first box containing the point, or null.
    BoundingBoxAttachment* containsPoint(float x, float y) const;
    static bool polygonContainsPoint(const std::vector<float>& polygon, float x, float y);
    bool aabbContainsPoint(float x, float y) const;

    size_t getCount() const { return _boxes.size(); }
    BoundingBoxAttachment* getBox(size_t i) const { return _boxes[i]; }
    const std::vector<float>& getPolygon(size_t i) const { return _polygons[i]; }
    float minX = 0, minY = 0, maxX = 0, maxY = 0;

  private:
    std::vector<BoundingBoxAttachment*> _boxes;
    std::vector<std::vector<float>> _polygons;
};

}  // namespace skel
