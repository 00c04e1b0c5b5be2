#pragma once
// An axis-aligned box given by its minimum and maximum corners. A reset box is empty (min above
// max) and merging anything into it takes the other box as it is; an empty box contains nothing.

#include "engine/math/Mat4.h"

namespace engine {

class AABB {
  public:
    // An empty box.
    AABB();
    AABB(const Vec3& min, const Vec3& max);

    void set(const Vec3& min, const Vec3& max);
    // Becomes empty.
    void reset();
    // True while min is above max on some axis (nothing was merged since the reset).
    bool isEmpty() const;
    // Grows to enclose `other` (an empty `other` changes nothing).
    void merge(const AABB& other);
    // Grows to enclose the point.
    void updateMinMax(const Vec3& point);
    // Whether the point lies inside or on the faces.
    bool containPoint(const Vec3& point) const;
    // The eight corners in the order 0 (minX, maxY, maxZ), 1 (minX, minY, maxZ), 2 (maxX, minY, maxZ),
    // 3 (maxX, maxY, maxZ), 4 (maxX, maxY, minZ), 5 (maxX, minY, minZ), 6 (minX, minY, minZ),
    // 7 (minX, maxY, minZ). Meaningless for an empty box.
    void getCorners(Vec3* dst) const;
    Vec3 getCenter() const;
    // The box around the eight corners turned by `m` (an empty box stays empty).
    void transform(const Mat4& m);

    Vec3 _min;
    Vec3 _max;
};

}  // namespace engine
