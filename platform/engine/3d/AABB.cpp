/*
 * Keeps a box as two corners and grows it by taking the smaller and larger value on each axis. The
 * empty state is an inverted box rather than a flag, which lets updateMinMax() start from it
 * without a special case; transform() relies on this when it rebuilds the box from its corners.
 */
#include "engine/3d/AABB.h"

#include <algorithm>
#include <limits>

namespace engine {

namespace {
constexpr float kBig = std::numeric_limits<float>::max();
}

AABB::AABB() {
    reset();
}

AABB::AABB(const Vec3& min, const Vec3& max) : _min(min), _max(max) {}

void AABB::set(const Vec3& min, const Vec3& max) {
    _min = min;
    _max = max;
}

void AABB::reset() {
    // With these extremes the first point replaces both corners: after adding (1, 2, 3), min and
    // max are both (1, 2, 3).
    _min = {kBig, kBig, kBig};
    _max = {-kBig, -kBig, -kBig};
}

bool AABB::isEmpty() const {
    // Strict comparison, so a flat box or a single point isn't empty.
    return _min.x > _max.x || _min.y > _max.y || _min.z > _max.z;
}

void AABB::merge(const AABB& o) {
    if (o.isEmpty()) return;
    _min = {std::min(_min.x, o._min.x), std::min(_min.y, o._min.y), std::min(_min.z, o._min.z)};
    _max = {std::max(_max.x, o._max.x), std::max(_max.y, o._max.y), std::max(_max.z, o._max.z)};
}

void AABB::updateMinMax(const Vec3& p) {
    _min = {std::min(_min.x, p.x), std::min(_min.y, p.y), std::min(_min.z, p.z)};
    _max = {std::max(_max.x, p.x), std::max(_max.y, p.y), std::max(_max.z, p.z)};
}

bool AABB::containPoint(const Vec3& p) const {
    return !isEmpty() && p.x >= _min.x && p.x <= _max.x && p.y >= _min.y && p.y <= _max.y && p.z >= _min.z &&
           p.z <= _max.z;
}

void AABB::getCorners(Vec3* dst) const {
    dst[0] = {_min.x, _max.y, _max.z};
    dst[1] = {_min.x, _min.y, _max.z};
    dst[2] = {_max.x, _min.y, _max.z};
    dst[3] = {_max.x, _max.y, _max.z};
    dst[4] = {_max.x, _max.y, _min.z};
    dst[5] = {_max.x, _min.y, _min.z};
    dst[6] = {_min.x, _min.y, _min.z};
    dst[7] = {_min.x, _max.y, _min.z};
}

Vec3 AABB::getCenter() const {
    return {(_min.x + _max.x) * 0.5f, (_min.y + _max.y) * 0.5f, (_min.z + _max.z) * 0.5f};
}

void AABB::transform(const Mat4& m) {
    // The corners of an inverted box would turn into a huge real one.
    if (isEmpty()) return;
    Vec3 corners[8];
    // The corners must be copied out before reset() overwrites them. The result is axis-aligned
    // again, so a unit cube turned 45 degrees about z becomes about 1.41 wide in x and y.
    getCorners(corners);
    reset();
    for (const Vec3& c : corners) updateMinMax(m.transformPoint(c));
}

}  // namespace engine
