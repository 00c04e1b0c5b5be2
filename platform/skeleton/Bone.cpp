/*
 * Turns a bone's local values into a world matrix and position, and can work back from a changed
 * world transform to the values that would give it. The forward path stores its inputs as the
 * applied values, builds the local matrix and multiplies it with what getParentMatrix leaves of
 * the parent. A parent must therefore be computed before its children. Rotating the world matrix
 * directly marks the applied values stale until updateAppliedTransform derives them again through
 * the same parent matrix.
 */
#include "skeleton/Bone.h"

#include <cmath>

#include "skeleton/SkeletonMath.h"

namespace skel {

// Resets the local values alone; the applied values and the world transform keep the old pose
// until the next world update.
void Bone::setToSetupPose() {
    x = data.x;
    y = data.y;
    rotation = data.rotation;
    scaleX = data.scaleX;
    scaleY = data.scaleY;
    shearX = data.shearX;
    shearY = data.shearY;
}

void Bone::getParentMatrix(float& pa, float& pb, float& pc, float& pd) const {
    if (!parent) {
        pa = 1;
        pb = 0;
        pc = 0;
        pd = 1;
        return;
    }
    pa = parent->a;
    pb = parent->b;
    pc = parent->c;
    pd = parent->d;
    using Mode = BoneData::TransformMode;
    switch (data.transformMode) {
        case Mode::Normal:
            return;
        case Mode::OnlyTranslation:
            pa = 1;
            pb = 0;
            pc = 0;
            pd = 1;
            return;
        case Mode::NoRotationOrReflection: {
            // Turn the parent's axes back by its x axis' angle: what is left is its scale and
            // shear. A mirrored parent also flips its y axis back.
            float len = std::sqrt(pa * pa + pc * pc);
            // With an x axis of almost no length its angle means nothing, so the y axis' angle
            // less a right angle stands in: a y axis of (0, 2) points at 90 degrees and gives 0.
            float angle = len > 1e-5f ? std::atan2(pc, pa) : std::atan2(pd, pb) - 90 * kDegRad;
            float cs = std::cos(angle), sn = std::sin(angle);
            float na = cs * pa + sn * pc, nb = cs * pb + sn * pd;
            float nc = -sn * pa + cs * pc, nd = -sn * pb + cs * pd;
            // A negative determinant means mirrored. For a parent of a = -1, d = 1 the angle is
            // 180, the turn gives na = 1, nd = -1, and the flip ends at the identity.
            if (na * nd - nb * nc < 0) {
                nb = -nb;
                nd = -nd;
            }
            pa = na;
            pb = nb;
            pc = nc;
            pd = nd;
            return;
        }
        case Mode::NoScale:
        case Mode::NoScaleOrReflection: {
            // Only the parent's rotation (and, for NoScale, its mirroring): unit axes at right
            // angles along its x axis.
            float len = std::sqrt(pa * pa + pc * pc);
            float angle = len > 1e-5f ? std::atan2(pc, pa) : std::atan2(pd, pb) - 90 * kDegRad;
            float cs = std::cos(angle), sn = std::sin(angle);
            bool mirrored = data.transformMode == Mode::NoScale && pa * pd - pb * pc < 0;
            pa = cs;
            pc = sn;
            // (-sn, cs) lies 90 degrees counter-clockwise of the x axis; negating it keeps the
            // parent's mirroring.
            pb = mirrored ? sn : -sn;
            pd = mirrored ? -cs : cs;
            return;
        }
    }
}

void Bone::updateWorldTransform(float originX, float originY) {
    updateWorldTransformWith(x, y, rotation, scaleX, scaleY, shearX, shearY, originX, originY);
}

void Bone::updateWorldTransformWith(float lx, float ly, float lrotation, float lscaleX, float lscaleY,
                                    float lshearX, float lshearY, float originX, float originY) {
    // The inputs go to the applied fields and leave x, y, rotation and the rest alone, so a
    // constraint's values do not overwrite the animated pose.
    ax = lx;
    ay = ly;
    arotation = lrotation;
    ascaleX = lscaleX;
    ascaleY = lscaleY;
    ashearX = lshearX;
    ashearY = lshearY;
    appliedValid = true;

    float rx = (lrotation + lshearX) * kDegRad;
    // The y axis starts 90 degrees ahead of the x axis and each has its own shear; equal shears on
    // both act as a plain rotation.
    float ry = (lrotation + 90 + lshearY) * kDegRad;
    float la = std::cos(rx) * lscaleX, lb = std::cos(ry) * lscaleY;
    float lc = std::sin(rx) * lscaleX, ld = std::sin(ry) * lscaleY;
    if (!parent) {
        a = la;
        b = lb;
        c = lc;
        d = ld;
        worldX = lx + originX;
        worldY = ly + originY;
        return;
    }
    // The position goes through the parent's full matrix whatever the transform mode; the mode
    // affects just the 2x2 part below.
    worldX = parent->a * lx + parent->b * ly + parent->worldX;
    worldY = parent->c * lx + parent->d * ly + parent->worldY;
    float pa, pb, pc, pd;
    getParentMatrix(pa, pb, pc, pd);
    a = pa * la + pb * lc;
    b = pa * lb + pb * ld;
    c = pc * la + pd * lc;
    d = pc * lb + pd * ld;
}

void Bone::updateAppliedTransform(float originX, float originY) {
    appliedValid = true;
    // Position: in the parent's full space (the root's is the skeleton origin).
    float pa, pb, pc, pd;
    if (!parent) {
        ax = worldX - originX;
        ay = worldY - originY;
    } else {
        float det = parent->a * parent->d - parent->b * parent->c;
        // A parent squashed to a line or point has no inverse; zero here puts the applied position
        // at 0, 0 instead of dividing by zero.
        float inv = det != 0 ? 1 / det : 0;
        float dx = worldX - parent->worldX, dy = worldY - parent->worldY;
        ax = (dx * parent->d - dy * parent->b) * inv;
        ay = (dy * parent->a - dx * parent->c) * inv;
    }
    // Matrix: undo the parent matrix the mode uses, then split into rotation, scale and shear
    // (shear on the y axis only, as the format's editor keys it).
    getParentMatrix(pa, pb, pc, pd);
    float det = pa * pd - pb * pc;
    float inv = det != 0 ? 1 / det : 0;
    float ma = (pd * a - pb * c) * inv, mb = (pd * b - pb * d) * inv;
    float mc = (pa * c - pc * a) * inv, md = (pa * d - pc * b) * inv;
    // Any x shear ends up in the rotation, so the values may differ from those first given yet
    // describe the same matrix.
    ashearX = 0;
    ascaleX = std::sqrt(ma * ma + mc * mc);
    if (ascaleX > 1e-4f) {
        arotation = std::atan2(mc, ma) * kRadDeg;
        float cross = ma * md - mb * mc, dot = ma * mb + mc * md;
        float len = std::sqrt(mb * mb + md * md);
        float between = std::atan2(cross, dot) * kRadDeg;  // angle from the x axis to the y axis
        // A y axis clockwise of the x axis means a mirrored bone, expressed as negative scaleY. An
        // angle of -90 gives shear 0, while an unmirrored 120 gives shear 30.
        if (between < 0) {
            ascaleY = -len;
            ashearY = wrapDegrees(between + 90);
        } else {
            ascaleY = len;
            ashearY = wrapDegrees(between - 90);
        }
    } else {
        // Without a usable x axis the rotation comes from the y axis, less its 90 degree lead, and
        // shear is left at 0.
        ascaleX = 0;
        ascaleY = std::sqrt(mb * mb + md * md);
        ashearY = 0;
        arotation = std::atan2(md, mb) * kRadDeg - 90;
    }
}

// Multiplies from the left, so both axes turn in skeleton space while worldX and worldY stay put.
// The applied values no longer match afterwards, hence the cleared flag.
void Bone::rotateWorld(float degrees) {
    float cs = std::cos(degrees * kDegRad), sn = std::sin(degrees * kDegRad);
    float na = cs * a - sn * c, nb = cs * b - sn * d;
    float nc = sn * a + cs * c, nd = sn * b + cs * d;
    a = na;
    b = nb;
    c = nc;
    d = nd;
    appliedValid = false;
}

float Bone::getWorldRotationX() const {
    return std::atan2(c, a) * kRadDeg;
}
float Bone::getWorldRotationY() const {
    return std::atan2(d, b) * kRadDeg;
}
// A length, so never negative: mirroring does not show here.
float Bone::getWorldScaleX() const {
    return std::sqrt(a * a + c * c);
}
float Bone::getWorldScaleY() const {
    return std::sqrt(b * b + d * d);
}

// Inverse of localToWorld; a matrix with determinant 0 yields 0, 0 for every point.
void Bone::worldToLocal(float wx, float wy, float& lx, float& ly) const {
    float det = a * d - b * c;
    float invDet = det != 0 ? 1 / det : 0;
    float px = wx - worldX, py = wy - worldY;
    lx = (px * d - py * b) * invDet;
    ly = (py * a - px * c) * invDet;
}

void Bone::localToWorld(float lx, float ly, float& wx, float& wy) const {
    wx = lx * a + ly * b + worldX;
    wy = lx * c + ly * d + worldY;
}

}  // namespace skel
