#pragma once
// A half line: an origin and a unit direction. The intersection tests answer false for a zero
// direction, an empty box or any NaN, never a NaN distance.

#include "engine/3d/AABB.h"
#include "engine/3d/OBB.h"

namespace engine {

class Ray {
  public:
    Ray() = default;
    // The direction is normalised (a zero direction stays zero and hits nothing).
    Ray(const Vec3& origin, const Vec3& direction);

    void set(const Vec3& origin, const Vec3& direction);
    // Whether the ray meets the box at a distance >= 0 from its origin (a ray starting inside
    // meets it at 0); the distance, when asked for, is written only on a hit.
    bool intersects(const AABB& box, float* distance = nullptr) const;
    bool intersects(const OBB& box, float* distance = nullptr) const;

    Vec3 _origin;
    Vec3 _direction;
};

}  // namespace engine
