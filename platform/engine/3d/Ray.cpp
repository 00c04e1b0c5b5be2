/*
 * Intersects a ray with axis-aligned and oriented boxes: the three pairs of faces narrow one
 * shared interval along the ray, and finish turns what is left of it into the answer. The oriented
 * test first projects the ray on the box's axes, then uses the same slab test. Because set
 * normalises the direction, the interval is measured in distance.
 */
#include "engine/3d/Ray.h"

#include <cmath>
#include <limits>
#include <utility>

#include "engine/3d/Vec3Math.h"

namespace engine {

namespace {

bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The slab test along one axis: origin o and direction d projected on the axis, slab
// [lo, hi]. Narrows [tMin, tMax]; false when the ray misses the slab.
bool slab(float o, float d, float lo, float hi, float& tMin, float& tMax) {
    // Nearly parallel to the faces, the division would blow up: the origin alone decides, and the
    // interval stays as it was.
    if (std::fabs(d) < 1e-12f) return o >= lo && o <= hi;
    float t1 = (lo - o) / d, t2 = (hi - o) / d;
    // A negative direction meets hi first: from o = 5 with d = -1, slab [-1, 1] gives 6 and 4,
    // swapped to 4 and 6.
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > tMin) tMin = t1;
    if (t2 < tMax) tMax = t2;
    return tMin <= tMax;
}

bool finish(float tMin, float tMax, float* distance) {
    // A negative tMax puts the whole box behind the origin.
    if (tMax < 0 || !std::isfinite(tMin) || !std::isfinite(tMax)) return false;
    // A negative tMin means the ray starts inside, so -2 to 3 gives 0.
    if (distance) *distance = tMin > 0 ? tMin : 0;
    return true;
}

}  // namespace

Ray::Ray(const Vec3& origin, const Vec3& direction) {
    set(origin, direction);
}

void Ray::set(const Vec3& origin, const Vec3& direction) {
    _origin = origin;
    _direction = normalized(direction);
}

bool Ray::intersects(const AABB& box, float* distance) const {
    if (box.isEmpty() || length(_direction) == 0 || !finite(_origin) || !finite(_direction)) return false;
    float tMin = -std::numeric_limits<float>::max(), tMax = std::numeric_limits<float>::max();
    if (!slab(_origin.x, _direction.x, box._min.x, box._max.x, tMin, tMax) ||
        !slab(_origin.y, _direction.y, box._min.y, box._max.y, tMin, tMax) ||
        !slab(_origin.z, _direction.z, box._min.z, box._max.z, tMin, tMax))
        return false;
    return finish(tMin, tMax, distance);
}

bool Ray::intersects(const OBB& box, float* distance) const {
    if (box.isEmpty() || length(_direction) == 0 || !finite(_origin) || !finite(_direction) ||
        !finite(box._center) || !finite(box._extents))
        return false;
    // In the box's own frame the box is axis-aligned around the origin.
    const Vec3 rel = _origin - box._center;
    const Vec3* axes[3] = {&box._xAxis, &box._yAxis, &box._zAxis};
    const float extents[3] = {box._extents.x, box._extents.y, box._extents.z};
    float tMin = -std::numeric_limits<float>::max(), tMax = std::numeric_limits<float>::max();
    for (int i = 0; i < 3; ++i) {
        if (!slab(dot(rel, *axes[i]), dot(_direction, *axes[i]), -extents[i], extents[i], tMin, tMax))
            return false;
    }
    return finish(tMin, tMax, distance);
}

}  // namespace engine
