/*
 * Builds an oriented box from an axis-aligned one, carries it through transforms and tests points
 * by projecting them on its axes. The projections compare directly with the half extents because
 * transform keeps the axes at unit length and moves their scale into the extents.
 */
#include "engine/3d/OBB.h"

#include <cmath>

#include "engine/3d/Matrix3D.h"
#include "engine/3d/Vec3Math.h"

namespace engine {

OBB::OBB(const AABB& box) {
    if (box.isEmpty()) return;
    _empty = false;
    _center = box.getCenter();
    _extents = (box._max - box._min) * 0.5f;
}

void OBB::transform(const Mat4& m) {
    if (_empty) return;
    _center = m.transformPoint(_center);
    Vec3* axes[3] = {&_xAxis, &_yAxis, &_zAxis};
    float* extents[3] = {&_extents.x, &_extents.y, &_extents.z};
    for (int i = 0; i < 3; ++i) {
        const Vec3 turned = Matrix3D::transformVector(m, *axes[i]);
        // An axis carried to length 2 with half extent 3 becomes a unit axis with half extent 6.
        const float scale = length(turned);
        if (scale > 0) {
            *axes[i] = turned * (1 / scale);
        }
        // A zero scale flattens the box onto the other two axes; the axis keeps its direction.
        *extents[i] *= scale;
    }
}

bool OBB::containPoint(const Vec3& p) const {
    if (_empty) return false;
    const Vec3 d = p - _center;
    return std::fabs(dot(d, _xAxis)) <= _extents.x && std::fabs(dot(d, _yAxis)) <= _extents.y &&
           std::fabs(dot(d, _zAxis)) <= _extents.z;
}

void OBB::getCorners(Vec3* dst) const {
    const Vec3 x = _xAxis * _extents.x, y = _yAxis * _extents.y, z = _zAxis * _extents.z;
    // The first four corners lie on the +z face, the last four on the -z face; dst needs room for
    // eight.
    dst[0] = _center - x + y + z;
    dst[1] = _center - x - y + z;
    dst[2] = _center + x - y + z;
    dst[3] = _center + x + y + z;
    dst[4] = _center + x + y - z;
    dst[5] = _center + x - y - z;
    dst[6] = _center - x - y - z;
    dst[7] = _center - x + y - z;
}

}  // namespace engine
