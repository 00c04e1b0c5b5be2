#pragma once
// An oriented box: a centre, three unit axes and the half extent along each. Made from an
// axis-aligned box and then carried into another space by a transform (scale folds into the
// extents, so a mirrored or squashed node still gives a true box). A box made from an empty AABB
// stays empty and contains nothing.

#include "engine/3d/AABB.h"

namespace engine {

class OBB {
  public:
    OBB() = default;
    explicit OBB(const AABB& box);

    // Carries the box by `m` (an affine transform: node-to-world and the like).
    void transform(const Mat4& m);
    bool isEmpty() const { return _empty; }
    // Whether the point lies inside or on the faces.
    bool containPoint(const Vec3& point) const;
    // The corners in the AABB's order (meaningless for an empty box).
    void getCorners(Vec3* dst) const;

    Vec3 _center;
    Vec3 _xAxis{1, 0, 0};
    Vec3 _yAxis{0, 1, 0};
    Vec3 _zAxis{0, 0, 1};
    Vec3 _extents;  // half sizes along the axes, >= 0

  private:
    bool _empty = true;
};

}  // namespace engine
